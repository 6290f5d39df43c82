// The print command on the 25,600-note score (40 pages of 640 notes) into an
// A4 PDF, as `scoretool print` does. Argument 0 prints the music glyphs as
// outlines, as the PDF pages were made before they embedded the font (the
// glyph layer's cache switched off), for comparison on the same run.

#include "BenchFixtures.h"
#include "EighthScore.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "output/OutputProgress.h"
#include "output/PrintMusic.h"
#include "render/MusicGlyphs.h"
#include "render/PageFrame.h"
#include "render/PageSymbols.h"
#include "render/RecordingTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tavrino;

namespace {

struct NoProgress : output::OutputProgress
{
    void Open() override {}
    void Show(const std::string &) override {}
    void Close() override {}
};

// Notes the symbol renderer reaches over all pages. A page whose line of
// staves does not fit draws no symbols at all, and the benchmark would time
// empty staves.
int NotesReached(model::Score &score, model::ScoreView &view)
{
    render::PageSymbolsWindow window;
    int reached = 0;
    for (int16_t page = 1; page <= view.PageCount; ++page) {
        render::RecordingTarget target(float(view.CanvasWidth), float(view.CanvasHeight));
        view.CurrentPage = page;
        render::DrawPageFrame(score, view, render::kRenderPrinter, target, page, 0,
                              render::kRedrawPersistent);
        render::DrawPageSymbols(render::RenderMode::Printer, target, page, score, view, window);
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
            reached += score.ScoreData[i].Kind == model::kKindNote && score.ScoreData[i].DrawState == 1;
    }
    view.CurrentPage = 1;
    return reached;
}

} // namespace

static void BM_PrintPdf25600Notes(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    model::Score score = bench::EighthScoreForPrint();
    model::ScoreView view;
    layout::InitScoreCanvas(score, view, 1.0, 96.0);
    view.CurrentPage = 1;
    layout::LayoutPages(score, view);

    const QString file = QDir::temp().filePath(QStringLiteral("tavrino-bench-print.pdf"));
    const std::unique_ptr<QPrinter> pdf = output::MakePdfPrinter(file);
    layout::ProbePrinter(view, *pdf);
    if (NotesReached(score, view) != bench::kEighthStaves * bench::kEighthMeasures * 8) {
        state.SkipWithError("the pages do not show every note");
        return;
    }

    render::MusicGlyphs::SetCacheEnabled(state.range(0) != 0);
    NoProgress progress;
    for (auto _ : state) {
        render::PageSymbolsWindow window;
        output::QPrinterJob job(*pdf);
        const output::OutputReport report = output::PrintMusic(score, view, window, job, progress, "footer");
        if (report.Result != output::OutputResult::Done)
            state.SkipWithError("print failed");
    }
    const double pages = view.PageCount;
    state.counters["pages"] = pages;
    state.counters["per_page"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
    state.counters["pdf_MB"] = double(QFileInfo(file).size()) / 1e6;
    QFile::remove(file);
    render::MusicGlyphs::SetCacheEnabled(true);
}
BENCHMARK(BM_PrintPdf25600Notes)->ArgName("glyph_runs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
