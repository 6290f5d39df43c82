#pragma once

// Room made in one staff of a measure by moving what stands there to the
// right: a clef put before notes, notes pasted before notes. What belongs to
// the notes moved goes with them, so nothing that stood on one note comes to
// stand on what now takes its place.

#include "model/Score.h"

#include <cstdint>

namespace tavrino::edit {

// What belongs to notes that moved `columns` right goes with them: the
// symbols (dynamics, marks, chord symbols) and measure texts of `staff` (0:
// every staff) in `measure` at or right of column `from`, and the graphic
// anchors that lie there. Anchors are canvas units from their measure's
// start, so they move by the columns times xUnit; an anchor in another
// measure keeps its place.
void ShiftWhatBelongsToNotes(model::Score &score, float xUnit, int16_t staff, int16_t measure, float from,
                             float columns);

// Moves the note records of the staff in the measure (notes, rests,
// accidentals, clefs, controller events; not a key change, which stays at
// the measure's start) that stand at or right of column
// `at` `columns` to the right, with the accidentals and grace notes leading
// into the first of them and what belongs to them, so that `at` is free.
// Nothing moves where nothing stands at or right of `at`.
void MakeRoomAt(model::Score &score, float xUnit, int16_t staff, int16_t measure, float at, float columns);

} // namespace tavrino::edit
