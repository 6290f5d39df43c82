#pragma once

// The rebuild of the staff-by-measure grid: every cell starts as its staff's
// own settings, then each key-change note sets the key signature of its staff
// from its measure to the last.

#include "model/Score.h"

namespace tavrino::model {

// Re-creates StaffMeasureData as staves 0..64 by measures 0..the upper bound
// of MeasureData, fills the cells of staves 1..StaffDataCount from the staff
// records, then applies the key-change notes (code 133; the new key is the
// note's Key byte) in list order: a change holds from its measure to the
// last, a later one overrides it from its own measure on, and a change on
// either staff of a two-staff part sets both staves. Row 0 and the rows
// beyond the staff count stay empty, except where a key change of a pair
// reaches a neighbour row that the grid holds.
void RebuildStaffMeasureData(model::Score &score);

// Whether the rebuild would give the two scores' grids different keys: their
// measure counts, their staves' keys and pairing, or their key-change notes
// differ. Cheaper than a rebuild, so that an edit rebuilds only when it
// touched what the key table is made of.
bool SameKeyInputs(const model::ScoreArrays &a, const model::ScoreArrays &b);

} // namespace tavrino::model
