#include "playback/PlayLoop.h"

#include "model/SymbolCodes.h"
#include "playback/PlaybackState.h"
#include "playback/SoundingNotes.h"

#include <algorithm>

namespace tavrino::playback {

int16_t FindPlayRow(const model::ScoreView &view, int16_t page, int16_t measure)
{
    if (page < 1 || std::size_t(page) >= view.PageData.size())
        return 1;
    const model::ScorePage &p = view.PageData[std::size_t(page)];
    for (int k = 1; k <= p.LineCount && std::size_t(k) < p.LineFirstMeasure.size(); ++k) {
        const int first = p.LineFirstMeasure[std::size_t(k)];
        if (first <= measure && measure <= first + p.LineMeasureCount[std::size_t(k)] - 1)
            return int16_t(k);
    }
    return 1;
}

PlayLoop::PlayLoop(PerformList &events, const model::ScoreView &view, platform::MsClock &clock,
                   SoundingNotes &notes, PlayDisplay &display, int16_t &playActive,
                   std::span<std::uint8_t> staffProgram)
    : events_(events), view_(view), clock_(clock), notes_(notes), display_(display), playActive_(playActive),
      staffProgram_(staffProgram)
{
}

void PlayLoop::Run()
{
    PlayMeasure = 0;
    PlayPage = 0;
    const std::size_t count = events_.empty() ? 0 : events_.size() - 1;
    if (count == 0)
        return;

    // The page and the measure the play starts in are shown before its first
    // note: that note goes out at once, with no wait to do display work in.
    FollowPage(events_[1]);
    FollowMeasure(events_[1]);
    display_.SetNoteOffTimer(true);

    // Every event is due at a fixed offset from the origin, so the time spent
    // sending, drawing and oversleeping never adds up over a long piece; only
    // a hold moves the origin on (Pass).
    origin_ = clock_.Now() - std::uint32_t(events_[1].StartTime);
    stopped_ = false;
    endTail_ = false;
    endNow_ = false;
    for (std::size_t i = 1; i <= count && !stopped_; ++i) {
        PerformEvent &e = events_[i];
        if (e.Skip != -1) {
            if (!WaitFor(e))
                break;
            // Rests take part in the timing and the display but send nothing.
            if (!model::IsRestCode(e.Code) && !model::IsGraceRestCode(e.Code))
                notes_.PlayPerformEvent(e, clock_.Now(), staffProgram_);
        }
        e.Done = -1;
        StopAsked();
    }

    // The last notes sound their whole length (a final chord held longer
    // than the tail is not cut), unless the play was stopped.
    const std::uint32_t lastEnd = clock_.Now() + std::uint32_t(notes_.MsUntilLastEnds(clock_.Now()));
    TailWait(kPlayTailMs);
    while (!stopped_ && !endTail_ && std::int32_t(lastEnd - clock_.Now()) > 0 && !StopAsked())
        TailWait(std::min<std::int32_t>(std::int32_t(lastEnd - clock_.Now()), kPlayDisplayLeadMs));
    // Whatever the timer has not ended yet (long notes, a stop) ends here.
    notes_.AllSoundingNotesOff();
    display_.SetNoteOffTimer(false);
}

bool PlayLoop::WaitFor(const PerformEvent &e)
{
    // Asked afresh after each pass: a hold moves the event's time on.
    const auto left = [&] { return std::int32_t(Due(e) - clock_.Now()); };
    if (left() <= kPlaySleepOnlyMs) {
        // Chords, short notes and events already late go out without any
        // display work.
        clock_.SleepUntil(Due(e));
        return true;
    }
    while (left() > kPlayDisplayLeadMs && !endNow_)
        Pass();
    if (endNow_)
        return false;
    FollowPage(e);
    FollowMeasure(e);
    // When the display work took longer than what was left, the event goes
    // out at once; the last part of the wait is the system sleep alone,
    // which keeps better time than the event loop.
    while (left() > kPlaySleepOnlyMs && !endNow_)
        Pass();
    if (endNow_)
        return false;
    clock_.SleepUntil(Due(e));
    return true;
}

void PlayLoop::Pass()
{
    const std::uint32_t before = clock_.Now();
    // A message box or a dialog opened in this pass lets the note-off timer
    // tick: past the deadline it silences what sounds.
    notes_.SetHoldDeadline(before + std::uint32_t(kPlayHoldMs));
    clock_.ProcessEvents();
    notes_.SetHoldDeadline(std::nullopt);
    const std::int32_t held = std::int32_t(clock_.Now() - before);
    if (held <= kPlayHoldMs)
        return;
    // The music stood still while the loop was held: what was due after this
    // moment keeps its spacing from what was played before it, and nothing
    // struck before the hold sounds on into what follows.
    origin_ += std::uint32_t(held);
    notes_.AllSoundingNotesOff();
}

void PlayLoop::TailWait(std::int32_t ms)
{
    const std::uint32_t start = clock_.Now();
    while (!endTail_ && std::int32_t(clock_.Now() - start) < ms)
        clock_.ProcessEvents();
}

void PlayLoop::FollowPage(const PerformEvent &e)
{
    if (e.Page == 0 || e.Page == PlayPage)
        return;
    PlayPage = e.Page;
    display_.ShowPlayPage(PlayPage, PlayRow, PlayMeasure);
}

void PlayLoop::FollowMeasure(const PerformEvent &e)
{
    if (e.Measure == 0 || e.Measure == PlayMeasure)
        return;
    PlayMeasure = e.Measure;
    PlayRow = FindPlayRow(view_, PlayPage, PlayMeasure);
    display_.ShowPlayMeasure(PlayPage, PlayRow, PlayMeasure);
}

bool PlayLoop::StopAsked()
{
    if (playActive_ == 0) {
        stopped_ = true;
        return true;
    }
    playback::PlaybackState &play = playback::ThePlaybackState();
    if (play.StopRequest == 1) {
        play.StopRequest = 0;
        stopped_ = true;
        return true;
    }
    return false;
}

} // namespace tavrino::playback
