// scoretool render FILE PAGE OUT.png: draws one page of a score (frame, then
// symbols) as the score canvas shows it at zoom 1 and 96 dpi, into a PNG.
// scoretool draws FILE PAGE: the drawing calls of that page as JSON.

#include "ScoreTool.h"
#include "ScoreToolGui.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/PageSymbols.h"
#include "render/PainterTarget.h"
#include "render/RecordingTarget.h"

#include <QImage>
#include <QString>
#include <charconv>
#include <iostream>
#include <optional>

using namespace tavrino;

namespace {

using scoretool::GuiSession;

std::optional<int> ParsePage(const std::string &text)
{
    int page = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), page);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return page;
}

// A score laid out on the canvas of a new score window at zoom 1 (96 dpi).
struct LoadedPage
{
    model::Score score;
    model::ScoreView view;
    int16_t page = 0;
};

// Loads FILE and checks PAGE; prints the reason and returns false on failure.
bool LoadPage(std::string_view command, const scoretool::Args &args, LoadedPage &out)
{
    const std::optional<int> page = ParsePage(args[1]);
    if (!page) {
        scoretool::UsageError(command);
        return false;
    }
    if (!scoretool::OpenScoreWindow(args[0], out.score, out.view))
        return false;
    if (*page < 1 || *page > out.view.PageCount) {
        std::cerr << "scoretool: page " << *page << " is not in 1.." << out.view.PageCount << '\n';
        return false;
    }
    out.page = static_cast<int16_t>(*page);
    out.view.CurrentPage = out.page;
    return true;
}

void DrawPage(LoadedPage &p, render::RenderTarget &target)
{
    render::PageSymbolsWindow window;
    render::DrawScorePage(p.score, p.view, render::kRenderScreen, target, p.page, window);
    for (const render::RenderMessage &m : window.PendingRenderMessages)
        std::cerr << "scoretool: " << m.Title << ": " << m.Text << '\n';
}

int RunRender(const scoretool::Args &args)
{
    if (args.size() != 3)
        return scoretool::UsageError("render");
    GuiSession gui;
    LoadedPage p;
    if (!LoadPage("render", args, p))
        return scoretool::kExitFailed;
    QImage image(p.view.CanvasWidth, p.view.CanvasHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        render::PainterTarget target(image);
        DrawPage(p, target);
    }
    if (!image.save(QString::fromStdString(args[2]), "PNG")) {
        std::cerr << "scoretool: cannot write " << args[2] << '\n';
        return scoretool::kExitFailed;
    }
    return scoretool::kExitOk;
}

int RunDraws(const scoretool::Args &args)
{
    if (args.size() != 2)
        return scoretool::UsageError("draws");
    GuiSession gui;
    LoadedPage p;
    if (!LoadPage("draws", args, p))
        return scoretool::kExitFailed;
    render::RecordingTarget target(static_cast<float>(p.view.CanvasWidth),
                                   static_cast<float>(p.view.CanvasHeight));
    DrawPage(p, target);
    std::cout << target.ToJson() << '\n';
    return scoretool::kExitOk;
}

} // namespace

SCORETOOL_COMMAND({"render", "FILE.tavr PAGE OUT.png",
                   "draws one page (frame and symbols) at 96 dpi into a PNG", &RunRender});
SCORETOOL_COMMAND({"draws", "FILE.tavr PAGE", "prints the drawing calls of one page as JSON", &RunDraws});
