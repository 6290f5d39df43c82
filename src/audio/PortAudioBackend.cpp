// Sound devices through PortAudio; built into the module tavrino_devices.so
// (audio/DeviceModule.h), not into the layer.

#include "audio/AudioDevice.h"
#include "audio/DeviceModule.h"

#include <portaudio.h>

namespace tavrino::audio {

namespace {

// PortAudio runs the streams on threads of its own and calls back with the
// device's buffers; frames cross to the player through its locked queues.
class PortAudioBackend final : public AudioBackend
{
public:
    // This runs after Pa_Initialize has succeeded. A duplex device appears in both lists.
    // outIndex_ and inIndex_ map a list position back to the PortAudio device number: devices 0
    // (output) and 1 (duplex) give outIndex_ {0, 1} and inIndex_ {1}.
    PortAudioBackend()
    {
        const int n = Pa_GetDeviceCount();
        for (int i = 0; i < n; ++i) {
            const PaDeviceInfo *d = Pa_GetDeviceInfo(i);
            if (!d)
                continue;
            if (d->maxOutputChannels > 0) {
                outputs_.push_back({d->name, true});
                outIndex_.push_back(i);
            }
            if (d->maxInputChannels > 0) {
                inputs_.push_back({d->name, true});
                inIndex_.push_back(i);
            }
        }
    }
    // The streams stop before Pa_Terminate because their callbacks use pull_ and push_ of this
    // object. This destructor also balances the Pa_Initialize in CreatePortAudioBackend, even when
    // that function drops an empty backend.
    ~PortAudioBackend() override
    {
        StopOutput();
        StopInput();
        Pa_Terminate();
    }
    bool Empty() const { return outputs_.empty() && inputs_.empty(); }

    std::vector<AudioDeviceInfo> Outputs() const override { return outputs_; }
    std::vector<AudioDeviceInfo> Inputs() const override { return inputs_; }

    // The old stream is closed before pull_ is replaced, so none of its callbacks can run while
    // the function object changes.
    bool StartOutput(int device, int rate, int channels, Pull pull, std::string &error) override
    {
        StopOutput();
        pull_ = std::move(pull);
        return Open(out_, device, outIndex_, rate, channels, false, error);
    }
    bool StartInput(int device, int rate, int channels, Push push, std::string &error) override
    {
        StopInput();
        push_ = std::move(push);
        return Open(in_, device, inIndex_, rate, channels, true, error);
    }
    void StopOutput() override { Close(out_); }
    void StopInput() override { Close(in_); }

private:
    // self is the this passed to Pa_OpenStream. pull_ receives the whole buffer of frames of
    // interleaved 16-bit samples.
    static int OutputCallback(const void *, void *output, unsigned long frames,
                              const PaStreamCallbackTimeInfo *, PaStreamCallbackFlags, void *self)
    {
        static_cast<PortAudioBackend *>(self)->pull_(static_cast<int16_t *>(output), long(frames));
        return paContinue;
    }
    static int InputCallback(const void *input, void *, unsigned long frames,
                             const PaStreamCallbackTimeInfo *, PaStreamCallbackFlags, void *self)
    {
        if (input)
            static_cast<PortAudioBackend *>(self)->push_(static_cast<const int16_t *>(input), long(frames));
        return paContinue;
    }

    bool Open(PaStream *&stream, int device, const std::vector<int> &index, int rate, int channels,
              bool input, std::string &error)
    {
        PaStreamParameters p{};
        // A position outside the list, such as -1, picks the system default device for that
        // direction.
        p.device = device >= 0 && device < int(index.size())
                       ? index[std::size_t(device)]
                       : (input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice());
        if (p.device == paNoDevice) {
            error = "소리 장치가 없습니다";
            return false;
        }
        const PaDeviceInfo *info = Pa_GetDeviceInfo(p.device);
        p.channelCount = channels;
        p.sampleFormat = paInt16;
        p.suggestedLatency = input ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
        // Only the requested direction gets parameters, so each stream is one-way and PortAudio
        // chooses the buffer size.
        PaError e = Pa_OpenStream(&stream, input ? &p : nullptr, input ? nullptr : &p, rate,
                                  paFramesPerBufferUnspecified, paNoFlag,
                                  input ? InputCallback : OutputCallback, this);
        if (e == paNoError)
            e = Pa_StartStream(stream);
        // stream is a reference to out_ or in_, so a stream that opened but could not start is
        // closed and left null.
        if (e != paNoError) {
            error = Pa_GetErrorText(e);
            Close(stream);
            return false;
        }
        return true;
    }
    static void Close(PaStream *&stream)
    {
        if (!stream)
            return;
        Pa_StopStream(stream);
        Pa_CloseStream(stream);
        // Nulling the handle lets StopOutput, StopInput and the destructor call Close again with
        // no effect.
        stream = nullptr;
    }

    std::vector<AudioDeviceInfo> outputs_;
    std::vector<AudioDeviceInfo> inputs_;
    std::vector<int> outIndex_;
    std::vector<int> inIndex_;
    PaStream *out_ = nullptr;
    PaStream *in_ = nullptr;
    Pull pull_;
    Push push_;
};

} // namespace

std::unique_ptr<AudioBackend> CreatePortAudioBackend()
{
    if (Pa_Initialize() != paNoError)
        return nullptr;
    auto backend = std::make_unique<PortAudioBackend>();
    // A backend with no devices counts as failure, just like a library that cannot start.
    if (backend->Empty())
        return nullptr; // its destructor ends the library's use
    return backend;
}

} // namespace tavrino::audio

// C linkage and default visibility let the entry table be found by its unmangled name. The static
// table lives as long as the module does.
extern "C" __attribute__((visibility("default"))) const tavrino::audio::DeviceEntries *
tavrino_devices_entries()
{
    static const tavrino::audio::DeviceEntries entries{&tavrino::audio::CreatePortAudioBackend};
    return &entries;
}
