#pragma once

// The view choices a page render follows, filled by the window that asks
// for the render.

namespace tavrino::render {

struct RenderOptions
{
    // The background grid bands on the screen (the grid menu item).
    bool GridChecked = false;
    // A mid-grey frame and shaded notes instead of black (the note-colour
    // menu item).
    bool NoteColorChecked = false;
};

} // namespace tavrino::render
