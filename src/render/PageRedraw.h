#pragma once

// A page drawn whole: the frame first, then the symbols over it, with the
// same render mode, target and page. Every page image goes through here: the
// screen canvas after an edit, printed pages, JPEG pages and the page images
// made before playback.

#include "layout/LineHeaders.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "render/PageSymbols.h"
#include "render/RenderTarget.h"

#include <cstdint>

namespace tavrino::render {

// Frame and symbols of `page` in the render mode (0 screen, 1 printer).
// While window.RenderingForOutput is set the page is a picture for output:
// no grid, no line-end mark, no controller rings. Given `flags`, the score is
// only read (see DrawnFlags): it must have been made ready by
// PrepareScoreForPages since it last changed.
void DrawScorePage(model::Score &score, model::ScoreView &view, int16_t renderMode,
                   render::RenderTarget &target, int16_t page, render::PageSymbolsWindow &window,
                   DrawnFlags *flags = nullptr, const layout::HeaderClefs *clefs = nullptr);

// What drawing any page writes into the score and is the same for every
// page: the staff-by-measure grid, each measure's first element and the
// cleared key-change marks. Done once, it lets threads draw pages of the
// score at once with DrawnFlags of their own while nothing changes it.
void PrepareScoreForPages(model::Score &score);

// The drawing half of a score window's redraw (and of switching the grid):
// the current page on the screen canvas. Showing the new image is the
// window's part.
void RedrawScore(model::Score &score, model::ScoreView &view, render::RenderTarget &canvas,
                 render::PageSymbolsWindow &window);

} // namespace tavrino::render
