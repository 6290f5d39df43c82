#pragma once

// A tie binds the two notes its ends lie on (layout::NoteAtAnchor) while no
// note, grace note or rest of its staff stands between them: then the two
// sound as one. An edit that puts notes between them (a paste, a note
// entered, a note moved) unties them, so that the page draws no tie the
// performance does not hold. Ties that never bound so, as a file stored
// them, are left as they are.

#include "model/Score.h"

#include <cstdint>
#include <vector>

namespace tavrino::edit {

// A tie that binds, by its graphic and the measures of its ends.
struct BoundTie
{
    int32_t Graphic = 0;
    int16_t Staff = 0;
    int16_t Measure1 = 0;
    int16_t Measure2 = 0;
};

// The ties of the score that bind their two notes, taken before an edit.
std::vector<BoundTie> BoundTies(const model::Score &score, float xUnit);

// Removes each of `bound` that still joins two notes but now has a note, a
// grace note or a rest of its staff between them; true when one went.
bool UntieSplitPairs(model::Score &score, float xUnit, const std::vector<BoundTie> &bound);

} // namespace tavrino::edit
