// One note entered with a click on a long score: the edit scope's snapshot,
// the insertion with its sort and alterations, the page flow and the redraw
// of the page shown. A click must feel immediate: target under 5 ms.
#include "BenchFixtures.h"
#include "edit/EditScope.h"
#include "edit/NoteEntry.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/SymbolCodes.h"
#include "model/UndoSnapshot.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"

#include <QImage>
#include <benchmark/benchmark.h>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// 800 measures on 8 treble staves, four quarter notes per staff and measure.
Score EightHundredMeasures()
{
    // 800 measures times 8 staves times 4 quarters gives 25,600 notes, the same count as the
    // playback benchmarks' score.
    constexpr int kMeasures = 800;
    constexpr int kStaves = 8;
    Score score;
    score.StaffData.resize(kStaves + 1);
    for (int s = 1; s <= kStaves; ++s) {
        ScoreStaff &st = score.StaffData[std::size_t(s)];
        st.StaffKind = 1;
        st.Part = 1;
        st.Clef = -1;
        st.Channel = uint8_t(s - 1);
        st.TimeNumerator = 4;
        st.TimeDenominator = 4;
    }
    score.StaffDataCount = kStaves;
    score.MeasureData.resize(kMeasures + 1);
    score.MeasureCount = kMeasures;
    score.StaffMeasureData.Reset(kMeasures);
    score.FileInfo.TimeNumerator = 4;
    score.FileInfo.TimeDenominator = 4;
    // The loop starts at measure 0, so measure 0's width and grid cells are set as well as those
    // of measures 1 to 800. Each cell repeats the clef, kind, part and time of its staff record.
    for (int m = 0; m <= kMeasures; ++m) {
        score.MeasureData[std::size_t(m)].Width = 5.0f;
        for (int s = 1; s <= kStaves; ++s) {
            StaffMeasureState &c = score.StaffMeasureData.At(s, m);
            c.Clef = -1;
            c.StaffKind = 1;
            c.Part = 1;
            c.TimeNumerator = 4;
            c.TimeDenominator = 4;
        }
    }
    for (int m = 1; m <= kMeasures; ++m)
        for (int s = 1; s <= kStaves; ++s)
            for (int k = 0; k < 4; ++k) {
                ScoreNote n;
                n.Code = SymNoteQuarter;
                n.Key = uint8_t(60 + k);
                n.Y = float(-k);
                // The quarters sit at 0.5, 1.5, 2.5 and 3.5 in a measure 5 wide, leaving room
                // after the last one.
                n.X = 0.5f + float(k);
                n.Velocity = 90;
                n.Duration = 120;
                score.NoteData.push_back(n);
                ScoreElement e;
                e.Kind = kKindNote;
                e.Staff = int16_t(s);
                e.Measure = int16_t(m);
                e.X = n.X;
                e.Channel = uint8_t(s - 1);
                // After push_back, UpperBound gives the index of the note just appended, so each
                // element points at its own note.
                e.NoteIndex = UpperBound(score.NoteData);
                score.ScoreData.push_back(e);
            }
    return score;
}

} // namespace

static void BM_InsertNoteOn800MeasuresWithRedraw(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    const Score original = EightHundredMeasures();
    Score score = original;
    ScoreView view;
    // The canvas is set up at scale 1.0 and 96 before layout; the image below takes its size from
    // the canvas the layout produces.
    layout::InitScoreCanvas(score, view, 1.0, 96.0);
    layout::LayoutPages(score, view);
    QImage image(view.CanvasWidth, view.CanvasHeight, QImage::Format_RGB32);
    render::PageSymbolsWindow window;
    UndoSnapshot snapshot;
    // An eighth note entered on staff 3 of measure 2 at X 2.75, between the existing quarters at
    // 2.5 and 3.5, so the insertion needs a sort within that measure.
    edit::ToolClick click;
    click.Tool = SymNoteEighth;
    click.Staff = 3;
    click.Measure = 2;
    click.InsertX = 2.75f;
    click.Step = -4;
    click.Key = 67;
    click.Velocity = 90;
    click.Duration = 60;
    // RunEdit calls this after the edit. It draws into the same image each round, so the timed
    // work includes a full page redraw.
    auto redraw = [&](const edit::EditOutcome &) {
        render::PainterTarget target(image);
        render::RedrawScore(score, view, target, window);
    };
    for (auto _ : state) {
        // Each round begins with a new note tool state, so no state from earlier clicks carries
        // over.
        edit::NoteToolState tool;
        edit::RunEdit(score, view, snapshot, redraw,
                      [&] { return edit::InsertDefaultElement(score, view, click, tool); });
        // The score is put back outside the timed part, so every round inserts into the same
        // 25,600-note score.
        state.PauseTiming();
        score = original;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertNoteOn800MeasuresWithRedraw)->Unit(benchmark::kMillisecond);
