#pragma once

// Musical values of note records in beats (a quarter note is 1), as playback
// counts them. Measure lengths and element clocks use two slightly different
// tables: a measure's length lets dots and triplets stretch a whole note,
// while an element's clock takes a whole note as one full measure of its
// staff's time signature whatever its dots.

#include "model/Records.h"

namespace tavrino::playback {

// One full measure of a staff's time signature in beats: numerator x 4 /
// denominator (0 when the denominator is 0; the build refuses such staves).
double WholeMeasureBeats(const model::ScoreStaff &staff);

// Value of a note or rest towards its measure's length: codes 20..25 and
// 41..46 by dots (x1.5, x1.75) or triplet flag 2 (x2/3, dots ignored; the
// whole and the 32nd take their dotted value instead); 0 for anything else.
double MeasureBeatValue(const model::ScoreNote &note, double wholeBeats);

// Value of a note, rest, grace note or grace rest on its staff's clock: as
// above, except that a whole value is always wholeBeats and a 32nd is never
// reduced by a triplet flag; 0 for every other code.
double ElementBeatValue(const model::ScoreNote &note, double wholeBeats);

// The value stretched by the note's length change: v + v x percent / 100,
// held in single precision.
float WithLengthPercent(double beats, int16_t lengthPercent);

} // namespace tavrino::playback
