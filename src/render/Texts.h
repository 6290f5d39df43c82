#pragma once

// Texts in their own font and colour, and placed symbols (dynamics, fermatas,
// pedal marks, chord symbols ...) as one music-font glyph.

#include "render/PageWalk.h"

namespace tavrino::render {

// Text element: title-block texts (Kind -1) at their canvas coordinates,
// others from their measure. Leaves the text's font on the target.
void DrawTextElement(PageWalk &walk, const model::ScoreElement &element);

// Placed symbol or chord symbol, in the music font the walk has set.
void DrawPlacedSymbol(PageWalk &walk, const model::ScoreElement &element);

} // namespace tavrino::render
