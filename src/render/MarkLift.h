#pragma once

// A fermata placed over a staff's notes stands clear of them, wherever the
// click left it: it rises by whole steps until half a step of white stands
// between it and the ink of its staff's content under it on its line
// (StepsToClear): heads, stems, flags, beams, ledger lines, marks, slurs and
// texts, measured by their own drawing code. Its stored step is kept; one
// that clears the notes already stands where it is stored.

#include "model/Records.h"
#include "render/PageWalk.h"

#include <cstdint>

namespace tavrino::render {

// Whether a placed symbol of this code stands clear of the notes under it.
bool ClearsTheNotesUnder(int code);

// Canvas units the placed symbol `element`, its glyph printed with the pen
// at (x, y), stands higher than stored on the walked line: 0 for one below
// its staff's middle line or clear of the ink under it.
double PlacedMarkLift(PageWalk &walk, const model::ScoreElement &element, std::int32_t glyph, double x,
                      double y);

// The ink of the content of each staff on each line of a walked page that a
// placed mark stands clear of (everything the walk draws but placed symbols
// and the title's texts), by the line of the element that draws it.
struct ContentUnderMarks;

} // namespace tavrino::render
