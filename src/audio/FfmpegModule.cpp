#include "audio/FfmpegModule.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>

namespace tavrino::audio {

namespace {

struct Loaded
{
    const FfmpegEntries *entries = nullptr;
    std::string error;
};

// Loads the module once, from the folder of the running program. It stays
// loaded: the streams it makes run its code.
const Loaded &Module()
{
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::filesystem::path path = self.parent_path() / kFfmpegModuleName;
        void *handle = ec ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto entries =
            handle ? reinterpret_cast<FfmpegEntriesFunction>(dlsym(handle, kFfmpegEntriesName)) : nullptr;
        if (entries && entries()) {
            loaded.entries = entries();
            return;
        }
        const char *why = handle ? "no entry" : ec ? nullptr : dlerror();
        loaded.error = std::string("FFmpeg 모듈을 불러올 수 없습니다 (") + path.string() +
                       "): " + (why ? why : ec.message());
    });
    return loaded;
}

} // namespace

std::unique_ptr<AudioSource> OpenFfmpegSource(const std::string &path, std::string &error)
{
    const Loaded &m = Module();
    if (!m.entries) {
        error = m.error;
        return nullptr;
    }
    return m.entries->openSource(path, error);
}

std::unique_ptr<AudioSink> CreateWmaSink(const std::string &path, const AudioFormat &f, std::string &error)
{
    const Loaded &m = Module();
    if (!m.entries) {
        error = m.error;
        return nullptr;
    }
    return m.entries->createWmaSink(path, f, error);
}

} // namespace tavrino::audio
