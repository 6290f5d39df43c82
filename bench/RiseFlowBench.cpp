// The flow of a lead sheet whose chord symbols and endings rise over their
// lines: every edit flows the whole score again, and where something rises
// the flow measures the pages it lays out (measured 1; measured 0 is the
// flow at fixed spacing). A click must still feel immediate: the flow of
// 600 measures (15 pages) under 10 ms.
#include "BenchFixtures.h"
#include "common/ScoreFixtures.h"
#include "layout/BarMarks.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/ElementOrder.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "render/RiseFlow.h"

#include <algorithm>
#include <benchmark/benchmark.h>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// One treble staff, four measures to a line: in every measure a chord
// symbol over four quarter notes climbing to the ledger lines above the
// staff, a first ending every eighth measure.
Score LeadSheet(int measures)
{
    Score score = test::MakeScore(1, measures);
    for (int m = 1; m <= measures; ++m) {
        score.MeasureData[std::size_t(m)].Width = 5.0f;
        if (m % 8 == 7) {
            score.MeasureData[std::size_t(m)].BarType = uint8_t(layout::kMarkFirstEnding);
            score.MeasureData[std::size_t(m)].EndingPosition = 1;
        }
        test::AppendSymbol(score, 1, int16_t(m), 0.5f, SymChord, -9);
        score.SymbolData.back().ArgB = 1 + m % 20;
        for (int k = 0; k < 4; ++k) {
            const int32_t e = test::AppendNote(score, 1, int16_t(m), 0.5f + float(k), SymNoteQuarter, 72);
            test::NoteAt(score, e).Y = float(-6 - (m + k) % 8);
        }
    }
    SetMeasureFirstElements(score);
    RebuildStaffMeasureData(score);
    return score;
}

// A piano pair, four measures to a line: the left hand's chords climb five
// to nine ledger lines over the bass staff and the right hand's notes hang
// under the treble one, so that every page is measured for the ink of its
// staves; no chord symbol, ending or mark.
Score CrowdedPiano(int measures)
{
    Score score = test::MakeScore(2, measures);
    score.StaffData[1].StaffKind = score.StaffData[2].StaffKind = 2;
    score.StaffData[1].Part = 1;
    score.StaffData[2].Part = 2;
    score.StaffData[2].Clef = -2;
    for (int m = 1; m <= measures; ++m) {
        score.MeasureData[std::size_t(m)].Width = 5.0f;
        for (int k = 0; k < 4; ++k) {
            const int32_t low = test::AppendNote(score, 1, int16_t(m), 0.5f + float(k), SymNoteQuarter, 55);
            test::NoteAt(score, low).Y = float(1 + (m + k) % 3);
            test::NoteAt(score, low).StemDown = 1;
            const int32_t high = test::AppendNote(score, 2, int16_t(m), 0.5f + float(k), SymNoteQuarter, 76);
            test::NoteAt(score, high).Y = float(-20 - (m + k) % 8);
            test::NoteAt(score, high).ChordY[0] = int16_t(-18 - (m + k) % 8);
            test::NoteAt(score, high).StemDown = 1;
        }
    }
    std::stable_sort(score.ScoreData.begin() + 1, score.ScoreData.end(),
                     [](const ScoreElement &a, const ScoreElement &b) { return a.Measure < b.Measure; });
    SetMeasureFirstElements(score);
    RebuildStaffMeasureData(score);
    return score;
}

} // namespace

static void BM_FlowPagesWithRises(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    Score score = LeadSheet(int(state.range(0)));
    ScoreView view;
    layout::SetScaleUnits(view, 1.0);
    view.CanvasReady = -1;
    for (auto _ : state) {
        if (state.range(1))
            render::FlowPages(score, view);
        else
            layout::LayoutPages(score, view);
        benchmark::DoNotOptimize(view.PageCount);
    }
    state.counters["pages"] = view.PageCount;
}
BENCHMARK(BM_FlowPagesWithRises)
    ->ArgNames({"measures", "measured"})
    ->Args({600, 0})
    ->Args({600, 1})
    ->Unit(benchmark::kMillisecond);

// The flow of a piano pair whose staves' notes come near each other on every
// page: each page is measured for its ink (measured 1), against the flow at
// fixed spacing (measured 0). Under 10 ms for 600 measures.
static void BM_FlowPagesWithCrowdedStaves(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    Score score = CrowdedPiano(int(state.range(0)));
    ScoreView view;
    layout::SetScaleUnits(view, 1.0);
    view.CanvasReady = -1;
    for (auto _ : state) {
        if (state.range(1))
            render::FlowPages(score, view);
        else
            layout::LayoutPages(score, view);
        benchmark::DoNotOptimize(view.PageCount);
    }
    state.counters["pages"] = view.PageCount;
}
BENCHMARK(BM_FlowPagesWithCrowdedStaves)
    ->ArgNames({"measures", "measured"})
    ->Args({600, 0})
    ->Args({600, 1})
    ->Unit(benchmark::kMillisecond);
