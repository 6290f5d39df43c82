// scoretool print FILE OUT.pdf: prints every page of a score, footer
// included, through the editor's print command onto an A4 PDF printer.

#include "ScoreTool.h"
#include "ScoreToolGui.h"
#include "layout/ScaleUnits.h"
#include "output/OutputProgress.h"
#include "output/PrintMusic.h"
#include "render/PageSymbols.h"

#include <QPrinter>
#include <QString>
#include <iostream>
#include <memory>
#include <vector>

using namespace tavrino;

namespace {

int RunPrint(const scoretool::Args &args)
{
    if (args.size() != 2 || args[1].empty())
        return scoretool::UsageError("print");
    scoretool::GuiSession gui;
    model::Score score;
    model::ScoreView view;
    if (!scoretool::OpenScoreWindow(args[0], score, view))
        return scoretool::kExitFailed;

    // The printer the editor falls back to without a system printer; the
    // canvas set-up probed the system's, the print scale must be this one's.
    const std::unique_ptr<QPrinter> pdf = output::MakePdfPrinter(QString::fromStdString(args[1]));
    layout::ProbePrinter(view, *pdf);

    render::PageSymbolsWindow window;
    output::QPrinterJob job(*pdf);
    scoretool::SilentProgress progress;
    const output::OutputReport report =
        output::PrintMusic(score, view, window, job, progress, output::FooterText().toStdString());

    for (const render::RenderMessage &m : window.PendingRenderMessages)
        std::cerr << "scoretool: " << m.Title << ": " << m.Text << '\n';
    // Printing says nothing when it goes well: every message is news.
    if (report.Message)
        std::cerr << "scoretool: " << report.Message->Title << ": " << report.Message->Text << '\n';
    if (report.Result != output::OutputResult::Done)
        return scoretool::kExitFailed;
    std::cout << view.PageCount << " pages printed to " << args[1] << '\n';
    return scoretool::kExitOk;
}

} // namespace

SCORETOOL_COMMAND({"print", "FILE.tavr OUT.pdf",
                   "prints every page with its footer through the editor's print command into an A4 PDF",
                   &RunPrint});
