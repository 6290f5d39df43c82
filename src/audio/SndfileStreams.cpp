// WAV and headerless u-law / VOX through libsndfile; built into the codec
// module (audio/CodecModule.h), not into the layer.

#include "audio/AudioStreams.h"
#include "audio/CodecModule.h"
#include "model/WriteErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tavrino::audio {

namespace {

// The file an AU reader takes in through these calls when the header's data
// size runs past the end of the file. libsndfile holds that size in 32 signed
// bits: from about 2 GiB on it turns negative and the file reads as no sound
// at all, where a WAV or AIFF that states too much reads the sound it holds.
// Here the size reads as not known (all ones), which libsndfile takes to the
// end of the file, as it does itself with a smaller size that is too large.
class AuInput
{
public:
    // The file when it is such an AU; else nullptr, and it is read by name.
    static std::unique_ptr<AuInput> Open(const std::string &path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        auto in = std::unique_ptr<AuInput>(new AuInput(fd));
        unsigned char head[kSizeAt + 4];
        struct stat st
        {
        };
        if (::fstat(fd, &st) != 0 || ::pread(fd, head, sizeof head, 0) != sizeof head)
            return nullptr;
        const bool bigEndian = std::memcmp(head, ".snd", 4) == 0;
        if (!bigEndian && std::memcmp(head, "dns.", 4) != 0)
            return nullptr;
        const auto word = [&](int at) {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= uint32_t(head[at + i]) << (bigEndian ? 24 - 8 * i : 8 * i);
            return v;
        };
        in->size_ = sf_count_t(st.st_size);
        const uint32_t dataSize = word(kSizeAt);
        if (dataSize == 0xFFFFFFFFu || int64_t(word(4)) + int64_t(dataSize) <= int64_t(st.st_size))
            return nullptr;
        return in;
    }
    ~AuInput() { ::close(fd_); }
    AuInput(const AuInput &) = delete;
    AuInput &operator=(const AuInput &) = delete;

    static SF_VIRTUAL_IO Calls()
    {
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void *self) { return Of(self).size_; };
        io.seek = [](sf_count_t offset, int whence, void *self) -> sf_count_t {
            AuInput &f = Of(self);
            const sf_count_t to = whence == SEEK_SET   ? offset
                                  : whence == SEEK_CUR ? f.pos_ + offset
                                                       : f.size_ + offset;
            if (to < 0)
                return -1;
            return f.pos_ = to;
        };
        io.read = [](void *ptr, sf_count_t count, void *self) -> sf_count_t {
            AuInput &f = Of(self);
            auto *bytes = static_cast<unsigned char *>(ptr);
            sf_count_t done = 0;
            while (done < count) {
                const ssize_t n = ::pread(f.fd_, bytes + done, size_t(count - done), off_t(f.pos_ + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += n;
            }
            for (sf_count_t at = std::max<sf_count_t>(f.pos_, kSizeAt);
                 at < std::min(f.pos_ + done, kSizeAt + 4); ++at)
                bytes[at - f.pos_] = 0xFF;
            f.pos_ += done;
            return done;
        };
        io.write = [](const void *, sf_count_t, void *) -> sf_count_t { return 0; };
        io.tell = [](void *self) { return Of(self).pos_; };
        return io;
    }

private:
    static constexpr sf_count_t kSizeAt = 8; // where the header holds the data size
    explicit AuInput(int fd) : fd_(fd) {}
    static AuInput &Of(void *self) { return *static_cast<AuInput *>(self); }

    int fd_;
    sf_count_t size_ = 0;
    sf_count_t pos_ = 0;
};

class SndfileSource : public AudioSource
{
public:
    // pairs: the codec decodes two samples a byte and, asked for an odd
    // count, writes one sample past the end; it is only ever asked for pairs
    // and the spare sample waits for the next read. input: the file libsndfile
    // reads through, when it does not read it by name.
    SndfileSource(SNDFILE *f, bool pairs, std::unique_ptr<AuInput> input)
        : f_(f), pairs_(pairs), input_(std::move(input))
    {
    }
    ~SndfileSource() override { sf_close(f_); }
    long Read(int16_t *dst, long frames) override
    {
        if (!pairs_)
            return ReadFrames(dst, frames);
        long done = 0;
        if (held_ && frames > 0) {
            dst[done++] = *held_;
            held_.reset();
        }
        const long even = (frames - done) & ~1L;
        if (even > 0) {
            const long n = ReadFrames(dst + done, even);
            if (n < 0)
                return done > 0 ? done : -1;
            done += n;
            if (n < even)
                return done;
        }
        if (done < frames) {
            int16_t pair[2];
            const long n = ReadFrames(pair, 2);
            if (n < 0)
                return done > 0 ? done : -1;
            if (n >= 1)
                dst[done++] = pair[0];
            if (n == 2)
                held_ = pair[1];
        }
        return done;
    }

private:
    long ReadFrames(int16_t *dst, long frames)
    {
        const sf_count_t n = sf_readf_short(f_, dst, frames);
        if (n == 0 && sf_error(f_) != SF_ERR_NO_ERROR) {
            Error = sf_strerror(f_);
            return -1;
        }
        return long(n);
    }

