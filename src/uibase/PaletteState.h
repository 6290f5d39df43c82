#pragma once

// Tool and view state of the main window's palettes and menus, read by every
// score window at each click and each render.

#include "render/RenderOptions.h"

#include <cstdint>

namespace tavrino::shell {

struct PaletteState
{
    // CurrentInputSymbol: symbol code of the input tool, -1 the arrow.
    int16_t CurrentInputSymbol = -1;
    uint8_t StemDirection = 0; // 0 up, 1 down
    uint8_t DotMode = 0;       // 0 none, 1 dotted, 2 double-dotted
    // Mirrors of the main window's grace-note box (Check1) and "덧음" box (Check2).
    bool GraceNoteChecked = false;
    bool AddedNoteChecked = false;

    // Checked states of the grid (mnu_Grid) and note-colour (mnu_Note_Color)
    // items; score windows copy them into each page render.
    render::RenderOptions Options;
};

// The one instance of the process.
inline PaletteState &ThePaletteState()
{
    static PaletteState state;
    return state;
}

} // namespace tavrino::shell
