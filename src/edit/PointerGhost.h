#pragma once

// The ghost a symbol tool shows at the pointer: which glyph, where, with
// which dots and ledger lines, and whether it has to be drawn again at all.
// The window draws it on the screen only.

#include "edit/ToolClick.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <vector>

namespace tavrino::edit {

// The tool state a ghost depends on.
struct GhostTools
{
    int16_t Tool = -1;
    int16_t Variant = 0;       // symbol-palette variant (the chord index)
    uint8_t StemDown = 0;      // 1: note tools show their stem-down form
    uint8_t DotMode = 0;       // 0 none, 1 dotted, 2 double-dotted
    int16_t RepeatChoice = 0;  // option of the repeat-sign dialog
    int32_t DynamicsGlyph = 0; // character of the chosen dynamics mark
};

struct GhostGlyph
{
    int32_t Char = 0; // music-font character, held as the symbol table holds it
    float X = 0.0f;   // print position (CurrentX, CurrentY)
    float Y = 0.0f;
};

struct GhostPlan
{
    enum class Kind {
        Unchanged, // the ghost already stands there: draw nothing, erase nothing
        Erase,     // erase the previous ghost and draw none
        Glyphs,
        TextBox,  // the text tool's box at (BoxX, BoxY)
        KeyLabel, // the key-change label at (BoxX, BoxY)
        Graphic,  // a two-anchor graphic from the mouse-down anchor (shell draws)
    };
    Kind What = Kind::Unchanged;
    float GlyphX = 0.0f; // gx, gy: written into the drag start after a glyph ghost
    float GlyphY = 0.0f;
    bool RemembersPosition = false;
    bool LedgerLines = false;
    std::vector<GhostGlyph> Glyphs;
    std::vector<GhostGlyph> Dots; // centres; radius DotRadius
    float DotRadius = 0.0f;
    float BoxX = 0.0f;
    float BoxY = 0.0f;
    int Step = 0; // staff step of the pointer
};

// The ghost of the tool at the pointer (x, y) on view.CurrentStaff and
// CurrentLine, compared with the last ghost position kept in drag.
GhostPlan PlanGhost(const model::Score &score, const model::ScoreView &view, const GhostTools &tools,
                    const DragState &drag, float x, float y);

// Where the key-change tool's hint stands for the pointer at (x, y): its
// top-left corner, below the pointer and to its left.
struct HintCorner
{
    float X = 0.0f;
    float Y = 0.0f;
};
HintCorner KeyChangeHintCorner(float x, float y);

// A symbol entered by a click, drawn at once where the click put it and in
// its preview colour: the glyph (the stem-down form of the note values
// 21..26 with stems down) at (GlyphX, GlyphY) and the dots of the notes and
// rests.
struct EnteredGlyph
{
    GhostGlyph Glyph;
    std::vector<GhostGlyph> Dots; // centres; radius DotRadius
    float DotRadius = 0.0f;
};
EnteredGlyph PlanEnteredGlyph(const model::ScoreView &view, const ToolClick &click, uint8_t stemDown,
                              uint8_t dotMode);

} // namespace tavrino::edit
