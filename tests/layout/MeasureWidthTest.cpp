/*
 * Checks how measure widths in column units come from a score's elements. CalcMeasureWidth rescans
 * a measure and stores its rounded width, Beats and, when the scan runs to the end of the element
 * list, NaturalWidth. CalcMeasureWidthMoreThan only ever widens. GetMeasureRightEdge and
 * GetStaffMeasureRightEdge report how far glyphs reach. Each test builds its score through the
 * fixtures and reads both the returned value and the stored MeasureData.
 */
#include "layout/MeasureWidth.h"

#include "common/ScoreFixtures.h"
#include "model/SymbolCodes.h"

#include <gtest/gtest.h>

using namespace tavrino::layout;
using namespace tavrino::model;
using namespace tavrino::test;

namespace {

// Uses a default ScoreView, so index -1 would resolve to its default current measure, not to a
// chosen one.
float Width(Score &score, int16_t measure)
{
    ScoreView view;
    return CalcMeasureWidth(score, view, measure);
}

} // namespace

// Texts, graphics and a measure marker do not count, even with an element moved to X 50; the
// stored width of 9 still drops to the floor of 2.
TEST(MeasureWidth, EmptyMeasureIsTwoColumnsWhateverTextsAndGraphicsItHolds)
{
    Score score = MakeScore(1, 2);
    score.MeasureData[1].Width = 9.0f;
    AppendText(score, 1, 1, "far");
    AppendGraphic(score, 1, 1);
    AppendElement(score, 1, 1, 30.0f, kKindMeasureMarker);
    score.ScoreData[1].X = 50.0f;
    EXPECT_FLOAT_EQ(Width(score, 1), 2.0f);
    EXPECT_FLOAT_EQ(score.MeasureData[1].Width, 2.0f);
}

// Width is note or symbol X plus one, rounded half to even (3.5 gives 4, 2.5 gives 2), never below
// 2, and it can narrow a stored width.
TEST(MeasureWidth, WidthIsTheRoundedReachOfTheFurthestNoteOrSymbol)
{
    const struct
    {
        bool symbol;
        float x;
        float width;
    } cases[] = {
        {false, 2.5f, 4.0f}, // 3.5 rounds to 4
        {false, 1.5f, 2.0f}, // 2.5 rounds to 2
        {true, 3.2f, 4.0f},  // narrows a measure of 9
        {true, 0.0f, 2.0f},  {false, 6.0f, 7.0f},
    };
    for (const auto &c : cases) {
        Score score = MakeScore(1, 1);
        score.MeasureData[1].Width = 9.0f;
        if (c.symbol)
            AppendSymbol(score, 1, 1, c.x);
        else
            AppendNote(score, 1, 1, c.x);
        EXPECT_FLOAT_EQ(Width(score, 1), c.width) << c.x;
        EXPECT_FLOAT_EQ(score.MeasureData[1].Width, c.width) << c.x;
    }
}

// The note leaves Beats at 4 even with width 10, while a symbol at X 5 (width 6) gives 12.
TEST(MeasureWidth, OnlyGlyphSymbolsRaiseBeats)
{
    Score score = MakeScore(1, 2);
    AppendNote(score, 1, 1, 9.0f);
    Width(score, 1);
    EXPECT_FLOAT_EQ(score.MeasureData[1].Width, 10.0f);
    EXPECT_EQ(score.MeasureData[1].Beats, 4);

    AppendSymbol(score, 1, 2, 5.0f);
    Width(score, 2);
    EXPECT_EQ(score.MeasureData[2].Beats, 12);

    // Beats is one byte: a symbol beyond column 126 holds it at 255.
    AppendSymbol(score, 1, 2, 300.0f);
    Width(score, 2);
    EXPECT_FLOAT_EQ(score.MeasureData[2].Width, 301.0f);
    EXPECT_EQ(score.MeasureData[2].Beats, 255);
}

// Measure 1's scan stops at measure 2's note, so its NaturalWidth keeps the value 2 while its
// Width becomes 5; measure 2's scan reaches the list end and both become 6.
TEST(MeasureWidth, NaturalWidthOnlyWhenTheScanReachesTheEndOfTheList)
{
    Score score = MakeScore(1, 2);
    AppendNote(score, 1, 1, 4.0f);
    AppendNote(score, 1, 2, 5.0f);
    Width(score, 1);
    Width(score, 2);
    EXPECT_FLOAT_EQ(score.MeasureData[1].Width, 5.0f);
    EXPECT_FLOAT_EQ(score.MeasureData[1].NaturalWidth, 2.0f);
    EXPECT_FLOAT_EQ(score.MeasureData[2].Width, 6.0f);
    EXPECT_FLOAT_EQ(score.MeasureData[2].NaturalWidth, 6.0f);
}

TEST(MeasureWidth, MinusOneMeansTheCurrentMeasure)
{
    Score score = MakeScore(1, 6);
    AppendNote(score, 1, 5, 3.0f);
    ScoreView view;
    view.CurrentMeasure = 5;
    // The index is passed by reference and comes back as the resolved measure number.
    int16_t index = kCurrentMeasureIndex;
    EXPECT_FLOAT_EQ(CalcMeasureWidth(score, view, index), 4.0f);
    EXPECT_EQ(index, 5);
    index = kCurrentMeasureIndex;
    score.MeasureData[5].Width = 2.0f;
    EXPECT_FLOAT_EQ(CalcMeasureWidthMoreThan(score, view, index), 4.0f);
    EXPECT_EQ(index, 5);
}

