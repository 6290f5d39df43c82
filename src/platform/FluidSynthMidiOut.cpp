#include "platform/FluidSynthMidiOut.h"

#include "platform/ShortMessage.h"

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <fluidsynth.h>
#include <future>
#include <mutex>

namespace tavrino::platform {

namespace {

// The library is opened on first use, not linked: with the sound servers'
// and sound font readers' libraries it brings it is a large part of what the
// program would load before its window, and the program's start makes the
// synthesizer on a worker thread (CreateInBackground), which then loads it.
#define TAVRINO_FLUID_FUNCTIONS(X)                                                                           \
    X(fluid_set_log_function)                                                                                \
    X(new_fluid_settings)                                                                                    \
    X(delete_fluid_settings)                                                                                 \
    X(fluid_settings_setnum)                                                                                 \
    X(fluid_settings_setint)                                                                                 \
    X(fluid_settings_setstr)                                                                                 \
    X(new_fluid_synth)                                                                                       \
    X(delete_fluid_synth)                                                                                    \
    X(fluid_synth_sfload)                                                                                    \
    X(new_fluid_audio_driver2)                                                                               \
    X(delete_fluid_audio_driver)                                                                             \
    X(fluid_synth_process)                                                                                   \
    X(fluid_synth_noteon)                                                                                    \
    X(fluid_synth_noteoff)                                                                                   \
    X(fluid_synth_key_pressure)                                                                              \
    X(fluid_synth_cc)                                                                                        \
    X(fluid_synth_program_change)                                                                            \
    X(fluid_synth_channel_pressure)                                                                          \
    X(fluid_synth_pitch_bend)                                                                                \
    X(fluid_synth_all_notes_off)                                                                             \
    X(fluid_synth_write_float)

struct FluidLibrary
{
#define TAVRINO_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    TAVRINO_FLUID_FUNCTIONS(TAVRINO_FLUID_POINTER)
#undef TAVRINO_FLUID_POINTER
    // The OpenMP runtime's thread count of the calling thread, when the
    // library reads sound fonts with OpenMP.
    void (*omp_set_num_threads)(int) = nullptr;
};

// The opened library, nullptr when it or one of its functions is missing.
// Its chatter about a missing sound card or sound server (a normal state
// for this program) is turned off.
const FluidLibrary *Fluid()
{
    static const FluidLibrary *library = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        void *handle = dlopen(TAVRINO_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        static FluidLibrary f;
        bool complete = true;
#define TAVRINO_FLUID_LOOKUP(name)                                                                           \
    f.name = reinterpret_cast<decltype(f.name)>(dlsym(handle, #name));                                       \
    complete = complete && f.name;
        TAVRINO_FLUID_FUNCTIONS(TAVRINO_FLUID_LOOKUP)
#undef TAVRINO_FLUID_LOOKUP
        f.omp_set_num_threads = reinterpret_cast<void (*)(int)>(dlsym(handle, "omp_set_num_threads"));
        if (!complete)
            return;
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            f.fluid_set_log_function(level, nullptr, nullptr);
        library = &f;
    });
    return library;
}

struct SettingsDeleter
{
    void operator()(fluid_settings_t *s) const { Fluid()->delete_fluid_settings(s); }
};
struct SynthDeleter
{
    void operator()(fluid_synth_t *s) const { Fluid()->delete_fluid_synth(s); }
};
struct DriverDeleter
{
    void operator()(fluid_audio_driver_t *d) const { Fluid()->delete_fluid_audio_driver(d); }
};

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
    // The making of the above on a worker thread (CreateInBackground): load
    // runs there once started, and until it is over nothing else touches
    // them. Last, so that it is waited for first.
    std::function<bool()> load;
    std::once_flag started;
    std::shared_future<bool> loading;

    void Start()
    {
        if (load)
            std::call_once(started, [this] { loading = std::async(std::launch::async, load); });
    }
    // The synthesizer once it is made; nullptr when that failed.
    fluid_synth_t *Synth()
    {
        Start();
        if (loading.valid())
            loading.wait();
        return synth.get();
    }

    // The driver's block: the synthesizer's sound, then a copy to the tap.
    static int Process(void *data, int len, int nfx, float *fx[], int nout, float *out[])
    {
        auto *d = static_cast<Impl *>(data);
        const int r = Fluid()->fluid_synth_process(d->synth.get(), len, nfx, fx, nout, out);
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

FluidSynthMidiOut::~FluidSynthMidiOut()
{
    if (impl_->loading.valid())
        impl_->loading.wait();
}

bool FluidSynthMidiOut::Load(const FluidSynthOptions &options)
{
    const FluidLibrary *f = Fluid();
    if (!f)
        return false;
    Impl &d = *impl_;
    d.settings.reset(f->new_fluid_settings());
    if (!d.settings)
        return false;
    f->fluid_settings_setnum(d.settings.get(), "synth.sample-rate", options.sampleRate);
    f->fluid_settings_setnum(d.settings.get(), "synth.gain", kSynthGain);
    // Only the samples of the instruments the channels are set to are read
    // (a program change reads its instrument's before it returns): the whole
    // font in memory would add more than the score window does.
    f->fluid_settings_setint(d.settings.get(), "synth.dynamic-sample-loading", 1);
    d.limiter.SetRate(options.sampleRate);
    d.synth.reset(f->new_fluid_synth(d.settings.get()));
    if (!d.synth)
        return false;
    if (options.soundFont.empty() ||
        f->fluid_synth_sfload(d.synth.get(), options.soundFont.c_str(), 1) == FLUID_FAILED) {
        d.synth.reset();
        return false;
    }
    // Only the named drivers are tried: the library's own default may be a
    // sound server that is not running.
    for (const std::string &name : options.audioDrivers) {
        if (f->fluid_settings_setstr(d.settings.get(), "audio.driver", name.c_str()) != FLUID_OK)
            continue;
        d.driver.reset(f->new_fluid_audio_driver2(d.settings.get(), &Impl::Process, &d));
        if (d.driver) {
            audioDriver_ = name;
            break;
        }
    }
    return true;
}

std::unique_ptr<FluidSynthMidiOut> FluidSynthMidiOut::Create(const FluidSynthOptions &options)
{
    std::unique_ptr<FluidSynthMidiOut> out(new FluidSynthMidiOut());
    if (!out->Load(options))
        return nullptr;
    return out;
}

std::unique_ptr<FluidSynthMidiOut> FluidSynthMidiOut::CreateInBackground(const FluidSynthOptions &options)
{
    std::unique_ptr<FluidSynthMidiOut> out(new FluidSynthMidiOut());
    out->impl_->load = [self = out.get(), options] {
        // The library may spread a sound font's samples over a thread per
        // core that then spins; the program needs those cores more than the
        // font, which one thread reads as fast on a busy machine.
        if (const FluidLibrary *f = Fluid(); f && f->omp_set_num_threads)
            f->omp_set_num_threads(1);
        return self->Load(options);
    };
    return out;
}

void FluidSynthMidiOut::StartLoading()
{
    impl_->Start();
}

const std::string &FluidSynthMidiOut::AudioDriver() const
{
    impl_->Synth();
    return audioDriver_;
}

bool FluidSynthMidiOut::Ready() const
{
    return impl_->Synth() != nullptr;
}

void FluidSynthMidiOut::ShortMessage(std::uint32_t message)
{
    fluid_synth_t *s = impl_->Synth();
    if (!s)
        return;
    const int status = ShortMessageStatus(message);
    const int channel = status & 0x0F;
    const int d1 = ShortMessageData1(message);
    const int d2 = ShortMessageData2(message);
    switch (status & 0xF0) {
    case kNoteOff:
        Fluid()->fluid_synth_noteoff(s, channel, d1);
        break;
    case kNoteOn:
        // Velocity 0 is the running-status form of a note off.
        if (d2 == 0)
            Fluid()->fluid_synth_noteoff(s, channel, d1);
        else
            Fluid()->fluid_synth_noteon(s, channel, d1, d2);
        break;
    case kKeyPressure:
        Fluid()->fluid_synth_key_pressure(s, channel, d1, d2);
        break;
    case kControlChange:
        Fluid()->fluid_synth_cc(s, channel, d1, d2);
        break;
    case kProgramChange:
        Fluid()->fluid_synth_program_change(s, channel, d1);
        break;
    case kChannelPressure:
        Fluid()->fluid_synth_channel_pressure(s, channel, d1);
        break;
    case kPitchBend:
        Fluid()->fluid_synth_pitch_bend(s, channel, d1 | d2 << 7);
        break;
    default:
        break; // data bytes without a status and system messages
    }
}

void FluidSynthMidiOut::Close()
{
    if (fluid_synth_t *s = impl_->Synth())
        Fluid()->fluid_synth_all_notes_off(s, -1);
}

void FluidSynthMidiOut::SetOutputTap(OutputTap tap)
{
    impl_->Synth();
    std::lock_guard<std::mutex> lock(impl_->tapLock);
    impl_->tap = std::move(tap);
}

void FluidSynthMidiOut::Render(float *left, float *right, int frames)
{
    fluid_synth_t *s = impl_->Synth();
    if (!s) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }
    Fluid()->fluid_synth_write_float(s, frames, left, 0, 1, right, 0, 1);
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
