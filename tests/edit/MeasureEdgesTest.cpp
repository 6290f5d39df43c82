// A measure whose stored width is no whole number of columns (the
// accompaniment widens its measure to its last note and a column; a drag of
// its bar line keeps the fraction) moves every later measure of its line by
// that fraction: the bar lines with the notes, on the screen and on the
// printer, and the pointer finds measures and notes where they are drawn.

#include "common/BarLineGaps.h"
#include "common/ScoreFixtures.h"
#include "edit/ElementAtPointer.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/PitchTables.h"
#include "model/StaffMeasureGrid.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace tavrino;
using namespace tavrino::model;

namespace {

constexpr int kMeasures = 14;
// Where the quarters stand, in staff steps: above the treble staff's middle
// line, below the bass staff's.
constexpr float kTrebleStep = -9.0f;
constexpr float kBassStep = -3.0f;

// Treble over bass, measures of four columns, each with a quarter at column
// 0.25 on both staves: stem down on the treble staff, stem up on the bass.
Score TrebleOverBass()
{
    Score score = test::MakeScore(2, kMeasures);
    score.StaffData[2].Clef = -2;
    for (int16_t m = 1; m <= kMeasures; ++m) {
        test::NoteAt(score, test::AppendNote(score, 1, m, 0.25f, SymNoteQuarter, 79)).Y = kTrebleStep;
        test::NoteAt(score, test::AppendNote(score, 2, m, 0.25f, SymNoteQuarter, 43)).Y = kBassStep;
    }
    for (int16_t m = 1; m <= kMeasures; ++m)
        SortMeasureElements(score, m);
    RebuildStaffMeasureData(score);
    return score;
}

ScoreView ViewOn(int canvasWidth)
{
    ScoreView view;
    layout::SetScaleUnits(view, 1.0);
    view.CanvasReady = -1;
    view.CanvasWidth = canvasWidth;
    view.CanvasHeight = 1311;
    view.CurrentPage = 1;
    return view;
}

render::RecordingTarget DrawnPage(Score &score, ScoreView &view, int16_t mode)
{
    render::RecordingTarget target(float(view.CanvasWidth), float(view.CanvasHeight));
    // The print command scales the printer so that its music font (size 20)
    // is as large in canvas units as the screen's (24).
    if (mode == render::kRenderPrinter)
        target.SetUnitsPerPoint(96.0 / 72.0 * 24 / 20);
    render::PageSymbolsWindow window;
    render::DrawScorePage(score, view, mode, target, 1, window);
    return target;
}

// Where the thin bar lines inside the lines are drawn on staff 1 (the
// middle of their ink): the bar line glyphs within its band, but for the
// start line and the bar that closes each line.
std::vector<QPointF> InnerBarLines(const render::RecordingTarget &target, const Score &score,
                                   const ScoreView &view)
{
    const std::vector<test::GlyphInk> bars = test::InkOf(target, {SymStaffStartLine});
    std::vector<QPointF> out;
    for (int line = 1; line <= view.PageData[1].LineCount; ++line) {
        const double top = edit::StaffBandTop(score, view, 1, line, 1);
        const double bottom = top + edit::BandHeight(score.StaffData[1], view.StepHeight);
        std::vector<QPointF> at;
        for (const test::GlyphInk &b : bars)
            if (b.Ink.center().y() > top && b.Ink.center().y() < bottom)
                at.push_back(b.Ink.center());
        std::sort(at.begin(), at.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
        at.erase(std::unique(at.begin(), at.end(), [](QPointF a, QPointF b) { return b.x() - a.x() < 0.5; }),
                 at.end());
        if (at.size() >= 2)
            out.insert(out.end(), at.begin() + 1, at.end() - 1);
    }
    return out;
}

} // namespace

TEST(MeasureEdges, AFractionalWidthMovesTheLaterBarLinesWithTheirNotes)
{
    InitNaturalNoteTables();
    const int canvasWidth = 1000;
    // The gap every note keeps from the bar line before it, measured where
    // every width is whole.
    double gap = 0.0;
    {
        Score score = TrebleOverBass();
        ScoreView view = ViewOn(canvasWidth);
        layout::LayoutPages(score, view);
        const std::vector<test::NoteAfterBar> notes =
            test::NotesAfterBarLines(DrawnPage(score, view, render::kRenderScreen));
        ASSERT_FALSE(notes.empty());
        gap = notes.front().Gap;
        EXPECT_NEAR(gap, 0.25 * view.XUnit, 3.0) << "a quarter column, less the bar line's ink";
    }

    const float widths[] = {4.0f, 4.25f, 4.5f, 4.75f, 5.25f, 5.5f};
    enum class Place { First, Middle, Last };
    for (const Place place : {Place::First, Place::Middle, Place::Last})
        for (const float width : widths)
            for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
                Score score = TrebleOverBass();
                ScoreView view = ViewOn(canvasWidth);
                layout::LayoutPages(score, view);
                const int lineLast = view.PageData[1].LineMeasureCount[1];
                const int measure = place == Place::First ? 1 : place == Place::Middle ? 3 : lineLast;
                score.MeasureData[std::size_t(measure)].Width = width;
                layout::LayoutPages(score, view);
                const std::string label = "width " + std::to_string(width) + " in measure " +
                                          std::to_string(measure) +
                                          (mode == render::kRenderPrinter ? ", printed" : ", on the screen");
                SCOPED_TRACE(label);
                if (place == Place::Last) {
                    ASSERT_EQ(view.PageData[1].LineMeasureCount[1], lineLast);
                }
                ASSERT_GE(view.PageData[1].LineCount, 2);

                const render::RecordingTarget target = DrawnPage(score, view, mode);
                const std::vector<test::NoteAfterBar> notes = test::NotesAfterBarLines(target);
                // Both staves of every measure that does not open a line.
                std::size_t inner = 0;
                for (int line = 1; line <= view.PageData[1].LineCount; ++line)
                    inner += std::size_t(view.PageData[1].LineMeasureCount[std::size_t(line)] - 1);
                EXPECT_EQ(notes.size(), 2 * inner);
                for (const test::NoteAfterBar &n : notes)
                    EXPECT_NEAR(n.Gap, gap, 1e-3) << "note at x " << n.Ink.left();
                const std::vector<QPointF> bars = InnerBarLines(target, score, view);
                std::size_t measures = 0;
                for (int line = 1; line <= view.PageData[1].LineCount; ++line)
                    measures += view.PageData[1].LineMeasureCount[std::size_t(line)];
                EXPECT_EQ(bars.size(), measures - std::size_t(view.PageData[1].LineCount));

                if (mode != render::kRenderScreen)
                    continue;
                // The pointer: just left of a drawn bar line is the measure
                // it closes, just right of it the next; a click on a drawn
                // note finds that note in its measure.
                const edit::CanvasArea canvas{float(view.CanvasWidth), float(view.CanvasHeight)};
                for (const QPointF bar : bars) {
                    const auto left =
                        edit::LocatePointer(score, view, canvas, 1, 1, float(bar.x() - 2), float(bar.y()));
                    const auto right =
                        edit::LocatePointer(score, view, canvas, 1, 1, float(bar.x() + 2), float(bar.y()));
                    ASSERT_TRUE(left && right) << "bar line at " << bar.x();
                    EXPECT_EQ(right->Measure, left->Measure + 1) << "bar line at " << bar.x();
                }
                std::set<int32_t> found;
                for (const test::NoteAfterBar &n : notes) {
                    // On the note's head: at its staff step.
                    QPointF at = n.Ink.center();
                    for (int line = 1; line <= view.PageData[1].LineCount; ++line)
                        for (int16_t staff = 1; staff <= 2; ++staff) {
                            const double top = edit::StaffBandTop(score, view, 1, line, staff);
                            if (at.y() > top &&
                                at.y() < top + edit::BandHeight(score.StaffData[1], view.StepHeight))
                                at.setY(top + (score.StaffData[std::size_t(staff)].SpaceAbove + 10.0 +
                                               (staff == 1 ? kTrebleStep : kBassStep)) *
                                                  view.StepHeight);
                        }
                    const auto hit =
                        edit::LocatePointer(score, view, canvas, 1, 1, float(at.x()), float(at.y()));
                    ASSERT_TRUE(hit) << "note at x " << at.x();
                    view.CurrentLine = hit->Line;
                    view.CurrentStaff = hit->Staff;
                    view.CurrentMeasure = hit->Measure;
                    const edit::Inspection inspected =
                        edit::InspectAt(score, view, float(at.x()), float(at.y()));
                    ASSERT_EQ(inspected.What, edit::Inspected::Note) << "note at x " << at.x();
                    EXPECT_EQ(score.ScoreData[std::size_t(inspected.Element)].Measure, hit->Measure);
                    EXPECT_EQ(score.ScoreData[std::size_t(inspected.Element)].Staff, hit->Staff);
                    found.insert(inspected.Element);
                }
                EXPECT_EQ(found.size(), notes.size()) << "every drawn note found, each once";
            }
}
