#pragma once

// The real-time play loop: sends the time-ordered events of one performance
// on the user-interface thread, handling window events during the longer
// waits, and tells the window which page, line and measure are playing.

#include "model/ScoreView.h"
#include "platform/Clock.h"
#include "playback/PerformEvent.h"

#include <cstdint>
#include <span>

namespace tavrino::playback {

class SoundingNotes;

// What the loop asks of the window that shows the playback. Every call comes
// from inside the loop; none may delete the loop or its window (a close is
// put off until Run has returned).
class PlayDisplay
{
public:
    virtual ~PlayDisplay() = default;
    // Another page comes into play: show its picture scrolled to the line.
    virtual void ShowPlayPage(int16_t page, int16_t row, int16_t measure) = 0;
    // Another measure comes into play: scroll as needed and box it.
    virtual void ShowPlayMeasure(int16_t page, int16_t row, int16_t measure) = 0;
    // The 50 ms note-off timer runs only while the loop does.
    virtual void SetNoteOffTimer(bool on) = 0;
};

// Waits above this leave their last part to the system sleep alone ...
inline constexpr std::int32_t kPlaySleepOnlyMs = platform::kSleepTailMs;
// ... and the display work happens in the last this many ms before an event.
inline constexpr std::int32_t kPlayDisplayLeadMs = 250;
// After the last event the loop keeps handling window events at least this
// long, so that the note-off timer ends the last notes; a note that lasts
// longer is waited for, unless the play was stopped.
inline constexpr std::int32_t kPlayTailMs = 2000;
// A pass over the window events that keeps the loop longer than this held
// the playback (a message box, a dialog, a busy moment): the music carries on
// from where it was held instead of catching up.
inline constexpr std::int32_t kPlayHoldMs = 200;

// The line of the page that holds the measure, 1 when none does.
int16_t FindPlayRow(const model::ScoreView &view, int16_t page, int16_t measure);

class PlayLoop
{
public:
    // `events` 1..n in play order (entry 0 spare); `playActive` is the
    // window's flag: -1 plays, 0 asks the loop to stop after the event it
    // waits for.
    PlayLoop(PerformList &events, const model::ScoreView &view, platform::MsClock &clock,
             SoundingNotes &notes, PlayDisplay &display, int16_t &playActive,
             std::span<std::uint8_t> staffProgram = {});

    // Shows the page and the measure of the first event, which goes out at
    // once, then plays to the end or until a stop (the window's flag or the
    // process-wide StopRequest, which it clears), then waits the tail and
    // ends every note still sounding: after the last event, until the last
    // note has sounded its length (at least kPlayTailMs; a stop then ends the
    // wait); after a stop, kPlayTailMs; after EndNow, none. The window's
    // clean-up is the caller's.
    // Every event is due at a fixed offset from an origin, which moves on by
    // the time an event pass held the loop (kPlayHoldMs); what sounded when
    // the hold began is ended during it (a message box lets the note-off
    // timer tick) or after it.
    void Run();

    // A stop has been seen: the loop plays nothing more and waits its tail.
    bool Stopped() const { return stopped_; }
    // After a stop, ends the tail at the next event pass (a new play waits).
    void EndTailNow() { endTail_ = true; }
    // Ends the play at the next event pass: the event waited for is not
    // sent, no tail is waited and every note still sounding ends (its window
    // closes).
    void EndNow()
    {
        endNow_ = true;
        stopped_ = true;
        endTail_ = true;
    }

    int16_t PlayPage = 0;
    int16_t PlayMeasure = 0;
    int16_t PlayRow = 1;

private:
    // Waits until the event's time, doing the display work on the way when
    // the wait is long enough for it; false when the play ended meanwhile.
    bool WaitFor(const PerformEvent &e);
    std::uint32_t Due(const PerformEvent &e) const { return origin_ + std::uint32_t(e.StartTime); }
    // One pass over the window events, measuring whether it held the loop.
    void Pass();
    // Waits ms handling window events, unless the tail is to end now.
    void TailWait(std::int32_t ms);
    void FollowPage(const PerformEvent &e);
    void FollowMeasure(const PerformEvent &e);
    bool StopAsked();

    PerformList &events_;
    const model::ScoreView &view_;
    platform::MsClock &clock_;
    SoundingNotes &notes_;
    PlayDisplay &display_;
    int16_t &playActive_;
    std::span<std::uint8_t> staffProgram_;
    std::uint32_t origin_ = 0;
    bool stopped_ = false;
    bool endTail_ = false;
    bool endNow_ = false;
};

} // namespace tavrino::playback