// A current measure of 40 makes -1 name no measure either, so all three indices return 0.
TEST(MeasureWidth, AnIndexThatNamesNoMeasureChangesNothing)
{
    Score score = MakeScore(1, 2);
    AppendNote(score, 1, 1, 3.0f);
    const Score before = score;
    ScoreView view;
    view.CurrentMeasure = 40;
    for (int16_t index : {int16_t(3), int16_t(-2), int16_t(-1)}) {
        int16_t i = index;
        EXPECT_FLOAT_EQ(CalcMeasureWidth(score, view, i), 0.0f);
        i = index;
        EXPECT_FLOAT_EQ(CalcMeasureWidthMoreThan(score, view, i), 0.0f);
    }
    // A whole-array comparison proves no entry was written, not only measures 1 and 2.
    EXPECT_EQ(score.MeasureData, before.MeasureData);
}

// A result of 0 means the stored width stayed. Otherwise it is round(X + 1), written only when X
// is at least the stored width.
TEST(MeasureWidth, MoreThanOnlyWidens)
{
    const struct
    {
        float width;
        bool symbol;
        float x;
        float result;
        float after;
    } cases[] = {
        {3.0f, false, 2.6f, 0.0f, 3.0f}, // 2.6 < 3: stays, though a full pass would give 4
        {3.0f, false, 3.0f, 4.0f, 4.0f}, // X >= w
        {9.0f, true, 3.2f, 0.0f, 9.0f},  // never narrows
        {2.0f, true, 4.5f, 6.0f, 6.0f},  // 5.5 rounds to 6
    };
    for (const auto &c : cases) {
        Score score = MakeScore(1, 2);
        score.MeasureData[1].Width = c.width;
        if (c.symbol)
            AppendSymbol(score, 1, 1, c.x);
        else
            AppendNote(score, 1, 1, c.x);
        ScoreView view;
        int16_t index = 1;
        EXPECT_FLOAT_EQ(CalcMeasureWidthMoreThan(score, view, index), c.result) << c.x;
        EXPECT_FLOAT_EQ(score.MeasureData[1].Width, c.after) << c.x;
    }
}

// Stops before measure 2's note, so it never reaches the list end and NaturalWidth stays 0.
TEST(MeasureWidth, MoreThanStopsAtTheNextMeasure)
{
    Score score = MakeScore(1, 2);
    score.MeasureData[1].Width = 2.0f;
    AppendSymbol(score, 1, 1, 5.0f);
    AppendNote(score, 1, 2, 1.0f);
    ScoreView view;
    int16_t index = 1;
    EXPECT_FLOAT_EQ(CalcMeasureWidthMoreThan(score, view, index), 6.0f);
    EXPECT_FLOAT_EQ(score.MeasureData[1].Width, 6.0f);
    EXPECT_EQ(score.MeasureData[1].Beats, 12);
    EXPECT_FLOAT_EQ(score.MeasureData[1].NaturalWidth, 0.0f); // set only at the end of the list
}

// Edges are glyph extents rounded to the nearest column, and text is ignored. An empty measure
// still reports 1.
TEST(MeasureWidth, MeasureRightEdgeCoversTheGlyphs)
{
    Score score = MakeScore(1, 3);
    EXPECT_FLOAT_EQ(GetMeasureRightEdge(score, 1), 1.0f); // 0 + 0.76
    AppendNote(score, 1, 1, 1.0f);                        // quarter, 0.5 wide: 2.26
    AppendNote(score, 1, 2, 2.0f);                        // 3.26
    AppendText(score, 1, 2, "ignored");
    EXPECT_FLOAT_EQ(GetMeasureRightEdge(score, 1), 2.0f);
    EXPECT_FLOAT_EQ(GetMeasureRightEdge(score, 2), 3.0f);
    AppendSymbol(score, 1, 3, 0.0f, SymClefTreble); // 1.0 wide: 1.76
    EXPECT_FLOAT_EQ(GetMeasureRightEdge(score, 3), 2.0f);
}

// Unlike GetMeasureRightEdge, an empty staff measure gives 0. Staff 1's note at X 5 does not
// count, and staff 2's clef does not reach staff 1.
TEST(MeasureWidth, StaffRightEdgeCountsOnlyThatStaffsSymbols)
{
    Score score = MakeScore(2, 1);
    EXPECT_FLOAT_EQ(GetStaffMeasureRightEdge(score, 1, 0), 0.0f);
    AppendSymbol(score, 1, 0, 0.0f, SymClefTreble);
    AppendSymbol(score, 1, 0, 1.0f, SymSharp);
    AppendSymbol(score, 1, 0, 1.25f, SymSharp);
    AppendNote(score, 1, 0, 5.0f);
    AppendSymbol(score, 2, 0, 3.0f, SymClefBass);
    EXPECT_FLOAT_EQ(GetStaffMeasureRightEdge(score, 1, 0), 1.5f);
    EXPECT_FLOAT_EQ(GetStaffMeasureRightEdge(score, 2, 0), 4.0f);
    EXPECT_FLOAT_EQ(GetStaffMeasureRightEdge(score, 2, 1), 0.0f);
}

TEST(MeasureWidth, ElementsWithoutARecordDoNotCount)
{
    Score score = MakeScore(1, 1);
    AppendNote(score, 1, 1, 8.0f);
    AppendSymbol(score, 1, 1, 9.0f);
    // A NoteIndex with no record and a SymbolIndex of -1 both make their elements count as empty.
    score.ScoreData[1].NoteIndex = 77;
    score.ScoreData[2].SymbolIndex = -1;
    EXPECT_FLOAT_EQ(Width(score, 1), 2.0f);
    EXPECT_FLOAT_EQ(GetMeasureRightEdge(score, 1), 1.0f);
    EXPECT_FLOAT_EQ(GetStaffMeasureRightEdge(score, 1, 1), 0.0f);
}
