// WAV and headerless u-law / VOX through libsndfile.

#include "audio/AudioStreams.h"

#include <sndfile.h>

namespace tavrino::audio {

namespace {

class SndfileSource : public AudioSource
{
public:
    explicit SndfileSource(SNDFILE *f) : f_(f) {}
    ~SndfileSource() override { sf_close(f_); }
    long Read(int16_t *dst, long frames) override
    {
        const sf_count_t n = sf_readf_short(f_, dst, frames);
        if (n == 0 && sf_error(f_) != SF_ERR_NO_ERROR) {
            Error = sf_strerror(f_);
            return -1;
        }
        return long(n);
    }

private:
    SNDFILE *f_;
};

class SndfileSink : public AudioSink
{
public:
    explicit SndfileSink(SNDFILE *f) : f_(f) {}
    ~SndfileSink() override
    {
        if (f_)
            sf_close(f_);
    }
    bool Write(const int16_t *src, long frames) override
    {
        if (sf_writef_short(f_, src, frames) != frames) {
            Error = sf_strerror(f_);
            return false;
        }
        return true;
    }
    bool Finish() override
    {
        const int rc = sf_close(f_);
        f_ = nullptr;
        if (rc != 0)
            Error = sf_error_number(rc);
        return rc == 0;
    }

private:
    SNDFILE *f_;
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
                                               std::string &error)
{
    SF_INFO info{};
    if (raw) {
        info.samplerate = raw->Rate;
        info.channels = raw->Kind == FormatKind::Vox ? 1 : raw->Channels;
        info.format = SF_FORMAT_RAW | (raw->Kind == FormatKind::Vox ? SF_FORMAT_VOX_ADPCM : SF_FORMAT_ULAW);
    }
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    auto s = std::make_unique<SndfileSource>(f);
    s->Rate = info.samplerate;
    s->Channels = info.channels;
    s->Frames = info.frames;
    return s;
}

std::unique_ptr<AudioSink> CreateSndfileSink(const std::string &path, const AudioFormat &f,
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
    SNDFILE *out = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!out) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    return std::make_unique<SndfileSink>(out);
}

} // namespace tavrino::audio
