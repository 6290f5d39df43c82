#pragma once

// The insertion cursor of a score window as data: its tag (read by the
// measure commands, the paste and the scanned-note import) and the corner
// where the window draws it. The cursor belongs to the measure its tag
// names: every placing records where it stands in that measure, and a new
// flow of the pages puts it back there, on the line and page the measure
// went to.

#include "edit/PointerLocation.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <optional>

namespace tavrino::edit {

// Puts the cursor at the canvas position of the measure on the current page
// plus x columns, its top one StepHeight above y, and sets its tag to
// staff, measure, xInMeasure and line; puts the staff marker and the staff
// frame on the staff's band of that line (LineStaffY of the current page).
// Records x and the top's steps below the staff band's top as the cursor's
// place in its measure. Does nothing while view.SuppressInputCursor is -1.
void SetInputCursor(const model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                    float x, float y, float xInMeasure, uint8_t line);

// Puts the cursor x columns into the measure on the staff, its top on the
// staff's top line, on the line that holds the measure: the page that holds
// it is shown when it is another (else the cursor stands on `line` of the
// current page). Refreshes the line offsets of the page first. Returns true
// when the page shown changed.
bool PlaceInputCursor(const model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                      float x, float xInMeasure, uint8_t line);

// The cursor after a new flow of the pages: it stays at its place in its
// measure (the tag's staff and measure), on the line that now holds the
// measure, and with turnPage the page shown becomes the page holding it.
// Returns whether the page shown changed, or nothing when the cursor cannot
// follow (while SuppressInputCursor is -1, a tag that names no measure on
// any page, or without turnPage on the page shown).
std::optional<bool> FollowInputCursor(const model::Score &score, model::ScoreView &view, bool turnPage);

// The cursor of a page just shown: half a column into the first measure of
// the current page, on the current staff of its first line.
void PlaceInputCursorOnPage(const model::Score &score, model::ScoreView &view);

// The line, staff and measure of the current page the cursor belongs to (its
// tag's), which an entry at the cursor goes into; nothing when the tag names
// no staff of the score or no measure on a line of the current page.
std::optional<PointerHit> CursorHit(const model::Score &score, const model::ScoreView &view);

} // namespace tavrino::edit
