#pragma once

// Selecting with the arrow by dragging a rectangle over one staff of one
// line of the page.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::edit {

// Gives the selection mark to every element of the staff band that holds
// the rectangle's top edge (the page's first band for a top edge above the
// first line) whose drawn place lies inside the rectangle (edges included),
// after clearing the previous selection, and returns how many it marked.
// Where nothing drawn in that band lies inside it, the next band down to
// the bottom edge that has something inside it is taken instead, so a box
// never comes up empty for where its top edge fell.
// The corners come in any order, in canvas units. A rectangle wider or
// taller than 15 units clears the copy marks first; one narrower or lower
// than 1 unit selects nothing and keeps the selection. The line's last
// measure reaches to the line's end, as it is drawn, and past it. When the
// bottom edge lies in another staff the rectangle has no lower limit and
// reaches to the end of the line. Measure markers are never selected; a
// graphic is selected by its first anchor. Throws std::out_of_range for an
// element that names no record.
int16_t SelectInRectangle(model::Score &score, model::ScoreView &view, int16_t page, float x1, float y1,
                          float x2, float y2);

} // namespace tavrino::edit
