#pragma once

// The readers and writers of WAV and the other libsndfile containers, MPEG
// audio, Ogg Vorbis and headerless G.726, and SampleAdapter's resampler,
// live in the module tavrino_codecs.so beside the program, loaded the first
// time one of them is needed: no start of the editor loads their libraries.
// The layer's functions of the same names (audio/AudioStreams.h and below;
// CodecModule.cpp) load it (audio/ModuleLoader.h) and call through this
// table. The module holds SndfileStreams.cpp, MpegStreams.cpp,
// OggStreams.cpp, G726Streams.cpp and Resampler.cpp (CodecModuleTable.cpp
// makes the table); FFmpeg is a module of its own (audio/FfmpegModule.h).

#include "audio/AudioStreams.h"

#include <vector>

struct SRC_STATE_tag;

namespace tavrino::audio {

// The module's functions no public header declares. SampleAdapter's
// resampler stages (libsamplerate): a converter for interleaved channels,
// or null with error set.
SRC_STATE_tag *NewResampler(int channels, std::string &error);
void DeleteResampler(SRC_STATE_tag *state);
// Converts frames frames of src (channels interleaved) by ratio into out
// (resized to what came out); last hands out what the converter still holds.
// False with error set (and out empty) when the converter refuses.
bool RunResampler(SRC_STATE_tag *state, int channels, double ratio, const float *src, long frames, bool last,
                  std::vector<float> &out, std::string &error);
// AudioFile::SetFormatLikeFile: the codec, rate and channels of the sample
// file at path, with a Refusal when they cannot be written.
AudioFormat FormatLikeFile(const std::string &path);

struct CodecEntries
{
    std::unique_ptr<AudioSource> (*openSndfileSource)(const std::string &path, const RawInput *raw,
                                                      std::string &error, bool *refused);
    std::unique_ptr<AudioSource> (*openMpegSource)(const std::string &path, std::string &error);
    std::unique_ptr<AudioSource> (*openG726Source)(const std::string &path, const RawInput &raw,
                                                   std::string &error);
    int64_t (*sndfileLeastBytes)(const AudioFormat &f, int64_t frames);
    std::unique_ptr<AudioSink> (*createSndfileSink)(int fd, const AudioFormat &f, int64_t maxBytes,
                                                    std::string &error);
    std::unique_ptr<AudioSink> (*createG726Sink)(int fd, const AudioFormat &f, std::string &error);
    std::unique_ptr<AudioSink> (*createMp3Sink)(int fd, const Mp3Config &s, std::string &error);
    std::unique_ptr<AudioSink> (*createMp2Sink)(int fd, const AudioFormat &f, std::string &error);
    std::unique_ptr<AudioSink> (*createOggSink)(int fd, const AudioFormat &f, std::string &error);
    AudioFormat (*formatLikeFile)(const std::string &path);
    SRC_STATE_tag *(*newResampler)(int channels, std::string &error);
    void (*deleteResampler)(SRC_STATE_tag *state);
    bool (*runResampler)(SRC_STATE_tag *state, int channels, double ratio, const float *src, long frames,
                         bool last, std::vector<float> &out, std::string &error);
};

inline constexpr const char *kCodecModuleName = "tavrino_codecs.so";
// An extern "C" function of the module returning its table.
inline constexpr const char *kCodecEntriesName = "tavrino_codecs_entries";

} // namespace tavrino::audio
