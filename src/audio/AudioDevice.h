#pragma once

// Sound devices for the wave player: playback pulls frames, capture pushes
// them, each on the backend's own thread. The null backend has no thread: its
// owner advances it (tests by hand; the player on its timer, by the frames a
// steady clock says are due, so it runs at the rate it states), and its input
// plays a generator (silence unless one is given).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrino::audio {

struct AudioDeviceInfo
{
    std::string Name;
    bool Usable = true;
};

class AudioBackend
{
public:
    using Pull = std::function<void(int16_t *dst, long frames)>;
    using Push = std::function<void(const int16_t *src, long frames)>;

    virtual ~AudioBackend() = default;
    virtual std::vector<AudioDeviceInfo> Outputs() const = 0;
    virtual std::vector<AudioDeviceInfo> Inputs() const = 0;
    virtual bool StartOutput(int device, int rate, int channels, Pull pull, std::string &error) = 0;
    virtual bool StartInput(int device, int rate, int channels, Push push, std::string &error) = 0;
    virtual void StopOutput() = 0;
    virtual void StopInput() = 0;
    // True when the owner must call Advance to move time on.
    virtual bool NeedsClock() const { return false; }
    virtual void Advance(long /*frames*/) {}
};

class NullAudioBackend final : public AudioBackend
{
public:
    // The input's sample for a frame and channel.
    std::function<int16_t(int64_t frame, int channel)> Generator;

    std::vector<AudioDeviceInfo> Outputs() const override { return {{"없음 (출력 장치 없음)", true}}; }
    std::vector<AudioDeviceInfo> Inputs() const override { return {{"없음 (입력 장치 없음)", true}}; }
    bool StartOutput(int device, int rate, int channels, Pull pull, std::string &error) override;
    bool StartInput(int device, int rate, int channels, Push push, std::string &error) override;
    void StopOutput() override { pull_ = nullptr; }
    void StopInput() override { push_ = nullptr; }
    bool NeedsClock() const override { return true; }
    // Runs frames of time at the rate of whichever stream is open.
    void Advance(long frames) override;
    // What playback pulled, for tests.
    std::vector<int16_t> Played;
    bool KeepPlayed = false;

private:
    Pull pull_;
    Push push_;
    int outChannels_ = 2;
    int inChannels_ = 2;
    int64_t inFrame_ = 0;
};

// PortAudio's devices, or nullptr when it finds none (or cannot start, or
// its module tavrino_devices.so is missing: audio/DeviceModule.h).
std::unique_ptr<AudioBackend> CreatePortAudioBackend();
// The system's devices; the null backend when there are none or when the
// environment asks for it (TAVRINO_AUDIO=null, with TAVRINO_NULL_INPUT_HZ for a
// generated input tone).
std::unique_ptr<AudioBackend> CreateSystemAudioBackend();

} // namespace tavrino::audio
