#include "platform/FluidSynthMidiOut.h"

#include "platform/ShortMessage.h"

#include <algorithm>
#include <cmath>
#include <fluidsynth.h>
#include <mutex>

namespace tavrino::platform {

namespace {

struct SettingsDeleter
{
    void operator()(fluid_settings_t *s) const { delete_fluid_settings(s); }
};
struct SynthDeleter
{
    void operator()(fluid_synth_t *s) const { delete_fluid_synth(s); }
};
struct DriverDeleter
{
    void operator()(fluid_audio_driver_t *d) const { delete_fluid_audio_driver(d); }
};

// The library reports a missing sound card or sound server on standard error;
// that is a normal state for this program, so its chatter is turned off.
void QuietLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

// The synthesizer's gain: one staff of a melody at mezzo-forte peaks near
// -12 dBFS (the library's own 0.2 left it near -32 dBFS, too quiet beside
// other programs). Many staves at full velocity add up past full scale; the
// limiter below keeps them in.
constexpr double kSynthGain = 2.1;

// A peak limiter on the stereo output: the gain falls at once to what keeps
// the louder channel at the ceiling and comes back over about 200 ms. Sound
// below the ceiling passes unchanged.
class Limiter
{
public:
    void SetRate(double rate) { release_ = 1.0 - std::exp(-1.0 / (0.2 * rate)); }
    void Process(float *left, float *right, int frames)
    {
        constexpr float kCeiling = 0.89f; // -1 dBFS
        for (int i = 0; i < frames; ++i) {
            const float peak = std::max(std::abs(left[i]), std::abs(right[i]));
            gain_ += (1.0f - gain_) * release_;
            if (peak * gain_ > kCeiling)
                gain_ = kCeiling / peak;
            left[i] *= gain_;
            right[i] *= gain_;
        }
    }

private:
    float gain_ = 1.0f;
    float release_ = 1.0f;
};

std::int16_t ToSample(float v)
{
    return std::int16_t(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

} // namespace

struct FluidSynthMidiOut::Impl
{
    // First, so that they outlive the driver's thread.
    std::mutex tapLock;
    OutputTap tap;
    // Declared in the order they are made: the driver is destroyed first, as
    // it pulls from the synthesizer, which in turn uses the settings.
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    std::unique_ptr<fluid_audio_driver_t, DriverDeleter> driver;
    // Used by the driver's thread or by the renderer, never both.
    Limiter limiter;

    // The driver's block: the synthesizer's sound, then a copy to the tap.
    static int Process(void *data, int len, int nfx, float *fx[], int nout, float *out[])
    {
        auto *d = static_cast<Impl *>(data);
        const int r = fluid_synth_process(d->synth.get(), len, nfx, fx, nout, out);
        if (nout >= 2) {
            d->limiter.Process(out[0], out[1], len);
            std::lock_guard<std::mutex> lock(d->tapLock);
            if (d->tap)
                d->tap(out[0], out[1], len);
        }
        return r;
    }
};

FluidSynthMidiOut::FluidSynthMidiOut() : impl_(std::make_unique<Impl>()) {}

FluidSynthMidiOut::~FluidSynthMidiOut() = default;

std::unique_ptr<FluidSynthMidiOut> FluidSynthMidiOut::Create(const FluidSynthOptions &options)
{
    QuietLibraryLog();
    std::unique_ptr<FluidSynthMidiOut> out(new FluidSynthMidiOut());
    Impl &d = *out->impl_;
    d.settings.reset(new_fluid_settings());
    if (!d.settings)
        return nullptr;
    fluid_settings_setnum(d.settings.get(), "synth.sample-rate", options.sampleRate);
    fluid_settings_setnum(d.settings.get(), "synth.gain", kSynthGain);
    d.limiter.SetRate(options.sampleRate);
    d.synth.reset(new_fluid_synth(d.settings.get()));
    if (!d.synth)
        return nullptr;
    if (options.soundFont.empty() ||
        fluid_synth_sfload(d.synth.get(), options.soundFont.c_str(), 1) == FLUID_FAILED)
        return nullptr;
    // Only the named drivers are tried: the library's own default may be a
    // sound server that is not running.
    for (const std::string &name : options.audioDrivers) {
        if (fluid_settings_setstr(d.settings.get(), "audio.driver", name.c_str()) != FLUID_OK)
            continue;
        d.driver.reset(new_fluid_audio_driver2(d.settings.get(), &Impl::Process, &d));
        if (d.driver) {
            out->audioDriver_ = name;
            break;
        }
    }
    return out;
}

void FluidSynthMidiOut::ShortMessage(std::uint32_t message)
{
    fluid_synth_t *s = impl_->synth.get();
    const int status = ShortMessageStatus(message);
    const int channel = status & 0x0F;
    const int d1 = ShortMessageData1(message);
    const int d2 = ShortMessageData2(message);
    switch (status & 0xF0) {
    case kNoteOff:
        fluid_synth_noteoff(s, channel, d1);
        break;
    case kNoteOn:
        // Velocity 0 is the running-status form of a note off.
        if (d2 == 0)
            fluid_synth_noteoff(s, channel, d1);
        else
            fluid_synth_noteon(s, channel, d1, d2);
        break;
    case kKeyPressure:
        fluid_synth_key_pressure(s, channel, d1, d2);
        break;
    case kControlChange:
        fluid_synth_cc(s, channel, d1, d2);
        break;
    case kProgramChange:
        fluid_synth_program_change(s, channel, d1);
        break;
    case kChannelPressure:
        fluid_synth_channel_pressure(s, channel, d1);
        break;
    case kPitchBend:
        fluid_synth_pitch_bend(s, channel, d1 | d2 << 7);
        break;
    default:
        break; // data bytes without a status and system messages
    }
}

void FluidSynthMidiOut::Close()
{
    fluid_synth_all_notes_off(impl_->synth.get(), -1);
}

void FluidSynthMidiOut::SetOutputTap(OutputTap tap)
{
    std::lock_guard<std::mutex> lock(impl_->tapLock);
    impl_->tap = std::move(tap);
}

void FluidSynthMidiOut::Render(float *left, float *right, int frames)
{
    fluid_synth_write_float(impl_->synth.get(), frames, left, 0, 1, right, 0, 1);
    impl_->limiter.Process(left, right, frames);
}

void FluidSynthMidiOut::RenderInterleaved(std::int16_t *samples, int frames)
{
    constexpr int kChunk = 1024;
    float left[kChunk];
    float right[kChunk];
    for (int done = 0; done < frames;) {
        const int n = std::min(kChunk, frames - done);
        Render(left, right, n);
        for (int i = 0; i < n; ++i) {
            samples[2 * (done + i)] = ToSample(left[i]);
            samples[2 * (done + i) + 1] = ToSample(right[i]);
        }
        done += n;
    }
}

} // namespace tavrino::platform
