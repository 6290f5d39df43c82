#pragma once

// A millisecond clock that moves only when the code under test waits: a
// system sleep advances it by the time slept, each pass over the window
// events by 1 ms, during which the timers that have come due tick, as timers
// on the user-interface thread do.

#include "platform/Clock.h"
#include "platform/MidiOut.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tavrino::test {

class VirtualClock : public platform::MsClock
{
public:
    explicit VirtualClock(std::uint32_t start = 0) : now_(start) {}

    std::uint32_t Now() override { return now_; }
    void Sleep(std::int32_t ms) override
    {
        sleeps.push_back(ms);
        if (ms > 0)
            now_ += std::uint32_t(ms);
    }
    void ProcessEvents() override
    {
        ++now_;
        ++eventPasses;
        for (Timer &t : timers_) {
            if (std::int32_t(now_ - t.due) < 0)
                continue;
            // A late tick is one tick; the next is due a period later.
            t.due += std::uint32_t(t.period);
            if (std::int32_t(now_ - t.due) >= 0)
                t.due = now_ + std::uint32_t(t.period);
            t.tick();
        }
    }

    // A timer started now, ticking every period ms of event processing.
    void StartTimer(int period, std::function<void()> tick)
    {
        timers_.push_back({period, now_ + std::uint32_t(period), std::move(tick)});
    }
    void StopTimers() { timers_.clear(); }

    std::vector<std::int32_t> sleeps;
    int eventPasses = 0;

private:
    struct Timer
    {
        int period;
        std::uint32_t due;
        std::function<void()> tick;
    };
    std::uint32_t now_;
    std::vector<Timer> timers_;
};

// One message as a device received it, with the clock reading at that moment
// counted from a chosen origin.
struct TimedMessage
{
    std::uint32_t at;
    std::uint32_t message;
    bool operator==(const TimedMessage &) const = default;
};

class TimedRecordingDevice : public platform::MidiOutDevice
{
public:
    TimedRecordingDevice(platform::MsClock &clock, std::uint32_t origin) : clock_(clock), origin_(origin) {}
    std::string Name() const override { return "Timed recording"; }
    void ShortMessage(std::uint32_t message) override
    {
        messages.push_back({clock_.Now() - origin_, message});
    }

    std::vector<TimedMessage> messages;

private:
    platform::MsClock &clock_;
    std::uint32_t origin_;
};

} // namespace tavrino::test
