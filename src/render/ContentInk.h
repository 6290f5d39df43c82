#pragma once

// How high the notes of a staff put their ink over a measure, as the page
// walk draws them: for what the page frame draws above the staff (an
// ending's bracket and number), which is drawn before the notes and must
// stand clear of them.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "render/RenderTarget.h"

#include <limits>

namespace tavrino::render {

// Canvas y of the top of the ink of a symbol-table row's glyph printed with
// the pen at y, at the target's font size; y itself for a row without ink.
double GlyphInkTop(const RenderTarget &target, int row, double y);

// Canvas y of the highest ink the elements of one staff put over a measure:
// note heads (and with them their ledger lines, which lie no higher), stems,
// flags, the beams of tuplet groups with a triplet's number, the marks over
// a head, accidentals, rests and grace notes, with the staff's position 0 at
// staffTopY and the target's music font; +infinity where the staff has none
// there. Only ink between fromX and toX canvas units right of the measure's
// drawn left edge counts (a triplet's number and its beam counted at each
// member).
double MeasureInkTop(const model::Score &score, const model::ScoreView &view, const RenderTarget &target,
                     int staff, int measure, double staffTopY,
                     double fromX = -std::numeric_limits<double>::infinity(),
                     double toX = std::numeric_limits<double>::infinity());

} // namespace tavrino::render
