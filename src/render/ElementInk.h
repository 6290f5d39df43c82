#pragma once

// Where the screen draws each element of a page, asked of the symbol walk
// itself: what chooses an element where it is drawn (the selection box)
// finds it wherever the renderer put it, a chord symbol raised over the
// notes under it included.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <QRectF>
#include <optional>
#include <vector>

namespace tavrino::render {

// The ink of all the symbol walk draws for each element of `page` on the
// screen canvas, by element index, as the page was last drawn (the frame
// fills view.LineStaffY and plans the chord symbols' rise); none for an
// element drawn on no other line of the page or drawn by the frame (a key
// change, a clef that the line's header draws in its place).
std::vector<std::optional<QRectF>> ScreenInkOfElements(model::Score &score, model::ScoreView &view, int page);

} // namespace tavrino::render
