/*
 * Times the three start-up table builders with Google Benchmark, each alone and then all three in
 * the order start-up calls them. Every iteration calls a builder again, so a run measures repeated
 * building of the same tables.
 */
#include "model/InstrumentNames.h"
#include "model/PitchTables.h"
#include "model/SymbolTable.h"

#include <benchmark/benchmark.h>

using namespace tavrino::model;

// Start-up builds these once before the first window; they must stay cheap.
static void BM_InitSymbolTable(benchmark::State &state)
{
    for (auto _ : state) {
        InitSymbolTable();
        // Reading one entry after the build gives the optimizer a use of the table, so the build
        // cannot be dropped as dead work.
        benchmark::DoNotOptimize(SymbolTable(700).GlyphChar);
    }
}
BENCHMARK(BM_InitSymbolTable);

static void BM_InitInstrumentNames(benchmark::State &state)
{
    for (auto _ : state) {
        InitInstrumentNames();
        benchmark::DoNotOptimize(InstrumentNames(127).size());
    }
}
BENCHMARK(BM_InitInstrumentNames);

static void BM_InitNaturalNoteTables(benchmark::State &state)
{
    for (auto _ : state) {
        InitNaturalNoteTables();
        benchmark::DoNotOptimize(StaffIndexToPitch(50));
    }
}
BENCHMARK(BM_InitNaturalNoteTables);

// All three in start-up order.
static void BM_BuildStartUpTables(benchmark::State &state)
{
    for (auto _ : state) {
        InitSymbolTable();
        InitInstrumentNames();
        InitNaturalNoteTables();
        // With no single value to read, ClobberMemory makes the compiler treat all three builds'
        // writes as observed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildStartUpTables);
