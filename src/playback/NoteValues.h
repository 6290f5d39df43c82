#pragma once

// Musical values of note records in beats (a quarter note is 1), as playback
// counts them: the same values move an element's staff clock and make up
// its measure's length.

#include "model/Records.h"

namespace tavrino::playback {

// One full measure of a staff's time signature in beats: numerator x 4 /
// denominator (0 when the denominator is 0; the build refuses such staves).
double WholeMeasureBeats(const model::ScoreStaff &staff);

// Value of a note, rest, grace note or grace rest: a whole note 4 beats in
// every meter down to 1/8 for a 32nd, x1.5 with one dot and x1.75 with two;
// a triplet member (flag 2) two thirds of its plain value, whatever its
// dots; a whole rest fills one measure of its staff (wholeBeats) whatever
// its dots and flag. 0 for every other code (64ths among them).
double ElementBeatValue(const model::ScoreNote &note, double wholeBeats);

// The value stretched by the note's length change: v + v x percent / 100,
// held in single precision.
float WithLengthPercent(double beats, int16_t lengthPercent);

} // namespace tavrino::playback
