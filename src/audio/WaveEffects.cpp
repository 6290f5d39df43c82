#include "audio/WaveEffects.h"

#include "model/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tavrino::audio {

namespace {

// Saturates and rounds halves to even. Adding and taking away 1.5 x 2^52
// rounds in the processor's default mode (to nearest, halves to even) without
// a library call, so the long loops stay fast.
inline int16_t Clip(double v)
{
    constexpr double kMagic = 6755399441055744.0;
    v = std::clamp(v, -32768.0, 32767.0);
    return int16_t((v + kMagic) - kMagic);
}

// Calls f(sample&) for the samples of the span's channel(s).
template <typename F> void EachSample(const FrameSpan &s, F f)
{
    const int ch = s.Channels;
    if (s.Channel < 0 || ch == 1) {
        const int64_t n = s.Frames * ch;
        for (int64_t i = 0; i < n; ++i)
            f(s.First[i]);
        return;
    }
    const int c = std::min(s.Channel, ch - 1);
    for (int64_t i = 0; i < s.Frames; ++i)
        f(s.First[i * ch + c]);
}

// Calls f(sample&, frameIndex) for the samples of the span's channel(s).
template <typename F> void ForEach(const FrameSpan &s, F f)
{
    const int ch = s.Channels;
    if (s.Channel < 0 || ch == 1) {
        const int64_t n = s.Frames * ch;
        for (int64_t i = 0; i < n; ++i)
            f(s.First[i], i / ch);
        return;
    }
    const int c = std::min(s.Channel, ch - 1);
    for (int64_t i = 0; i < s.Frames; ++i)
        f(s.First[i * ch + c], i);
}

bool Uses(const FrameSpan &s, int c)
{
    return s.Channel < 0 || s.Channels == 1 || c == s.Channel;
}

// Multiplies every sample of the span by g. A 16-bit sample has only 65536
// values, so a long span looks its results up in a table built with the same
// formula: the same samples come out, several times faster than the
// floating-point work per sample.
void Scale(const FrameSpan &s, double g)
{
    constexpr int64_t kValues = 65536;
    if (s.Frames * (s.Channel < 0 ? s.Channels : 1) <= kValues) {
        EachSample(s, [g](int16_t &v) { v = Clip(v * g); });
        return;
    }
    std::vector<int16_t> table(kValues);
    for (int v = -32768; v < 32768; ++v)
        table[uint16_t(v)] = Clip(v * g);
    const int16_t *t = table.data();
    if (s.Channel >= 0 && s.Channels > 1) {
        EachSample(s, [t](int16_t &v) { v = t[uint16_t(v)]; });
        return;
    }
    // Four look-ups a round halve the loop's own work.
    int16_t *p = s.First;
    const int64_t n = s.Frames * s.Channels;
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        p[i] = t[uint16_t(p[i])];
        p[i + 1] = t[uint16_t(p[i + 1])];
        p[i + 2] = t[uint16_t(p[i + 2])];
        p[i + 3] = t[uint16_t(p[i + 3])];
    }
    for (; i < n; ++i)
        p[i] = t[uint16_t(p[i])];
}

} // namespace

int64_t MsToFrames(int rate, double ms)
{
    return int64_t(model::RoundHalfEven(double(rate) * ms / 1000.0));
}

void Amplify(const FrameSpan &s, double percent)
{
    Scale(s, percent / 100.0);
}

void Fade(const FrameSpan &s, double startPercent, double endPercent)
{
    const double a = startPercent / 100.0;
    const double step = s.Frames > 1 ? (endPercent - startPercent) / 100.0 / double(s.Frames - 1) : 0.0;
    ForEach(s, [a, step](int16_t &v, int64_t i) { v = Clip(v * (a + step * double(i))); });
}

void Invert(const FrameSpan &s)
{
    EachSample(s, [](int16_t &v) { v = v == -32768 ? int16_t(32767) : int16_t(-v); });
}

void NullAmplitude(const FrameSpan &s)
{
    EachSample(s, [](int16_t &v) { v = 0; });
}

void Reverse(const FrameSpan &s)
{
    const int ch = s.Channels;
    for (int c = 0; c < ch; ++c) {
        if (!Uses(s, c))
            continue;
        int64_t i = 0;
        int64_t j = s.Frames - 1;
        for (; i < j; ++i, --j)
            std::swap(s.First[i * ch + c], s.First[j * ch + c]);
    }
}

