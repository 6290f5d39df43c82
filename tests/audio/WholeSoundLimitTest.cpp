// Sound that decodes to more than the process can hold: refused from its
// stated length, or as soon as its decoding passes the limit, by every
// reader of whole files, never ended with std::bad_alloc.

#include "AudioFixtures.h"
#include "audio/RecordSources.h"
#include "audio/WaveFiles.h"
#include "audio/WavePlayer.h"
#include "common/SilentFlac.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrino::audio;
using tavrino::test::WriteSilentFlac;
namespace fs = std::filesystem;

namespace {

// The address space this process has mapped.
rlim_t AddressSpaceInUse()
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
}

// Limits this process's address space to bytes (with extra: to what it
// uses already and bytes more).
void LimitAddressSpace(rlim_t bytes, bool extra)
{
    if (extra)
        bytes += AddressSpaceInUse();
    rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
}

// Limits this process's address space to what it uses now and bytes more,
// with no room left over from earlier work: first, under a limit of what it
// uses now, it takes up a megabyte at a time the room its heaps keep free
// and the room a thread's heap has set aside (which the limit does not
// count, as it is mapped already) and holds it. Blocks larger than 128 KB
// are then mapped on their own.
std::vector<std::unique_ptr<char[]>> LimitAddressSpaceToNewRoom(rlim_t bytes)
{
    const auto limitTo = [](rlim_t more) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = AddressSpaceInUse() + more; // the hard limit stays, so it can rise again
        ::setrlimit(RLIMIT_AS, &limit);
    };
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::vector<std::unique_ptr<char[]>> held;
    held.reserve(4096);
    limitTo(0);
    try {
        while (held.size() < held.capacity())
            held.emplace_back(new char[std::size_t(1) << 20]);
    } catch (const std::bad_alloc &) {
    }
    limitTo(bytes);
    return held;
}

// Runs what in a child process; its exit status (a signal: -1).
int InChildProcess(const std::function<int()> &what)
{
    const pid_t child = ::fork();
    if (child == 0) {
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

// Runs what in a child process whose address space is limited (as
// LimitAddressSpace); its exit status.
int UnderAddressSpaceLimit(rlim_t bytes, const std::function<int()> &what, bool extra = false)
{
    return InChildProcess([&] {
        LimitAddressSpace(bytes, extra);
        return what();
    });
}

// Under the address sanitizer, whose shadow memory alone passes any of the
// limits here.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr uint64_t kSixHours = 6ull * 3600 * 44100 + 4608; // over 3.8 GB as 16-bit stereo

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
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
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

// A paste and a mix whose result does not fit in what the address space
// has left (room for the wave and its clip, not for the result): the wave
// editor ended with std::bad_alloc, and every open score with it. Each is
// refused with its reason now, and the wave, its selection and its history
// stay as they were; the editor goes on editing.
TEST(WholeSoundLimit, APasteOrAMixThatDoesNotFitLeavesTheWaveAsItWas)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    const fs::path dir = audiotest::FreshDir("edit-over-limit");
    // 30 seconds of 22,050 Hz stereo, 2.6 MB in memory: below the size for
    // which the buffer readies a spare block on a worker.
    WaveData wave;
    wave.Rate = 22050;
    wave.Samples.resize(std::size_t(30 * 22050 * 2));
    for (std::size_t i = 0; i < wave.Samples.size(); ++i)
        wave.Samples[i] = int16_t(i * 7919 % 20000 - 10000);
    const std::string file = (dir / "wave.wav").string();
    std::string error;
    ASSERT_TRUE(SaveWave(file, wave, error)) << error;
    const int64_t n = wave.Frames();
    const rlim_t waveBytes = rlim_t(wave.Samples.size() * 2);

    const struct
    {
        const char *Name;
        int64_t SelStart, SelEnd;
        std::function<bool(WavePlayer &)> Edit;
    } cases[] = {
        {"paste at a point", n / 2, n / 2, [](WavePlayer &w) { return w.Paste(); }},
        {"paste over the first half", 0, n / 2, [](WavePlayer &w) { return w.Paste(); }},
        {"paste from the file", n / 2, n / 2, [&](WavePlayer &w) { return w.PasteFile(file); }},
        {"mix from the file past the end", n - 10, n - 10,
         [&](WavePlayer &w) { return w.MixFile(file, 50, 50); }},
        {"mix the clip past the end", n - 10, n - 10, [](WavePlayer &w) { return w.MixPaste(50, 50); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(InChildProcess([&] {
                      WavePlayer w;
                      if (!w.Open(file))
                          return 3;
                      w.SetSelection(0, n);
                      if (!w.Copy())
                          return 3;
                      const std::vector<int16_t> before = w.Buffer().Samples();
                      w.SetSelection(c.SelStart, c.SelEnd);
                      const auto held = LimitAddressSpaceToNewRoom(waveBytes + waveBytes / 2);
                      if (c.Edit(w))
                          return 4; // the limit left room for the result after all
                      const bool kept = !w.LastError.empty() && w.Buffer().Samples() == before &&
                                        w.SelStart() == c.SelStart && w.SelEnd() == c.SelEnd && !w.CanUndo();
                      // A small edit still goes in and comes out again.
                      const bool goesOn = w.InsertSilence(10) && w.SampleCount() > n && w.Undo() &&
                                          w.Buffer().Samples() == before;
                      return kept && goesOn ? 0 : 1;
                  }),
                  0);
    }
}
