#pragma once

// Small generated inputs for the audio tests: a one-second sine WAV and a
// reader that measures what a file plays back.

#include "audio/AudioFile.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <sndfile.h>
#include <string>
#include <vector>

namespace audiotest {

// A fresh, empty folder under the test output.
inline std::filesystem::path FreshDir(const std::string &name)
{
    const std::filesystem::path dir = std::filesystem::path(TAVRINO_TEST_OUTPUT) / "audio" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The level of the generated sine: half of full scale.
constexpr double kSineAmplitude = 0.5 * 32767.0;
inline double SineRms()
{
    return kSineAmplitude / std::sqrt(2.0);
}

// One second of a 440 Hz sine at rate with channels channels, written as
// 16-bit PCM (or the given libsndfile format).
inline void WriteSine(const std::filesystem::path &path, int rate, int channels,
                      int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<short> frames(size_t(rate) * size_t(channels));
    for (int i = 0; i < rate; ++i)
        for (int c = 0; c < channels; ++c)
            frames[size_t(i * channels + c)] =
                short(kSineAmplitude * std::sin(2.0 * M_PI * 440.0 * i / rate));
    sf_writef_short(f, frames.data(), rate);
    sf_close(f);
}

// What a file plays back: its length in seconds and its level.
struct Playback
{
    bool Opened = false;
    int Rate = 0;
    int Channels = 0;
    double Seconds = 0;
    double Rms = 0;
};

// Reads path through the program's reader; prepare gives a headerless
// file's format to the reader first.
inline Playback Measure(const std::filesystem::path &path,
                        const std::function<void(tavrino::audio::AudioFile &)> &prepare = nullptr)
{
    tavrino::audio::AudioFile r;
    if (prepare)
        prepare(r);
    r.OpenRead(path.string());
    Playback p;
    if (r.FileStatus() < 0)
        return p;
    p.Opened = true;
    p.Rate = r.DecodedRate;
    p.Channels = r.ChannelCount;
    double sum = 0;
    long frames = 0;
    for (;;) {
        const std::vector<int16_t> b = r.ReadBlock(4096);
        if (b.empty())
            break;
        for (int16_t s : b)
            sum += double(s) * double(s);
        frames += long(b.size()) / r.ChannelCount;
    }
    r.CloseAudioFile();
    p.Seconds = double(frames) / p.Rate;
    p.Rms = frames > 0 ? std::sqrt(sum / double(frames * p.Channels)) : 0;
    return p;
}

} // namespace audiotest