    SNDFILE *f_;
    bool pairs_;
    std::unique_ptr<AuInput> input_; // closed after f_
    std::optional<int16_t> held_;
};

// Whether the container's header holds its sizes in 32 bits.
bool HasSizeLimit(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
        return true;
    default:
        return false;
    }
}

// The bytes a sample of the codec takes at most (a compressed one no more
// than 16-bit PCM).
int MostBytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 1;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 2;
    }
}

// The file a writer fills, reached by libsndfile through these calls rather
// than its own: for the block codecs (GSM, ADPCM, VOX) it reports the whole
// count written and a clean close although the disk refused the bytes, and
// the last block, written while closing, can fail unseen. Every write the
// system refuses is kept here.
class OutputFile
{
public:
    explicit OutputFile(int fd) : fd_(fd) {}
    ~OutputFile() { Close(); }
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // The system's error of the first write refused (0: none).
    int Refused() const { return refused_; }
    // The file's size as it stands; -1 with errno when it cannot be told.
    int64_t Size() const
    {
        struct stat st
        {
        };
        return ::fstat(fd_, &st) == 0 ? int64_t(st.st_size) : -1;
    }
    // Closes the file; an error the system reports then counts as refused.
    void Close()
    {
        if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0 && refused_ == 0)
            refused_ = errno;
    }

    static SF_VIRTUAL_IO Calls()
    {
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void *self) -> sf_count_t { return sf_count_t(Of(self).Size()); };
        io.seek = [](sf_count_t offset, int whence, void *self) -> sf_count_t {
            return ::lseek(Of(self).fd_, off_t(offset), whence);
        };
        io.read = [](void *ptr, sf_count_t count, void *self) -> sf_count_t {
            sf_count_t done = 0;
            while (done < count) {
                const ssize_t n = ::read(Of(self).fd_, static_cast<char *>(ptr) + done, size_t(count - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += n;
            }
            return done;
        };
        io.write = [](const void *ptr, sf_count_t count, void *self) -> sf_count_t {
            OutputFile &f = Of(self);
            sf_count_t done = 0;
            while (done < count) {
                const ssize_t n = ::write(f.fd_, static_cast<const char *>(ptr) + done, size_t(count - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    if (f.refused_ == 0)
                        f.refused_ = n < 0 ? errno : ENOSPC;
                    break;
                }
                done += n;
            }
            return done;
        };
        io.tell = [](void *self) -> sf_count_t { return ::lseek(Of(self).fd_, 0, SEEK_CUR); };
        return io;
    }

private:
    static OutputFile &Of(void *self) { return *static_cast<OutputFile *>(self); }

    int fd_;
    int refused_ = 0;
};

class SndfileSink : public AudioSink
{
public:
    // pairs: the codec takes samples two at a time (VOX packs two in a byte);
    // an odd last sample of a write would be padded with a silent one in the
    // middle of the stream, so it waits for the next write.
    // maxBytes: the file may not grow past it (0: no limit).
    SndfileSink(SNDFILE *f, std::unique_ptr<OutputFile> file, bool pairs, int64_t maxBytes, int frameBytes)
        : f_(f), file_(std::move(file)), pairs_(pairs), maxBytes_(maxBytes), frameBytes_(frameBytes)
    {
    }
    ~SndfileSink() override
    {
        if (f_)
            sf_close(f_);
    }
    bool Write(const int16_t *src, long frames) override
    {
        if (maxBytes_ > 0 && !HasRoom(frames))
            return false;
        if (!pairs_)
            return WriteFrames(src, frames);
        if (frames <= 0)
            return true;
        if (held_) {
            const int16_t pair[2] = {*held_, src[0]};
            held_.reset();
            if (!WriteFrames(pair, 2))
                return false;
            ++src;
            --frames;
        }
        const long even = frames & ~1L;
        if (even > 0 && !WriteFrames(src, even))
            return false;
        if (frames > even)
            held_ = src[even];
        return true;
    }
    bool Finish() override
    {
        std::string why;
        if (held_) {
            // The codec pads the last odd sample itself; it reports the padded count.
            const int16_t last = *held_;
            held_.reset();
            if (sf_writef_short(f_, &last, 1) < 1 || !Clean())
                why = sf_strerror(f_);
        }
        // Closing writes the codec's last block and the header's sizes.
        const int rc = sf_close(f_);
        f_ = nullptr;
        file_->Close();
        if (file_->Refused() != 0)
            why = model::WriteErrorText(file_->Refused());
        else if (why.empty() && rc != 0)
            why = sf_error_number(rc);
        Error = why;
        return why.empty();
    }

private:
    // Neither the library nor the file reports an error.
    bool Clean() const { return file_->Refused() == 0 && sf_error(f_) == SF_ERR_NO_ERROR; }

    bool WriteFrames(const int16_t *src, long frames)
    {
        if (sf_writef_short(f_, src, frames) != frames || !Clean()) {
            Error = file_->Refused() != 0 ? model::WriteErrorText(file_->Refused()) : sf_strerror(f_);
            return false;
        }
        return true;
    }

    // The file as it stands, the frames at their largest and what the header
    // still adds when it is finished must stay within the container's sizes.
    bool HasRoom(long frames)
    {
        constexpr int64_t kSlack = 65536;
        const int64_t size = file_->Size();
        if (size >= 0 && size + int64_t(frames) * frameBytes_ + kSlack <= maxBytes_)
            return true;
        Error = size < 0 ? std::strerror(errno) : kTooLargeForContainer;
        return false;
    }

    SNDFILE *f_;
    std::unique_ptr<OutputFile> file_;
    bool pairs_;
    int64_t maxBytes_;
    int frameBytes_;
    std::optional<int16_t> held_;
};

int SndfileFormatOf(const AudioFormat &f)
{
    switch (f.Kind) {
    case FormatKind::Pcm:
        return SF_FORMAT_WAV | (f.Bits == 8    ? SF_FORMAT_PCM_U8
                                : f.Bits == 24 ? SF_FORMAT_PCM_24
                                : f.Bits == 32 ? SF_FORMAT_PCM_32
                                               : SF_FORMAT_PCM_16);
    case FormatKind::Adpcm:
        return SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
    case FormatKind::Gsm:
        return SF_FORMAT_WAV | SF_FORMAT_GSM610;
    case FormatKind::Vox:
        return SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM;
    case FormatKind::Ulaw:
        return SF_FORMAT_RAW | SF_FORMAT_ULAW;
    case FormatKind::LikeFile:
        return f.SndfileFormat;
    default:
        return 0;
    }
}

} // namespace

