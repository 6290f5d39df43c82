#include "audio/AudioFile.h"

#include "audio/CodecModule.h"
#include "audio/SampleAdapter.h"
#include "model/FileReplace.h"
#include "model/OwnFiles.h"
#include "model/Rounding.h"
#include "model/WriteErrors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace tavrino::audio {

namespace fs = std::filesystem;

namespace {

std::string LowerExtension(const std::string &path)
{
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool IsMpegName(const std::string &ext)
{
    return ext == ".mp3" || ext == ".mp2" || ext == ".mp1" || ext == ".mpeg" || ext == ".mpg" ||
           ext == ".mpa";
}

bool IsSndfileName(const std::string &ext)
{
    return ext == ".wav" || ext == ".aif" || ext == ".aiff" || ext == ".au" || ext == ".snd" ||
           ext == ".flac";
}

uint32_t HeaderWord(const unsigned char *p, bool bigEndian)
{
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3])
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}

// The bytes of sound data the header of a WAV, AIFF or AU file states (0 for
// any other file). The readers count only the frames the file still holds
// (or refuse the header and leave it to another that finds none), so a
// header whose data would start past the end reads as an empty sound: this
// tells such a file from one that states no sound at all. An AU of
// unknown length whose data would start past the end states sound it does
// not hold: that counts as 1.
int64_t StatedDataBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char *>(head), sizeof head))
        return 0;
    if (std::memcmp(head, ".snd", 4) == 0 || std::memcmp(head, "dns.", 4) == 0) {
        const bool bigEndian = head[0] == '.';
        const uint32_t size = HeaderWord(head + 8, bigEndian);
        if (size != 0xFFFFFFFFu)
            return int64_t(size);
        std::error_code ec;
        const auto fileBytes = std::filesystem::file_size(path, ec);
        return !ec && uint64_t(HeaderWord(head + 4, bigEndian)) > fileBytes ? 1 : 0;
    }
    const bool wav = (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RIFX", 4) == 0) &&
                     std::memcmp(head + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(head, "FORM", 4) == 0 &&
                      (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
    if (!wav && !aiff)
        return 0;
    const bool bigEndian = head[3] == 'X' || aiff;
    const char *dataId = wav ? "data" : "SSND";
    // The chunks in order, to the data chunk: each takes at least its 8-byte
    // head, so the walk ends with the file however many chunks come first.
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char *>(chunk), sizeof chunk)) {
        const uint32_t size = HeaderWord(chunk + 4, bigEndian);
        if (std::memcmp(chunk, dataId, 4) == 0)
            return wav ? int64_t(size) : std::max<int64_t>(0, int64_t(size) - 8); // SSND: offset, block size
        if (!in.seekg(std::streamoff(size) + std::streamoff(size & 1), std::ios::cur))
            break;
    }
    return 0;
}

} // namespace

AudioFormat MakeFormat(FormatKind kind, int rate, int channels, int code)
{
    AudioFormat f;
    f.Kind = kind;
    f.Rate = rate;
    f.Channels = channels;
    f.Code = code;
    return f;
}

std::string InputRefusalText(const std::string &path)
{
    std::optional<std::string> kind;
    const int err = model::InputFileError(path, kind);
    if (kind)
        return model::OpenRefusalText(path);
    if (err == ENOENT || err == ENOTDIR)
        return "파일이 없습니다: " + path;
    if (err != 0)
        return "파일을 읽을 수 없습니다: " + model::SystemErrorText(err);
    return {};
}

long BlockFrames(int rate)
{
    return long(model::RoundHalfEven(double(rate) / 10.0));
}

AudioFile::AudioFile()
{
    mp2_.Kind = FormatKind::Mp2;
    mp2_.Kbps = 192;
    mp2_.Code = 2;
    SetOggFormat();
    format_ = AudioFormat{};
}

AudioFile::~AudioFile()
{
    DiscardAudioFile();
}

void AudioFile::Fail(AudioError code, const std::string &reason)
{
    status_ = -int(code);
    LastError = code;
    LastReason = reason;
    if (EventsEnabled && Error)
        Error(code, reason);
}

void AudioFile::CloseReader()
{
    source_.reset();
}

