#pragma once

// The order in which the measures sound: the walk from measure 1 through the
// repeat, first-ending and jump marks of the measure records, and the start
// time of every entry summed from per-measure durations, each measure as
// long as its longest staff.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrino::playback {

// An order this long (a fixed table held it) is refused rather than played.
inline constexpr int32_t kMaxPlayOrderEntries = 9999;

struct PlayOrderEntry
{
    double StartTime = 0.0; // seconds from the start of the piece
    int16_t Measure = 0;

    bool operator==(const PlayOrderEntry &) const = default;
};

struct MeasurePlayOrder
{
    // Entries 1..Count in playing order; entry 0 keeps start time 0 and the
    // slot Count + 1 holds only the end of the piece (Measure 0).
    std::vector<PlayOrderEntry> Entries = std::vector<PlayOrderEntry>(2);
    int32_t Count = 0;
    int32_t StartEntry = 0;   // first entry of the start measure, 0 when none
    int32_t ElementLimit = 0; // last ScoreData element that is played
    double TotalPlayTime = 0.0;
};

enum class PlayOrderError {
    None,
    TooLong,         // more than kMaxPlayOrderEntries entries
    CounterOverflow, // a mark taken more than 255 times
};

struct PlayOrderResult
{
    PlayOrderError Error = PlayOrderError::None;
    int16_t Measure = 0; // the measure where the walk stopped

    bool Ok() const { return Error == PlayOrderError::None; }
};

// Last element index that playback takes into account: the whole list, or
// for page play the last element before the first element of a measure
// beyond view.CurrentPage (a page that PageData lacks counts as empty).
int32_t CalcElementLimit(const model::Score &score, const model::ScoreView &view, bool pagePlay);

// Seconds of one pass of every measure 0..upper bound of MeasureData: the
// beats it plays as model::PlayedMeasureBeats counts them among elements
// 1..elementLimit (the longest of its staves), at the measure's tempo (or
// the score's when it is 0), which must be above 0 wherever such an element
// stands.
std::vector<double> CalcMeasureDurations(const model::Score &score, int32_t elementLimit);

// Walks the measure marks into order.Entries 1..Count with StartEntry for
// startMeasure (left 0 when the walk never reaches it). To Coda and Fine
// are read as a musician reads them: on the pass after a D.C. or D.S. jump
// the To Coda measure jumps to the coda unplayed and the play ends with the
// Fine measure; before such a jump both are plain measures. A mark acts in
// either slot of its bar (BarType, SecondBarType) with a pass count of its
// own. Of a bar's two marks, start repeat, segno and coda mark its start,
// where the scans land (a bar's own end repeat or D.S. finds its own start
// repeat or segno), and To Coda acts there; the end repeat, a closing first
// ending, D.S. and D.C. act at its end in that order, one a pass; Fine ends
// the play before any of them. The pass counters live in a table of the
// walk: the measure records are not touched.
PlayOrderResult WalkMeasurePlayOrder(const model::Score &score, int16_t startMeasure,
                                     MeasurePlayOrder &order);

// Start times of the entries and the end slot from the durations, and
// TotalPlayTime.
void SetPlayOrderStartTimes(const std::vector<double> &durations, MeasurePlayOrder &order);

} // namespace tavrino::playback
