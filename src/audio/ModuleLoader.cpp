/*
 * Builds the module's path from the running program's folder, found through /proc/self/exe, opens
 * it with dlopen and looks up one symbol. On any failure it returns null and fills error with the
 * label, the path and the cause: the missing symbol, the dlopen message or the path lookup's
 * error.
 */
#include "audio/ModuleLoader.h"

#include <dlfcn.h>
#include <filesystem>

namespace tavrino::audio {

void *LoadModuleFunction(const char *fileName, const char *symbol, const char *label, std::string &error)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path path = self.parent_path() / fileName;
    void *handle = ec ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void *function = handle ? dlsym(handle, symbol) : nullptr;
    if (function)
        return function;
    const char *why = handle ? "no entry" : ec ? nullptr : dlerror();
    error = std::string(label) + " 모듈을 불러올 수 없습니다 (" + path.string() +
            "): " + (why ? why : ec.message());
    return nullptr;
}

} // namespace tavrino::audio
