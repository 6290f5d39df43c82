#include "edit/MoveSelection.h"

#include "common/ScoreFixtures.h"
#include "edit/AccidentalMarks.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/PlacingRange.h"
#include "model/ScoreFile.h"

#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;
using edit::MoveKey;

namespace {

constexpr float kXUnit = 32.0f;
constexpr int16_t kLeft = int16_t(MoveKey::Left);
constexpr int16_t kUp = int16_t(MoveKey::Up);
constexpr int16_t kRight = int16_t(MoveKey::Right);
constexpr int16_t kDown = int16_t(MoveKey::Down);

void SelectForMove(Score &score, int32_t i)
{
    score.ScoreData[std::size_t(i)].Mark = kMarkSelected;
}

// The X of every element of measure m in list order.
std::vector<float> XsOf(const Score &score, int16_t m)
{
    std::vector<float> xs;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        if (score.ScoreData[i].Measure == m)
            xs.push_back(score.ScoreData[i].X);
    return xs;
}

} // namespace

TEST(MoveSelection, EachSelectedElementMovesOnceAndItsMeasureIsSortedAfterwards)
{
    // Sorting after every single move used to bring the first note back
    // under the walk: it moved twice and the second note not at all.
    Score score = test::MakeScore(1, 2);
    const int32_t a = test::AppendNote(score, 1, 1, 1.0f);
    const int32_t b = test::AppendNote(score, 1, 1, 1.1f);
    test::AppendNote(score, 1, 1, 1.3f); // not selected
    const int32_t c = test::AppendNote(score, 1, 2, 0.5f);
    for (int32_t i : {a, b, c})
        SelectForMove(score, i);

    const edit::EditResult r = edit::MoveSelection(score, kXUnit, kRight);
    EXPECT_TRUE(r.Changed);
    EXPECT_EQ(XsOf(score, 1), (std::vector<float>{1.25f, 1.3f, 1.35f}));
    EXPECT_EQ(XsOf(score, 2), (std::vector<float>{0.75f}));
    // The note records follow their elements.
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        EXPECT_EQ(test::NoteAt(score, int32_t(i)).X, score.ScoreData[i].X);
}

TEST(MoveSelection, MovingPastTheRightEdgeWidensTheMeasureOnce)
{
    Score score = test::MakeScore(1, 1);
    SelectForMove(score, test::AppendNote(score, 1, 1, 4.0f));
    SelectForMove(score, test::AppendNote(score, 1, 1, 4.0f, SymNoteQuarter, 64));
    edit::MoveSelection(score, kXUnit, kRight);
    EXPECT_EQ(score.MeasureData[1].Width, 5.0f);
    EXPECT_EQ(XsOf(score, 1), (std::vector<float>{4.25f, 4.25f}));
}

TEST(MoveSelection, LeftStopsAtTheMeasureStart)
{
    Score score = test::MakeScore(1, 1);
    const int32_t n = test::AppendNote(score, 1, 1, 0.1f);
    SelectForMove(score, n);
    EXPECT_TRUE(edit::MoveSelection(score, kXUnit, kLeft).Changed);
    EXPECT_EQ(score.ScoreData[std::size_t(n)].X, 0.0f);
    const edit::EditResult again = edit::MoveSelection(score, kXUnit, kLeft);
    EXPECT_FALSE(again.Changed);
    EXPECT_TRUE(again.Redraw);
}

TEST(MoveSelection, SymbolsAndTextsStayWithinTheStepsAClickCanGive)
{
    struct Case
    {
        float y;
        int16_t key;
        float expected;
    };
    // Above the staff is negative; a value from an old file outside the
    // range neither jumps into it nor goes further out.
    const Case cases[] = {{-10.0f, kUp, -11.0f},  {-62.0f, kUp, -62.0f}, {38.0f, kDown, 38.0f},
                          {37.0f, kDown, 38.0f},  {0.0f, kUp, -1.0f},    {100.0f, kUp, 99.0f},
                          {100.0f, kDown, 100.0f}};
    for (const Case &c : cases) {
        Score score = test::MakeScore(1, 1);
        SelectForMove(score, test::AppendSymbol(score, 1, 1, 1.0f, SymDynamics, c.y));
        SelectForMove(score, test::AppendText(score, 1, 1, "가사"));
        score.StringData[1].Y = c.y;
        edit::MoveSelection(score, kXUnit, c.key);
        EXPECT_EQ(score.SymbolData[1].Y, c.expected) << c.y << " key " << c.key;
        EXPECT_EQ(score.StringData[1].Y, c.expected) << c.y << " key " << c.key;
    }
}

TEST(MoveSelection, GraphicsMoveTheirAnchorsNotTheirElement)
{
    Score score = test::MakeScore(1, 1);
    const int32_t g = test::AppendGraphic(score, 1, 1);
    score.GraphicData[1].X1 = 10.0f;
    score.GraphicData[1].X2 = 50.0f;
    SelectForMove(score, g);
    edit::MoveSelection(score, kXUnit, kRight);
    edit::MoveSelection(score, kXUnit, kUp);
    EXPECT_EQ(score.GraphicData[1].X1, 18.0f);
    EXPECT_EQ(score.GraphicData[1].X2, 58.0f);
    EXPECT_EQ(score.GraphicData[1].Y1, -1.0f);
    EXPECT_EQ(score.GraphicData[1].Y2, -1.0f);
    EXPECT_EQ(score.ScoreData[std::size_t(g)].X, 0.0f);
}

