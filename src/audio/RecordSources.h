#pragma once

// Sound mixed into a recording as it is made: the score's playback, tapped
// from the built-in synthesizer in process (the default input does not carry
// it), or an accompaniment file prepared in memory beforehand.

#include "audio/SampleAdapter.h"
#include "audio/WaveFiles.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrino::platform {
class FluidSynthMidiOut;
}

namespace tavrino::audio {

// A synthesizer's float sample as a 16-bit one.
int16_t FromFloat(float v);
// Adds src to dst, saturating.
void MixAdd(int16_t *dst, const int16_t *src, std::size_t samples);

// The built-in synthesizer's sound. With an audio driver running it taps the
// blocks the driver plays; without one it renders the synthesizer itself, in
// step with the recording.
class ScoreSoundSource
{
public:
    ScoreSoundSource(std::shared_ptr<platform::FluidSynthMidiOut> synth, int synthRate = 44100);
    ~ScoreSoundSource();
    ScoreSoundSource(const ScoreSoundSource &) = delete;
    ScoreSoundSource &operator=(const ScoreSoundSource &) = delete;
    void MixInto(int16_t *dst, long frames, int rate, int channels);

private:
    void Take(const float *left, const float *right, int frames);

    std::shared_ptr<platform::FluidSynthMidiOut> synth_;
    int synthRate_;
    bool tapped_ = false;
    std::mutex lock_;
    std::vector<int16_t> queue_; // stereo at the synthesizer's rate, from the driver
    std::vector<int16_t> ready_; // at the recording's rate and channels
    std::unique_ptr<SampleAdapter> adapter_;
    int rate_ = 0;
    int channels_ = 0;
    double carry_ = 0;
};

// A whole accompaniment at the recording's rate, mixed in from its start.
class BufferSource
{
public:
    explicit BufferSource(WaveData data) : data_(std::move(data)) {}
    void MixInto(int16_t *dst, long frames, int rate, int channels);
    const WaveData &Data() const { return data_; }

private:
    WaveData data_;
    int64_t pos_ = 0;
};

// A Standard MIDI File played through a synthesizer of its own (so closing
// the live MIDI device does not silence it), rendered at rate in stereo. A
// file whose timing states more sound than WholeSoundByteLimit holds is
// refused before anything is rendered.
bool RenderMidiFile(const std::string &path, const std::string &soundFont, int rate, WaveData &out,
                    std::string &error);
// An accompaniment file (MIDI, MP3 or any readable audio) at rate and
// channels; false with error set when it cannot be read or does not fit in
// memory at that rate and channel count (memory that runs out is an error too).
bool LoadAccompaniment(const std::string &path, const std::string &soundFont, int rate, int channels,
                       WaveData &out, std::string &error);

} // namespace tavrino::audio
