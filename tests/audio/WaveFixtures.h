/*
 * Header-only helpers that build a stereo test sine and measure interleaved 16-bit samples by peak
 * and by RMS.
 */
#pragma once

// Generated signals for the wave editor tests.

#include <cmath>
#include <cstdint>
#include <vector>

namespace wavetest {

// A stereo sine: left at freq, right at twice freq, peak amplitude.
inline std::vector<int16_t> Sine(int rate, double seconds, double freq = 440.0, double amplitude = 8000.0)
{
    // The frame count is truncated: 22050 Hz for 0.1 s gives 2205 frames, or 4410 samples.
    const int64_t n = int64_t(rate * seconds);
    std::vector<int16_t> s(std::size_t(n * 2));
    for (int64_t i = 0; i < n; ++i) {
        s[std::size_t(2 * i)] = int16_t(std::lrint(amplitude * std::sin(2 * M_PI * freq * double(i) / rate)));
        s[std::size_t(2 * i + 1)] =
            int16_t(std::lrint(amplitude * 0.5 * std::sin(2 * M_PI * 2 * freq * double(i) / rate)));
    }
    return s;
}

// A channel of -1 takes every sample; otherwise only samples at that offset, every `channels`
// apart, are used. The value is kept as int so that abs(-32768) gives 32768.
inline int PeakOf(const std::vector<int16_t> &s, int channels = 2, int channel = -1)
{
    int peak = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (channel < 0 || int(i % std::size_t(channels)) == channel)
            peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

inline double Rms(const int16_t *s, std::size_t n)
{
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += double(s[i]) * double(s[i]);
    // An empty range gives 0 instead of dividing by zero.
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

} // namespace wavetest
