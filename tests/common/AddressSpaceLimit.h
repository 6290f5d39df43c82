#pragma once

// Memory that runs out, for a test: a child process whose address space
// (RLIMIT_AS) has room for what it holds and a chosen amount more, so that a
// command near the limit can be seen to fail, or to end the process, without
// the test program. Not under the address sanitizer, whose shadow memory
// alone passes any such limit.

#include "audio/WaveFiles.h"

#include <cstddef>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tavrino::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The address space this process has mapped.
inline rlim_t AddressSpaceInUse()
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
}

// Limits this process's address space to what it uses now and bytes more,
// with no room left over from earlier work: first, under a limit of what it
// uses now, it takes up a megabyte at a time the room its heaps keep free
// and the room a thread's heap has set aside (which the limit does not
// count, as it is mapped already) and holds it. Blocks larger than 128 KB
// are then mapped on their own. The hard limit stays, so that
// LiftAddressSpaceLimit can raise it again.
inline std::vector<std::unique_ptr<char[]>> LimitAddressSpaceToNewRoom(rlim_t bytes)
{
    const auto limitTo = [](rlim_t more) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = AddressSpaceInUse() + more;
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

inline void LiftAddressSpaceLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_AS, &limit);
}

// The wave of the wave-editor commands near the limit: 30 seconds of
// 22,050 Hz stereo, 2.6 MB in memory (below the size for which the wave
// buffer readies a spare block on a worker).
inline audio::WaveData NearLimitWave()
{
    audio::WaveData wave;
    wave.Rate = 22050;
    wave.Channels = 2;
    wave.Samples.resize(std::size_t(30 * 22050 * 2));
    for (std::size_t i = 0; i < wave.Samples.size(); ++i)
        wave.Samples[i] = int16_t(i * 7919 % 20000 - 10000);
    return wave;
}

// Runs what in a child process; its exit status (2: it threw; a signal: -1).
inline int InChildProcess(const std::function<int()> &what)
{
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 2; // the child must never go on with the tests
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

} // namespace tavrino::test
