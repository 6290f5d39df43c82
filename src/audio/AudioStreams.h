#pragma once

// The decoders and encoders behind AudioFile. Every stream speaks interleaved
// 16-bit frames; a stream that fails keeps the reason in Error. The readers
// and writers run in the codec modules, loaded on the first call
// (audio/CodecModule.h, audio/FfmpegModule.h); without its module one fails
// with the reason.

#include "audio/AudioFormat.h"
#include "audio/Mp3Settings.h"
#include "model/WriteErrors.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace tavrino::audio {

struct FileCloser
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Why a writer's file would not take its bytes, from the system's error.
inline std::string WriteFailure(int err)
{
    return "쓰기 실패: " + model::WriteErrorText(err);
}

// A stream over the writer's descriptor, on a copy of it that the stream
// closes: a writer writes where it was handed to, never to a name.
inline FilePtr OpenOutput(int fd, std::string &error)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::FILE *f = own >= 0 ? ::fdopen(own, "wb") : nullptr;
    if (!f) {
        error = WriteFailure(errno);
        if (own >= 0)
            ::close(own);
    }
    return FilePtr(f);
}

// Flushes and closes a file a writer filled: false, with the reason in error
// (when it holds none yet), when the system refused any of it.
inline bool CloseWritten(FilePtr &file, std::string &error)
{
    std::FILE *f = file.release();
    errno = 0;
    int err = std::fflush(f) != 0 || std::ferror(f) ? (errno != 0 ? errno : EIO) : 0;
    if (std::fclose(f) != 0 && err == 0)
        err = errno;
    if (err != 0 && error.empty())
        error = WriteFailure(err);
    return err == 0;
}

class AudioSource
{
public:
    virtual ~AudioSource() = default;
    int Rate = 0;
    int Channels = 0;
    int64_t Frames = 0; // the length as the file states it (an estimate for some)
    std::string Error;
    // Up to frames frames into dst; 0 at the end, -1 on a decoding error.
    virtual long Read(int16_t *dst, long frames) = 0;
};

class AudioSink
{
public:
    virtual ~AudioSink() = default;
    std::string Error;
    // Frames at the sink's own rate and channel count.
    virtual bool Write(const int16_t *src, long frames) = 0;
    // Flushes the encoder and closes the file.
    virtual bool Finish() = 0;
};

// The rates and channel counts the readers take. A file whose header states
// others is refused before anything the header sizes is allocated: a tenth
// of a second of 1,024 channels at 2 GHz would not fit in memory.
inline constexpr int kMinReadRate = 1000;
inline constexpr int kMaxReadRate = 384000;
inline constexpr int kMaxReadChannels = 8;
// Empty when rate and channels are within those limits, else the reason.
std::string StreamShapeRefusal(long rate, long channels);

// A headerless input: how the next file the reader opens is encoded.
struct RawInput
{
    FormatKind Kind = FormatKind::Pcm; // Ulaw, Vox, G726 or G723; Pcm = none
    int Rate = 8000;
    int Channels = 1;
    int Code = 0;
};

// Why a reader's library made no sound of a file it could read: the words
// for the user, then the library's own ("Invalid argument").
inline std::string NotASoundText(const std::string &library)
{
    return "이 프로그램이 읽을 수 있는 소리 파일이 아닙니다 (" + library + ")";
}

// Readers: WAV and the other libsndfile containers, MPEG audio through
// mpg123, everything else through FFmpeg; headerless ADPCM and u-law as raw.
// refused (when given) tells a file the reader knows but will not take
// (StreamShapeRefusal) from one it cannot read.
std::unique_ptr<AudioSource> OpenSndfileSource(const std::string &path, const RawInput *raw,
                                               std::string &error, bool *refused = nullptr);
std::unique_ptr<AudioSource> OpenMpegSource(const std::string &path, std::string &error);
std::unique_ptr<AudioSource> OpenFfmpegSource(const std::string &path, std::string &error);
std::unique_ptr<AudioSource> OpenG726Source(const std::string &path, const RawInput &raw, std::string &error);

// The largest file a container with 32-bit sizes (WAV, AIFF, AU) can
// describe: past it the sizes in its header would wrap.
inline constexpr int64_t kSizedContainerMaxBytes = 0xFFFFFFFFLL;
inline constexpr const char *kTooLargeForContainer =
    "결과가 이 형식의 파일이 담을 수 있는 크기(4 GiB)를 넘어 쓸 수 없습니다";
// The least number of bytes frames frames of format f take when written
// through libsndfile into a container with 32-bit sizes; 0 when the
// format's container has no such limit or its codec's size is not known.
int64_t SndfileLeastBytes(const AudioFormat &f, int64_t frames);

// Writers, each writing through `fd` (the file the caller replaces its
// output with, model::FileReplacement, or a device) on a copy of it that it
// closes when finished. A libsndfile writer refuses a write that would take
// a sized container past maxBytes.
std::unique_ptr<AudioSink> CreateSndfileSink(int fd, const AudioFormat &f, int64_t maxBytes,
                                             std::string &error);
std::unique_ptr<AudioSink> CreateG726Sink(int fd, const AudioFormat &f, std::string &error);
std::unique_ptr<AudioSink> CreateMp3Sink(int fd, const Mp3Config &s, std::string &error);
std::unique_ptr<AudioSink> CreateMp2Sink(int fd, const AudioFormat &f, std::string &error);
std::unique_ptr<AudioSink> CreateOggSink(int fd, const AudioFormat &f, std::string &error);
std::unique_ptr<AudioSink> CreateWmaSink(int fd, const AudioFormat &f, std::string &error);

// The G.726 bit rate for a G.726 code 1..4 or a G.723 code 1..2.
int G726BitRate(const AudioFormat &f);
int G726BitRate(FormatKind kind, int code);

} // namespace tavrino::audio
