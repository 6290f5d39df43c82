#pragma once

// Measure widths in columns, derived from the notes and glyph symbols that
// stand in a measure, and the right edges used to place a symbol after the
// ones already there. Pure computations on the score: no drawing.
//
// The scans walk ScoreData from the start and stop at the first element of a
// later measure. Texts, graphics and measure markers never count, nor does an
// element whose record index names no record.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::layout {

// Measure meant by an index of -1.
inline constexpr int16_t kCurrentMeasureIndex = -1;

// Sets Width of the measure to the largest of 2 and round(X + 1) over its
// notes and glyph symbols, and returns it. An index of -1 means
// view.CurrentMeasure and the caller's variable receives that number. A glyph
// symbol that pushes the width w above Beats / 2 raises Beats to 2 x w
// (held at 255). NaturalWidth takes w only when the scan reaches the end of
// the list; otherwise it is left at 2. An index that names no measure changes
// nothing and returns 0.
float CalcMeasureWidth(model::Score &score, const model::ScoreView &view, int16_t &index);

// Widens the measure only: w starts at round(Width) and every note or glyph
// symbol with X >= w makes it round(X + 1). Returns the new width when the
// measure widened, else 0. Index -1 and Beats as CalcMeasureWidth.
float CalcMeasureWidthMoreThan(model::Score &score, const model::ScoreView &view, int16_t &index);

// Whole number of columns covering the glyphs of the measure's notes and
// symbols: round(max(X + glyph width) + 0.76), 1 for an empty measure.
float GetMeasureRightEdge(const model::Score &score, int16_t measure);

// Right edge in columns of the glyph symbols of one staff in one measure (the
// largest X + glyph width, not rounded); 0 when there is none. Scans the
// whole list.
float GetStaffMeasureRightEdge(const model::Score &score, int16_t staff, int16_t measure);

} // namespace tavrino::layout
