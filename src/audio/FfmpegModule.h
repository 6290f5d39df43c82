#pragma once

// The FFmpeg reader and the WMA writer live in a module of their own,
// tavrino_ffmpeg.so beside the program, loaded the first time one of them is
// needed: FFmpeg's libraries and theirs are the larger part of everything
// the editor would otherwise load at each start. The layer's
// OpenFfmpegSource and CreateWmaSink (audio/AudioStreams.h) load it
// (audio/ModuleLoader.h) and call through this table; the module itself holds
// FfmpegStreams.cpp. It is a module apart from the other codecs' so that
// reading a WAV file does not load FFmpeg.

#include "audio/AudioStreams.h"

namespace tavrino::audio {

struct FfmpegEntries
{
    std::unique_ptr<AudioSource> (*openSource)(const std::string &path, std::string &error);
    std::unique_ptr<AudioSink> (*createWmaSink)(int fd, const AudioFormat &f, std::string &error);
};

inline constexpr const char *kFfmpegModuleName = "tavrino_ffmpeg.so";
// An extern "C" function of the module returning its table.
inline constexpr const char *kFfmpegEntriesName = "tavrino_ffmpeg_entries";

} // namespace tavrino::audio
