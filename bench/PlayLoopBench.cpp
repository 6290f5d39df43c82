#include "platform/Clock.h"
#include "platform/ShortMessage.h"
#include "playback/PlayLoop.h"
#include "playback/SoundingNotes.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <vector>

using namespace tavrino;
using namespace tavrino::playback;

namespace {

// The system clock, noting the reading the loop takes as its time origin
// (the first one after it switched the note-off timer on).
class OriginClock : public platform::MsClock
{
public:
    std::uint32_t Now() override
    {
        const std::uint32_t now = platform::SystemClock().Now();
        if (takeOrigin) {
            origin = now;
            takeOrigin = false;
        }
        return now;
    }
    void Sleep(std::int32_t ms) override { platform::SystemClock().Sleep(ms); }
    void SleepUntil(std::uint32_t reading) override { platform::SystemClock().SleepUntil(reading); }
    void ProcessEvents() override { platform::SystemClock().ProcessEvents(); }

    bool takeOrigin = false;
    std::uint32_t origin = 0;
};

struct NullDisplay : PlayDisplay
{
    explicit NullDisplay(OriginClock &c) : clock(c) {}
    void ShowPlayPage(int16_t, int16_t, int16_t) override {}
    void ShowPlayMeasure(int16_t, int16_t, int16_t) override {}
    void SetNoteOffTimer(bool on) override { clock.takeOrigin = on; }
    OriginClock &clock;
};

// A piece of `seconds` at tempo 120: a three-note chord on every beat, a
// grace-like note 30 ms after it, and sixteenths between, in 4/4 measures.
PerformList Piece(int seconds)
{
    PerformList events(1);
    auto note = [&](int32_t start, int key) {
        PerformEvent e;
        e.StartTime = start;
        e.Key = key;
        e.Velocity = 90;
        e.Length = 30;
        e.Code = model::SymNote16th;
        e.Measure = int16_t(1 + start / 2000);
        e.Page = int16_t(1 + start / 16000);
        events.push_back(e);
    };
    for (int32_t beat = 0; beat < seconds * 1000; beat += 500) {
        for (int key : {48, 52, 55})
            note(beat, key);
        note(beat + 30, 72);
        for (int32_t s = 125; s < 500; s += 125)
            note(beat + s, 60 + s / 125);
    }
    return events;
}

std::int64_t MicrosNow()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// How late each Note On leaves the play loop against its schedule (start of
// playback + its start time), with the real clock and a device that takes
// the messages without sound. Two seconds by default; set
// TAVRINO_PLAY_BENCH_SECONDS (60 for the long run) for more.
void BM_PlayLoopNoteTiming(benchmark::State &state)
{
    int seconds = 2;
    if (const char *s = std::getenv("TAVRINO_PLAY_BENCH_SECONDS"))
        seconds = std::max(1, std::atoi(s));
    for (auto _ : state) {
        PerformList events = Piece(seconds);
        OriginClock clock;
        NullDisplay display(clock);
        std::vector<std::int64_t> sentAt; // microseconds, steady clock
        sentAt.reserve(events.size());
        SoundingNotes notes([&](std::uint32_t m) {
            if ((platform::ShortMessageStatus(m) & 0xF0) == platform::kNoteOn)
                sentAt.push_back(MicrosNow());
        });
        int16_t playActive = -1;
        PlayLoop(events, model::ScoreView(), clock, notes, display, playActive).Run();

        // The millisecond clock is the steady clock's milliseconds, so a due
        // reading starts at that many whole milliseconds of it.
        std::vector<double> lateUs;
        for (std::size_t i = 0; i < sentAt.size(); ++i) {
            const std::uint32_t due = clock.origin + std::uint32_t(events[i + 1].StartTime);
            const std::int64_t ms = std::int32_t(std::uint32_t(sentAt[i] / 1000) - due);
            lateUs.push_back(double(ms * 1000 + sentAt[i] % 1000));
        }
        const double last = lateUs.back();
        std::sort(lateUs.begin(), lateUs.end());
        auto at = [&](double q) { return lateUs[std::size_t(q * double(lateUs.size() - 1))]; };
        state.counters["notes"] = double(lateUs.size());
        state.counters["p50_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["max_us"] = lateUs.back();
        state.counters["min_us"] = lateUs.front();
        state.counters["last_us"] = last;
    }
}
BENCHMARK(BM_PlayLoopNoteTiming)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
