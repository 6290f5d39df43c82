#include "edit/RectangleSelection.h"

#include "edit/PointerLocation.h"
#include "layout/FlowFixture.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"

#include <gtest/gtest.h>

using namespace tavrino;
using model::kMarkCopy;
using model::kMarkNone;
using model::kMarkSelected;

namespace {

// Two staves, measures of 4 columns (128 units) from x 128; staff 1's band
// is 16..128 on line 1 and a note at step y stands at 96 + 4y; staff 2's
// band is 128..240.
struct Selection : flowtest::FlowScore
{
    Selection() : FlowScore(2, 12) {}
    int32_t Note(int16_t staff, int16_t measure, float x, float y)
    {
        const int32_t i = test::AppendNote(score, staff, measure, x);
        score.NoteData[std::size_t(score.ScoreData[std::size_t(i)].NoteIndex)].Y = y;
        return i;
    }
    // Orders the list and flows the pages, as after an edit.
    void Ready()
    {
        for (int m = 1; m <= score.MeasureCount; ++m)
            model::SortMeasureElements(score, int16_t(m));
        std::stable_sort(
            score.ScoreData.begin() + 1, score.ScoreData.end(),
            [](const model::ScoreElement &a, const model::ScoreElement &b) { return a.Measure < b.Measure; });
        layout::LayoutPages(score, view);
        view.CurrentPage = 1;
    }
    int16_t Select(float x1, float y1, float x2, float y2)
    {
        return edit::SelectInRectangle(score, view, 1, x1, y1, x2, y2);
    }
    // Index of the note of the staff and measure once the list is ordered.
    int32_t Find(int16_t staff, int16_t measure) const
    {
        for (int32_t i = 1; i <= model::UpperBound(score.ScoreData); ++i) {
            const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
            if (e.Staff == staff && e.Measure == measure && e.Kind == model::kKindNote)
                return i;
        }
        return 0;
    }
    uint8_t Mark(int32_t i) const { return score.ScoreData[std::size_t(i)].Mark; }
};

} // namespace

TEST(RectangleSelection, SmallRectanglesKeepTheSelection)
{
    Selection f;
    f.Note(1, 1, 1.0f, -6);
    f.Note(1, 2, 1.0f, -6);
    f.Note(1, 3, 1.0f, -6);
    f.Ready();
    const int32_t a = f.Find(1, 1);
    const int32_t b = f.Find(1, 2);
    const int32_t c = f.Find(1, 3);
    auto set = [&] {
        f.score.ScoreData[std::size_t(a)].Mark = kMarkSelected;
        f.score.ScoreData[std::size_t(b)].Mark = kMarkCopy;
    };
    // A click selects nothing and keeps both marks.
    set();
    EXPECT_EQ(f.Select(100, 60, 100.5f, 60.5f), 0);
    EXPECT_EQ(f.Mark(a), kMarkSelected);
    EXPECT_EQ(f.Mark(b), kMarkCopy);
    // 20 x 0.5: the copy marks go, the selection stays.
    EXPECT_EQ(f.Select(100, 60, 120, 60.5f), 0);
    EXPECT_EQ(f.Mark(a), kMarkSelected);
    EXPECT_EQ(f.Mark(b), kMarkNone);
    // 10 x 10 over note c (x 128 + 2*128 + 32 = 416, y 72): the copy marks stay,
    // the selection is replaced.
    set();
    EXPECT_EQ(f.Select(410, 65, 420, 75), 1);
    EXPECT_EQ(f.Mark(a), kMarkNone);
    EXPECT_EQ(f.Mark(b), kMarkCopy);
    EXPECT_EQ(f.Mark(c), kMarkSelected);
}

TEST(RectangleSelection, SelectsTheTopStaffWithinTheRectangle)
{
    Selection f;
    f.Note(1, 1, 1.0f, -6); // (160, 72)
    f.Note(1, 2, 1.0f, -6); // (288, 72)
    f.Note(1, 2, 2.0f, 4);  // (320, 112)
    f.Note(2, 1, 1.0f, -6); // staff 2
    test::AppendElement(f.score, 1, 1, 1.5f, model::kKindMeasureMarker);
    test::AppendGraphic(f.score, 1, 2);
    f.score.GraphicData.back().X1 = 10; // first anchor at (266, 96 + 4 * -6)
    f.score.GraphicData.back().Y1 = -6;
    f.score.GraphicData.back().X2 = 900; // the second anchor does not matter
    f.Ready();                           // sorts the elements, so they are found by what they are
    EXPECT_EQ(f.Select(150, 60, 288, 100), 3);
    for (int32_t i = 1; i <= model::UpperBound(f.score.ScoreData); ++i) {
        const model::ScoreElement &e = f.score.ScoreData[std::size_t(i)];
        const bool expected =
            (e.Staff == 1 && e.Kind == model::kKindNote && e.X == 1.0f) || e.Kind == model::kKindGraphic;
        EXPECT_EQ(e.Mark == kMarkSelected, expected) << "element " << i;
    }

    // With its bottom edge in the next staff the rectangle has no lower limit.
    EXPECT_EQ(f.Select(150, 60, 330, 130), 4);
}

