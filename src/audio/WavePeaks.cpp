/*
 * Keeps the minimum and maximum of each 256-frame block per channel of a WaveBuffer, so a drawing
 * can read a summary. Update recomputes the blocks from the buffer's dirty frame to the end, or
 * all of them when the channel count changed. Range answers from the summary when the span covers
 * at least one block and the channel count matches; otherwise it reads the raw samples.
 */
#include "audio/WavePeaks.h"

#include <algorithm>

namespace tavrino::audio {

void WavePeaks::Update(const WaveBuffer &b)
{
    // The dirty frame is taken from the buffer on each call, so Update has to run before the
    // summary is read, as Peaks() does.
    int64_t from = b.TakeDirtyFrom();
    const int ch = b.Channels();
    if (ch != channels_) {
        channels_ = ch;
        from = 0;
    }
    const int64_t frames = b.Frames();
    const int64_t blocks = (frames + kBlock - 1) / kBlock;
    // Worked: with 1000 frames and a change at frame 600, blocks is 4 and work restarts at block 2
    // (frames 512 to 767), since the block holding the change is redone whole.
    const int64_t first = std::min(from, frames) / kBlock;
    // Resizing trims or extends to the current length, and blocks before first keep their values.
    min_.resize(std::size_t(blocks * ch));
    max_.resize(std::size_t(blocks * ch));
    const int16_t *s = b.Samples().data();
    for (int64_t k = first; k < blocks; ++k) {
        const int64_t a = k * kBlock;
        const int64_t e = std::min(frames, a + kBlock);
        for (int c = 0; c < ch; ++c) {
            // Starts at the opposite extremes so that any sample replaces them; the last block may
            // be partial.
            int16_t lo = 32767;
            int16_t hi = -32768;
            for (int64_t i = a; i < e; ++i) {
                const int16_t v = s[i * ch + c];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            min_[std::size_t(k * ch + c)] = lo;
            max_[std::size_t(k * ch + c)] = hi;
        }
    }
}

void WavePeaks::Range(const WaveBuffer &b, int c, int64_t a, int64_t e, int &lo, int &hi) const
{
    const int ch = b.Channels();
    e = std::min(e, b.Frames());
    lo = 0;
    hi = 0;
    // An empty span, or a channel the wave does not have, answers 0 and 0.
    if (a >= e || c >= ch)
        return;
    lo = 32767;
    hi = -32768;
    // The blocks read cover whole blocks at both ends, so the answer can span frames just outside
    // [a, e). Spans shorter than a block read the samples directly.
    if (e - a >= kBlock && channels_ == ch) {
        // Capped at the summary's last block in case it is shorter than the buffer.
        const int64_t last = std::min<int64_t>((e - 1) / kBlock, int64_t(min_.size()) / ch - 1);
        for (int64_t k = a / kBlock; k <= last; ++k) {
            lo = std::min<int>(lo, min_[std::size_t(k * ch + c)]);
            hi = std::max<int>(hi, max_[std::size_t(k * ch + c)]);
        }
        return;
    }
    const int16_t *s = b.Samples().data();
    for (int64_t i = a; i < e; ++i) {
        lo = std::min<int>(lo, s[i * ch + c]);
        hi = std::max<int>(hi, s[i * ch + c]);
    }
}

} // namespace tavrino::audio
