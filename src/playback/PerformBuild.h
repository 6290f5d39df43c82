#pragma once

// The whole build of a performance from a score: play order, events, the
// overlap rule and, for playback, the time order. One build serves the play
// loop and the MIDI file writer.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "playback/PerformEvent.h"

#include <cstdint>
#include <string>

namespace tavrino::playback {

// The play command's arguments: how far it plays (kPlayToEnd, or
// kPlayToPageEnd for the end of the current page; above 0 builds for the MIDI
// file, any other value plays to the end) and the measure it starts from
// (kPlayFromCursor: the input cursor's).
inline constexpr int16_t kPlayToEnd = -1;
inline constexpr int16_t kPlayToPageEnd = -2;
inline constexpr int16_t kPlayFromCursor = -1;

// What the build is for (from the play command's first argument).
enum class PlayMode {
    Play,
    PagePlay,
    Export,
};

PlayMode PlayModeOf(int16_t gubun);

struct PerformBuild
{
    // Events 1..n (entry 0 spare): in time order for playback, in the order
    // they were built for the MIDI file, with the dropped notes marked.
    PerformList PerformData = PerformList(1);
    double TotalPlayTime = 0.0; // end of the whole play order, in seconds
};

enum class PerformBuildError {
    None,
    BadTempo,            // a measure plays at a tempo of 0 or below
    BadTimeSignature,    // a staff's time signature has denominator 0
    PlayOrderTooLong,    // repeats expand beyond kMaxPlayOrderEntries
    RepeatCountOverflow, // a mark would be taken more than 255 times
    StartMeasureNotPlayed,
};

struct PerformBuildResult
{
    PerformBuildError Error = PerformBuildError::None;
    std::string Message; // Korean, for the window to show; empty on success

    bool Ok() const { return Error == PerformBuildError::None; }
    explicit operator bool() const { return Ok(); }
};

// Builds the performance of the score from startMeasure into `out`. On
// success `out` is replaced and the rest records (codes 41..47) that yielded
// events get velocity 0 in the score, as the player has always left them. On
// failure neither `out` nor the score changes and the result says why.
PerformBuildResult BuildPerformance(model::Score &score, const model::ScoreView &view, PlayMode mode,
                                    int16_t startMeasure, PerformBuild &out);

} // namespace tavrino::playback
