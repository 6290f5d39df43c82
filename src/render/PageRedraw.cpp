/*
 * Draws whole pages by running the frame renderer and then the symbol renderer on one target and
 * page. Given DrawnFlags, the frame skips rebuilding the grid and the symbols read each measure's
 * first element, so PrepareScoreForPages must have written both since the score last changed.
 * RedrawScore sends the view's current page to the screen canvas.
 */
#include "render/PageRedraw.h"

#include "model/ElementOrder.h"
#include "model/StaffMeasureGrid.h"
#include "render/PageFrame.h"

namespace tavrino::render {

void DrawScorePage(model::Score &score, model::ScoreView &view, int16_t renderMode,
                   render::RenderTarget &target, int16_t page, render::PageSymbolsWindow &window,
                   DrawnFlags *flags, const layout::HeaderClefs *clefs)
{
    // Pages drawn for printing or export carry no on-screen aids.
    DrawPageFrame(score, view, renderMode, target, page, 0, kRedrawPersistent, window.RenderingForOutput == 0,
                  window.Options, flags == nullptr, clefs);
    // Any mode other than kRenderPrinter draws as the canvas.
    const render::RenderMode mode =
        renderMode == kRenderPrinter ? render::RenderMode::Printer : render::RenderMode::Canvas;
    render::DrawPageSymbols(mode, target, page, score, view, window, flags);
}

void PrepareScoreForPages(model::Score &score)
{
    model::RebuildStaffMeasureData(score);
    model::SetMeasureFirstElements(score);
    // As the frame clears them: measure 0 keeps its own.
    for (std::size_t m = 1; m < score.MeasureData.size(); ++m)
        score.MeasureData[m].KeyChange = 0;
}

void RedrawScore(model::Score &score, model::ScoreView &view, render::RenderTarget &canvas,
                 render::PageSymbolsWindow &window)
{
    DrawScorePage(score, view, kRenderScreen, canvas, view.CurrentPage, window);
}

} // namespace tavrino::render
