// scoretool jpeg FILE OUTBASE: saves every page of a score as the editor's
// page-picture export does (OUTBASE001.jpg, OUTBASE002.jpg, ...), with the
// save dialog answered by OUTBASE and existing pages replaced.

#include "ScoreTool.h"
#include "ScoreToolGui.h"
#include "output/ImageExport.h"
#include "output/OutputProgress.h"
#include "render/PageSymbols.h"

#include <QImage>
#include <iostream>
#include <vector>

using namespace tavrino;

namespace {

int RunJpeg(const scoretool::Args &args)
{
    if (args.size() != 2 || args[1].empty())
        return scoretool::UsageError("jpeg");
    scoretool::GuiSession gui;
    model::Score score;
    model::ScoreView view;
    // Page pictures never use the print scale.
    if (!scoretool::OpenScoreWindow(args[0], score, view, false))
        return scoretool::kExitFailed;

    output::ImageExportHooks hooks;
    // The export cuts the chosen name before its last "."; OUTBASE + ".jpg"
    // gives back OUTBASE whatever dots it holds.
    hooks.ChooseFile = [&args](const std::string &) { return args[1] + ".jpg"; };
    hooks.RedrawScreen = [] {};
    // A tool run replaces the pages of an earlier run.
    hooks.ConfirmReplace = [] { return true; };
    render::PageSymbolsWindow window;
    QImage canvas(view.CanvasWidth, view.CanvasHeight, QImage::Format_RGB32);
    scoretool::SilentProgress progress;
    const output::OutputReport report =
        output::SaveAsImageFile(score, view, window, canvas, progress, std::string(), hooks);

    if (report.Result != output::OutputResult::Done) {
        if (report.Message)
            std::cerr << "scoretool: " << report.Message->Title << ": " << report.Message->Text << '\n';
        return scoretool::kExitFailed;
    }
    for (int page = 1; page <= view.PageCount; ++page)
        std::cout << output::PageImagePath(args[1], page) << '\n';
    return scoretool::kExitOk;
}

} // namespace

SCORETOOL_COMMAND({"jpeg", "FILE.tavr OUTBASE",
                   "saves every page as OUTBASE001.jpg ... through the editor's page-picture export",
                   &RunJpeg});
