// Sound that decodes to more than the process can hold: refused from its
// stated length, or as soon as its decoding passes the limit, by every
// reader of whole files, never ended with std::bad_alloc.

#include "AudioFixtures.h"
#include "audio/RecordSources.h"
#include "audio/WaveFiles.h"
#include "audio/WavePlayer.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrino::audio;
namespace fs = std::filesystem;

namespace {

// A FLAC stream of frames frames of 16-bit stereo silence at 44,100 Hz, in
// blocks of 4,608 frames each holding two constant subframes: six hours take
// 3.5 MB. statedFrames goes in the stream's header (0: not stated).
void WriteSilentFlac(const fs::path &path, uint64_t frames, uint64_t statedFrames)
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

// Runs what in a child process whose address space is limited to bytes
// (with extra: to what it uses already and bytes more); its exit status (a
// signal: -1).
int UnderAddressSpaceLimit(rlim_t bytes, const std::function<int()> &what, bool extra = false)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (extra) {
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            bytes += rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
        }
        rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
        int status = 2; // anything thrown: the child must never go on with the tests
        try {
            status = what();
        } catch (...) {
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr uint64_t kSixHours =
    6ull * 3600 * 44100 + 4608; // over 3.8 GB as 16-bit stereo // over 3.8 GB as 16-bit stereo

} // namespace

TEST(WholeSoundLimit, TheLimitIsTheSmallestOfTheWavSizeMemoryAndAddressSpace)
{
    EXPECT_LE(WholeSoundByteLimit(), 0xFFFFFFFFLL);
    EXPECT_GT(WholeSoundByteLimit(), 0);
    EXPECT_TRUE(WholeSoundRefusal(44100.0 * 60, 2).empty());
    EXPECT_FALSE(WholeSoundRefusal(double(kSixHours) * 2, 2).empty()); // past 4 GiB anywhere
}

// A 3.5 MB FLAC of six hours of silence decodes to more than a 3 GB address
// space holds: the wave editor's open, the accompaniment load and the whole
// file read refuse it with their error, whether its header states its length
// or not. (Under the sanitizers the address space is theirs.)
TEST(WholeSoundLimit, SixHoursOfSilenceAreRefusedUnderAThreeGigabyteLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
#endif
    const fs::path dir = audiotest::FreshDir("whole-sound-limit");
    WriteSilentFlac(dir / "stated.flac", kSixHours, kSixHours);
    WriteSilentFlac(dir / "unstated.flac", kSixHours, 0);
    ASSERT_LT(fs::file_size(dir / "stated.flac"), 4u << 20);
    for (uint64_t stated : {60 * 44100, 0}) {
        // The stream itself is sound: a minute of it reads, its length stated or not.
        WriteSilentFlac(dir / "minute.flac", 60 * 44100, stated);
        WaveData d;
        std::string error;
        ASSERT_TRUE(LoadWave((dir / "minute.flac").string(), d, error)) << error;
        EXPECT_EQ(d.Frames(), 60 * 44100);
    }
    constexpr rlim_t kThreeGigabytes = rlim_t(3) << 30;
    const std::string stated = (dir / "stated.flac").string();
    EXPECT_EQ(UnderAddressSpaceLimit(kThreeGigabytes,
                                     [&] {
                                         WaveData d;
                                         std::string error;
                                         return !LoadWave(stated, d, error) && !error.empty() ? 0 : 1;
                                     }),
              0);
    EXPECT_EQ(UnderAddressSpaceLimit(kThreeGigabytes,
                                     [&] {
                                         WavePlayer editor;
                                         return !editor.Open(stated) && !editor.LastError.empty() ? 0 : 1;
                                     }),
              0);
    EXPECT_EQ(UnderAddressSpaceLimit(kThreeGigabytes,
                                     [&] {
                                         WaveData d;
                                         std::string error;
                                         return !LoadAccompaniment(stated, "", 44100, 2, d, error) ? 0 : 1;
                                     }),
              0);
    // Without a stated length the decoding runs until it passes the limit or
    // memory runs out; a quarter gigabyte beyond what the process holds keeps
    // that short.
    const std::string unstated = (dir / "unstated.flac").string();
    EXPECT_EQ(UnderAddressSpaceLimit(
                  rlim_t(256) << 20,
                  [&] {
                      WaveData d;
                      std::string error;
                      return !LoadWave(unstated, d, error) && !error.empty() ? 0 : 1;
                  },
                  true),
              0);
}
