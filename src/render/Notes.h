#pragma once

// Single notes, rests, clefs, accidentals, small forms and controller events:
// one glyph each, chosen by code and stem direction (a note far beyond the
// staff adds the stem pieces that carry its stem to the middle line).

#include "render/PageWalk.h"

namespace tavrino::render {

// Grey level of a note's colour by its velocity: 32 at 127, 218 at 1; 0 (black)
// at velocity 0.
int16_t NoteShade(int velocity);

// The steps every note element runs before it is drawn on its own or as a
// chord: the print position (note x, ElementY + the code's offset) and the
// colour by velocity and mark.
void BeginNote(PageWalk &walk, const model::ScoreElement &element, const model::ScoreNote &note);

// Draws the walked note element on its own (no chord members) and finishes it.
void DrawSingleElement(PageWalk &walk, const model::ScoreElement &element, const model::ScoreNote &note);

} // namespace tavrino::render
