/*
 * Tests the waits over an injected clock, mostly a virtual one that counts each event-handling
 * pass and each system sleep. Delay only handles events until its time has passed. WaitMs and
 * WaitUntil handle events and then finish with one sleep of at most 42 ms. Readings wrap at 32
 * bits, and ScopedClock makes a clock current for waits called without one.
 */
#include "platform/Clock.h"

#include "common/VirtualClock.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace tavrino::platform;
using tavrino::test::VirtualClock;

TEST(Clock, DelayHandlesEventsUntilItsTimeHasPassed)
{
    struct Case
    {
        std::int32_t ms;
        int passes;
    };
    // Waits of zero or less do nothing; otherwise each event pass advances the virtual clock one
    // millisecond, so 750 ms takes 750 passes and no sleep.
    for (const Case c : {Case{0, 0}, Case{-5, 0}, Case{1, 1}, Case{750, 750}}) {
        VirtualClock clock(1000);
        Delay(c.ms, clock);
        EXPECT_EQ(clock.eventPasses, c.passes) << c.ms;
        EXPECT_EQ(clock.Now(), 1000u + std::uint32_t(c.passes)) << c.ms;
        EXPECT_TRUE(clock.sleeps.empty()) << c.ms;
    }
}

TEST(Clock, WaitMsEndsInASystemSleepOfAtMost42)
{
    struct Case
    {
        std::int32_t ms;
        int passes;
        std::vector<std::int32_t> sleeps;
    };
    // For 250 ms, events run for 208 ms and the last 42 is slept; 43 gives one pass then 42; up to
    // 42 is one sleep alone.
    const Case cases[] = {{0, 0, {}},    {-3, 0, {}},   {30, 0, {30}},
                          {42, 0, {42}}, {43, 1, {42}}, {250, 208, {42}}};
    for (const Case &c : cases) {
        VirtualClock clock;
        WaitMs(c.ms, clock);
        EXPECT_EQ(clock.eventPasses, c.passes) << c.ms;
        EXPECT_EQ(clock.sleeps, c.sleeps) << c.ms;
        EXPECT_EQ(clock.Now(), std::uint32_t(std::max(c.ms, 0))) << c.ms;
        // The same wait to a fixed reading, across the clock's wrap.
        VirtualClock wrapping(0xFFFFFFFFu - 9);
        WaitUntil(wrapping.Now() + std::uint32_t(c.ms), wrapping);
        EXPECT_EQ(wrapping.sleeps, c.sleeps) << c.ms;
        EXPECT_EQ(wrapping.Now() - (0xFFFFFFFFu - 9), std::uint32_t(std::max(c.ms, 0))) << c.ms;
    }
}

TEST(Clock, WaitsRunAcrossTheClockWrap)
{
    VirtualClock clock(0xFFFFFFFFu - 20);
    int ticks = 0;
    clock.StartTimer(50, [&] { ++ticks; });
    Delay(200, clock);
    EXPECT_EQ(clock.eventPasses, 200);
    // 0xFFFFFFFF - 20 plus 200 wraps to 179; the 50 ms timer fires at 50, 100, 150 and 200.
    EXPECT_EQ(clock.Now(), 179u);
    EXPECT_EQ(ticks, 4);
    // 16 up to the wrap plus 16 after it.
    EXPECT_EQ(ClockElapsed(0xFFFFFFF0u, 0x10u), 0x20u);
}

TEST(Clock, ScopedClockServesTheWaitsWithoutAClockArgument)
{
    VirtualClock clock(77);
    {
        ScopedClock scoped(clock);
        EXPECT_EQ(TimeGetTime(), 77u);
        WaitMs(100);
        EXPECT_EQ(TimeGetTime(), 177u);
    }
    // Leaving the scope puts the system clock back as current.
    EXPECT_EQ(&CurrentClock(), &SystemClock());
}

TEST(Clock, SystemDelayRunsPendingWindowEvents)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    const std::uint32_t start = SystemClock().Now();
    Delay(20);
    EXPECT_TRUE(ran);
    EXPECT_GE(ClockElapsed(start, SystemClock().Now()), 20u);
}
