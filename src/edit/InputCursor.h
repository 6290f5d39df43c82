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
// staff, measure, xInMeasure and line. Does nothing while
// view.SuppressInputCursor is -1.
void SetInputCursor(const model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                    float x, float y, float xInMeasure, uint8_t line);

} // namespace tavrino::edit
