#pragma once

// A note with chord members, drawn as one chord: heads moved aside at
// seconds, ledger lines per member, marks on the head side, one flag at the
// stem end and stem pieces across wide chords.

#include "render/PageWalk.h"

namespace tavrino::render {

// Draws the walked note as a chord; the print position and colour are those
// BeginNote set. Finishes the element.
void DrawChord(PageWalk &walk, const model::ScoreElement &element, const model::ScoreNote &note);

} // namespace tavrino::render
