#include "audio/SampleAdapter.h"

#include <algorithm>
#include <cmath>
#include <samplerate.h>

namespace tavrino::audio {

SampleAdapter::SampleAdapter(int inRate, int inChannels, int outRate, int outChannels)
    : inChannels_(std::max(1, inChannels)), outChannels_(outChannels)
{
    if (inRate <= 0 || outRate <= 0 || outChannels < 1 || outChannels > 2) {
        error_ = "표본 빈도나 채널 수가 올바르지 않아 변환할 수 없습니다";
        return;
    }
    if (inRate == outRate)
        return;
    // Equal stages, each well inside the resampler's own limit.
    const double ratio = double(outRate) / double(inRate);
    const int count = std::max(1, int(std::ceil(std::abs(std::log(ratio)) / std::log(128.0))));
    for (int i = 0; i < count; ++i) {
        int err = 0;
        Stage stage;
        stage.Ratio = std::pow(ratio, 1.0 / count);
        stage.State = src_new(SRC_SINC_FASTEST, outChannels_, &err);
        if (!stage.State) {
            error_ = src_strerror(err);
            return;
        }
        stages_.push_back(stage);
    }
}

SampleAdapter::~SampleAdapter()
{
    for (Stage &stage : stages_)
        src_delete(stage.State);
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
    const int ch = outChannels_;
    out.resize(size_t(std::ceil(double(frames) * stage.Ratio) + 256) * size_t(ch));
    long count = 0;
    // The converter adds the zeros that bring out its last frames only when
    // given an input buffer, even an empty one.
    static const float kNoInput[2] = {};
    SRC_DATA d{};
    d.data_in = src ? src : kNoInput;
    d.input_frames = frames;
    d.src_ratio = stage.Ratio;
    d.end_of_input = last ? 1 : 0;
    // The converter may hand back less than it could; go on until it has
    // taken all input (and, at the end, given all it holds).
    for (;;) {
        d.data_out = out.data() + count * ch;
        d.output_frames = long(out.size()) / ch - count;
        if (const int rc = src_process(stage.State, &d); rc != 0) {
            error_ = src_strerror(rc);
            out.clear();
            return false;
        }
        count += d.output_frames_gen;
        d.data_in += d.input_frames_used * ch;
        d.input_frames -= d.input_frames_used;
        if (d.input_frames <= 0 && (!last || d.output_frames_gen == 0))
            break;
        if (long(out.size()) / ch - count < 64)
            out.resize(out.size() * 2);
    }
    out.resize(size_t(count) * size_t(ch));
    return true;
}

const std::vector<int16_t> &SampleAdapter::Resample(const float *src, long frames, bool last)
{
    const float *samples = src;
    size_t count = size_t(frames) * size_t(outChannels_);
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
