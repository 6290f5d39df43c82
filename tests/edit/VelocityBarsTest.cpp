/*
 * Exercises the velocity editor. VelocityScale maps values 0–127 to handle heights, and
 * VelocityTargetOf reads the staff and line from a cursor tag. VelocityEditorState::Open collects
 * one bar per note position on that staff's line, together with their rounded average. Dragging a
 * bar or releasing the average handle changes only the bar values. Apply writes them back to the
 * score and runs inside RunEdit, so it can be undone. BarSheet lays out twelve measures on two
 * staves and records which measures the first line of page 1 holds, so notes can be placed on that
 * line or off it.
 */
#include "edit/VelocityBars.h"

#include "common/ScoreFixtures.h"
#include "edit/EditScope.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/UndoSnapshot.h"

#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// Two staves flowed into pages; line 1 of page 1 holds measures
// first..last.
struct BarSheet
{
    Score score = test::MakeScore(2, 12);
    ScoreView view;
    int first = 0;
    int last = 0;

    BarSheet()
    {
        view.CanvasReady = -1;
        layout::LayoutPages(score, view);
        // The page and line arrays are read at index 1, the first page and its first line; for
        // example, first 1 with a count of 3 gives last 3.
        first = view.PageData[1].LineFirstMeasure[1];
        last = first + view.PageData[1].LineMeasureCount[1] - 1;
    }

    int32_t Note(int16_t staff, int16_t measure, float x, uint8_t velocity, int code = SymNoteQuarter)
    {
        const int32_t e = test::AppendNote(score, staff, measure, x, code);
        NoteOf(e).Velocity = velocity;
        return e;
    }
    ScoreNote &NoteOf(int32_t e)
    {
        return score.NoteData[std::size_t(score.ScoreData[std::size_t(e)].NoteIndex)];
    }

    edit::VelocityEditorState Open(int16_t staff = 1)
    {
        edit::VelocityEditorState s;
        s.Open(score, view, {staff, 1});
        return s;
    }
};

std::vector<int> Values(const edit::VelocityEditorState &s)
{
    std::vector<int> v;
    for (const edit::VelocityBar &b : s.Bars)
        v.push_back(b.Value);
    return v;
}

} // namespace

TEST(VelocityScale, HandlePositionsAndValues)
{
    const edit::VelocityScale scale;
    // The asserts fit a value range from handle top 165 (value 0) up to 34 (value 127), a span of
    // 131 units: a top of 100 gives 127·65/131 ≈ 63.01, so 63. HandleTop and BarHeight use 134
    // units instead: HandleTop(63) = 165 − 63·134/127 ≈ 98.53, and 127 gives 165 − 134 = 31. A top
    // past either end yields no value.
    EXPECT_EQ(scale.ValueAtHandleTop(100.0f), 63); // 127 * 65 / 131
    EXPECT_NEAR(scale.HandleTop(63), 98.53f, 0.01f);
    EXPECT_EQ(scale.ValueAtHandleTop(34.0f), 127);
    EXPECT_NEAR(scale.HandleTop(127), 31.0f, 1e-4f);
    EXPECT_EQ(scale.ValueAtHandleTop(165.0f), 0);
    EXPECT_FALSE(scale.ValueAtHandleTop(30.0f)) << "beyond 127";
    EXPECT_FALSE(scale.ValueAtHandleTop(166.5f)) << "below 0";
    EXPECT_FLOAT_EQ(scale.BarHeight(127), 134.0f);
    EXPECT_FLOAT_EQ(scale.BarHeight(0), 0.0f);
}

TEST(VelocityTarget, StaffAndLineComeFromTheCursorTag)
{
    EXPECT_EQ(edit::VelocityTargetOf(MakeCursorTag(2, 5, 1.5f, 3)).Staff, 2);
    EXPECT_EQ(edit::VelocityTargetOf(MakeCursorTag(2, 5, 1.5f, 3)).Line, 3);
    EXPECT_EQ(edit::VelocityTargetOf("4").Line, 1);
    EXPECT_EQ(edit::VelocityTargetOf("").Staff, 0);
}

