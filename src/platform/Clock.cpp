/*
 * Provides the millisecond clock and the waits built on it. Current() holds one pointer that
 * starts on the system clock; a ScopedClock swaps in another and restores the previous one when
 * destroyed, so nested scopes must end in reverse order. Each wait runs on a clock that is passed
 * in, or on the current one. Delay pumps events until the clock has advanced, and WaitMs and
 * WaitUntil end with a plain sleep.
 */
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <thread>

namespace tavrino::platform {

namespace {

// The start of the millisecond that holds t: the instant Now() changes to
// its reading.
std::chrono::steady_clock::time_point MsStart(std::chrono::steady_clock::time_point t)
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(t);
}

class SystemMsClock final : public MsClock
{
public:
    std::uint32_t Now() override
    {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        // The steady clock's milliseconds are cut to their low 32 bits, which gives the wrap that
        // ClockElapsed allows for.
        return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
    void Sleep(std::int32_t ms) override
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void SleepUntil(std::uint32_t reading) override
    {
        const std::int32_t ms = std::int32_t(reading - Now());
        if (ms > 0)
            std::this_thread::sleep_until(MsStart(std::chrono::steady_clock::now()) +
                                          std::chrono::milliseconds(ms));
    }
    void ProcessEvents() override
    {
        // Events are handled for at most 20 ms per call, so Delay checks the clock at least that
        // often while events keep coming.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A short sleep keeps the wait from spinning a core at full load.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

MsClock *&Current()
{
    static MsClock *clock = &SystemClock();
    return clock;
}

} // namespace

MsClock &SystemClock()
{
    static SystemMsClock clock;
    return clock;
}

MsClock &CurrentClock()
{
    return *Current();
}

ScopedClock::ScopedClock(MsClock &clock) : previous_(Current())
{
    Current() = &clock;
}

ScopedClock::~ScopedClock()
{
    Current() = previous_;
}

std::uint32_t TimeGetTime()
{
    return CurrentClock().Now();
}

void Delay(std::int32_t ms, MsClock &clock)
{
    const std::uint32_t start = clock.Now();
    // Compared as 64-bit numbers so that a wait of 0 or less is done at once.
    auto done = [&] { return std::int64_t(ClockElapsed(start, clock.Now())) >= ms; };
    while (!done())
        clock.ProcessEvents();
}

void Delay(std::int32_t ms)
{
    Delay(ms, CurrentClock());
}

void WaitMs(std::int32_t ms, MsClock &clock)
{
    if (ms <= kSleepTailMs) {
        if (ms > 0)
            clock.Sleep(ms);
        return;
    }
    // For 100 ms: event handling for 58 ms, then a 42 ms sleep. A wait of 42 or less is all sleep.
    Delay(ms - kSleepTailMs, clock);
    clock.Sleep(kSleepTailMs);
}

void WaitUntil(std::uint32_t reading, MsClock &clock)
{
    // When 42 ms or less remain, the Delay argument is zero or negative and it returns at once;
    // SleepUntil then sleeps only if the reading is still ahead.
    Delay(std::int32_t(reading - clock.Now()) - kSleepTailMs, clock);
    clock.SleepUntil(reading);
}

void WaitMs(std::int32_t ms)
{
    WaitMs(ms, CurrentClock());
}

} // namespace tavrino::platform
