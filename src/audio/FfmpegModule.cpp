/*
 * Forwards FFmpeg reading and WMA writing to a module loaded on first use; if the load failed,
 * each call returns nullptr with the loader's error text.
 */
#include "audio/FfmpegModule.h"

#include "audio/ModuleLoader.h"

namespace tavrino::audio {

namespace {

const LoadedModule<FfmpegEntries> &Module()
{
    // A function-local static, so the load is tried at most once and a failed load is not retried.
    static const LoadedModule<FfmpegEntries> loaded =
        LoadModule<FfmpegEntries>(kFfmpegModuleName, kFfmpegEntriesName, "FFmpeg");
    return loaded;
}

} // namespace

std::unique_ptr<AudioSource> OpenFfmpegSource(const std::string &path, std::string &error)
{
    const auto &m = Module();
    if (!m.Table) {
        error = m.Error;
        return nullptr;
    }
    return m.Table->openSource(path, error);
}

std::unique_ptr<AudioSink> CreateWmaSink(int fd, const AudioFormat &f, std::string &error)
{
    const auto &m = Module();
    if (!m.Table) {
        error = m.Error;
        return nullptr;
    }
    return m.Table->createWmaSink(fd, f, error);
}

} // namespace tavrino::audio
