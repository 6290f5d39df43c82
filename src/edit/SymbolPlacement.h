#pragma once

// Single-point symbols placed with a click: dynamics marks, the marks of
// the symbol palettes (wave line, fermatas, pedal marks) and chord symbols
// for the automatic accompaniment.

#include "edit/EditResult.h"
#include "edit/ToolClick.h"
#include "model/Score.h"

#include <cstdint>

namespace tavrino::edit {

// The chord dialog's answer for a new chord symbol.
struct ChordChoice
{
    int16_t ChordIndex = 0; // 0..49, the palette button's variant
    int32_t Pattern = 0;    // accompaniment pattern 0..41
    float Start = 1.0f;     // beat the chord starts on
    float Beats = 4.0f;     // beats to generate
};

// True for the mark tools 202..498.
bool IsMarkTool(int code);

// A dynamics mark (201) at InsertX; glyph is the music-font character drawn
// instead of the code's own glyph (0: the code's glyph).
EditResult PlaceDynamics(model::Score &score, const ToolClick &click, int32_t glyph);

// A mark of the click's tool code at FineX (the eighth-column grid).
EditResult PlaceMark(model::Score &score, const ToolClick &click);

// A chord symbol (700) at InsertX carrying the chord for the accompaniment
// (Source 7).
EditResult PlaceChordSymbol(model::Score &score, const ToolClick &click, const ChordChoice &chord);

} // namespace tavrino::edit
