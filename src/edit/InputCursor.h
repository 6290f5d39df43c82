#pragma once

// The insertion cursor of a score window as data: its tag (read by the
// measure commands, the paste and the scanned-note import) and the corner
// where the window draws it.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::edit {

// Puts the cursor at the canvas position of the measure on the current page
// plus x columns, its top one StepHeight above y, and sets its tag to
// staff, measure, xInMeasure and line; puts the staff marker and the staff
// frame on the staff's band of that line (LineStaffY of the current page).
// Does nothing while view.SuppressInputCursor is -1.
void SetInputCursor(const model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                    float x, float y, float xInMeasure, uint8_t line);

// Puts the cursor x columns into the measure on the staff of the line of
// the current page that holds the measure (else on `line`), its top on the
// staff's top line. Refreshes the line offsets of the current page first.
void PlaceInputCursor(const model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                      float x, float xInMeasure, uint8_t line);

// The cursor of a page just shown: half a column into the first measure of
// the current page, on the current staff of its first line.
void PlaceInputCursorOnPage(const model::Score &score, model::ScoreView &view);

} // namespace tavrino::edit
