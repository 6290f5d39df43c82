#include "BenchFixtures.h"
#include "common/DensePage.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/PageSymbols.h"
#include "render/PainterTarget.h"

#include <QImage>
#include <benchmark/benchmark.h>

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

void BM_DrawPageSymbolsWalkOnly(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    DensePage page;
    NullTarget t;
    render::PageSymbolsWindow window;
    for (auto _ : state)
        render::DrawPageSymbols(render::RenderMode::Canvas, t, 1, page.score, page.view, window);
    state.counters["notes"] = page.Notes();
}
BENCHMARK(BM_DrawPageSymbolsWalkOnly)->Unit(benchmark::kMicrosecond);

} // namespace