int Peak(const FrameSpan &s)
{
    // Kept in 16 bits so that the compiler compares many samples at once.
    int16_t lo = 0;
    int16_t hi = 0;
    EachSample(s, [&](const int16_t &v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    });
    return std::max(-int(lo), int(hi));
}

void Normalize(const FrameSpan &s, double percent)
{
    const int peak = Peak(s);
    if (peak == 0)
        return;
    Scale(s, 32767.0 * percent / 100.0 / double(peak));
}

void Echo(const FrameSpan &s, int rate, int delayMs, double decayPercent)
{
    const int64_t d = MsToFrames(rate, delayMs);
    if (d <= 0 || d >= s.Frames)
        return;
    const int ch = s.Channels;
    // Fixed point keeps the feedback loop cheap on long waves.
    const int32_t k = int32_t(model::RoundHalfEven(decayPercent / 100.0 * 65536.0));
    auto echo = [k](int16_t &v, int16_t earlier) {
        const int32_t sum = int32_t(v) + ((int32_t(earlier) * k + 32768) >> 16);
        v = int16_t(std::clamp(sum, -32768, 32767));
    };
    if (s.Channel < 0 || ch == 1) {
        // Every channel in one pass over the frames.
        const int64_t back = d * ch;
        const int64_t n = s.Frames * ch;
        for (int64_t i = back; i < n; ++i)
            echo(s.First[i], s.First[i - back]);
        return;
    }
    for (int c = 0; c < ch; ++c) {
        if (!Uses(s, c))
            continue;
        int16_t *p = s.First + c;
        const int64_t back = d * ch;
        for (int64_t i = d; i < s.Frames; ++i)
            echo(p[i * ch], p[i * ch - back]);
    }
}

void MixInto(const FrameSpan &s, const int16_t *src, double ownPercent, double otherPercent)
{
    const double a = ownPercent / 100.0;
    const double b = otherPercent / 100.0;
    EachSample(s, [&](int16_t &v) { v = Clip(v * a + src[&v - s.First] * b); });
}

std::vector<int16_t> Stretch(const int16_t *first, int64_t frames, int channels, double percent)
{
    std::vector<int16_t> out;
    if (frames <= 0 || percent <= 0)
        return out;
    const int64_t n = std::max<int64_t>(1, int64_t(model::RoundHalfEven(double(frames) * percent / 100.0)));
    out.resize(std::size_t(n * channels));
    const double step = n > 1 ? double(frames - 1) / double(n - 1) : 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double x = double(i) * step;
        const int64_t i0 = std::min<int64_t>(int64_t(x), frames - 1);
        const int64_t i1 = std::min<int64_t>(i0 + 1, frames - 1);
        const double f = x - double(i0);
        for (int c = 0; c < channels; ++c)
            out[std::size_t(i * channels + c)] =
                Clip(first[i0 * channels + c] * (1.0 - f) + first[i1 * channels + c] * f);
    }
    return out;
}

std::vector<int16_t> DeleteSilence(const int16_t *first, int64_t frames, int channels, int rate,
                                   int threshold, int minMs, int keepMs)
{
    const int64_t minRun = std::max<int64_t>(1, MsToFrames(rate, minMs));
    const int64_t keep = std::max<int64_t>(0, MsToFrames(rate, keepMs));
    auto quiet = [&](int64_t i) {
        for (int c = 0; c < channels; ++c)
            if (std::abs(int(first[i * channels + c])) > threshold)
                return false;
        return true;
    };
    std::vector<int16_t> out;
    out.reserve(std::size_t(frames * channels));
    int64_t i = 0;
    while (i < frames) {
        if (!quiet(i)) {
            out.insert(out.end(), first + i * channels, first + (i + 1) * channels);
            ++i;
            continue;
        }
        int64_t j = i;
        while (j < frames && quiet(j))
            ++j;
        const int64_t run = j - i;
        const int64_t kept = run >= minRun ? std::min(run, keep) : run;
        out.insert(out.end(), first + i * channels, first + (i + kept) * channels);
        i = j;
    }
    return out;
}

} // namespace tavrino::audio
