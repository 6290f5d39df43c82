#pragma once

// Room made in one staff of a measure by moving what stands there to the
// right: a clef put before notes, notes pasted before notes. What belongs to
// the notes moved goes with them, so nothing that stood on one note comes to
// stand on what now takes its place.

#include "model/Score.h"

#include <cstdint>

namespace tavrino::edit {

// Where room for what is put in at column `at` of the staff in the measure
// begins: the place of a note or rest whose heads `at` falls on
// (layout::HeadsAcross, from the note's X to the right edge of its heads),
// so that the note moves on past what comes in instead of standing within a
// head's width before it; `at` where it falls on none.
float RoomPlaceAt(const model::Score &score, int16_t staff, int16_t measure, float at);

// Moves the note records of the staff in the measure (notes, rests,
// accidentals, clefs, controller events; not a key change, which stays at
// the measure's start) that stand at or right of column
// `at` `columns` to the right, with the accidentals and grace notes leading
// into the first of them and what belongs to them, so that `at` is free.
// Nothing moves where nothing stands at or right of `at`.
void MakeRoomAt(model::Score &score, float xUnit, int16_t staff, int16_t measure, float at, float columns);

} // namespace tavrino::edit
