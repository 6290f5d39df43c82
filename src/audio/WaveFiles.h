#pragma once

// Files of the wave editor, through the program's audio file reader and
// writer: any readable audio file in, 16-bit PCM WAV out (written beside its
// name and put in place only when complete).

#include <cstdint>
#include <string>
#include <vector>

namespace tavrino::audio {

struct WaveData
{
    int Rate = 22050;
    int Channels = 2;
    std::vector<int16_t> Samples; // interleaved
    int64_t Frames() const { return Channels > 0 ? int64_t(Samples.size()) / Channels : 0; }
};

// Reads a whole file in its own rate and channel count; false with error set
// when it cannot be read.
bool LoadWave(const std::string &path, WaveData &out, std::string &error);
// Writes frames [start, start + count) of data as a 16-bit PCM WAV file.
bool SaveWave(const std::string &path, const WaveData &data, int64_t start, int64_t count,
              std::string &error);
bool SaveWave(const std::string &path, const WaveData &data, std::string &error);

// The samples brought to another rate and channel count.
std::vector<int16_t> ConvertFrames(const std::vector<int16_t> &samples, int rate, int channels, int toRate,
                                   int toChannels);

// Two files merged into one stereo file: the first (mixed to mono) on the
// left, the second on the right, at the first one's rate.
bool MergeToStereo(const std::string &left, const std::string &right, const std::string &destination,
                   std::string &error);

// A WAV file in memory, for the system clipboard.
std::vector<char> EncodeWavBytes(const WaveData &data);
bool DecodeWavBytes(const char *bytes, std::size_t size, WaveData &out);

} // namespace tavrino::audio
