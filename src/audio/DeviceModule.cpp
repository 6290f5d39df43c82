#include "audio/DeviceModule.h"

#include "audio/ModuleLoader.h"

namespace tavrino::audio {

// Without the module there are no system devices: the caller falls back to
// the null backend, as on a machine without sound devices.
std::unique_ptr<AudioBackend> CreatePortAudioBackend()
{
    static const LoadedModule<DeviceEntries> loaded =
        LoadModule<DeviceEntries>(kDeviceModuleName, kDeviceEntriesName, "소리 장치");
    return loaded.Table ? loaded.Table->createPortAudioBackend() : nullptr;
}

} // namespace tavrino::audio
