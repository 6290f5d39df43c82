#pragma once

// Playback without a window or a wall clock: the play loop, its waits and the
// note-off timer run on a clock that moves by the time they wait and hands
// each stretch of time to a renderer (a synthesizer writing samples), so a
// whole score renders faster than real time with the messages, order and
// timing of live playback.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "platform/Clock.h"
#include "playback/PerformBuild.h"
#include "playback/SoundingNotes.h"

#include <cstdint>
#include <functional>

namespace tavrino::playback {

// Called with the milliseconds that pass before the clock moves on; the
// messages sent until the next call belong to the moment after them.
using AdvanceSink = std::function<void(std::uint32_t ms)>;

// A clock that never blocks: a sleep passes its milliseconds at once, a pass
// over the window events one millisecond, during which the note-off timer
// ticks when due, as the window's timer does during live playback.
class RenderClock final : public platform::MsClock
{
public:
    RenderClock(AdvanceSink advance, SoundingNotes &notes) : advance_(std::move(advance)), notes_(notes) {}

    std::uint32_t Now() override { return now_; }
    void Sleep(std::int32_t ms) override;
    void ProcessEvents() override;

    // The 50 ms note-off timer, started and stopped as the play loop asks.
    void SetNoteOffTimer(bool on);

private:
    void Pass(std::uint32_t ms);

    AdvanceSink advance_;
    SoundingNotes &notes_;
    std::uint32_t now_ = 0;
    bool timerOn_ = false;
    std::uint32_t timerDue_ = 0;
};

// How long the rendered sound goes on after its last Note Off, for the
// synthesizer's release: the sound dies away instead of being cut.
inline constexpr std::uint32_t kRenderReleaseMs = 1000;

// Builds the score's playback from startMeasure and performs it: the staff
// set-up, every event through the play loop, the loop's tail and the last
// note-offs, all to `send`, with `advance` told the time between them, then
// at least kRenderReleaseMs after the last Note Off. A build that fails
// performs nothing and says why.
PerformBuildResult RenderPlayback(model::Score &score, const model::ScoreView &view, int16_t startMeasure,
                                  const ShortMessageSink &send, const AdvanceSink &advance);

} // namespace tavrino::playback
