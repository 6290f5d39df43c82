#pragma once

// Long sound in a small file, for the readers' and the wave editor's limits
// on whole sounds: FLAC frames of two constant subframes of 0.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tavrino::test {

// A FLAC stream of frames frames of 16-bit stereo silence at 44,100 Hz, in
// blocks of 4,608 frames each holding two constant subframes: six hours take
// 3.5 MB. statedFrames goes in the stream's header (0: not stated).
inline void WriteSilentFlac(const std::filesystem::path &path, uint64_t frames, uint64_t statedFrames)
{
    constexpr uint32_t kBlock = 4608;
    std::vector<unsigned char> b = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34};
    const auto put = [&](uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            b.push_back((unsigned char)(v >> (8 * i)));
    };
    put(kBlock, 2);
    put(kBlock, 2);
    put(0, 3); // frame sizes not known
    put(0, 3);
    // 20 bits of rate, 3 of channels - 1, 5 of bits - 1, 36 of frames.
    put((uint64_t(44100) << 44) | (uint64_t(1) << 41) | (uint64_t(15) << 36) | statedFrames, 8);
    b.resize(b.size() + 16, 0); // no MD5 sum
    const auto crc8 = [](const unsigned char *p, std::size_t n) {
        unsigned c = 0;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80) ? ((c << 1) ^ 0x07) & 0xff : (c << 1) & 0xff;
        }
        return (unsigned char)c;
    };
    const auto crc16 = [](const unsigned char *p, std::size_t n) {
        unsigned c = 0;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= unsigned(p[i]) << 8;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x8000) ? ((c << 1) ^ 0x8005) & 0xffff : (c << 1) & 0xffff;
        }
        return c;
    };
    std::vector<unsigned char> f;
    for (uint64_t n = 0; n * kBlock < frames; ++n) {
        const uint32_t count = uint32_t(std::min<uint64_t>(kBlock, frames - n * kBlock));
        f = {0xff, 0xf8, 0x79, 0x18}; // fixed blocks; size below; 44.1 kHz; two channels of 16 bits
        if (n < 0x80) {
            f.push_back((unsigned char)n);
        } else if (n < 0x800) {
            f.push_back((unsigned char)(0xc0 | n >> 6));
            f.push_back((unsigned char)(0x80 | (n & 0x3f)));
        } else if (n < 0x10000) {
            f.push_back((unsigned char)(0xe0 | n >> 12));
            f.push_back((unsigned char)(0x80 | ((n >> 6) & 0x3f)));
            f.push_back((unsigned char)(0x80 | (n & 0x3f)));
        } else {
            f.push_back((unsigned char)(0xf0 | n >> 18));
            f.push_back((unsigned char)(0x80 | ((n >> 12) & 0x3f)));
            f.push_back((unsigned char)(0x80 | ((n >> 6) & 0x3f)));
            f.push_back((unsigned char)(0x80 | (n & 0x3f)));
        }
        f.push_back((unsigned char)((count - 1) >> 8));
        f.push_back((unsigned char)(count - 1));
        f.push_back(crc8(f.data(), f.size()));
        f.insert(f.end(), {0, 0, 0, 0, 0, 0}); // two constant subframes of 0
        const unsigned c = crc16(f.data(), f.size());
        f.push_back((unsigned char)(c >> 8));
        f.push_back((unsigned char)c);
        b.insert(b.end(), f.begin(), f.end());
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

} // namespace tavrino::test
