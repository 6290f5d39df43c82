#pragma once

// The two numbers the chord dialog gives a chord symbol: the beat it starts
// on (counted from 1) and the beats its accompaniment may take. They place
// nothing on the page, so the score file keeps them as they were stored, of
// any size; the dialog takes them within kMostChordBeats, and the
// accompaniment reads them through the bounds here, the one place of the
// range. A bar holds at most 255 x 4 quarter beats (a time signature of
// 255/1), so no chord may usefully start or last longer.

#include "model/Records.h"

#include <algorithm>
#include <cmath>

namespace tavrino::model {

inline constexpr float kMostChordBeats = 1020.0f;

// A chord number within 0..kMostChordBeats; one that is no number at all is 0
// (the dialog's reading of a box without a number).
inline float BoundedChordNumber(float v)
{
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, kMostChordBeats);
}

// Whether the dialog takes `v` for a chord's start: a beat 1..kMostChordBeats,
// or 0, what a box without a number reads as (the next dialog shows its
// first value again).
inline bool ChordStartTaken(double v)
{
    return v == 0.0 || (v >= 1.0 && v <= double(kMostChordBeats));
}

// Whether the dialog takes `v` for the beats a chord's accompaniment takes.
inline bool ChordBeatsTaken(double v)
{
    return v >= 0.0 && v <= double(kMostChordBeats);
}

inline float ChordStartOf(const ScoreSymbol &chord)
{
    return BoundedChordNumber(chord.ChordStart);
}

inline float ChordBeatsOf(const ScoreSymbol &chord)
{
    return BoundedChordNumber(chord.ChordBeats);
}

} // namespace tavrino::model
