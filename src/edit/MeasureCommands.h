#pragma once

// The commands that change the set of measures or a measure's width: append,
// insert and delete a measure (keeping every measure number that refers past
// it consistent), widen or narrow one, fit one to its contents, and the
// measure count and horizontal scroll range that follow from them. Measure 0
// (the time-signature column) is never added, inserted or deleted.
//
// Each returns what it changed and runs inside an edit scope (EditScope.h),
// which takes the undo snapshot, marks the score modified, flows the pages
// and has the window redraw and apply HScroll to its horizontal scroll bar.

#include "edit/EditResult.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tavrino::edit {

// Refills the staff-by-measure grid from the staves and key changes; the
// window passes model::RebuildStaffMeasureData.
using GridRebuild = std::function<void(model::Score &)>;

// The message of a refused delete of measure 1 (EditResult::Message).
inline constexpr const char *kCannotDeleteFirstMeasure = "1 번 마디는 삭제 할 수 없습니다";

// LastVisibleMeasure becomes the first measure from FirstVisibleMeasure on
// where the summed widths pass the canvas width; unchanged when they never do.
void UpdateLastVisibleMeasure(const model::Score &score, model::ScoreView &view);

// MeasureCount from MeasureData, the last measure in view and the scroll
// range (the larger range when the measures from FirstVisibleMeasure fill
// the canvas).
HScrollRange ResetMeasureInfo(model::Score &score, model::ScoreView &view);

// Appends measure MeasureCount + 1 (4 beats, width 4, the previous measure's
// tempo or the tempo box's), its grid column copied from the previous one
// and one measure marker on the current staff. Refused (nothing changes) when the measure or element array is
// full.
EditResult AddMeasure(model::Score &score, model::ScoreView &view);

// Inserts a measure before measure m (gubun 0: the cursor's measure, else
// msr): a plain measure (4 beats, width 4, the previous measure's tempo, the
// previous grid column's key and time) that leaves the piece's form as it
// was: the bar marks of measure m (repeats, endings, D.S., D.C., Fine,
// segno, coda) go on with it, and a bar inserted inside a first ending
// extends the bracket. Every element and graphic anchor from m on moves one
// measure up, and each staff gets a marker in the new measure. Does nothing
// unless 1 <= m <= the last measure and there is room for a measure and the
// markers.
EditResult InsertMeasure(model::Score &score, model::ScoreView &view, int16_t gubun, int16_t msr);

// Deletes measure m (gubun as InsertMeasure) with its elements and their
// records; later measures, elements and graphic anchors move one measure
// down, the grid loses the column and is rebuilt; the notes a clef of the
// measure read keep their sound in the clef now in force (FollowClefChange).
// Measure 1 is refused with
// kCannotDeleteFirstMeasure as the message; m outside 2..the last measure
// does nothing.
EditResult DeleteMeasure(model::Score &score, model::ScoreView &view, int16_t gubun, int16_t msr,
                         const GridRebuild &rebuildGrid);

// Adds index columns to the width of the cursor's measure, never leaving it
// below 1. Changed when a width changed (the lines flow again, so a wider
// measure never runs past the page edge).
EditResult ControlMeasureWidth(model::Score &score, const model::ScoreView &view, int16_t index);

// Fits a measure's width to its contents (GetMeasureRightEdge). Index -1
// means the cursor's measure and receives its number. Returns true when
// the measure exists; `changed` tells whether its width moved.
bool ReCalcMeasureWidth(model::Score &score, const model::ScoreView &view, int16_t &index,
                        bool *changed = nullptr);

// The add-measure command: AddMeasure, then (once the pages have flowed)
// the cursor goes a quarter column into the new measure on staff 1, on the
// line of the current page that holds it (else the cursor's old line).
EditResult 마디추가(model::Score &score, model::ScoreView &view);

} // namespace tavrino::edit
