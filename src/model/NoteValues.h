#pragma once

// Musical values of note records in beats (a quarter note is 1), as playback
// counts them: the same values move an element's staff clock and make up
// its measure's length. How long a measure plays is decided here, for
// playback and for the accompaniment, which cuts its notes where the bar
// ends as played.

#include "model/Score.h"

#include <cstdint>
#include <vector>

namespace tavrino::model {

// One full measure of a staff's time signature in beats: numerator x 4 /
// denominator (0 when the denominator is 0; the build refuses such staves).
double WholeMeasureBeats(const ScoreStaff &staff);

// Value of a note, rest, grace note or grace rest: a whole note 4 beats in
// every meter down to 1/8 for a 32nd, x1.5 with one dot and x1.75 with two;
// a triplet member (flag 2) two thirds of its plain value, whatever its
// dots; a whole rest fills one measure of its staff (wholeBeats) whatever
// its dots and flag. 0 for every other code (64ths among them).
double ElementBeatValue(const ScoreNote &note, double wholeBeats);

// The value stretched by the note's length change: v + v x percent / 100,
// held in single precision.
float WithLengthPercent(double beats, int16_t lengthPercent);

// Whether a note record moves its staff's clock: a note or a rest, not a
// grace note, not one sharing its place with the next, not a muted one.
bool MovesStaffClock(const ScoreNote &note);
// How far it moves it, in beats: its value stretched by its length change
// (0 when it does not move it).
double StaffClockBeats(const ScoreNote &note, double wholeBeats);

// Beats each measure 0..upper bound of MeasureData plays: as long as its
// longest staff, each staff counted as its clock runs through its notes and
// rests among elements 1..elementLimit (no grace notes, no notes sharing
// their place with the next, no muted notes), each value stretched by its
// length change. So a melody resting on a half note does not cut the
// accompaniment under it short, an empty top staff does not sound
// everything below it at once, and a pickup, or any bar its notes leave
// short of the time signature, plays short. A staff `leftOut` (1..) is not
// counted: what the other staves make of each bar, which the accompaniment
// fills and never lengthens.
std::vector<double> PlayedMeasureBeats(const Score &score, int32_t elementLimit, int16_t leftOut = 0);

// The same count for measure m alone, from its run of the list
// (model::MeasureRun): what a reader of one bar asks without walking the
// score.
double PlayedBeatsOfMeasure(const Score &score, int16_t m, int16_t leftOut = 0);

} // namespace tavrino::model
