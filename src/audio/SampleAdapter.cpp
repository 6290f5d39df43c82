#include "audio/SampleAdapter.h"

#include <algorithm>
#include <cmath>
#include <samplerate.h>

namespace tavrino::audio {

SampleAdapter::SampleAdapter(int inRate, int inChannels, int outRate, int outChannels)
    : inChannels_(std::max(1, inChannels)), outChannels_(outChannels),
      ratio_(double(outRate) / double(inRate))
{
    if (inRate != outRate) {
        int err = 0;
        src_ = src_new(SRC_SINC_FASTEST, outChannels_, &err);
    }
}

SampleAdapter::~SampleAdapter()
{
    if (src_)
        src_delete(src_);
}

const std::vector<int16_t> &SampleAdapter::Process(const int16_t *src, long frames)
{
    mixed_.resize(size_t(frames) * size_t(outChannels_));
    for (long i = 0; i < frames; ++i) {
        const int16_t *in = src + i * inChannels_;
        float *out = mixed_.data() + i * outChannels_;
        if (outChannels_ == 1) {
            // Two or more channels: the first two averaged.
            out[0] = inChannels_ == 1 ? float(in[0]) : (float(in[0]) + float(in[1])) * 0.5f;
        } else {
            out[0] = float(in[0]);
            out[1] = float(in[inChannels_ == 1 ? 0 : 1]);
        }
    }
    return Resample(mixed_.data(), frames, false);
}

const std::vector<int16_t> &SampleAdapter::Flush()
{
    if (!src_) {
        out_.clear();
        return out_;
    }
    return Resample(nullptr, 0, true);
}

const std::vector<int16_t> &SampleAdapter::Resample(const float *src, long frames, bool last)
{
    const float *samples = src;
    long count = frames;
    if (src_) {
        resampled_.resize(size_t(std::ceil(double(frames) * ratio_) + 256) * size_t(outChannels_));
        count = 0;
        SRC_DATA d{};
        d.data_in = src;
        d.input_frames = frames;
        d.src_ratio = ratio_;
        d.end_of_input = last ? 1 : 0;
        // The converter may hand back less than it could; go on until it has
        // taken all input (and, at the end, given all it holds).
        for (;;) {
            d.data_out = resampled_.data() + count * outChannels_;
            d.output_frames = long(resampled_.size()) / outChannels_ - count;
            if (src_process(src_, &d) != 0)
                break;
            count += d.output_frames_gen;
            d.data_in += d.input_frames_used * outChannels_;
            d.input_frames -= d.input_frames_used;
            if (d.input_frames <= 0 && (!last || d.output_frames_gen == 0))
                break;
            if (long(resampled_.size()) / outChannels_ - count < 64)
                resampled_.resize(resampled_.size() * 2);
        }
        samples = resampled_.data();
    }
    out_.resize(size_t(count) * size_t(outChannels_));
    for (size_t i = 0; i < out_.size(); ++i)
        out_[i] = int16_t(std::clamp(std::nearbyint(samples[i]), -32768.0f, 32767.0f));
    return out_;
}

} // namespace tavrino::audio
