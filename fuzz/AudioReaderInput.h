#pragma once

// What the audio-reader fuzzer does with one input, shared with the test that
// replays the kept inputs (tests/audio/AudioReaderFuzzCorpusTest.cpp). The
// first byte chooses how the rest reaches the program, as the conversion
// window and the wave editor open files: under a name that picks the reader
// (libsndfile, mpg123 or FFmpeg), as a headerless file of the window's raw
// formats, as the conversion window's format sample, or as a WAV on the
// clipboard. What a reader accepts is decoded block by block and brought to
// another rate and channel count, as a conversion or a paste does.

#include "audio/AudioFile.h"
#include "audio/SampleAdapter.h"
#include "audio/WaveFiles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audiofuzz {

enum class Mode { Named, Ulaw, Vox, G726, G723, Sample, Clipboard };

struct Way
{
    Mode How;
    const char *Ending; // the file's name ending, for the named readers
};

// By the first byte, modulo their count.
inline constexpr std::array<Way, 14> kWays = {{
    {Mode::Named, ".wav"},
    {Mode::Named, ".aiff"},
    {Mode::Named, ".au"},
    {Mode::Named, ".flac"},
    {Mode::Named, ".mp3"},
    {Mode::Named, ".mp2"},
    {Mode::Named, ".ogg"},
    {Mode::Named, ".wma"},
    {Mode::Ulaw, ".raw"},
    {Mode::Vox, ".vox"},
    {Mode::G726, ".g726"},
    {Mode::G723, ".g723"},
    {Mode::Sample, ".wav"},
    {Mode::Clipboard, ""},
}};

// The first byte that sends a file with this name ending to its reader
// (0: the WAV reader), for building a corpus from plain audio files.
inline std::uint8_t SelectorFor(const std::string &ending)
{
    for (std::size_t i = 0; i < kWays.size(); ++i)
        if (kWays[i].How == Mode::Named && ending == kWays[i].Ending)
            return std::uint8_t(i);
    for (std::size_t i = 0; i < kWays.size(); ++i)
        if (ending == kWays[i].Ending)
            return std::uint8_t(i);
    return 0;
}

// A broken promise of the reader to its callers: the fuzzer reports it.
inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Decodes at most this many frames: a small file may stand for hours.
inline constexpr long kMaxFrames = 1L << 16;
inline constexpr long kResampledFrames = 256;

inline void Decode(tavrino::audio::AudioFile &r, int toRate, int toChannels)
{
    using namespace tavrino::audio;
    Check(r.DecodedRate >= kMinReadRate && r.DecodedRate <= kMaxReadRate);
    Check(r.DecodedFormat >= 1 && r.DecodedFormat <= kMaxReadChannels);
    Check(r.ChannelCount == r.DecodedFormat && r.TotalFrames >= 0);
    SampleAdapter adapter(r.DecodedRate, r.DecodedFormat, toRate, toChannels);
    long frames = 0;
    while (frames < kMaxFrames) {
        const std::vector<int16_t> block = r.ReadBlock(BlockFrames(r.DecodedRate));
        if (block.empty())
            break;
        Check(block.size() % std::size_t(r.ChannelCount) == 0);
        const long n = long(block.size()) / r.ChannelCount;
        Check(n <= BlockFrames(r.DecodedRate));
        // The resampler meets the reader's rate and channels in the first
        // blocks; resampling all the rest would only slow the fuzzer.
        if (frames < kResampledFrames) {
            (void)adapter.Process(block.data(), n);
            Check(!adapter.Failed());
        }
        frames += n;
    }
    (void)adapter.Flush();
    Check(!adapter.Failed());
}

// Runs one input; dir is a folder of the caller's own for the file.
inline void ReadInput(const std::uint8_t *data, std::size_t size, const std::filesystem::path &dir)
{
    using namespace tavrino::audio;
    if (size < 1)
        return;
    const Way way = kWays[data[0] % kWays.size()];
    const int variant = data[0] / int(kWays.size());
    const std::uint8_t *body = data + 1;
    const std::size_t length = size - 1;
    // The window's rates and codes, and the rates a wave may be pasted into.
    static constexpr int kRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    const int rate = kRates[variant % 8];
    const int code = 1 + variant % 4;
    const int toRate = variant % 2 ? 8000 : 44100;
    const int toChannels = 1 + variant % 2;

    if (way.How == Mode::Clipboard) {
        WaveData d;
        if (DecodeWavBytes(reinterpret_cast<const char *>(body), length, d)) {
            Check(d.Channels >= 1 && d.Channels <= 2 && d.Samples.size() % std::size_t(d.Channels) == 0);
            d.Samples.resize(
                std::min<std::size_t>(d.Samples.size(), std::size_t(kResampledFrames * d.Channels)));
            (void)ConvertFrames(d.Samples, d.Rate, d.Channels, toRate, toChannels);
        }
        return;
    }

    const std::filesystem::path path = dir / (std::string("input") + way.Ending);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(body), std::streamsize(length));
    }
    if (way.How == Mode::Sample) {
        AudioFile w;
        w.SetFormatLikeFile(path.string());
        (void)w.FormatString();
        return;
    }
    AudioFile r;
    switch (way.How) {
    case Mode::Ulaw:
        r.SetUlawFormat(3, rate, toChannels);
        break;
    case Mode::Vox:
        r.SetVoxFormat(rate);
        break;
    case Mode::G726:
        r.SetG726Format(rate, code);
        break;
    case Mode::G723:
        r.SetG723Format(rate, code);
        break;
    default:
        break;
    }
    r.OpenRead(path.string());
    if (r.FileStatus() < 0) {
        Check(!r.LastReason.empty());
        return;
    }
    Decode(r, toRate, toChannels);
    r.CloseAudioFile();
}

} // namespace audiofuzz
