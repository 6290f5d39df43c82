#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SRC_STATE_tag;

namespace tavrino::audio {

// Brings interleaved 16-bit frames from the input's rate and channel count
// to the encoder's: mono is doubled or two channels are averaged, and a
// different rate is resampled (libsamplerate) without a break between blocks.
class SampleAdapter
{
public:
    SampleAdapter(int inRate, int inChannels, int outRate, int outChannels);
    ~SampleAdapter();
    SampleAdapter(const SampleAdapter &) = delete;
    SampleAdapter &operator=(const SampleAdapter &) = delete;

    // Converts frames of input; the result (possibly empty) stays valid
    // until the next call.
    const std::vector<int16_t> &Process(const int16_t *src, long frames);
    // What the resampler still holds at the end of the input.
    const std::vector<int16_t> &Flush();

    int OutChannels() const { return outChannels_; }

private:
    const std::vector<int16_t> &Resample(const float *src, long frames, bool last);

    int inChannels_;
    int outChannels_;
    double ratio_;
    SRC_STATE_tag *src_ = nullptr;
    std::vector<float> mixed_;
    std::vector<float> resampled_;
    std::vector<int16_t> out_;
};

} // namespace tavrino::audio
