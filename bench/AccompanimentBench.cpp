#include "edit/Tuplets.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/PitchTables.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "staves/AutoAccomp.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <iterator>
#include <vector>

using namespace tavrino;

namespace {

// A lead sheet of `bars` 4/4 bars: a melody staff and an empty staff marked
// for the accompaniment. The melody cycles through quarters, eighths, a half
// and two quarters, a whole note and a bar of triplet eighths, spaced as the
// editor spaces them; every bar holds one chord name, every other bar a
// second one on beat 3, their patterns cycling through all of them.
model::Score LeadSheet(int bars)
{
    model::InitNaturalNoteTables();
    model::Score score;
    score.StaffData.resize(3);
    for (int s = 1; s <= 2; ++s) {
        model::ScoreStaff &st = score.StaffData[std::size_t(s)];
        st.StaffKind = 1;
        st.Part = 1;
        st.Clef = -1;
        st.TimeNumerator = 4;
        st.TimeDenominator = 4;
        st.Channel = uint8_t(s - 1);
        st.Velocity = 100;
    }
    score.StaffData[2].AccompFlag = 1;
    score.StaffData[2].Program = 24;
    score.StaffDataCount = 2;
    score.FileInfo.TimeNumerator = 4;
    score.FileInfo.TimeDenominator = 4;
    score.FileInfo.Tempo = 120;
    score.MeasureData.resize(std::size_t(bars) + 1);
    score.MeasureCount = int16_t(bars);

    struct Note
    {
        float X;
        int16_t Code;
        uint8_t Tuplet;
    };
    const std::vector<std::vector<Note>> rhythms = {
        {{0.5f, model::SymNoteQuarter, 0},
         {1.5f, model::SymNoteQuarter, 0},
         {2.5f, model::SymNoteQuarter, 0},
         {3.5f, model::SymNoteQuarter, 0}},
        {{0.5f, model::SymNoteEighth, 0},
         {1.5f, model::SymNoteEighth, 0},
         {2.5f, model::SymNoteEighth, 0},
         {3.5f, model::SymNoteEighth, 0},
         {4.5f, model::SymNoteHalf, 0}},
        {{0.5f, model::SymNoteHalf, 0}, {2.5f, model::SymNoteQuarter, 0}, {3.5f, model::SymNoteQuarter, 0}},
        {{0.5f, model::SymNoteWhole, 0}},
        {{0.5f, model::SymNoteEighth, 2},
         {1.1666666f, model::SymNoteEighth, 2},
         {1.8333333f, model::SymNoteEighth, 2},
         {2.5f, model::SymNoteHalf, 0},
         {3.5f, model::SymNoteQuarter, 0}},
    };
    // Chords of every root that the voicing table names.
    const uint8_t kChords[] = {0,  2,  3,  4,  8,  9,  10, 11, 15, 16, 17, 18, 22, 23,
                               24, 25, 29, 30, 31, 32, 36, 37, 38, 39, 43, 44, 45, 46};
    for (int m = 1; m <= bars; ++m) {
        const std::vector<Note> &bar = rhythms[std::size_t(m) % rhythms.size()];
        float last = 0.0f;
        for (std::size_t k = 0; k < bar.size(); ++k) {
            model::ScoreNote n;
            n.Code = bar[k].Code;
            n.Key = uint8_t(64 + (m * 3 + int(k) * 2) % 12);
            n.Velocity = 100;
            n.Duration = 120;
            n.X = bar[k].X;
            n.TupletFlag = bar[k].Tuplet;
            score.NoteData.push_back(n);
            model::ScoreElement e;
            e.Kind = model::kKindNote;
            e.Staff = 1;
            e.Measure = int16_t(m);
            e.X = n.X;
            e.NoteIndex = model::UpperBound(score.NoteData);
            score.ScoreData.push_back(e);
            last = n.X;
        }
        for (int c = 0; c < (m % 2 == 0 ? 2 : 1); ++c) {
            model::ScoreSymbol s;
            s.Code = model::SymChord;
            s.X = c == 0 ? 0.5f : 2.5f;
            s.Y = -4.0f;
            s.Source = staves::kChordSource;
            s.ChordType = kChords[std::size_t(m * 5 + c * 11) % std::size(kChords)];
            s.ChordPattern = uint8_t((m + c * 5) % 42);
            s.ChordStart = c == 0 ? 1.0f : 3.0f;
            s.ChordBeats = c == 0 && m % 2 == 0 ? 2.0f : 4.0f;
            score.SymbolData.push_back(s);
            model::ScoreElement e;
            e.Kind = model::kKindSymbol;
            e.Staff = 1;
            e.Measure = int16_t(m);
            e.X = s.X;
            e.SymbolIndex = model::UpperBound(score.SymbolData);
            score.ScoreData.push_back(e);
        }
        model::SortMeasureElements(score, int16_t(m));
        score.MeasureData[std::size_t(m)].Width = std::max(4.0f, last + 1.0f);
    }
    model::RebuildStaffMeasureData(score);
    return score;
}

// What `scoretool accompany` does: every bar that holds a chord name, one
// after the other, each as the editor's command makes it, its groups made
// by the window's tuplet command where `group`.
void AccompanyEveryBar(model::Score &score, model::ScoreView &view, bool group)
{
    staves::AccompHooks hooks;
    if (group)
        hooks.GroupSelected = [&](bool triplet, model::ElementRun selected, int32_t &nextId) {
            edit::GroupTupletsWithin(score, view,
                                     triplet ? edit::TupletKind::Triplet : edit::TupletKind::Tuplet, selected,
                                     nextId);
        };
    const staves::AccompOptions options{staves::kDefaultAccompSpacing, -1};
    model::UnselectAll(score, view);
    staves::GenerateAccompaniments(score, view, staves::ChordMeasures(score), staves::FindAccompStaff(score),
                                   options, hooks);
}

} // namespace

// The accompaniment of a whole lead sheet must take time in proportion to
// its bars: 1,600 bars about four times as long as 400. With `grouped` 1
// its beam and triplet groups are made by the window's tuplet command, as
// `scoretool accompany` makes them; with 0 they are left ungrouped, which
// measures the accompaniment alone. With `again` 1 the sheet is already
// accompanied, as when a user runs it once more with another pattern: the
// old notes of every bar go first.
static void BM_AccompanyLeadSheet(benchmark::State &state)
{
    model::Score original = LeadSheet(int(state.range(0)));
    if (state.range(2) != 0) {
        model::ScoreView view;
        AccompanyEveryBar(original, view, state.range(1) != 0);
    }
    for (auto _ : state) {
        state.PauseTiming();
        model::Score score = original;
        model::ScoreView view;
        state.ResumeTiming();
        AccompanyEveryBar(score, view, state.range(1) != 0);
        benchmark::DoNotOptimize(score.ScoreData.size());
    }
}
BENCHMARK(BM_AccompanyLeadSheet)
    ->ArgNames({"bars", "grouped", "again"})
    ->ArgsProduct({{400, 1600}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
