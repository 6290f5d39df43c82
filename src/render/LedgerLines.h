#pragma once

// Ledger lines of one note head above or below a staff.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "render/RenderTarget.h"

namespace tavrino::render {

// Prints the ledger lines of a head whose pointer height is y (a note's
// element y + 40) at canvas x, in black, restoring ForeColor afterwards. The
// line of the page is taken as the stack of all staff regions; staves 1..staff
// are examined, first for the band above each staff, then for the band below.
// Used by the symbol renderer and by the canvas mouse handlers for the pointer.
// Staff, line and page outside their ranges print nothing. The ledger glyph
// stands out alike on both sides of a filled head; a head `wider` canvas
// units wider (a whole note's) gets each ledger printed again that far
// right, so it stands out alike on both sides of that head too.
void DrawLedgerLines(RenderTarget &target, const model::Score &score, const model::ScoreView &view, int page,
                     int line, int staff, float x, float y, float wider = 0.0f);

// One ledger line for something at canvas x that hangs from or sits on a
// line outside its staff (a whole or half rest), the line lying at canvas
// height lineY: printed as a head's ledger lines are, in black, ForeColor
// restored afterwards; nothing where it lies off the page.
void DrawLedgerLineAt(RenderTarget &target, const model::ScoreView &view, float x, double lineY);

} // namespace tavrino::render