TEST(MoveSelection, NotesDoNotMoveVerticallyAndNothingSelectedIsNoRedraw)
{
    Score score = test::MakeScore(1, 1);
    const int32_t n = test::AppendNote(score, 1, 1, 1.0f);
    const Score before = score;
    EXPECT_FALSE(edit::MoveSelection(score, kXUnit, kUp).Redraw);
    SelectForMove(score, n);
    for (int16_t key : {kUp, kDown, int16_t(41)}) {
        const edit::EditResult r = edit::MoveSelection(score, kXUnit, key);
        EXPECT_FALSE(r.Changed);
        EXPECT_TRUE(r.Redraw);
    }
    EXPECT_EQ(test::NoteAt(score, n).Y, test::NoteAt(before, n).Y);
}

TEST(MoveSelection, AlterationsFollowAnAccidentalMovedPastItsNote)
{
    Score score = test::MakeScore(1, 1);
    const int32_t sharp = test::AppendNote(score, 1, 1, 1.0f, SymSharp, 65);
    const int32_t f = test::AppendNote(score, 1, 1, 1.1f, SymNoteQuarter, 65);
    edit::UpdateAccidentalMarks(score, 1, 1);
    ASSERT_EQ(test::NoteAt(score, f).Alter, 1);
    SelectForMove(score, sharp);
    edit::MoveSelection(score, kXUnit, kRight);
    // The F now comes first in the measure.
    EXPECT_EQ(score.ScoreData[1].X, 1.1f);
    EXPECT_EQ(test::NoteAt(score, 1).Alter, 0);
}

TEST(DeleteSelection, DeletingASharpResolvesTheNextFAgain)
{
    Score score = test::MakeScore(2, 1);
    const int32_t sharp = test::AppendNote(score, 1, 1, 1.0f, SymSharp, 65);
    test::AppendNote(score, 1, 1, 2.0f, SymNoteQuarter, 65);
    test::AppendNote(score, 2, 1, 2.0f, SymNoteQuarter, 65); // another staff: no sharp
    SortMeasureElements(score, 1);
    edit::UpdateAccidentalMarks(score, 1, 1);
    ASSERT_EQ(score.NoteData[2].Alter, 1);
    SelectForMove(score, sharp);

    EXPECT_TRUE(edit::DeleteSelection(score, kXUnit).Changed);
    ASSERT_EQ(UpperBound(score.ScoreData), 2);
    ASSERT_EQ(UpperBound(score.NoteData), 2);
    for (const ScoreNote &n : score.NoteData)
        EXPECT_EQ(n.Alter, 0) << int(n.Key);
    EXPECT_FALSE(edit::DeleteSelection(score, kXUnit).Changed);
}

// A held arrow key once moved an element or a graphic on without end, to
// numbers the score file refuses: the score could no longer be saved.
TEST(MoveSelection, MovesStopWhereTheScoreFileStillHoldsTheNumbers)
{
    Score score = test::MakeScore(1, 1);
    score.MeasureData[1].Width = kMaxPlacingNumber;
    const int32_t n = test::AppendNote(score, 1, 1, kMaxPlacingNumber);
    const int32_t g = test::AppendGraphic(score, 1, 1);
    ScoreGraphic &graphic = score.GraphicData.back();
    graphic.X1 = 0.0f;
    graphic.X2 = kMaxPlacingNumber - 1.0f; // a quarter column (8 units) would pass the bound
    graphic.Y1 = 0.0f;
    graphic.Y2 = kMaxPlacingNumber;
    for (int32_t i : {n, g})
        SelectForMove(score, i);
    const Score before = score;
    EXPECT_FALSE(edit::MoveSelection(score, kXUnit, kRight).Changed);
    EXPECT_FALSE(edit::MoveSelection(score, kXUnit, kDown).Changed);
    EXPECT_EQ(score.ScoreData, before.ScoreData);
    EXPECT_EQ(score.NoteData, before.NoteData);
    EXPECT_EQ(score.GraphicData, before.GraphicData);
    EXPECT_EQ(score.MeasureData, before.MeasureData);
    // The other way they still move.
    EXPECT_TRUE(edit::MoveSelection(score, kXUnit, kLeft).Changed);
    EXPECT_TRUE(edit::MoveSelection(score, kXUnit, kUp).Changed);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(EncodeScoreFile(score, bytes).Ok());
}

// A note moved past its measure's end widens the measure by a column: near
// the bound that took the width past what a score file holds. It widens to
// the bound and no further.
TEST(MoveSelection, AMeasureWidenedByAMoveStopsAtTheWidestAScoreFileHolds)
{
    Score score = test::MakeScore(1, 1);
    score.MeasureData[1].Width = kMaxPlacingNumber - 0.5f;
    const int32_t n = test::AppendNote(score, 1, 1, kMaxPlacingNumber - 0.5f);
    SelectForMove(score, n);
    EXPECT_TRUE(edit::MoveSelection(score, kXUnit, kRight).Changed);
    EXPECT_FLOAT_EQ(score.MeasureData[1].Width, kMaxPlacingNumber);
    EXPECT_TRUE(CheckScoreForFile(score).Ok());
}