TEST(VelocityEditor, OneBarPerNotePositionOfTheStaffAndLine)
{
    BarSheet s;
    ASSERT_GT(s.last, s.first);
    s.Note(1, int16_t(s.first), 0.5f, 70);
    s.Note(1, int16_t(s.first), 0.5f, 20); // stacked: shares the first one's bar
    s.Note(1, int16_t(s.first), 1.5f, 10, SymRestQuarter);
    s.Note(1, int16_t(s.first), 2.0f, 10, SymGraceEighth);
    s.Note(2, int16_t(s.first), 1.0f, 10);    // other staff
    s.Note(1, int16_t(s.last + 1), 1.0f, 10); // next line
    s.Note(1, int16_t(s.last), 3.0f, 60, SymNote64th);
    // The note at 0.5 and the one stacked on it share one bar, which shows 70, the first one's
    // velocity. The rest, the grace note, the other staff's note and the note past the line get no
    // bar. The 64th at x 3.0 in the line's last measure gives the second bar. The average of 70
    // and 60 is 65.
    const edit::VelocityEditorState st = s.Open();
    EXPECT_EQ(Values(st), (std::vector<int>{70, 60}));
    EXPECT_EQ(st.Omitted, 0);
    EXPECT_EQ(st.Average, 65);
    EXPECT_FLOAT_EQ(st.AverageY, st.Scale.LineY(65));
    // The bar stands over its note: header, margin, measures before it, X.
    const float expected = float((layout::CalcLineHeaderWidth(s.score, s.view, 1, 1, s.last) +
                                  s.view.LeftMargin + 4.0 * (s.last - s.first) + 3.0) *
                                 s.view.XUnit);
    // The expected left edge counts 4 units for each measure before the last one, then adds the
    // header width, the margin and the note's x of 3.0, and scales the sum by XUnit.
    EXPECT_FLOAT_EQ(st.Bars[1].Left, expected);
}

TEST(VelocityEditor, AverageRoundsHalvesToEven)
{
    struct Case
    {
        std::vector<uint8_t> velocities;
        int average;
    };
    // {64, 64, 65} averages 64.33, so 64; 63.5 and 64.5 both go to the even 64.
    for (const Case &c : {Case{{64, 64, 65}, 64}, Case{{63, 64}, 64}, Case{{64, 65}, 64}}) {
        BarSheet s;
        for (std::size_t i = 0; i < c.velocities.size(); ++i)
            s.Note(1, int16_t(s.first), 0.5f + float(i), c.velocities[i]);
        EXPECT_EQ(s.Open().Average, c.average);
    }
}

TEST(VelocityEditor, BarDragsAndTheAverageHandleShiftEveryBar)
{
    BarSheet s;
    s.Note(1, int16_t(s.first), 0.5f, 8);
    s.Note(1, int16_t(s.first), 1.5f, 120);
    s.Note(1, int16_t(s.first), 2.5f, 64);
    edit::VelocityEditorState st = s.Open();
    ASSERT_EQ(st.Average, 64);

    // A handle top of 100 gives 63, as in the scale test; a top of 20 lies above the scale, so
    // DragBar returns false.
    EXPECT_TRUE(st.DragBar(0, 100.0f));
    EXPECT_EQ(st.Bars[0].Value, 63);
    EXPECT_FALSE(st.DragBar(0, 20.0f)) << "beyond the top line: ignored";
    EXPECT_EQ(st.Bars[0].Value, 63);

    // A release where the handle was pressed shifts nothing.
    EXPECT_TRUE(st.ReleaseAverage(st.AverageY));
    EXPECT_EQ(Values(st), (std::vector<int>{63, 120, 64}));

    // Raised to 74: +10 from the last average, not from the bars' mean.
    ASSERT_TRUE(st.ReleaseAverage(st.Scale.LineY(74)));
    // The handle shifts every bar by its distance from the last average, here 64 to 74, which is
    // +10. So 63, 120 and 64 become 73, 130 capped to 127, and 74. Lowering back to 64 subtracts
    // 10 from the capped 127, so the second bar ends at 117 rather than 120.
    EXPECT_EQ(Values(st), (std::vector<int>{73, 127, 74}));
    ASSERT_TRUE(st.ReleaseAverage(st.Scale.LineY(64)));
    EXPECT_EQ(Values(st), (std::vector<int>{63, 117, 64}));

    // Off the scale: nothing moves.
    const float y = st.AverageY;
    // Both heights fall outside the scale, so both calls return false and leave AverageY and the
    // bars unchanged.
    EXPECT_FALSE(st.ReleaseAverage(st.Scale.BaseY + 3.0f));
    EXPECT_FALSE(st.MoveAverage(st.Scale.TopY - 1.0f));
    EXPECT_EQ(st.AverageY, y);
    EXPECT_EQ(Values(st), (std::vector<int>{63, 117, 64}));
}