void AudioFile::OpenRead(const std::string &path)
{
    CloseReader();
    status_ = 0;
    const RawInput raw = std::exchange(raw_, RawInput{});
    const std::string ext = LowerExtension(path);
    // The system's reason comes first, not the decoders' guess at the contents.
    std::string why = InputRefusalText(path);
    if (!why.empty()) {
        // Refused unread.
    } else if (raw.Kind == FormatKind::G726 || raw.Kind == FormatKind::G723) {
        source_ = OpenG726Source(path, raw, why);
    } else if (raw.Kind != FormatKind::Pcm) {
        source_ = OpenSndfileSource(path, &raw, why);
    } else if (IsMpegName(ext)) {
        source_ = OpenMpegSource(path, why);
    } else {
        bool refused = false;
        if (IsSndfileName(ext))
            source_ = OpenSndfileSource(path, nullptr, why, &refused);
        // A WAV with a codec libsndfile lacks, and every other container.
        if (!source_ && !refused)
            source_ = OpenFfmpegSource(path, why);
    }
    if (source_) {
        const std::string refusal = StreamShapeRefusal(source_->Rate, source_->Channels);
        if (!refusal.empty()) {
            why = refusal;
            source_.reset();
        }
    }
    if (!source_) {
        SampleRate = ChannelCount = DecodedRate = DecodedFormat = 0;
        TotalFrames = 0;
        Fail(AudioError::OpenFailed, why.empty() ? "읽을 수 없는 오디오 파일입니다" : why);
        return;
    }
    SampleRate = DecodedRate = source_->Rate;
    ChannelCount = DecodedFormat = source_->Channels;
    TotalFrames = std::max<int64_t>(0, source_->Frames);
    // A header whose data would start past the end leaves the readers no
    // frame to count: such a file is damaged, not empty.
    statesSound_ = TotalFrames > 0 || (raw.Kind == FormatKind::Pcm && StatedDataBytes(path) > 0);
    framesRead_ = 0;
    status_ = 1;
}

std::vector<int16_t> AudioFile::ReadBlock(long count)
{
    std::vector<int16_t> block;
    if (!source_ || count <= 0)
        return block;
    block.resize(size_t(count) * size_t(ChannelCount));
    const long n = source_->Read(block.data(), count);
    if (n < 0) {
        block.clear();
        Fail(AudioError::ReadFailed, source_->Error);
        return block;
    }
    // A file that states sound but decodes to none (every packet damaged,
    // the data past the end) is refused, not taken for an empty sound.
    if (n == 0 && framesRead_ == 0 && statesSound_) {
        block.clear();
        CloseReader();
        Fail(AudioError::OpenFailed, kNoSoundDecoded);
        return block;
    }
    framesRead_ += n;
    block.resize(size_t(n) * size_t(ChannelCount));
    return block;
}

void AudioFile::CreateWrite(const std::string &path)
{
    DiscardAudioFile();
    status_ = 0;
    raw_ = RawInput{};
    // The three compressed formats follow the output's name, whatever was set last.
    AudioFormat f = format_;
    const std::string ext = LowerExtension(path);
    if (ext == ".mp3")
        f.Kind = FormatKind::Mp3;
    else if (ext == ".mp2")
        f = mp2_;
    else if (ext == ".ogg")
        f = ogg_;

    if (!f.Refusal.empty()) {
        Fail(AudioError::Unsupported, f.Refusal);
        return;
    }
    // A link is written through: the file it leads to gets the sound, from
    // a hidden file that grows beside it until the sound is complete. A FIFO
    // gets a header that states the length once the length is known.
    auto file = std::make_unique<model::FileReplacement>();
    if (!file->Begin(path, {.Hidden = true, .SeeksBack = GoesBackWhileWriting(f.Kind)})) {
        Fail(AudioError::CreateFailed,
             "파일을 만들 수 없습니다: " + path + ": " + model::ReplaceFailureText(*file));
        return;
    }
    const int fd = file->Descriptor();
    std::string why;
    switch (f.Kind) {
    case FormatKind::Mp3:
        sink_ = CreateMp3Sink(fd, Mp3Settings, why);
        sinkRate_ = Mp3Settings.SampleRate;
        sinkChannels_ = Mp3Settings.Channels == 1 ? 1 : 2;
        break;
    case FormatKind::Mp2:
        sink_ = CreateMp2Sink(fd, f, why);
        break;
    case FormatKind::Ogg:
        sink_ = CreateOggSink(fd, f, why);
        break;
    case FormatKind::Wma:
        sink_ = CreateWmaSink(fd, f, why);
        break;
    case FormatKind::G726:
    case FormatKind::G723:
        sink_ = CreateG726Sink(fd, f, why);
        break;
    default:
        sink_ = CreateSndfileSink(fd, f, MaxSizedFileBytes, why);
        break;
    }
    if (f.Kind != FormatKind::Mp3) {
        sinkRate_ = TargetRate(f);
        sinkChannels_ = TargetChannels(f);
    }
    if (!sink_) {
        Fail(f.Kind == FormatKind::Wma ? AudioError::Unsupported : AudioError::CreateFailed, why);
        return;
    }
    file_ = std::move(file);
    adapter_.reset();
    sinkFormat_ = f;
    framesIn_ = framesOut_ = 0;
    status_ = 2;
}

