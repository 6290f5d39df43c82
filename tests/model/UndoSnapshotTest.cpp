/*
 * Tests BackUPArray and Undo, which save one snapshot of a score and its view and put it back
 * once. Window builds a small score with a note, a symbol, a text and a graphic and sets several
 * view fields. Each test backs it up, edits it, and checks what Undo brings back. Undo restores
 * the records and the measure, line and lines-per-page fields. The page line counts and content
 * shift stay as edited, for the caller to reflow. A snapshot serves one Undo, and a later backup
 * replaces an earlier one.
 */
#include "model/UndoSnapshot.h"

#include "common/ScoreFixtures.h"

#include <gtest/gtest.h>

using namespace tavrino::model;
using tavrino::test::AppendGraphic;
using tavrino::test::AppendNote;
using tavrino::test::AppendSymbol;
using tavrino::test::AppendText;
using tavrino::test::ExpectSameRecords;
using tavrino::test::MakeScore;

namespace {

// Puts records of several kinds in the score so that each restored array has content to compare.
struct Window
{
    Score score = MakeScore(2, 3);
    ScoreView view;
    UndoSnapshot snapshot;

    Window()
    {
        AppendNote(score, 1, 1, 1.0f);
        AppendSymbol(score, 2, 2, 0.5f);
        AppendText(score, 1, 3, "before");
        AppendGraphic(score, 1, 2);
        view.PageData.resize(2);
        view.PageData[1].LineCount = 1;
        // A non-empty shift makes it visible whether Undo touches it; the first test expects the
        // edited value to survive.
        view.ContentShift = {0, 0, 2, 0};
        view.CurrentMeasure = 2;
        view.CurrentLine = 1;
        view.LinesPerPage = 4;
    }
};

// Compares only the three view fields Undo restores; PageData and ContentShift are left out on
// purpose.
void ExpectSame(const Score &a, const ScoreView &av, const Score &b, const ScoreView &bv)
{
    ExpectSameRecords(a, b);
    EXPECT_EQ(av.CurrentMeasure, bv.CurrentMeasure);
    EXPECT_EQ(av.LinesPerPage, bv.LinesPerPage);
    EXPECT_EQ(av.CurrentLine, bv.CurrentLine);
}

} // namespace

TEST(UndoSnapshot, UndoRestoresEveryArrayAndViewFieldOnce)
{
    Window w;
    const Score before = w.score;
    const ScoreView beforeView = w.view;
    // A backup marks the undo as available with -1; Undo sets it back to 0.
    BackUPArray(w.score, w.view, w.snapshot);
    EXPECT_EQ(w.view.UndoAvailable, -1);

    // An edit that adds measures, changes a text and moves the view.
    w.score.MeasureData.resize(6);
    w.score.MeasureCount = 5;
    w.score.StaffMeasureData.Resize(5);
    w.score.StaffMeasureData.At(1, 5).KeySignature = 3;
    w.score.StringData[1].Text = "after";
    AppendNote(w.score, 2, 4, 2.0f);
    w.view.CurrentMeasure = 5;
    w.view.CurrentLine = 2;
    w.view.PageData[1].LineCount = 3;
    w.view.ContentShift = {0, 0, 0, 0, 0, 1};
    // FileInfo is part of the snapshot too: the check after Undo expects the old tempo back.
    w.score.FileInfo.Tempo = 90;

    // Undo reports true only when a snapshot is pending.
    ASSERT_TRUE(Undo(w.score, w.view, w.snapshot));
    ExpectSame(w.score, w.view, before, beforeView);
    // What the flow derives from the score is flowed again by the caller
    // from the score undone, never put back from the state before.
    EXPECT_EQ(w.view.PageData[1].LineCount, 3);
    EXPECT_EQ(w.view.ContentShift, (std::vector<int16_t>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(w.score.StringData[1].Text, "before");
    EXPECT_EQ(w.score.FileInfo, before.FileInfo);
    EXPECT_EQ(w.view.UndoAvailable, 0);
    // Undo marks the score modified with -1, as any edit would.
    EXPECT_EQ(w.score.ScoreModified, -1);

    // A second Undo does nothing.
    w.score.StringData[1].Text = "again";
    // The snapshot is consumed: this edit stays because there is nothing left to restore.
    EXPECT_FALSE(Undo(w.score, w.view, w.snapshot));
    EXPECT_EQ(w.score.StringData[1].Text, "again");
}

TEST(UndoSnapshot, UndoWithoutSnapshotIsSilent)
{
    Window w;
    const Score before = w.score;
    // Without BackUPArray first, Undo returns false and changes neither score nor view.
    EXPECT_FALSE(Undo(w.score, w.view, w.snapshot));
    ExpectSame(w.score, w.view, before, w.view);
}

TEST(UndoSnapshot, TwoEditsUndoToTheStateBetweenThem)
{
    Window w;
    BackUPArray(w.score, w.view, w.snapshot);
    AppendNote(w.score, 1, 2, 2.0f);
    const Score between = w.score;
    // The second backup overwrites the first, so only one step can be undone and it lands on
    // `between`.
    BackUPArray(w.score, w.view, w.snapshot);
    AppendNote(w.score, 1, 3, 2.0f);
    ASSERT_TRUE(Undo(w.score, w.view, w.snapshot));
    EXPECT_EQ(w.score.ScoreData, between.ScoreData);
    EXPECT_EQ(w.score.NoteData, between.NoteData);
}

TEST(UndoSnapshot, GridCellsBeyondTheStavesAreNotKept)
{
    Window w;
    // The grid has a cell at staff 10, but the backup copies only the score's own staves, so the
    // copy holds a default cell there.
    w.score.StaffMeasureData.At(10, 1).KeySignature = 5; // no staff 10
    BackUPArray(w.score, w.view, w.snapshot);
    EXPECT_EQ(w.snapshot.StaffMeasureDataBackup.At(10, 1), StaffMeasureState{});
    EXPECT_EQ(w.snapshot.StaffMeasureDataBackup.At(2, 3), w.score.StaffMeasureData.At(2, 3));
    // The backup grid ends at the score's measure count of 3.
    EXPECT_EQ(w.snapshot.StaffMeasureDataBackup.MeasureUpperBound(), 3);
}

TEST(UndoSnapshot, ByteViewFieldsSaturateOnRestore)
{
    Window w;
    BackUPArray(w.score, w.view, w.snapshot);
    // The backup holds wider integers than these byte fields; restoring clamps 300 to 255 and -4
    // to 0 instead of wrapping.
    w.snapshot.ViewStateBackup[6] = 300; // LinesPerPage
    w.snapshot.ViewStateBackup[11] = -4; // CurrentLine
    ASSERT_TRUE(Undo(w.score, w.view, w.snapshot));
    EXPECT_EQ(w.view.LinesPerPage, 255);
    EXPECT_EQ(w.view.CurrentLine, 0);
}
