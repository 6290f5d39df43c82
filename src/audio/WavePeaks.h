#pragma once

#include "audio/WaveBuffer.h"

#include <cstdint>
#include <vector>

namespace tavrino::audio {

// The smallest and largest sample of every block of frames, per channel, so
// that a long wave draws from a summary instead of from every sample. It
// rebuilds only from the first frame its wave changed at.
class WavePeaks
{
public:
    static constexpr int64_t kBlock = 256;
    void Update(const WaveBuffer &b);
    // The lowest and highest sample of channel c over frames [a, e).
    void Range(const WaveBuffer &b, int c, int64_t a, int64_t e, int &lo, int &hi) const;

private:
    int channels_ = 0;
    std::vector<int16_t> min_; // block * channels + c
    std::vector<int16_t> max_;
};

} // namespace tavrino::audio
