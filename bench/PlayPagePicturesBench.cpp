// The page pictures a playback keeps: the 40 pages of the 25,600-note score
// drawn as the score window draws them for a playback, then packed into the
// store (time a page, bytes a page, bytes for the 40 pages and for 200 such
// pages) and shown again (time a page turn takes to unpack one).

#include "BenchFixtures.h"
#include "EighthScore.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"
#include "render/PlayPagePictures.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <vector>

using namespace tavrino;

namespace {

// Every page of the print benchmark's score, drawn once for the process.
const std::vector<QImage> &EighthPages()
{
    static const std::vector<QImage> pages = [] {
        bench::EnsureBenchAppAndSymbols();
        model::Score score = bench::EighthScoreForPrint();
        model::ScoreView view;
        layout::InitScoreCanvas(score, view, 1.0, 96.0);
        view.CurrentPage = 1;
        layout::LayoutPages(score, view);
        std::vector<QImage> drawn;
        render::PageSymbolsWindow window;
        for (int16_t p = 1; p <= view.PageCount; ++p) {
            view.CurrentPage = p;
            QImage image(view.CanvasWidth, view.CanvasHeight, QImage::Format_RGB32);
            image.fill(Qt::white);
            render::PainterTarget target(image);
            render::DrawScorePage(score, view, 0, target, p, window);
            drawn.push_back(image);
        }
        return drawn;
    }();
    return pages;
}

} // namespace

// Arg: pages kept; past the score's 40 its pages come round again.
static void BM_PlayPagePicturesPut(benchmark::State &state)
{
    const std::vector<QImage> &pages = EighthPages();
    const auto count = int(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        render::PlayPagePictures store;
        for (int p = 1; p <= count; ++p)
            store.Put(int16_t(p), pages[std::size_t(p - 1) % pages.size()]);
        bytes = store.Bytes();
        benchmark::DoNotOptimize(bytes);
    }
    const double pixels = double(pages.front().sizeInBytes());
    state.counters["per_page"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
    state.counters["store_MB"] = double(bytes) / 1e6;
    state.counters["page_KB"] = double(bytes) / count / 1e3;
    state.counters["pixels_MB"] = pixels * count / 1e6;
}
BENCHMARK(BM_PlayPagePicturesPut)->ArgName("pages")->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond);

static void BM_PlayPagePicturesShow(benchmark::State &state)
{
    const std::vector<QImage> &pages = EighthPages();
    render::PlayPagePictures store;
    for (std::size_t p = 0; p < pages.size(); ++p)
        store.Put(int16_t(p + 1), pages[p]);
    QImage shown;
    int16_t page = 0;
    for (auto _ : state) {
        page = int16_t(page % int16_t(pages.size()) + 1);
        store.Show(page, shown);
        benchmark::DoNotOptimize(shown.constBits());
    }
    if (shown != pages[std::size_t(page - 1)])
        state.SkipWithError("the page shown differs from the page drawn");
}
BENCHMARK(BM_PlayPagePicturesShow)->Unit(benchmark::kMillisecond);
