#include "BenchFixtures.h"
#include "common/DensePage.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/PageSymbols.h"
#include "render/PainterTarget.h"
#include "render/TupletPageFixture.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <map>
#include <utility>

using namespace tavrino;
using namespace tavrino::model;

namespace {

using test::DensePage;

void BM_DrawPageSymbolsDensePage(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    DensePage page;
    QImage img(page.view.CanvasWidth, page.view.CanvasHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    render::PainterTarget t(img);
    render::PageSymbolsWindow window;
    for (auto _ : state)
        render::DrawPageSymbols(render::RenderMode::Canvas, t, 1, page.score, page.view, window);
    state.counters["notes"] = page.Notes();
}
BENCHMARK(BM_DrawPageSymbolsDensePage)->Unit(benchmark::kMillisecond);

// The walk alone: a target that draws nothing, to tell the renderer's own
// cost from the glyph drawing.
class NullTarget : public render::RenderTarget
{
public:
    void Print(std::string_view) override {}
    void Line(float, float, float, float, std::optional<render::Colour>, render::LineShape) override {}
    void Circle(float, float, float, std::optional<render::Colour>, float) override {}
    void PolyBezier(std::span<const render::DevicePoint>) override {}
    double TextWidth(std::string_view) const override { return 0; }
    double TextHeight(std::string_view) const override { return 0; }
    void Cls() override {}
    float ScaleWidth() const override { return 916; }
    float ScaleHeight() const override { return 1311; }
};

void WalkOnly(benchmark::State &state, DensePage &page)
{
    NullTarget t;
    render::PageSymbolsWindow window;
    for (auto _ : state)
        render::DrawPageSymbols(render::RenderMode::Canvas, t, 1, page.score, page.view, window);
    state.counters["notes"] = page.Notes();
}

void BM_DrawPageSymbolsWalkOnly(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    DensePage page;
    WalkOnly(state, page);
}
BENCHMARK(BM_DrawPageSymbolsWalkOnly)->Unit(benchmark::kMicrosecond);

// The dense page with every staff's notes of a measure in one tuplet group:
// beams with inner rows and partial beams, notes beamed past quarters and
// lone eighths with their flags.
void GroupEveryMeasure(DensePage &page)
{
    std::map<std::pair<int, int>, int32_t> ids;
    for (std::size_t i = 1; i < page.score.ScoreData.size(); ++i) {
        const ScoreElement &e = page.score.ScoreData[i];
        if (e.Kind != kKindNote)
            continue;
        ScoreNote &n = page.score.NoteData[std::size_t(e.NoteIndex)];
        n.TupletId = ids.try_emplace({e.Staff, e.Measure}, int32_t(ids.size() + 1)).first->second;
        n.TupletFlag = 1;
    }
    tuptest::SetTupletExtents(page.score);
}

// The walk of that page alone, as above: where beams are decided.
void BM_DrawPageSymbolsTupletWalkOnly(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    DensePage page;
    GroupEveryMeasure(page);
    WalkOnly(state, page);
}
BENCHMARK(BM_DrawPageSymbolsTupletWalkOnly)->Unit(benchmark::kMicrosecond);

} // namespace
