/*
 * Converts interleaved 16-bit frames to another channel count and rate. Process copies or mixes
 * the channels into float frames at the output's channel count. Resample then runs them through
 * the resampler stages in order, each stage feeding the next, and rounds the result back to 16
 * bits. Flush drains what the stages still hold, and once error_ is set both calls return empty.
 */
#include "audio/SampleAdapter.h"

#include "audio/CodecModule.h"

#include <algorithm>
#include <cmath>

namespace tavrino::audio {

SampleAdapter::SampleAdapter(int inRate, int inChannels, int outRate, int outChannels)
    : inChannels_(std::max(1, inChannels)), outChannels_(outChannels)
{
    if (inRate <= 0 || outRate <= 0 || outChannels < 1 || outChannels > 2) {
        error_ = "표본 빈도나 채널 수가 올바르지 않아 변환할 수 없습니다";
        return;
    }
    // Equal rates need no stages, so Process only converts channels.
    if (inRate == outRate)
        return;
    // Equal stages, each well inside the resampler's own limit.
    const double ratio = double(outRate) / double(inRate);
    // Each stage takes an equal root of the ratio and no stage goes past a factor of 128. For
    // example, 1000 Hz to 384000 Hz is a ratio of 384, and ln 384 / ln 128 ≈ 1.23, so it takes two
    // stages of about 19.6 each.
    const int count = std::max(1, int(std::ceil(std::abs(std::log(ratio)) / std::log(128.0))));
    for (int i = 0; i < count; ++i) {
        Stage stage;
        stage.Ratio = std::pow(ratio, 1.0 / count);
        // The resamplers work at the output channel count because channels are converted first. On
        // failure error_ is set, and any stages already made stay for the destructor to free.
        stage.State = NewResampler(outChannels_, error_);
        if (!stage.State)
            return;
        stages_.push_back(stage);
    }
}

SampleAdapter::~SampleAdapter()
{
    for (Stage &stage : stages_)
        DeleteResampler(stage.State);
}

const std::vector<int16_t> &SampleAdapter::Process(const int16_t *src, long frames)
{
    if (Failed()) {
        out_.clear();
        return out_;
    }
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
    if (stages_.empty() || Failed()) {
        out_.clear();
        return out_;
    }
    return Resample(nullptr, 0, true);
}

bool SampleAdapter::Run(Stage &stage, const float *src, long frames, bool last, std::vector<float> &out)
{
    return RunResampler(stage.State, outChannels_, stage.Ratio, src, frames, last, out, error_);
}

const std::vector<int16_t> &SampleAdapter::Resample(const float *src, long frames, bool last)
{
    const float *samples = src;
    size_t count = size_t(frames) * size_t(outChannels_);
    // Stage i writes into buffers[i % 2], so each stage reads the previous stage's output while
    // writing into the other buffer.
    std::vector<float> *buffers[] = {&resampled_, &between_};
    for (size_t i = 0; i < stages_.size(); ++i) {
        std::vector<float> &to = *buffers[i % 2];
        if (!Run(stages_[i], samples, long(count) / outChannels_, last, to)) {
            out_.clear();
            return out_;
        }
        samples = to.data();
        count = to.size();
    }
    out_.resize(count);
    for (size_t i = 0; i < count; ++i)
        out_[i] = int16_t(std::clamp(std::nearbyint(samples[i]), -32768.0f, 32767.0f));
    return out_;
}

} // namespace tavrino::audio
