#pragma once

// The header at the start of a line (and where a key signature changes inside
// a line): each staff's clef, key-signature accidentals and time signature,
// built as items of view.HeaderObj with their glyphs in view.HeaderSym, in
// the same form as the score's own elements and glyph symbols. Pure
// computations: the page renderer draws the items.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::layout {

// Replaces HeaderObj and HeaderSym with the header of every staff for the
// measure: all clefs in staff order, then the accidentals staff by staff,
// then a numerator and a denominator per staff. Clef and key signature come
// from the staff's state in StaffMeasureData for the measure, the time
// signature from the staff record. A staff whose grid cell or record does not
// exist gets no items; a key signature above 14 shows no accidentals.
void BuildLineHeaders(const model::Score &score, model::ScoreView &view, int16_t measure);

// Appends one glyph to HeaderSym and returns its index.
int16_t AddHeaderSymbol(model::ScoreView &view, int16_t code, float x, float y, float argA, int32_t argB);

// Right edge in columns of the header items of one staff and measure: the
// largest X + glyph width over them, 0 when there is none.
float GetHeaderRightEdge(const model::ScoreView &view, int16_t staff, int16_t measure);

// Number of accidentals of a key signature: 1..7 sharps, 8..14 flats
// (value - 7), 0 for none and for values above 14.
int HeaderAccidentalCount(int keySignature);

// Diatonic position (60 = middle C, the treble staff's top line at 70) of the
// index-th accidental (from 0) of a key signature; 0 past its accidentals.
float HeaderAccidentalY(int keySignature, int index);

// Width in whole columns of a line-start header in this key signature: the
// whole columns that hold what it draws, a clef of 1.0, a quarter column for
// each accidental and the time signature's half column, so 2 for 0 to 2
// accidentals, 3 for 3 to 6 and 4 for 7.
int16_t HeaderWidthForKey(int keySignature);

} // namespace tavrino::layout