void AudioFile::SetInputFormat(int rate, int format)
{
    inRate_ = rate;
    inChannels_ = format;
    adapter_.reset();
}

bool AudioFile::CheckRoomFor(int64_t frames)
{
    if (!sink_ || frames <= 0)
        return sink_ != nullptr;
    const int rate = inRate_ > 0 ? inRate_ : sinkRate_;
    const double out = std::min(double(frames) * double(sinkRate_) / double(rate), 0x1p40);
    if (SndfileLeastBytes(sinkFormat_, int64_t(out)) <= MaxSizedFileBytes)
        return true;
    Fail(AudioError::WriteFailed, kTooLargeForContainer);
    DiscardAudioFile();
    return false;
}

bool AudioFile::WriteConverted(const std::vector<int16_t> &frames)
{
    if (frames.empty())
        return true;
    if (!sink_->Write(frames.data(), long(frames.size()) / sinkChannels_)) {
        Fail(AudioError::WriteFailed, sink_->Error);
        DiscardAudioFile();
        return false;
    }
    framesOut_ += int64_t(frames.size()) / sinkChannels_;
    return true;
}

// A resampler that gave up leaves nothing to write: that is a failure, never
// a shorter file.
bool AudioFile::AdapterFailed()
{
    if (!adapter_->Failed())
        return false;
    Fail(AudioError::WriteFailed, "소리를 이 표본 빈도로 바꿀 수 없습니다: " + adapter_->Error());
    DiscardAudioFile();
    return true;
}

void AudioFile::WriteBlock(const std::vector<int16_t> &samples)
{
    if (!sink_ || samples.empty())
        return;
    if (!adapter_) {
        const int rate = inRate_ > 0 ? inRate_ : sinkRate_;
        const int channels = inChannels_ > 0 ? inChannels_ : sinkChannels_;
        adapter_ = std::make_unique<SampleAdapter>(rate, channels, sinkRate_, sinkChannels_);
        inChannels_ = channels;
        inRate_ = rate;
    }
    const long frames = long(samples.size()) / inChannels_;
    framesIn_ += frames;
    const std::vector<int16_t> &converted = adapter_->Process(samples.data(), frames);
    if (!AdapterFailed())
        WriteConverted(converted);
}

void AudioFile::CloseAudioFile()
{
    CloseReader();
    if (!sink_) {
        if (status_ > 0)
            status_ = 0;
        return;
    }
    if (adapter_) {
        const std::vector<int16_t> &tail = adapter_->Flush();
        if (AdapterFailed() || !WriteConverted(tail))
            return;
    }
    if (framesIn_ > 0 && framesOut_ == 0 && double(framesIn_) * sinkRate_ >= double(inRate_)) {
        Fail(AudioError::WriteFailed, "변환된 소리가 없어 파일을 만들지 않았습니다");
        DiscardAudioFile();
        return;
    }
    if (!sink_->Finish()) {
        Fail(AudioError::FinishFailed, sink_->Error);
        DiscardAudioFile();
        return;
    }
    sink_.reset();
    adapter_.reset();
    const std::unique_ptr<model::FileReplacement> file = std::move(file_);
    if (file->Commit()) {
        status_ = 0;
        return;
    }
    Fail(AudioError::FinishFailed,
         "파일을 제자리에 둘 수 없습니다: " + file->Target() + ": " + model::ReplaceFailureText(*file));
}

