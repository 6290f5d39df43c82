/*
 * Moves whole sounds between audio files, memory and in-memory WAV bytes. LoadWave wraps
 * LoadWaveUnguarded so that running out of memory becomes an error string instead of an exception.
 * The loader checks the sound against WholeSoundByteLimit twice: from the header's frame count
 * before reading, and again before each block is appended; it then folds more than two channels to
 * stereo through ConvertFrames. SaveWave streams the caller's frames to the writer in slices and
 * discards the file being written on any failure. The byte encoder and decoder deal only in 16-bit
 * PCM WAV with a 44-byte header.
 */
#include "audio/WaveFiles.h"

#include "audio/AudioFile.h"
#include "audio/SampleAdapter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace tavrino::audio {

namespace {
// Samples a byte of a file decodes to at most, for setting memory aside:
// low-bitrate MP3 and Vorbis stay well within it.
constexpr int64_t kMaxExpansion = 64;

// Whole mebibytes, truncated toward zero: 3670016 bytes (3.5 MiB) read as "3 MB".
std::string Megabytes(double bytes)
{
    return std::to_string(int64_t(bytes / (1024.0 * 1024.0))) + " MB";
}

// Declared here so that LoadWave, defined above it, can call it inside its try block.
bool LoadWaveUnguarded(const std::string &path, WaveData &out, std::string &error);
} // namespace

// Starts from the sized-container cap. It lowers that to physical memory (pages times page size)
// when sysconf reports both, then to the address-space soft limit when that is finite. A query
// that fails leaves the limit as it was.
int64_t WholeSoundByteLimit()
{
    int64_t limit = kSizedContainerMaxBytes;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageBytes > 0)
        limit = std::min(limit, int64_t(pages) * int64_t(pageBytes));
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        limit = std::min<int64_t>(limit, int64_t(std::min<rlim_t>(space.rlim_cur, INT64_MAX)));
    return limit;
}

std::string WholeSoundRefusal(double frames, int channels)
{
    // Two bytes per 16-bit sample, and a channel count of zero or less counts as one; worked:
    // 44100 stereo frames need 44100*2*2 = 176400 bytes. The sum is done in double so that huge
    // frame counts cannot overflow.
    const double bytes = frames * std::max(channels, 1) * 2.0;
    const int64_t limit = WholeSoundByteLimit();
    // An empty string means the sound fits; callers test only for emptiness.
    if (bytes <= double(limit))
        return {};
    return "소리가 너무 길어 메모리에 담을 수 없습니다 (" + Megabytes(bytes) + ", 한도 " +
           Megabytes(double(limit)) + ")";
}

// Only bad_alloc and length_error are caught. out is untouched on every failure, because the
// loader builds into a local WaveData and moves it out only on success.
bool LoadWave(const std::string &path, WaveData &out, std::string &error)
{
    // Memory that runs out is this file's failure, not the program's end.
    try {
        return LoadWaveUnguarded(path, out, error);
    } catch (const std::bad_alloc &) {
        error = kSoundOutOfMemory;
    } catch (const std::length_error &) {
        error = kSoundOutOfMemory;
    }
    return false;
}

namespace {

bool LoadWaveUnguarded(const std::string &path, WaveData &out, std::string &error)
{
    AudioFile r;
    r.OpenRead(path);
    // A negative FileStatus after OpenRead means the file could not be opened or decoded, with its
    // reason in LastReason.
    if (r.FileStatus() < 0) {
        error = r.LastReason;
        return false;
    }
    WaveData data;
    data.Rate = r.DecodedRate;
    // DecodedFormat is taken as the channel count, here and in every division by data.Channels
    // below.
    data.Channels = r.DecodedFormat;
    // First refusal: from the frame count the header states, before any sample is read.
    if (std::string refusal = WholeSoundRefusal(double(r.TotalFrames), data.Channels); !refusal.empty()) {
        error = std::move(refusal);
        return false;
    }
    // The stated length saves growing the buffer, but a header may claim any
    // length: no more is set aside than the file could decode to.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    // Without a file size the plausible count is zero, so nothing is reserved and the vector grows
    // as blocks arrive. Worked: a 1048576-byte stereo file allows at most 1048576*64/2 = 33554432
    // frames.
    const int64_t plausible = ec ? 0 : int64_t(bytes) * kMaxExpansion / data.Channels;
    const int64_t reserve = std::min(r.TotalFrames, plausible);
    if (reserve > 0)
        data.Samples.reserve(std::size_t(reserve) * std::size_t(data.Channels));
    for (;;) {
        // Each read asks for four blocks' worth of frames. An empty block ends the loop, whether
        // at the end of the file or on a read error.
        const std::vector<int16_t> b = r.ReadBlock(BlockFrames(data.Rate) * 4);
        if (b.empty())
            break;
        // A header that does not state the length (or states too little).
        const double frames = double(data.Samples.size() + b.size()) / data.Channels;
        // Checked before the insert, so the buffer never grows past the limit; the partial data
        // goes with the local WaveData.
        if (std::string refusal = WholeSoundRefusal(frames, data.Channels); !refusal.empty()) {
            error = std::move(refusal);
            return false;
        }
        data.Samples.insert(data.Samples.end(), b.begin(), b.end());
    }
    // A read error also yields an empty block, so the status is checked again to tell it apart
    // from a clean end.
    if (r.FileStatus() < 0) {
        error = r.LastReason;
        return false;
    }
    r.CloseAudioFile();
    // The editor keeps mono or stereo; more channels are folded to stereo.
    if (data.Channels > 2) {
        // Same rate, two channels: ConvertFrames averages every channel into mono, and the adapter
        // then brings that mono mix to two channels.
        data.Samples = ConvertFrames(data.Samples, data.Rate, data.Channels, data.Rate, 2);
        data.Channels = 2;
    }
    // The only place out is written, so a failed load keeps the caller's data.
    out = std::move(data);
    return true;
}

} // namespace

