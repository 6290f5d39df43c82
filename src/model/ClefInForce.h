#pragma once

// The clef a staff is read in at a point of the score: the clef of the
// staff's attributes in the measure (bass on the lower staff of a pair),
// replaced by the last clef element of the staff up to that point. A click
// turns a staff step into a pitch by it, and notes the editor writes itself
// take their staff step from it.

#include "model/Score.h"

#include <cstdint>
#include <optional>

namespace tavrino::model {

// The clef value (model/Clefs.h) of the last clef element of `staff` in a
// measure before `measure` (measure 0, the time-signature column, passed
// over) or in `measure` at `x` or left of it, the later in list order
// winning; nullopt when there is none. Throws std::out_of_range for an
// element naming no note record.
std::optional<int16_t> ClefElementInForce(const Score &score, int16_t staff, int16_t measure, float x);

// The clef value the staff attributes of a measure give: bass for the lower
// staff of a pair, else the cell's clef.
int16_t AttributeClef(const StaffMeasureState &cell);

// The clef value in force at `x` in (staff, measure): ClefElementInForce,
// else the attribute clef of the measure; nullopt when the staff has neither.
std::optional<int16_t> ClefInForce(const Score &score, int16_t staff, int16_t measure, float x);

// The staff step at which a staff read in `clef` writes a note of pitch
// `key`: the step a click turns into that pitch (its clef's pitch table,
// then the staff's octave shift added). nullopt for a value that names no
// clef or a pitch the table has no step for.
std::optional<int16_t> StepOfKey(int16_t clef, int octaveShift, int key);

// Whether the element is a clef element that no note or rest of its staff
// precedes in its measure (a line-start header shows such a clef in its
// place). The list keeps a measure's elements together.
bool ClefLeadsItsMeasure(const Score &score, int32_t element);

} // namespace tavrino::model
