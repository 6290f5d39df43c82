#include "playback/PlayRender.h"

#include "platform/ShortMessage.h"
#include "playback/NoteOffTimer.h"
#include "playback/PlayLoop.h"
#include "playback/PlayView.h"

#include <array>

namespace tavrino::playback {

namespace {

// Nothing to show: only the note-off timer follows the loop.
class TimerOnlyDisplay final : public PlayDisplay
{
public:
    explicit TimerOnlyDisplay(RenderClock &clock) : clock_(clock) {}
    void ShowPlayPage(int16_t, int16_t, int16_t) override {}
    void ShowPlayMeasure(int16_t, int16_t, int16_t) override {}
    void SetNoteOffTimer(bool on) override { clock_.SetNoteOffTimer(on); }

private:
    RenderClock &clock_;
};

} // namespace

void RenderClock::Pass(std::uint32_t ms)
{
    if (advance_)
        advance_(ms);
    now_ += ms;
}

void RenderClock::Sleep(std::int32_t ms)
{
    if (ms > 0)
        Pass(std::uint32_t(ms));
}

void RenderClock::ProcessEvents()
{
    Pass(1);
    if (!timerOn_ || std::int32_t(now_ - timerDue_) < 0)
        return;
    // As a window timer: a late tick is one tick, and the next keeps the
    // period's phase unless that has passed too.
    timerDue_ += NoteOffTimer::kIntervalMs;
    if (std::int32_t(now_ - timerDue_) >= 0)
        timerDue_ = now_ + NoteOffTimer::kIntervalMs;
    notes_.Tick(now_);
}

void RenderClock::SetNoteOffTimer(bool on)
{
    timerOn_ = on;
    timerDue_ = now_ + NoteOffTimer::kIntervalMs;
}

PerformBuildResult RenderPlayback(model::Score &score, const model::ScoreView &view, int16_t startMeasure,
                                  const ShortMessageSink &send, const AdvanceSink &advance)
{
    PerformBuild build;
    const PerformBuildResult built = BuildPerformance(score, view, PlayMode::Play, startMeasure, build);
    if (!built)
        return built;
    // Index = staff number, as the window keeps it.
    std::array<std::uint8_t, 257> staffProgram{};
    SendStaffSetup(score, send, staffProgram);

    // The clock reading of the last Note Off, where the release starts.
    RenderClock *clockSeen = nullptr;
    std::uint32_t lastOff = 0;
    SoundingNotes notes([&](std::uint32_t m) {
        if ((platform::ShortMessageStatus(m) & 0xF0) == platform::kNoteOff && clockSeen)
            lastOff = clockSeen->Now();
        send(m);
    });
    RenderClock clock(advance, notes);
    clockSeen = &clock;
    TimerOnlyDisplay display(clock);
    int16_t playActive = -1;
    PlayLoop(build.PerformData, view, clock, notes, display, playActive, staffProgram).Run();
    clock.Sleep(std::int32_t(lastOff + kRenderReleaseMs - clock.Now()));
    return built;
}

} // namespace tavrino::playback
