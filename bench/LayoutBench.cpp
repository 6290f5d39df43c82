#include "layout/PageFlow.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <benchmark/benchmark.h>

using namespace tavrino;

namespace {

// A long score: 20,000 measures of mixed widths on 8 staves, with a key
// change now and then so line headers differ.
void BuildLongScore(model::Score &score, int measures, int staves)
{
    score.StaffData.assign(static_cast<std::size_t>(staves) + 1, model::ScoreStaff{});
    score.StaffDataCount = static_cast<int16_t>(staves);
    score.MeasureData.assign(static_cast<std::size_t>(measures) + 1, model::ScoreMeasure{});
    for (int m = 1; m <= measures; ++m)
        score.MeasureData[m].Width = static_cast<float>(2 + (m * 7) % 9);
    score.MeasureCount = static_cast<int16_t>(measures);
    score.StaffMeasureData.Reset(measures);
    for (int m = 1; m <= measures; ++m)
        for (int s = 1; s <= staves; ++s)
            score.GridCell(s, m)->KeySignature = static_cast<uint8_t>((m / 50) % 15);
}

} // namespace

// Every edit that changes measures re-flows the whole score.
static void BM_LayoutPages(benchmark::State &state)
{
    model::Score score;
    BuildLongScore(score, static_cast<int>(state.range(0)), 8);
    model::ScoreView view;
    for (auto _ : state) {
        layout::LayoutPages(score, view);
        benchmark::DoNotOptimize(view.PageCount);
    }
}
BENCHMARK(BM_LayoutPages)->Arg(20000)->Unit(benchmark::kMillisecond);
