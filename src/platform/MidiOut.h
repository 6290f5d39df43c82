#pragma once

// MIDI output in the shape the program was designed around: count the
// devices, read a device's name, open one, send packed short messages to it,
// close it. Device id -1 is the MIDI Mapper, always present; ids 0..n-1 are
// the devices registered with AddMidiOutDevice.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrino::platform {

using MidiResult = std::uint32_t;
using MidiHandle = std::uint32_t; // 0 is never a valid handle

inline constexpr MidiResult MidiNoError = 0;
inline constexpr MidiResult MidiErrBadDeviceId = 2;
inline constexpr MidiResult MidiErrAllocated = 4;
inline constexpr MidiResult MidiErrInvalidHandle = 5;
inline constexpr int MidiMapperId = -1;

// One output device. Messages are status | data1 << 8 | data2 << 16.
class MidiOutDevice
{
public:
    virtual ~MidiOutDevice() = default;
    virtual std::string Name() const = 0;
    // Called when a handle is opened on the device; false refuses the open.
    virtual bool Open() { return true; }
    virtual void ShortMessage(std::uint32_t message) = 0;
    virtual void Close() {}
};

// Swallows every message: the mapper when no synthesizer could be made.
class NullMidiOutDevice : public MidiOutDevice
{
public:
    explicit NullMidiOutDevice(std::string name = "MIDI Mapper") : name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    void ShortMessage(std::uint32_t) override {}

private:
    std::string name_;
};

// Keeps every message it is sent, for tests. A refused open reports
// MidiErrAllocated, as a device in use does.
class RecordingMidiOutDevice : public MidiOutDevice
{
public:
    explicit RecordingMidiOutDevice(std::string name = "Recording MIDI Out") : name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    bool Open() override
    {
        if (refuseOpen)
            return false;
        ++opens;
        return true;
    }
    void ShortMessage(std::uint32_t message) override { messages.push_back(message); }
    void Close() override { ++closes; }

    std::vector<std::uint32_t> messages;
    int opens = 0;
    int closes = 0;
    bool refuseOpen = false;

private:
    std::string name_;
};

struct MidiOutCaps
{
    std::string ProductName; // at most 31 bytes, as the capabilities record holds
};

unsigned MidiOutGetNumDevs();
MidiResult MidiOutGetDevCaps(int deviceId, MidiOutCaps &caps);
MidiResult MidiOutOpen(MidiHandle &handle, int deviceId);
MidiResult MidiOutShortMsg(MidiHandle handle, std::uint32_t message);
MidiResult MidiOutClose(MidiHandle handle);

// Device registry. Replacing or removing devices closes nothing: handles open
// on a removed device simply stop working.
void SetMidiMapperDevice(std::shared_ptr<MidiOutDevice> device); // nullptr: the null device
std::shared_ptr<MidiOutDevice> MidiMapperDevice();
void AddMidiOutDevice(std::shared_ptr<MidiOutDevice> device);
void ClearMidiOutDevices(); // removes ids 0..n-1 and closes every handle

} // namespace tavrino::platform