// Copies one slice of the caller's frames at a time rather than the whole wave. The loop stops at
// the first negative status. Closing is skipped when writing has already failed, and either
// failure discards the file being written.
bool SaveWave(const std::string &path, int rate, int channels, const int16_t *samples, int64_t frames,
              std::string &error)
{
    AudioFile w;
    w.SetPcmFormat(rate, channels, 16);
    w.CreateWrite(path);
    if (w.FileStatus() < 0) {
        error = w.LastReason;
        return false;
    }
    w.SetInputFormat(rate, channels);
    w.CheckRoomFor(frames);
    // At least one frame per block, even when BlockFrames gives zero or less, so the loop always
    // advances; worked: a BlockFrames of 2048 gives slices of 20480 frames.
    const int64_t block = std::max<long>(1, BlockFrames(rate)) * 10;
    for (int64_t at = 0; at < frames && w.FileStatus() >= 0; at += block) {
        const int16_t *first = samples + at * channels;
        // The last slice is shortened to the frames that are left, frames - at.
        w.WriteBlock(std::vector<int16_t>(first, first + std::min(block, frames - at) * channels));
    }
    if (w.FileStatus() >= 0)
        w.CloseAudioFile();
    // Catches both a write failure from the loop and a failure in closing.
    if (w.FileStatus() < 0) {
        error = w.LastReason;
        w.DiscardAudioFile();
        return false;
    }
    return true;
}

bool SaveWave(const std::string &path, const WaveData &data, std::string &error)
{
    return SaveWave(path, data.Rate, data.Channels, data.Samples.data(), data.Frames(), error);
}

