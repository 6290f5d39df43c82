#pragma once

// PortAudio's sound devices live in the module tavrino_devices.so beside the
// program, loaded when the first system backend is made (the wave editor's
// player): PortAudio and the sound servers' libraries it brings are needed
// by no start of the editor, and by no file conversion. The layer's
// CreatePortAudioBackend (audio/AudioDevice.h; DeviceModule.cpp) loads it
// (audio/ModuleLoader.h) and calls through this table; the module holds
// PortAudioBackend.cpp.

#include "audio/AudioDevice.h"

namespace tavrino::audio {

struct DeviceEntries
{
    std::unique_ptr<AudioBackend> (*createPortAudioBackend)();
};

inline constexpr const char *kDeviceModuleName = "tavrino_devices.so";
// An extern "C" function of the module returning its table.
inline constexpr const char *kDeviceEntriesName = "tavrino_devices_entries";

} // namespace tavrino::audio
