/*
 * Times the drawing of page 1's frame for a two-staff score onto an image. FullPageScore fills the
 * staff and measure records and rebuilds the staff-by-measure grid from them. The benchmark then
 * sets the scale units, lays out the pages and sizes the image from the canvas. It draws page 1
 * again and again with the screen render mode. The counter at the end reports how many lines the
 * layout put on that page.
 */
#include "BenchFixtures.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolTable.h"
#include "render/PageFrame.h"
#include "render/PainterTarget.h"

#include <QImage>
#include <benchmark/benchmark.h>

using namespace tavrino;

namespace {

// A piano pair in three sharps, 60 measures of four columns with a repeat
// and an ending on every line: page 1 holds five lines of six measures.
model::Score FullPageScore()
{
    model::InitSymbolTable();
    model::Score score;
    score.StaffData.resize(3);
    for (int s = 1; s <= 2; ++s) {
        model::ScoreStaff &st = score.StaffData[std::size_t(s)];
        st.StaffKind = 2;
        st.Part = uint8_t(s);
        st.Clef = s == 1 ? -1 : -2;
        st.KeySignature = 3;
        st.TimeNumerator = 3;
        st.TimeDenominator = 4;
        st.InstrumentName = "Piano";
    }
    score.StaffDataCount = 2;
    score.MeasureData.resize(61);
    for (int m = 0; m <= 60; ++m) {
        model::ScoreMeasure &measure = score.MeasureData[std::size_t(m)];
        measure.Width = 4.0f;
        // With six measures a line, each line gets one measure of bar type 11 and one of bar type
        // 12 with an ending. Bar type 11 falls on measures 2, 8, 14 and so on; bar type 12 falls
        // on measures 5, 11, 17 and so on.
        if (m % 6 == 2)
            measure.BarType = 11;
        if (m % 6 == 5) {
            measure.BarType = 12;
            measure.EndingPosition = 1;
        }
    }
    score.MeasureCount = 60;
    model::RebuildStaffMeasureData(score);
    return score;
}

void BM_DrawPageFrameOnImage(benchmark::State &state)
{
    bench::EnsureBenchApp();
    model::Score score = FullPageScore();
    model::ScoreView view;
    layout::SetScaleUnits(view, 1.0);
    view.CanvasReady = -1;
    layout::LayoutPages(score, view);
    QImage image(view.CanvasWidth, view.CanvasHeight, QImage::Format_RGB32);
    render::PainterTarget target(image);
    for (auto _ : state) {
        render::DrawPageFrame(score, view, render::kRenderScreen, target, 1);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Reports the line count of page 1, which the score's comment expects to be five.
    state.counters["lines"] = view.PageData[1].LineCount;
}
BENCHMARK(BM_DrawPageFrameOnImage)->Unit(benchmark::kMillisecond);

} // namespace
