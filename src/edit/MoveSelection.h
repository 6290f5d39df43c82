#pragma once

// Moving and deleting the selected elements (Mark 1). Both run inside an edit
// scope: the scope takes the undo snapshot, marks the score modified and flows
// the pages when something changed.

#include "edit/EditResult.h"
#include "model/Score.h"

#include <cstdint>

namespace tavrino::edit {

// The directions of a move, as the arrow keys' codes.
enum class MoveKey : int16_t { Left = 37, Up = 38, Right = 39, Down = 40 };

// The vertical range a click can give a symbol or a text, in staff steps
// (negative above the staff).
inline constexpr float kLowestClickStep = -62.0f;
inline constexpr float kHighestClickStep = 38.0f;

// Moves every selected element one small step: left and right a quarter
// column (never left of the measure start; a move past the right edge widens
// the element's measure by one column; graphics move both anchors by a
// quarter column, xUnit canvas units per column), up and down one step for
// symbols and texts (kept within the click range, never pushed further out
// of it) and graphics. Notes, rests and controller events do not move up or
// down; measure markers never move. Each element moves once; afterwards
// every measure that had an element moved sideways is sorted again, and in
// the staves and measures whose notes, accidentals or clefs moved each note
// stands where the clef now in force writes its pitch, its alteration
// resolved again. Any other key code moves nothing. Redraws whenever
// something is selected.
EditResult MoveSelection(model::Score &score, float xUnit, int16_t keyCode);

// Deletes the selected elements and their records, then resolves the
// alterations again in every staff and measure that lost a note record
// (an accidental taken away changes the notes after it); the notes a deleted
// clef read keep their sound in the clef now in force (FollowClefChange;
// xUnit canvas units to a column, for the ties and slurs on them).
EditResult DeleteSelection(model::Score &score, float xUnit);

} // namespace tavrino::edit
