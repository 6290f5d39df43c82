// scoretool print FILE OUT.pdf [PAPER [landscape]]: prints every page of a
// score, footer included, through the editor's print command onto a PDF
// printer, A4 upright unless another paper (a page size's key: A3, ISOB5,
// JisB5, Letter, ...) or the landscape orientation is named, as the print
// set-up offers them.

#include "ScoreTool.h"
#include "ScoreToolGui.h"
#include "layout/ScaleUnits.h"
#include "output/OutputProgress.h"
#include "output/PrintMusic.h"
#include "render/PageSymbols.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

using namespace tavrino;

namespace {

// The page size whose key is `name`, in any letter case.
std::optional<QPageSize> PaperNamed(const std::string &name)
{
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto size = QPageSize::PageSizeId(id);
        if (QPageSize::key(size).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return QPageSize(size);
    }
    return std::nullopt;
}

int RunPrint(const scoretool::Args &args)
{
    if (args.size() < 2 || args.size() > 4 || args[1].empty() || (args.size() == 4 && args[3] != "landscape"))
        return scoretool::UsageError("print");
    const std::optional<QPageSize> paper = args.size() > 2 ? PaperNamed(args[2]) : QPageSize(QPageSize::A4);
    if (!paper) {
        std::cerr << "scoretool: no paper is called " << args[2] << '\n';
        return scoretool::kExitUsage;
    }
    scoretool::GuiSession gui;
    model::Score score;
    model::ScoreView view;
    if (!scoretool::OpenScoreWindow(args[0], score, view))
        return scoretool::kExitFailed;

    // The printer the editor falls back to without a system printer; the
    // canvas set-up probed the system's, the print scale must be this one's.
    const std::unique_ptr<QPrinter> pdf = output::MakePdfPrinter(QString::fromStdString(args[1]));
    pdf->setPageSize(*paper);
    if (args.size() == 4)
        pdf->setPageOrientation(QPageLayout::Landscape);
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

SCORETOOL_COMMAND({"print", "FILE.tavr OUT.pdf [PAPER [landscape]]",
                   "prints every page with its footer through the editor's print command into a PDF, "
                   "A4 upright unless another paper (A3, ISOB5, Letter, ...) or landscape is named",
                   &RunPrint});