TEST(RectangleSelection, ReachesOnlyTheMeasuresOfTheLine)
{
    Selection f;
    f.Note(1, 1, 1.0f, -6);
    f.Note(1, 2, 1.0f, -6);
    f.Ready();
    const int last = f.view.PageData[1].LineMeasureCount[1];
    f.Note(1, int16_t(last), 3.5f, -6);
    f.Note(1, int16_t(last + 1), 1.0f, -6); // on line 2
    f.Ready();
    const float lineEnd = 128.0f + 128.0f * float(last);
    // Top edge in the title area: the first staff, as far down as the box reaches.
    EXPECT_EQ(f.Select(150, 5, 300, 100), 2);
    EXPECT_EQ(f.Select(150, 5, 300, 12), 0);
    // Right edge beyond the line's last barline, inside one band: the line's
    // last measure is drawn to the line's end and reaches past it.
    EXPECT_EQ(f.Select(150, 60, lineEnd + 5, 100), 3);
    EXPECT_EQ(f.Select(150, 60, lineEnd + 500, 100), 3);
    EXPECT_EQ(f.Select(lineEnd - 30, 60, lineEnd + 5, 100), 1);
    // The same with the bottom edge in the next staff: to the end of the line.
    EXPECT_EQ(f.Select(150, 60, lineEnd + 5, 200), 3);
    // A left edge in the line header starts at the line's first measure.
    EXPECT_EQ(f.Select(80, 60, 300, 100), 2);
}

// A piano pair whose spaces differ (4 steps over each staff, 6 under the
// upper, 16 under the lower, for the words under it): the room over a staff
// belongs to it down to the middle of the gap from the staff above, whether
// that staff stands in the pair or closes the line above. A click 6 steps
// over line 2's upper staff, where a text above it is written, finds that
// staff and line, and so does a box from there; a chord symbol stored on the
// lower staff 4 steps over its lines is selected by a box drawn around it.
TEST(RectangleSelection, TheRoomOverAStaffBelongsToItDownToTheMiddleOfTheGapAbove)
{
    Selection f;
    for (int s = 1; s <= 2; ++s) {
        model::ScoreStaff &st = f.score.StaffData[std::size_t(s)];
        st.StaffKind = 2;
        st.Part = uint8_t(s);
        st.SpaceAbove = 4;
        st.SpaceBelow = s == 1 ? 6 : 16;
    }
    test::AppendSymbol(f.score, 2, 2, 1.0f, model::SymChord, -14.0f);
    f.Ready();
    int32_t chord = 0;
    for (int32_t i = 1; i <= model::UpperBound(f.score.ScoreData); ++i)
        if (f.score.ScoreData[std::size_t(i)].Kind == model::kKindSymbol)
            chord = i;
    ASSERT_GE(f.view.PageData[1].LineCount, 2);
    const double step = f.view.StepHeight;
    const double column = f.view.XUnit;

    // Line 2's upper staff: its top line and a point 6 steps over it.
    const double line2Top = edit::StaffBandTop(f.score, f.view, 1, 2, 1) + 4 * step;
    const int16_t line2First = f.view.PageData[1].LineFirstMeasure[2];
    const float x = float(layout::CalcMeasurePos(f.score, f.view, line2First) + column);
    const edit::CanvasArea canvas{float(f.view.CanvasWidth), float(f.view.CanvasHeight)};
    for (const double over : {6.0, 9.5}) {
        const auto hit = edit::LocatePointer(f.score, f.view, canvas, 1, 1, x, float(line2Top - over * step));
        ASSERT_TRUE(hit) << over;
        EXPECT_EQ(hit->Line, 2) << over;
        EXPECT_EQ(hit->Staff, 1) << over;
        EXPECT_EQ(hit->Measure, line2First) << over;
    }
    // Past the middle of the 20 steps between the lines: the line above's.
    const auto above = edit::LocatePointer(f.score, f.view, canvas, 1, 1, x, float(line2Top - 10.5 * step));
    ASSERT_TRUE(above);
    EXPECT_EQ(above->Line, 1);
    EXPECT_EQ(above->Staff, 2);

    // The chord over the pair's lower staff, boxed from 4.5 steps over that
    // staff's lines (the middle of the pair's gap lies 5 over them).
    const double lowerTop = edit::StaffBandTop(f.score, f.view, 1, 1, 2) + 4 * step;
    const double chordX = layout::CalcMeasurePos(f.score, f.view, 2) + column;
    EXPECT_EQ(f.Select(float(chordX - column / 2), float(lowerTop - 4.5 * step), float(chordX + column / 2),
                       float(lowerTop - 3 * step)),
              1);
    EXPECT_EQ(f.Mark(chord), kMarkSelected);
}
