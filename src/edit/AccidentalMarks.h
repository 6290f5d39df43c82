#pragma once

// The alterations of entered notes. A note keeps the pitch of the natural
// note on its staff position in Key; sharps and flats reach the sound through
// Alter (and each chord note's Alter), set here from the key signature in
// force and the accidental elements earlier in the same measure.

#include "model/Score.h"

#include <cstdint>

namespace tavrino::edit {

// True for the accidental codes (15..19 and their small forms 95..99), with
// the alteration they give the later notes of their key.
bool AccidentalAlteration(int code, int &alteration);

// Sets Alter of every note and chord note of the staff in the measure anew:
// first from the key signature of the grid cell (a pitch class in every
// octave), then, in the measure's order, each accidental overrides the later
// notes of its own key, octave included. Only notes and grace notes are
// altered; every other note record of the staff gets 0. The whole measure is
// walked (it is sorted by channel first), so staff order within it does not
// matter.
void UpdateAccidentalMarks(model::Score &score, int16_t staff, int16_t measure);

// The same for measures first..last of the staff (clamped to the score).
void UpdateAccidentalMarks(model::Score &score, int16_t staff, int16_t first, int16_t last);

} // namespace tavrino::edit
