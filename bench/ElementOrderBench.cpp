#include "model/ElementOrder.h"
#include "model/Score.h"
#include "model/SymbolCodes.h"

#include <benchmark/benchmark.h>

using namespace tavrino::model;

namespace {

// A score of `measures` measures with `perMeasure` notes each on four staves,
// in list order by measure, the notes of a measure in reverse of their sort
// order so every sort has work to do.
Score BigScore(int measures, int perMeasure)
{
    Score score;
    score.MeasureData.resize(std::size_t(measures) + 1);
    score.ScoreData.reserve(std::size_t(measures) * std::size_t(perMeasure) + 2);
    for (int m = 1; m <= measures; ++m) {
        for (int k = perMeasure - 1; k >= 0; --k) {
            ScoreNote note;
            note.Code = k % 7 == 0 ? SymController : SymNoteQuarter;
            note.X = float(k / 4) * 0.25f;
            score.NoteData.push_back(note);
            ScoreElement e;
            e.Kind = kKindNote;
            e.Measure = int16_t(m);
            e.Staff = int16_t(k % 4 + 1);
            e.Channel = uint8_t(k % 4);
            e.X = note.X;
            e.NoteIndex = UpperBound(score.NoteData);
            score.ScoreData.push_back(e);
        }
    }
    score.MeasureCount = int16_t(measures);
    return score;
}

} // namespace

// The editor sorts a measure after every insertion; a dense measure of 2,000
// elements must stay well under a frame.
static void BM_SortMeasureElements2000(benchmark::State &state)
{
    const Score original = BigScore(3, 2000);
    for (auto _ : state) {
        state.PauseTiming();
        Score score = original;
        state.ResumeTiming();
        SortMeasureElements(score, 2);
        benchmark::DoNotOptimize(score.ScoreData[2001].NoteIndex);
    }
}
BENCHMARK(BM_SortMeasureElements2000)->Unit(benchmark::kMicrosecond);

// Placing a new element of an early measure into a list of 30,000 elements.
static void BM_PlaceElementInOrderLargeList(benchmark::State &state)
{
    Score score = BigScore(300, 100);
    for (auto _ : state) {
        ScoreElement e;
        e.Kind = kKindMeasureMarker;
        e.Measure = 2;
        score.ScoreData.push_back(e);
        PlaceElementInOrder(score, UpperBound(score.ScoreData));
        state.PauseTiming();
        // Take it out again so every round places into the same list.
        score.ScoreData.erase(score.ScoreData.begin() + 201);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaceElementInOrderLargeList)->Unit(benchmark::kMicrosecond);