void AudioFile::DiscardAudioFile()
{
    CloseReader();
    sink_.reset();
    adapter_.reset();
    file_.reset(); // the unfinished file goes with it
    if (status_ > 0)
        status_ = 0;
}

void AudioFile::SetFormat(const AudioFormat &f)
{
    format_ = f;
    if (f.Kind == FormatKind::Ulaw || f.Kind == FormatKind::Vox || f.Kind == FormatKind::G726 ||
        f.Kind == FormatKind::G723)
        raw_ = RawInput{f.Kind, f.Rate, f.Channels, f.Code};
}

void AudioFile::SetPcmFormat(int rate, int channels, int bits)
{
    AudioFormat f = MakeFormat(FormatKind::Pcm, rate, channels);
    f.Bits = bits;
    SetFormat(f);
}

void AudioFile::SetAdpcmFormat(int rate, int channels)
{
    SetFormat(MakeFormat(FormatKind::Adpcm, rate, channels));
}

void AudioFile::SetGsmFormat(int rate)
{
    SetFormat(MakeFormat(FormatKind::Gsm, rate, 1));
}

void AudioFile::SetVoxFormat(int rate)
{
    SetFormat(MakeFormat(FormatKind::Vox, rate, 1));
}

void AudioFile::SetDspFormat()
{
    AudioFormat f = MakeFormat(FormatKind::Dsp, 44100, 2);
    f.Refusal = "DSP 형식은 코덱이 정해져 있지 않아 이 시스템에서 만들 수 없습니다";
    SetFormat(f);
}

void AudioFile::SetUlawFormat(int /*kind*/, int rate, int channels)
{
    SetFormat(MakeFormat(FormatKind::Ulaw, rate, channels));
}

void AudioFile::SetG726Format(int rate, int code)
{
    SetFormat(MakeFormat(FormatKind::G726, rate, 1, std::clamp(code, 1, 4)));
}

void AudioFile::SetG723Format(int rate, int code)
{
    SetFormat(MakeFormat(FormatKind::G723, rate, 1, code == 1 ? 1 : 2));
}

void AudioFile::SetFormatLikeFile(const std::string &path)
{
    SetFormat(FormatLikeFile(path));
}

void AudioFile::SetWmaFormat(int profile)
{
    AudioFormat f;
    f.Kind = FormatKind::Wma;
    f.Profile = std::clamp(profile, 1, kWmaProfileCount);
    if (WmaProfileAt(f.Profile).Kbps < kWmaMinKbps)
        f.Refusal =
            "WMA 프로필 " + std::to_string(f.Profile) + "은(는) 이 시스템의 인코더로 만들 수 없습니다";
    SetFormat(f);
}

void AudioFile::SetMp2Format(int rate, int kbps, int mode)
{
    const int code = std::clamp(mode, 1, 5);
    mp2_ = MakeFormat(FormatKind::Mp2, rate, code == 1 ? 1 : 2, code);
    mp2_.Kbps = kbps;
    format_ = mp2_;
}

void AudioFile::SetOggFormat(int rate, int channels, int nominal, int minimum, int maximum, int quality)
{
    ogg_ = MakeFormat(FormatKind::Ogg, rate, channels);
    ogg_.Kbps = nominal;
    ogg_.MinKbps = minimum;
    ogg_.MaxKbps = maximum;
    ogg_.Quality = quality;
    format_ = ogg_;
}

void AudioFile::SetMp3Format()
{
    format_ = AudioFormat{};
    format_.Kind = FormatKind::Mp3;
}

std::string AudioFile::FormatString() const
{
    return format_.Kind == FormatKind::Mp3 ? DescribeMp3(Mp3Settings) : Describe(format_);
}

} // namespace tavrino::audio
