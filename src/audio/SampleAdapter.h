#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SRC_STATE_tag;

namespace tavrino::audio {

// Brings interleaved 16-bit frames from the input's rate and channel count
// to the encoder's: mono is doubled or two channels are averaged, and a
// different rate is resampled (libsamplerate) without a break between blocks.
// The resampler takes at most a factor of 256 at a time; a larger step is
// made in equal stages.
class SampleAdapter
{
public:
    SampleAdapter(int inRate, int inChannels, int outRate, int outChannels);
    ~SampleAdapter();
    SampleAdapter(const SampleAdapter &) = delete;
    SampleAdapter &operator=(const SampleAdapter &) = delete;

    // Converts frames of input; the result (possibly empty) stays valid
    // until the next call. Empty for good once the resampler has failed.
    const std::vector<int16_t> &Process(const int16_t *src, long frames);
    // What the resampler still holds at the end of the input.
    const std::vector<int16_t> &Flush();

    int OutChannels() const { return outChannels_; }
    // Set when the resampler could not be made or refused the input.
    const std::string &Error() const { return error_; }
    bool Failed() const { return !error_.empty(); }

private:
    struct Stage
    {
        SRC_STATE_tag *State = nullptr;
        double Ratio = 1;
    };
    bool Run(Stage &stage, const float *src, long frames, bool last, std::vector<float> &out);
    const std::vector<int16_t> &Resample(const float *src, long frames, bool last);

    int inChannels_;
    int outChannels_;
    std::vector<Stage> stages_;
    std::string error_;
    std::vector<float> mixed_;
    std::vector<float> between_;
    std::vector<float> resampled_;
    std::vector<int16_t> out_;
};

} // namespace tavrino::audio
