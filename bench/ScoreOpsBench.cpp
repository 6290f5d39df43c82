#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/SymbolCodes.h"
#include "model/UndoSnapshot.h"

#include <benchmark/benchmark.h>

using namespace tavrino::model;

namespace {

// A score of 2,000 measures on 8 staves with the element list near its
// limit: a marker and a note per staff in every measure (32,000 elements),
// a text every 20 measures and the full grid.
Score LongScore()
{
    constexpr int kMeasures = 2000;
    constexpr int kStaves = 8;
    Score score;
    score.StaffData.resize(kStaves + 1);
    score.StaffDataCount = kStaves;
    score.MeasureData.resize(kMeasures + 1);
    score.MeasureCount = kMeasures;
    score.StaffMeasureData.Reset(kMeasures);
    score.ScoreData.reserve(2 * kMeasures * kStaves + 1);
    for (int m = 1; m <= kMeasures; ++m) {
        score.MeasureData[m].Width = 4.0f;
        for (int s = 1; s <= kStaves; ++s) {
            score.StaffMeasureData.At(s, m).Clef = -1;
            ScoreElement marker;
            marker.Kind = kKindMeasureMarker;
            marker.Staff = int16_t(s);
            marker.Measure = int16_t(m);
            score.ScoreData.push_back(marker);
            ScoreNote note;
            note.Code = SymNoteQuarter;
            note.X = 1.0f;
            score.NoteData.push_back(note);
            ScoreElement e = marker;
            e.Kind = kKindNote;
            e.X = 1.0f;
            e.NoteIndex = UpperBound(score.NoteData);
            score.ScoreData.push_back(e);
        }
        if (m % 20 == 0) {
            ScoreText text;
            text.Text = "A text long enough to live on the heap, measure " + std::to_string(m);
            text.FontName = "바탕";
            score.StringData.push_back(text);
        }
    }
    return score;
}

} // namespace

// Every edit takes the snapshot first, so on the longest scores it must
// stay far below what a click can feel; Undo restores the same volume.
static void BM_UndoSnapshotAndRestore2000x8(benchmark::State &state)
{
    Score score = LongScore();
    ScoreView view;
    UndoSnapshot snapshot;
    for (auto _ : state) {
        BackUPArray(score, view, snapshot);
        Undo(score, view, snapshot);
        benchmark::DoNotOptimize(score.ScoreData.data());
    }
    state.counters["elements"] = double(UpperBound(score.ScoreData));
}
BENCHMARK(BM_UndoSnapshotAndRestore2000x8)->Unit(benchmark::kMillisecond);