// The same rate and channel count return a copy unchanged. A trailing partial frame,
// samples.size() not divisible by channels, is ignored.
std::vector<int16_t> ConvertFrames(const std::vector<int16_t> &samples, int rate, int channels, int toRate,
                                   int toChannels)
{
    if (rate == toRate && channels == toChannels)
        return samples;
    std::vector<int16_t> out;
    if (channels > 2) {
        // Averages the channels into mono first: the adapter takes one or two.
        const int64_t frames = int64_t(samples.size()) / channels;
        std::vector<int16_t> mono(std::size_t(frames), 0);
        for (int64_t i = 0; i < frames; ++i) {
            int sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += samples[std::size_t(i * channels + c)];
            // An integer average truncated toward zero: samples 3, 4 and 4 on three channels give
            // 11/3 = 3.
            mono[std::size_t(i)] = int16_t(sum / channels);
        }
        // The recursion has one channel, so it takes the adapter path below.
        return ConvertFrames(mono, rate, 1, toRate, toChannels);
    }
    SampleAdapter adapter(rate, channels, toRate, toChannels);
    const long frames = long(samples.size()) / channels;
    const std::vector<int16_t> &a = adapter.Process(samples.data(), frames);
    out.assign(a.begin(), a.end());
    // Flush yields what the adapter still holds after the last input; it is appended after
    // Process's output to complete the tail.
    const std::vector<int16_t> &b = adapter.Flush();
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Both files are loaded whole before anything is written, and the left file's rate becomes the
// output rate. Each side is mixed down to mono, with the right also resampled. The shorter side is
// padded with zeros: a 3-frame left and a 5-frame right give 5 stereo frames, the last two silent
// on the left.
bool MergeToStereo(const std::string &left, const std::string &right, const std::string &destination,
                   std::string &error)
{
    WaveData a;
    WaveData b;
    // The second load runs only after the first succeeds, so error holds the reason of whichever
    // load failed.
    if (!LoadWave(left, a, error) || !LoadWave(right, b, error))
        return false;
    const std::vector<int16_t> l = ConvertFrames(a.Samples, a.Rate, a.Channels, a.Rate, 1);
    const std::vector<int16_t> r = ConvertFrames(b.Samples, b.Rate, b.Channels, a.Rate, 1);
    WaveData out;
    out.Rate = a.Rate;
    out.Channels = 2;
    const std::size_t n = std::max(l.size(), r.size());
    out.Samples.assign(n * 2, 0);
    for (std::size_t i = 0; i < l.size(); ++i)
        out.Samples[i * 2] = l[i];
    for (std::size_t i = 0; i < r.size(); ++i)
        out.Samples[i * 2 + 1] = r[i];
    return SaveWave(destination, out, error);
}

namespace {

// Little-endian: 0x12345678 is written as the bytes 78 56 34 12.
void Put32(std::vector<char> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(char((v >> (8 * i)) & 0xff));
}
void PutTag(std::vector<char> &b, const char *tag)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(tag[i]);
}
void Put16(std::vector<char> &b, uint16_t v)
{
    b.push_back(char(v & 0xff));
    b.push_back(char(v >> 8));
}
// The little-endian reader that pairs with Put32.
uint32_t Get32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const unsigned char *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

std::size_t WavBytes(const WaveData &data)
{
    // 44 is the header EncodeWavBytes writes: 12 bytes of RIFF header, 24 of fmt chunk and 8 of
    // data chunk header.
    return 44 + data.Samples.size() * 2;
}

// out must have room for WavBytes(data) bytes. The header is built in a small vector and copied,
// and the samples follow as little-endian 16-bit values.
void EncodeWavBytes(const WaveData &data, char *out)
{
    const uint32_t bytes = uint32_t(data.Samples.size() * 2);
    std::vector<char> b;
    b.reserve(44);
    PutTag(b, "RIFF");
    // The RIFF size counts everything after this field: the remaining 36 header bytes plus the
    // sample data.
    Put32(b, 36 + bytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    // A 16-byte fmt chunk, format tag 1 (PCM).
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, uint16_t(data.Channels));
    Put32(b, uint32_t(data.Rate));
    // Byte rate; worked: 22050 Hz stereo gives 22050*2*2 = 88200.
    Put32(b, uint32_t(data.Rate * data.Channels * 2));
    // Block align: the bytes in one frame.
    Put16(b, uint16_t(data.Channels * 2));
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, bytes);
    out = std::copy(b.begin(), b.end(), out);
    for (int16_t s : data.Samples) {
        *out++ = char(uint16_t(s) & 0xff);
        *out++ = char(uint16_t(s) >> 8);
    }
}

std::vector<char> EncodeWavBytes(const WaveData &data)
{
    std::vector<char> b(WavBytes(data));
    EncodeWavBytes(data, b.data());
    return b;
}

// Walks the RIFF chunks after the 12-byte header. It remembers the last usable fmt chunk's
// channels, rate and whether that chunk is 16-bit PCM, and decodes the first data chunk it meets,
// skipping any other chunk. A data chunk without an acceptable fmt before it, or running out of
// bytes, returns false with out untouched.
bool DecodeWavBytes(const char *bytes, std::size_t size, WaveData &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0;
    int rate = 0;
    bool pcm16 = false;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const uint32_t len = Get32(p + at + 4);
        const unsigned char *body = p + at + 8;
        const std::size_t avail = size - at - 8;
        // An fmt chunk shorter than 16 bytes, or cut off by the buffer's end, is skipped and keeps
        // the earlier values.
        if (std::memcmp(p + at, "fmt ", 4) == 0 && len >= 16 && avail >= 16) {
            pcm16 = Get16(body) == 1 && Get16(body + 14) == 16;
            channels = Get16(body + 2);
            rate = int(Get32(body + 4));
        } else if (std::memcmp(p + at, "data", 4) == 0) {
            // Only mono or stereo 16-bit PCM is taken, and only in a shape StreamShapeRefusal
            // accepts.
            if (!pcm16 || (channels != 1 && channels != 2) || !StreamShapeRefusal(rate, channels).empty())
                return false;
            // A data chunk that claims more than the buffer holds is cut to what is present, and
            // an odd last byte is dropped.
            const std::size_t n = std::min<std::size_t>(len, avail) / 2;
            out.Rate = rate;
            out.Channels = channels;
            // Samples that do not make a whole frame are dropped: 7 stereo samples keep 6.
            out.Samples.resize(n - n % std::size_t(channels));
            for (std::size_t i = 0; i < out.Samples.size(); ++i)
                out.Samples[i] = int16_t(Get16(body + 2 * i));
            return true;
        }
        // Chunks are padded to an even size, so an odd length skips one more byte; worked: a
        // 5-byte chunk at offset 12 moves the walk to 12+8+5+1 = 26.
        at += 8 + std::size_t(len) + (len & 1);
    }
    return false;
}

} // namespace tavrino::audio
