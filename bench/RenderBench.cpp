#include "BenchFixtures.h"
#include "render/MusicGlyphs.h"
#include "render/PainterTarget.h"
#include "render/RecordingTarget.h"

#include <QImage>
#include <benchmark/benchmark.h>

using namespace tavrino::render;

namespace {

// A line of a staff as the renderers print it: a run of staff segments, then
// one glyph per note, each with its own pen position.
void BM_PrintGlyphLineOnImage(benchmark::State &state)
{
    tavrino::bench::EnsureBenchApp();
    QImage img(916, 200, QImage::Format_RGB32);
    PainterTarget t(img);
    t.FontName = "Tavrino";
    t.FontSize = 24;
    const std::string staff = GlyphString(0xAC1D, 26);
    const std::int32_t notes[] = {0xAC23, 0xAC33, 0xAC24, 0xAC54, 0xAC01, 0xAC43, 0xAC91, 0xAC4A};
    std::vector<std::string> glyphs;
    for (std::int32_t g : notes)
        glyphs.push_back(GlyphString(g));
    for (auto _ : state) {
        t.CurrentX = 40;
        t.CurrentY = 20;
        t.Print(staff);
        for (int i = 0; i < 48; ++i) {
            t.CurrentX = static_cast<float>(60 + i * 17);
            t.CurrentY = static_cast<float>(10 + (i % 9) * 4);
            t.Print(glyphs[static_cast<size_t>(i) % glyphs.size()]);
        }
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 49);
}
BENCHMARK(BM_PrintGlyphLineOnImage);

// Layout measures staff-segment runs for every bar line; it must stay cheap.
void BM_MeasureStaffGlyph(benchmark::State &state)
{
    tavrino::bench::EnsureBenchApp();
    RecordingTarget t;
    t.FontName = "Tavrino";
    t.FontSize = 24;
    const std::string staff = GlyphString(0xAC1D);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.TextWidth(staff));
}
BENCHMARK(BM_MeasureStaffGlyph);

} // namespace
