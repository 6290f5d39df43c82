// The print command on the 25,600-note score into an A4 PDF, as
// `scoretool print` does. Targets: under 2.8 ms a page and a file under
// 0.6 MB. Argument 0 prints the music glyphs
// as outlines, as the PDF pages were made before they embedded the font (the
// glyph layer's cache switched off), for comparison on the same run.

#include "BenchFixtures.h"
#include "EighthScore.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "output/OutputProgress.h"
#include "output/PrintMusic.h"
#include "render/MusicGlyphs.h"
#include "render/PageSymbols.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <benchmark/benchmark.h>

using namespace tavrino;

namespace {

struct NoProgress : output::OutputProgress
{
    void Open() override {}
    void Show(const std::string &) override {}
    void Close() override {}
};

} // namespace

static void BM_PrintPdf25600Notes(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    model::Score score = bench::EighthScore();
    // Measures of the width eight eighths take and room around each staff,
    // so the layout makes pages of a few measures as an editor would.
    for (int s = 1; s <= score.StaffDataCount; ++s) {
        score.StaffData[std::size_t(s)].SpaceAbove = 8;
        score.StaffData[std::size_t(s)].SpaceBelow = 8;
    }
    for (int m = 1; m <= score.MeasureCount; ++m)
        score.MeasureData[std::size_t(m)].Width = 4.5f;
    model::ScoreView view;
    layout::InitScoreCanvas(score, view, 1.0, 96.0);
    view.CurrentPage = 1;
    layout::LayoutPages(score, view);

    const QString file = QDir::temp().filePath(QStringLiteral("tavrino-bench-print.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    layout::SetPrinterProbe([&pdf]() -> std::optional<layout::PrinterPage> {
        const QRect area = pdf.pageLayout().paintRectPixels(pdf.resolution());
        if (area.isEmpty())
            return std::nullopt;
        return layout::PrinterPage{double(area.width()), double(area.height())};
    });
    layout::ProbePrinter(view);
    layout::SetPrinterProbe({});

    render::MusicGlyphs::SetCacheEnabled(state.range(0) != 0);
    NoProgress progress;
    for (auto _ : state) {
        render::PageSymbolsWindow window;
        output::QPrinterJob job(pdf);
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
