#include "BenchFixtures.h"
#include "EighthScore.h"
#include "edit/PointerLocation.h"
#include "edit/RectangleSelection.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/PitchTables.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/SymbolTable.h"

#include <benchmark/benchmark.h>

using namespace tavrino;

namespace {

// 2,000 measures of eight eighth notes on 8 treble staves, flowed into
// pages; the view shows a page in the middle of the score.
struct LongScore
{
    model::Score score = bench::EighthScore(8, 2000);
    model::ScoreView view;

    LongScore()
    {
        model::InitSymbolTable();
        model::InitNaturalNoteTables();
        score.StaffMeasureData.Reset(score.MeasureCount);
        for (int m = 1; m <= score.MeasureCount; ++m) {
            score.MeasureData[std::size_t(m)].Width = 4.0f;
            for (int s = 1; s <= score.StaffDataCount; ++s)
                score.GridCell(s, m)->Clef = -1;
        }
        view.CanvasWidth = 1600;
        view.CanvasHeight = 2400;
        layout::LayoutPages(score, view);
        view.CurrentPage = int16_t(view.PageCount / 2);
        view.CurrentStaff = 1;
        view.CurrentLine = 1;
    }
};

} // namespace

// Locating a pointer and computing a note click's values and pitch, as each
// mouse-up does before the tool runs; with state.range(0) 0 the location
// and the pointer values only, as every pointer move does.
static void BM_LocatePointer(benchmark::State &state)
{
    static LongScore f;
    const edit::CanvasArea canvas{float(f.view.CanvasWidth), float(f.view.CanvasHeight)};
    const model::ScorePage &page = f.view.PageData[std::size_t(f.view.CurrentPage)];
    const float lineHeight = edit::LineHeight(f.score, f.view);
    edit::StaffClefTable clefs{};
    int i = 0;
    for (auto _ : state) {
        const float x = 200.0f + float((i * 37) % 1300);
        const float y = 45.0f + float((i * 53) % int(lineHeight * float(page.LineCount)));
        ++i;
        const auto hit = edit::LocatePointer(f.score, f.view, canvas, f.view.CurrentPage, 1, x, y);
        if (hit) {
            f.view.CurrentStaff = hit->Staff;
            f.view.CurrentMeasure = hit->Measure;
            f.view.CurrentLine = hit->Line;
            edit::ToolClick click;
            if (edit::ComputeClickValues(f.score, f.view, 22, x, y, {}, click) == edit::ClickOutcome::Ok &&
                state.range(0) == 1) {
                try {
                    click.Key =
                        edit::ClickKey(f.score, hit->Staff, hit->Measure, click.InsertX, click.Step, clefs);
                } catch (const std::out_of_range &) {
                    click.Key = 0;
                }
            }
            benchmark::DoNotOptimize(click.Key);
        }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_LocatePointer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A box with the arrow over two measures of a staff of the page's first line,
// as a release selects: with state.range(0) 1 a chord symbol stands in it,
// whose drawn place the page's symbol walk answers.
static void BM_SelectInRectangle(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    static LongScore plain;
    static LongScore chord = [] {
        LongScore f;
        const int16_t measure = f.view.PageData[std::size_t(f.view.CurrentPage)].LineFirstMeasure[1];
        model::ScoreSymbol symbol;
        symbol.Code = model::SymChord;
        symbol.X = 1.0f;
        symbol.Y = -14.0f;
        f.score.SymbolData.push_back(symbol);
        model::ScoreElement e;
        e.Staff = 1;
        e.Measure = measure;
        e.X = 1.0f;
        e.Kind = model::kKindSymbol;
        e.SymbolIndex = model::UpperBound(f.score.SymbolData);
        f.score.ScoreData.push_back(e);
        model::PlaceElementInOrder(f.score, model::UpperBound(f.score.ScoreData));
        return f;
    }();
    LongScore &f = state.range(0) == 1 ? chord : plain;
    const int16_t first = f.view.PageData[std::size_t(f.view.CurrentPage)].LineFirstMeasure[1];
    const float left = layout::CalcMeasurePos(f.score, f.view, first);
    const float right = layout::CalcMeasurePos(f.score, f.view, int16_t(first + 2));
    const float top = edit::StaffBandTop(f.score, f.view, f.view.CurrentPage, 1, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            edit::SelectInRectangle(f.score, f.view, f.view.CurrentPage, left, top + 1, right, top + 60));
}
BENCHMARK(BM_SelectInRectangle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
