// scoretool jpeg FILE OUTBASE: saves every page of a score as the editor's
// page-picture export does (OUTBASE001.jpg, OUTBASE002.jpg, ...), with the
// save dialog answered by OUTBASE and existing pages replaced.

#include "ScoreTool.h"
#include "ScoreToolGui.h"
#include "output/ImageExport.h"
#include "output/OutputProgress.h"
#include "platform/MessageBox.h"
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
    if (!scoretool::OpenScoreWindow(args[0], score, view))
        return scoretool::kExitFailed;

    // The boxes the export would show: a Yes to replacing old pages, and
    // every text kept for a failure report.
    std::vector<platform::MsgRequest> boxes;
    const platform::MsgHook previous = platform::SetMsgHook([&boxes](const platform::MsgRequest &r) {
        boxes.push_back(r);
        return r.buttons == platform::MsgButtons::YesNo ? platform::MsgAnswer::Yes : platform::MsgAnswer::Ok;
    });

    output::ImageExportHooks hooks;
    // The export cuts the chosen name before its last "."; OUTBASE + ".jpg"
    // gives back OUTBASE whatever dots it holds.
    hooks.ChooseFile = [&args](const std::string &) { return args[1] + ".jpg"; };
    hooks.RedrawScreen = [] {};
    render::PageSymbolsWindow window;
    QImage canvas(view.CanvasWidth, view.CanvasHeight, QImage::Format_RGB32);
    scoretool::SilentProgress progress;
    const output::OutputResult result =
        output::SaveAsImageFile(score, view, window, canvas, progress, std::string(), hooks);
    platform::SetMsgHook(previous);

    if (result != output::OutputResult::Done) {
        for (const platform::MsgRequest &b : boxes)
            std::cerr << "scoretool: " << b.title.toStdString() << ": " << b.text.toStdString() << '\n';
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