TEST(VelocityEditor, ApplyWritesEveryNoteAtABarsPositionAndIsUndoneExactly)
{
    BarSheet s;
    const int32_t a = s.Note(1, int16_t(s.first), 0.5f, 50);
    const int32_t stacked = s.Note(1, int16_t(s.first), 0.5f, 90);
    const int32_t chord = s.Note(1, int16_t(s.first), 1.5f, 50);
    s.NoteOf(chord).ChordY[0] = -2;
    s.NoteOf(chord).ChordY[1] = -4;
    s.NoteOf(chord).ChordNote[2].Velocity = 5; // unused slot
    const int32_t loose = s.Note(1, int16_t(s.first), 2.5f, 50);
    s.NoteOf(loose).ChordNote[0].Velocity = 5; // chord key 0 empty: not a chord
    const int32_t rest = s.Note(1, int16_t(s.first), 0.5f, 50, SymRestQuarter);

    edit::VelocityEditorState st = s.Open();
    // There are three positions: 0.5 (a, stacked, and the rest, which adds no bar), 1.5 and 2.5.
    ASSERT_EQ(st.Bars.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        st.Bars[i].Value = 111;

    UndoSnapshot snapshot;
    const Score before = s.score;
    const edit::EditOutcome o =
        edit::RunEdit(s.score, s.view, snapshot, nullptr, [&] { return st.Apply(s.score); });
    ASSERT_TRUE(o.Changed);
    EXPECT_EQ(s.score.ScoreModified, -1);
    // Apply writes every note at a bar's position: both stacked notes, each chord slot that has a
    // ChordY, and loose's main note. Loose's slot 0 has no ChordY and keeps 5, chord's unused slot
    // 2 keeps 5, and the rest is not written.
    EXPECT_EQ(s.NoteOf(a).Velocity, 111);
    EXPECT_EQ(s.NoteOf(stacked).Velocity, 111);
    EXPECT_EQ(s.NoteOf(chord).ChordNote[0].Velocity, 111);
    EXPECT_EQ(s.NoteOf(chord).ChordNote[1].Velocity, 111);
    EXPECT_EQ(s.NoteOf(chord).ChordNote[2].Velocity, 5);
    EXPECT_EQ(s.NoteOf(loose).Velocity, 111);
    EXPECT_EQ(s.NoteOf(loose).ChordNote[0].Velocity, 5);
    EXPECT_EQ(s.NoteOf(rest).Velocity, 50);

    // Applying the same values again changes nothing, so no new undo step.
    EXPECT_FALSE(st.Apply(s.score).Changed);
    ASSERT_TRUE(Undo(s.score, s.view, snapshot));
    // Undo through the snapshot that RunEdit filled brings every record back to the copy taken
    // before the edit.
    test::ExpectSameRecords(s.score, before);
}

TEST(VelocityEditor, ALineOfMoreThanTwoHundredPositionsShowsTheFirstTwoHundred)
{
    BarSheet s;
    s.score.MeasureData[std::size_t(s.first)].Width = 400.0f;
    for (int i = 0; i < 205; ++i) {
        s.Note(1, int16_t(s.first), 0.5f + float(i), 40);
        if (i == 203)
            s.Note(1, int16_t(s.first), 0.5f + float(i), 40); // stacked: not another position
    }
    edit::VelocityEditorState st = s.Open();
    // There are 205 positions, since the extra note at i 203 is stacked and adds none. That
    // exceeds kMaxVelocityBars, which is 200 by the test's name, so 5 positions are counted in
    // Omitted.
    EXPECT_EQ(st.Bars.size(), std::size_t(edit::kMaxVelocityBars));
    EXPECT_EQ(st.Omitted, 5);
    for (edit::VelocityBar &b : st.Bars)
        b.Value = 99;
    EXPECT_TRUE(st.Apply(s.score).Changed);
    // The asserts take NoteData[200] as a note at the last shown position and NoteData[201] as one
    // at the first omitted position.
    EXPECT_EQ(s.score.NoteData[200].Velocity, 99);
    EXPECT_EQ(s.score.NoteData[201].Velocity, 40) << "omitted positions keep their velocity";
}

TEST(VelocityEditor, NoBarKeepsThePreviousAverageAndAppliesNothing)
{
    BarSheet s;
    s.Note(1, int16_t(s.first), 0.5f, 30);
    edit::VelocityEditorState st = s.Open();
    ASSERT_EQ(st.Average, 30);
    st.Open(s.score, s.view, {0, 1}); // an empty tag: staff 0
    // Reopening on staff 0 yields no bars, so Average keeps the 30 from the previous Open and
    // Apply has nothing to write.
    EXPECT_TRUE(st.Bars.empty());
    EXPECT_EQ(st.Average, 30);
    EXPECT_FALSE(st.Apply(s.score).Changed);
}
