#pragma once

#include <cstdint>

namespace tavrino::platform {

// The millisecond clock, the system sleep and the window-event pump that the
// waits are made of. The program runs on the system one; tests put a virtual
// one in place so that every wait and timer tick happens at a known time.
class MsClock
{
public:
    virtual ~MsClock() = default;
    // Milliseconds on a steady clock; wraps modulo 2^32, so readings are only
    // compared by their difference.
    virtual std::uint32_t Now() = 0;
    // Blocks without handling window events (timers do not tick meanwhile).
    virtual void Sleep(std::int32_t ms) = 0;
    // The same until the clock reads `reading`: a clock finer than its
    // milliseconds ends on the reading's first instant instead of up to a
    // millisecond later.
    virtual void SleepUntil(std::uint32_t reading)
    {
        const std::int32_t ms = std::int32_t(reading - Now());
        if (ms > 0)
            Sleep(ms);
    }
    // Handles the window events that are pending, timer ticks among them.
    virtual void ProcessEvents() = 0;
};

MsClock &SystemClock();
// The clock the waits and TimeGetTime use: the system clock unless a
// ScopedClock has put another in place.
MsClock &CurrentClock();

class ScopedClock
{
public:
    explicit ScopedClock(MsClock &clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    MsClock *previous_;
};

// The current clock's reading.
std::uint32_t TimeGetTime();

// Milliseconds from an earlier reading to a later one, across the wrap.
inline std::uint32_t ClockElapsed(std::uint32_t from, std::uint32_t to)
{
    return to - from;
}

// Returns once the clock has advanced by ms, handling pending window events
// meanwhile so the interface stays responsive; 0 or less returns at once.
// Other handlers may run (and close windows) during the wait: callers that
// touch a window afterwards hold it through a QPointer.
void Delay(std::int32_t ms, MsClock &clock);
void Delay(std::int32_t ms);

// Waits ms with its last 42 ms (or all of a shorter wait) spent in the system
// sleep, which keeps better time than the event loop; the waits before a
// note are made of it.
void WaitMs(std::int32_t ms, MsClock &clock);
void WaitMs(std::int32_t ms);

// WaitMs to a fixed reading: the last 42 ms (or all of a shorter wait) in the
// system sleep, without the overshoot of the event handling before it.
void WaitUntil(std::uint32_t reading, MsClock &clock);

inline constexpr std::int32_t kSleepTailMs = 42;

} // namespace tavrino::platform
