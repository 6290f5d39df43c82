#pragma once

// The audio layer's loadable modules (audio/FfmpegModule.h,
// audio/CodecModule.h, audio/DeviceModule.h) sit beside the program and
// are loaded the first time one of their functions is called: their
// libraries are not needed before a sound file or device is. Each module has
// an extern "C" function returning its table of entry points.

#include <string>

namespace tavrino::audio {

template <class Entries> struct LoadedModule
{
    const Entries *Table = nullptr; // null when the module could not be loaded
    std::string Error;              // then why, for the user
};

// Loads fileName from the running program's folder and finds its function
// symbol. Null with error set ("<label> 모듈을 불러올 수 없습니다 ...") when
// either is missing. A loaded module stays loaded: what it made runs its code.
void *LoadModuleFunction(const char *fileName, const char *symbol, const char *label, std::string &error);

template <class Entries>
LoadedModule<Entries> LoadModule(const char *fileName, const char *symbol, const char *label)
{
    LoadedModule<Entries> module;
    if (void *function = LoadModuleFunction(fileName, symbol, label, module.Error))
        module.Table = reinterpret_cast<const Entries *(*)()>(function)();
    return module;
}

} // namespace tavrino::audio