std::unique_ptr<AudioSource> OpenSndfileSource(const std::string &path, const RawInput *raw,
                                               std::string &error, bool *refused)
{
    SF_INFO info{};
    if (raw) {
        info.samplerate = raw->Rate;
        info.channels = raw->Kind == FormatKind::Vox ? 1 : raw->Channels;
        info.format = SF_FORMAT_RAW | (raw->Kind == FormatKind::Vox ? SF_FORMAT_VOX_ADPCM : SF_FORMAT_ULAW);
    }
    std::unique_ptr<AuInput> au = raw ? nullptr : AuInput::Open(path);
    SF_VIRTUAL_IO io = AuInput::Calls();
    SNDFILE *f =
        au ? sf_open_virtual(&io, SFM_READ, &info, au.get()) : sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        error = NotASoundText(sf_strerror(nullptr));
        return nullptr;
    }
    if (std::string refusal = StreamShapeRefusal(info.samplerate, info.channels); !refusal.empty()) {
        sf_close(f);
        error = std::move(refusal);
        if (refused)
            *refused = true;
        return nullptr;
    }
    auto s = std::make_unique<SndfileSource>(f, raw && raw->Kind == FormatKind::Vox, std::move(au));
    s->Rate = info.samplerate;
    s->Channels = info.channels;
    s->Frames = info.frames == SF_COUNT_MAX ? 0 : info.frames; // the most: a length not stated
    return s;
}

