#include <benchmark/benchmark.h>

#include "model/Rounding.h"

static void BM_RoundHalfEven(benchmark::State &state)
{
    double v = 0.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavrino::model::RoundHalfEven(v));
        v += 1.0;
    }
}
BENCHMARK(BM_RoundHalfEven);
