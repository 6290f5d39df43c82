// The layer's side of the codec module (audio/CodecModule.h): each function
// loads the module on its first call and runs the module's own. Without the
// module, readers and writers fail with the reason the loader gives.

#include "audio/CodecModule.h"

#include "audio/ModuleLoader.h"

namespace tavrino::audio {

namespace {

// The table, or null with error set to why the module is missing.
const CodecEntries *Codecs(std::string &error)
{
    static const LoadedModule<CodecEntries> loaded =
        LoadModule<CodecEntries>(kCodecModuleName, kCodecEntriesName, "오디오 코덱");
    if (!loaded.Table)
        error = loaded.Error;
    return loaded.Table;
}

} // namespace

std::unique_ptr<AudioSource> OpenSndfileSource(const std::string &path, const RawInput *raw,
                                               std::string &error, bool *refused)
{
    const CodecEntries *codecs = Codecs(error);
    if (!codecs) {
        // The missing module is the reason, not whatever FFmpeg would make
        // of the file.
        if (refused)
            *refused = true;
        return nullptr;
    }
    return codecs->openSndfileSource(path, raw, error, refused);
}

std::unique_ptr<AudioSource> OpenMpegSource(const std::string &path, std::string &error)
{
    const CodecEntries *codecs = Codecs(error);
    return codecs ? codecs->openMpegSource(path, error) : nullptr;
}

std::unique_ptr<AudioSource> OpenG726Source(const std::string &path, const RawInput &raw, std::string &error)
{
    const CodecEntries *codecs = Codecs(error);
    return codecs ? codecs->openG726Source(path, raw, error) : nullptr;
}

int64_t SndfileLeastBytes(const AudioFormat &f, int64_t frames)
{
    // Without the module no libsndfile writer exists to be limited.
    std::string unused;
    const CodecEntries *codecs = Codecs(unused);
    return codecs ? codecs->sndfileLeastBytes(f, frames) : 0;
}

std::unique_ptr<AudioSink> CreateSndfileSink(int fd, const AudioFormat &f, int64_t maxBytes,
                                             std::string &error)
{
    const CodecEntries *codecs = Codecs(error);
    return codecs ? codecs->createSndfileSink(fd, f, maxBytes, error) : nullptr;
}

std::unique_ptr<AudioSink> CreateG726Sink(int fd, const AudioFormat &f, std::string &error)
{
    const CodecEntries *codecs = Codecs(error);
    return codecs ? codecs->createG726Sink(fd, f, error) : nullptr;
}

std::unique_ptr<AudioSink> CreateMp3Sink(int fd, const Mp3Config &s, std::string &error)
{
    const CodecEntries *codecs = Codecs(error);
    return codecs ? codecs->createMp3Sink(fd, s, error) : nullptr;
}

std::unique_ptr<AudioSink> CreateMp2Sink(int fd, const AudioFormat &f, std::string &error)
{
    const CodecEntries *codecs = Codecs(error);
    return codecs ? codecs->createMp2Sink(fd, f, error) : nullptr;
}

std::unique_ptr<AudioSink> CreateOggSink(int fd, const AudioFormat &f, std::string &error)
{
    const CodecEntries *codecs = Codecs(error);
    return codecs ? codecs->createOggSink(fd, f, error) : nullptr;
}

AudioFormat FormatLikeFile(const std::string &path)
{
    AudioFormat f;
    const CodecEntries *codecs = Codecs(f.Refusal);
    if (codecs)
        return codecs->formatLikeFile(path);
    f.Kind = FormatKind::LikeFile;
    return f;
}

SRC_STATE_tag *NewResampler(int channels, std::string &error)
{
    const CodecEntries *codecs = Codecs(error);
    return codecs ? codecs->newResampler(channels, error) : nullptr;
}

// Only a converter the module made comes here, so the module is loaded.
void DeleteResampler(SRC_STATE_tag *state)
{
    std::string unused;
    if (const CodecEntries *codecs = Codecs(unused))
        codecs->deleteResampler(state);
}

bool RunResampler(SRC_STATE_tag *state, int channels, double ratio, const float *src, long frames, bool last,
                  std::vector<float> &out, std::string &error)
{
    const CodecEntries *codecs = Codecs(error);
    if (!codecs) {
        out.clear();
        return false;
    }
    return codecs->runResampler(state, channels, ratio, src, frames, last, out, error);
}

} // namespace tavrino::audio
