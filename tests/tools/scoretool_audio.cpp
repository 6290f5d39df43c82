// Runs an audio command from the module that holds it (audio/AudioCommands.h).

#include "ScoreTool.h"
#include "audio/AudioCommands.h"

#include <dlfcn.h>
#include <filesystem>
#include <iostream>

namespace scoretool {

int RunAudioCommand(const char *entry, const Args &args)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path module = self.parent_path() / audio::kModuleName;
    void *handle = ec ? nullptr : dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::cerr << "scoretool: " << (ec ? ec.message() : std::string(dlerror())) << '\n';
        return kExitFailed;
    }
    const auto run = reinterpret_cast<audio::Entry>(dlsym(handle, entry));
    if (!run) {
        std::cerr << "scoretool: " << module.string() << ": no " << entry << '\n';
        return kExitFailed;
    }
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    // The module stays loaded: its static objects go at exit, in order.
    return run(int(argv.size()), argv.data());
}

} // namespace scoretool
