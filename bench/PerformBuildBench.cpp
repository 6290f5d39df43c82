#include "EighthScore.h"
#include "playback/PerformBuild.h"

#include <benchmark/benchmark.h>

using namespace tavrino;

// Everything the play command builds before it plays: play order, events,
// overlap rule and time order. Target: well under 10 ms.
static void BM_BuildPerformance25600Notes(benchmark::State &state)
{
    model::Score score = bench::EighthScore();
    const model::ScoreView view = bench::PagedView();
    for (auto _ : state) {
        playback::PerformBuild out;
        const playback::PerformBuildResult r =
            playback::BuildPerformance(score, view, playback::PlayMode::Play, 1, out);
        if (!r)
            state.SkipWithError(r.Message.c_str());
        benchmark::DoNotOptimize(out.PerformData.data());
    }
}
BENCHMARK(BM_BuildPerformance25600Notes)->Unit(benchmark::kMillisecond);