int64_t SndfileLeastBytes(const AudioFormat &f, int64_t frames)
{
    const int format = SndfileFormatOf(f);
    if (!HasSizeLimit(format))
        return 0;
    const int64_t samples = frames * TargetChannels(f);
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return samples * MostBytesPerSample(format);
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
        return samples / 2; // four bits a sample
    case SF_FORMAT_GSM610:
        return frames / 320 * 65; // 65 bytes a 320-sample block
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return samples;
    default:
        return 0;
    }
}

std::unique_ptr<AudioSink> CreateSndfileSink(int fd, const AudioFormat &f, int64_t maxBytes,
                                             std::string &error)
{
    SF_INFO info{};
    info.samplerate = TargetRate(f);
    info.channels = TargetChannels(f);
    info.format = SndfileFormatOf(f);
    if (!sf_format_check(&info)) {
        error = "이 형식은 이 표본 빈도와 채널 수로 만들 수 없습니다";
        return nullptr;
    }
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        error = model::WriteErrorText(errno);
        return nullptr;
    }
    auto file = std::make_unique<OutputFile>(own);
    SF_VIRTUAL_IO io = OutputFile::Calls();
    SNDFILE *out = sf_open_virtual(&io, SFM_WRITE, &info, file.get());
    if (!out) {
        // The header is written as the file opens.
        error = file->Refused() != 0 ? model::WriteErrorText(file->Refused()) : sf_strerror(nullptr);
        return nullptr;
    }
    const bool limited = HasSizeLimit(info.format);
    return std::make_unique<SndfileSink>(out, std::move(file), f.Kind == FormatKind::Vox,
                                         limited ? maxBytes : 0,
                                         info.channels * MostBytesPerSample(info.format));
}

AudioFormat FormatLikeFile(const std::string &path)
{
    AudioFormat f;
    f.Kind = FormatKind::LikeFile;
    SF_INFO info{};
    if (SNDFILE *sample = sf_open(path.c_str(), SFM_READ, &info)) {
        sf_close(sample);
        f.Rate = info.samplerate;
        f.Channels = info.channels;
        f.SndfileFormat = info.format;
        SF_INFO probe = info;
        if (info.channels > 2 || !StreamShapeRefusal(info.samplerate, info.channels).empty() ||
            !sf_format_check(&probe))
            f.Refusal = "이 표본 파일의 형식으로는 쓸 수 없습니다";
    } else {
        f.Refusal = "이 표본 파일의 코덱은 이 시스템에서 만들 수 없습니다";
    }
    return f;
}

} // namespace tavrino::audio
