/*
 * Keeps one process-wide device registry and offers it through handle-based calls. Reg() holds the
 * mapper, the numbered devices and a map from each issued handle to the device it was opened on.
 * The mapper is never null, because a null device stands in for it. DeviceFor resolves -1 to the
 * mapper and 0..n-1 to the list. Opening first asks the device, then issues the next handle.
 * Sending and closing look the handle up in the map, so a handle stays bound to its device after
 * the mapper is replaced.
 */
#include "platform/MidiOut.h"

#include <map>

namespace tavrino::platform {

namespace {

struct Registry
{
    std::shared_ptr<MidiOutDevice> mapper = std::make_shared<NullMidiOutDevice>();
    std::vector<std::shared_ptr<MidiOutDevice>> devices;
    std::map<MidiHandle, std::shared_ptr<MidiOutDevice>> open;
    MidiHandle nextHandle = 1;
};

Registry &Reg()
{
    static Registry r;
    return r;
}

std::shared_ptr<MidiOutDevice> DeviceFor(int deviceId)
{
    Registry &r = Reg();
    if (deviceId == MidiMapperId)
        return r.mapper;
    if (deviceId < 0 || deviceId >= int(r.devices.size()))
        return nullptr;
    return r.devices[std::size_t(deviceId)];
}

} // namespace

unsigned MidiOutGetNumDevs()
{
    return unsigned(Reg().devices.size());
}

MidiResult MidiOutGetDevCaps(int deviceId, MidiOutCaps &caps)
{
    const auto dev = DeviceFor(deviceId);
    if (!dev)
        return MidiErrBadDeviceId;
    caps.ProductName = dev->Name().substr(0, 31);
    return MidiNoError;
}

MidiResult MidiOutOpen(MidiHandle &handle, int deviceId)
{
    const auto dev = DeviceFor(deviceId);
    if (!dev)
        return MidiErrBadDeviceId;
    if (!dev->Open())
        return MidiErrAllocated;
    Registry &r = Reg();
    handle = r.nextHandle++;
    // Handles count up from 1. When the counter wraps past 4294967295 it would become 0, so it is
    // reset to 1, and 0 is never issued.
    if (r.nextHandle == 0)
        r.nextHandle = 1;
    r.open[handle] = dev;
    return MidiNoError;
}

MidiResult MidiOutShortMsg(MidiHandle handle, std::uint32_t message)
{
    Registry &r = Reg();
    const auto it = r.open.find(handle);
    if (it == r.open.end())
        return MidiErrInvalidHandle;
    it->second->ShortMessage(message);
    return MidiNoError;
}

MidiResult MidiOutClose(MidiHandle handle)
{
    Registry &r = Reg();
    const auto it = r.open.find(handle);
    if (it == r.open.end())
        return MidiErrInvalidHandle;
    // The device is copied out before the erase, so Close still runs on it even when the map held
    // its last reference.
    const auto dev = it->second;
    r.open.erase(it);
    dev->Close();
    return MidiNoError;
}

void SetMidiMapperDevice(std::shared_ptr<MidiOutDevice> device)
{
    Reg().mapper = device ? std::move(device) : std::make_shared<NullMidiOutDevice>();
}

std::shared_ptr<MidiOutDevice> MidiMapperDevice()
{
    return Reg().mapper;
}

void AddMidiOutDevice(std::shared_ptr<MidiOutDevice> device)
{
    if (device)
        Reg().devices.push_back(std::move(device));
}

void ClearMidiOutDevices()
{
    Registry &r = Reg();
    for (auto &[h, dev] : r.open)
        dev->Close();
    r.open.clear();
    r.devices.clear();
}

} // namespace tavrino::platform
