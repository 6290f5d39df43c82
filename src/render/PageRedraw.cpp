#include "render/PageRedraw.h"

#include "render/PageFrame.h"

namespace tavrino::render {

void DrawScorePage(model::Score &score, model::ScoreView &view, int16_t renderMode,
                   render::RenderTarget &target, int16_t page, render::PageSymbolsWindow &window)
{
    // Pages drawn for printing or export carry no on-screen aids.
    DrawPageFrame(score, view, renderMode, target, page, 0, kRedrawPersistent, window.RenderingForOutput == 0,
                  window.Options);
    const render::RenderMode mode =
        renderMode == kRenderPrinter ? render::RenderMode::Printer : render::RenderMode::Canvas;
    render::DrawPageSymbols(mode, target, page, score, view, window);
}

void RedrawScore(model::Score &score, model::ScoreView &view, render::RenderTarget &canvas,
                 render::PageSymbolsWindow &window)
{
    DrawScorePage(score, view, kRenderScreen, canvas, view.CurrentPage, window);
}

} // namespace tavrino::render
