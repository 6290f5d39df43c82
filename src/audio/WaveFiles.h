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

// The most bytes of 16-bit sound one whole wave may take in memory: a WAV
// states no more than 4 GiB, and the process has no more than the smaller of
// the physical memory and its address-space limit.
int64_t WholeSoundByteLimit();
// Empty when a sound of frames frames of channels channels fits within that
// limit, else the reason it does not.
std::string WholeSoundRefusal(double frames, int channels);
// Why a file was not read when memory ran out while reading it.
inline constexpr const char *kSoundOutOfMemory = "메모리가 부족해 오디오 파일을 끝까지 읽을 수 없습니다";

// Reads a whole file in its own rate and channel count; false with error set
// when it cannot be read, or when its sound does not fit in memory: refused
// from its stated length before reading, else as soon as it passes the limit.
bool LoadWave(const std::string &path, WaveData &out, std::string &error);
// Writes frames frames of interleaved samples as a 16-bit PCM WAV file,
// straight from them: a long wave is never copied to be saved.
bool SaveWave(const std::string &path, int rate, int channels, const int16_t *samples, int64_t frames,
              std::string &error);
bool SaveWave(const std::string &path, const WaveData &data, std::string &error);

// The samples brought to another rate and channel count.
std::vector<int16_t> ConvertFrames(const std::vector<int16_t> &samples, int rate, int channels, int toRate,
                                   int toChannels);

// Two files merged into one stereo file: the first (mixed to mono) on the
// left, the second on the right, at the first one's rate.
bool MergeToStereo(const std::string &left, const std::string &right, const std::string &destination,
                   std::string &error);

// A WAV file in memory, for the system clipboard: WavBytes(data) bytes,
// written into out (which has room for them) or returned.
std::size_t WavBytes(const WaveData &data);
void EncodeWavBytes(const WaveData &data, char *out);
std::vector<char> EncodeWavBytes(const WaveData &data);
bool DecodeWavBytes(const char *bytes, std::size_t size, WaveData &out);

} // namespace tavrino::audio
