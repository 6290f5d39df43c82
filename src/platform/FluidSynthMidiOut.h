#pragma once

// The MIDI Mapper: a General MIDI software synthesizer playing a sound font,
// heard through the first audio output that opens. Without one (no sound card)
// it still takes every message and can be rendered into buffers.

#include "platform/MidiOut.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrino::platform {

struct FluidSynthOptions
{
    std::string soundFont;                                       // path of an .sf2 file
    std::vector<std::string> audioDrivers{"pulseaudio", "alsa"}; // tried in order; empty: none
    double sampleRate = 44100;
};

class FluidSynthMidiOut final : public MidiOutDevice
{
public:
    // nullptr when the synthesizer cannot be made or the sound font does not
    // load. An audio output that does not open is no failure.
    static std::unique_ptr<FluidSynthMidiOut> Create(const FluidSynthOptions &options);
    // Returns at once; the synthesizer is made, its sound font loaded and the
    // audio output opened on a worker thread, started by StartLoading or by
    // the first call below, whichever comes first: the program's start does
    // not wait for them. Every call below waits until that work is done, so
    // a note sent early sounds once the font is in; when it fails the device
    // stays silent.
    static std::unique_ptr<FluidSynthMidiOut> CreateInBackground(const FluidSynthOptions &options);
    void StartLoading();
    ~FluidSynthMidiOut() override;

    std::string Name() const override { return "MIDI Mapper"; }
    void ShortMessage(std::uint32_t message) override;
    // A closed output lets go of its notes, so that none hangs on after a
    // device change.
    void Close() override;

    // The audio driver that opened ("pulseaudio", "alsa"), empty when none did.
    const std::string &AudioDriver() const;
    // False when the synthesizer or its sound font failed (waits for them).
    bool Ready() const;
    // Renders frames of the synthesizer's stereo output; for use without an
    // audio driver (with one, the driver pulls the same output).
    void Render(float *left, float *right, int frames);
    // The same as 16-bit samples, left and right interleaved (frames x 2).
    void RenderInterleaved(std::int16_t *samples, int frames);
    // Gets a copy of every block the audio driver plays, on the driver's
    // thread: the recorder's tap on the score's sound. Empty: none.
    using OutputTap = std::function<void(const float *left, const float *right, int frames)>;
    void SetOutputTap(OutputTap tap);

private:
    struct Impl;
    FluidSynthMidiOut();
    // Makes the synthesizer; false when it or the sound font fails.
    bool Load(const FluidSynthOptions &options);

    std::unique_ptr<Impl> impl_;
    std::string audioDriver_;
};

} // namespace tavrino::platform
