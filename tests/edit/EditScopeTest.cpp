#include "edit/EditScope.h"

#include "ToolClickFixture.h"
#include "common/ScoreFixtures.h"
#include "edit/MeasureCommands.h"
#include "edit/StaffMarks.h"
#include "layout/MeasureStart.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/PlacingRange.h"
#include "model/RecordOps.h"
#include "model/ScoreFile.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// A laid-out score of 40 measures on one tall staff (a few lines a page)
// with the cursor in measure 2, and a window that records its redraws.
struct ScopeWindow
{
    Score score;
    ScoreView view;
    UndoSnapshot snapshot;
    std::vector<edit::EditOutcome> shown;

    ScopeWindow()
    {
        score = test::MakeScore(1, 40);
        score.StaffData[1].SpaceAbove = 40;
        score.StaffData[1].SpaceBelow = 40;
        view.CurrentStaff = 1;
        view.CurrentMeasure = 1;
        view.CanvasReady = -1;
        view.CursorTag = MakeCursorTag(1, 2, 0.5f, 1);
        layout::LayoutPages(score, view);
    }

    template <typename Op> edit::EditOutcome Edit(Op op)
    {
        return edit::RunEdit(
            score, view, snapshot, [this](const edit::EditOutcome &o) { shown.push_back(o); }, op);
    }

    // PageData as a fresh flow of the score gives it.
    std::vector<ScorePage> FreshFlow() const
    {
        Score s = score;
        ScoreView v = view;
        layout::LayoutPages(s, v);
        return v.PageData;
    }
};

} // namespace

TEST(EditScope, AChangeIsUndoableMarkedFlowedAndDrawnOnce)
{
    ScopeWindow w;
    const std::vector<ScoreMeasure> before = w.score.MeasureData;
    for (int i = 0; i < 12; ++i) {
        const edit::EditOutcome o = w.Edit([&] { return edit::ControlMeasureWidth(w.score, w.view, +1); });
        ASSERT_TRUE(o.Changed);
        // The lines flow again after every width change: no line runs past the page.
        EXPECT_EQ(w.view.PageData, w.FreshFlow()) << i;
    }
    EXPECT_EQ(w.shown.size(), 12u);
    EXPECT_EQ(w.score.ScoreModified, -1);
    EXPECT_EQ(w.view.UndoAvailable, -1);
    // One level: Undo goes back to before the last widening.
    ASSERT_TRUE(Undo(w.score, w.view, w.snapshot));
    EXPECT_FLOAT_EQ(w.score.MeasureData[2].Width, before[2].Width + 11);
}

TEST(EditScope, NothingChangedKeepsThePreviousSnapshotAndDrawsNothing)
{
    ScopeWindow w;
    w.Edit([&] { return edit::AddMeasure(w.score, w.view); });
    ASSERT_EQ(w.score.MeasureCount, 41);
    w.shown.clear();
    w.score.ScoreModified = 0; // saved meanwhile
    w.view.CursorTag = MakeCursorTag(1, 2, 0.5f, 1);
    w.score.MeasureData[2].Width = 1.0f;
    const edit::EditOutcome o = w.Edit([&] { return edit::ControlMeasureWidth(w.score, w.view, -1); });
    EXPECT_FALSE(o.Changed);
    EXPECT_TRUE(w.shown.empty());
    EXPECT_EQ(w.score.ScoreModified, 0);
    // Undo still reaches back before the added measure.
    ASSERT_TRUE(Undo(w.score, w.view, w.snapshot));
    EXPECT_EQ(w.score.MeasureCount, 40);
}

TEST(EditScope, ARefusalIsShownWithoutAChange)
{
    ScopeWindow w;
    w.view.CursorTag = MakeCursorTag(1, 1, 0.5f, 1);
    const edit::EditOutcome o = w.Edit([&] { return edit::DeleteMeasure(w.score, w.view, 0, 0, nullptr); });
    EXPECT_FALSE(o.Changed);
    ASSERT_EQ(w.shown.size(), 1u);
    EXPECT_EQ(w.shown[0].Message, edit::kCannotDeleteFirstMeasure);
    EXPECT_FALSE(w.shown[0].Redraw);
    EXPECT_EQ(w.view.UndoAvailable, 0);
}

TEST(EditScope, AnOperationThatFailsHalfwayCanBeUndone)
{
    ScopeWindow w;
    EXPECT_THROW(w.Edit([&]() -> edit::EditResult {
        w.score.MeasureData[3].Width = 30.0f;
        throw std::runtime_error("failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(w.score.ScoreModified, -1);
    ASSERT_TRUE(Undo(w.score, w.view, w.snapshot));
    EXPECT_FLOAT_EQ(w.score.MeasureData[3].Width, 4.0f);
}

TEST(EditScope, AFlowThatMovesTheShownPagePutsTheCursorOnIt)
{
    ScopeWindow w;
    ASSERT_GE(w.view.PageCount, 2);
    const int pages = w.view.PageCount;
    w.view.CurrentPage = int16_t(pages);
    // The cursor in the last measure: deleting measures until the last page
    // is gone takes its measure away and moves the page shown.
    w.view.CursorTag = MakeCursorTag(1, w.score.MeasureCount, 0.5f, 1);
    edit::EditOutcome o;
    while (!o.PageMoved && w.score.MeasureCount > 2)
        o = w.Edit([&] { return edit::DeleteMeasure(w.score, w.view, 1, w.score.MeasureCount, nullptr); });
    ASSERT_TRUE(o.PageMoved);
    const ScorePage &page = w.view.PageData[std::size_t(w.view.CurrentPage)];
    const CursorTagFields f = ParseCursorTag(w.view.CursorTag);
    EXPECT_EQ(f.Measure, page.LineFirstMeasure[1]);
    EXPECT_EQ(f.Line, 1);
    EXPECT_FLOAT_EQ(w.view.CursorTop + w.view.StepHeight,
                    w.score.StaffData[1].SpaceAbove * w.view.StepHeight + *w.view.LineStaffY.Cell(1, 1));
}

// The staff-by-measure key table follows an edit that adds or removes a key
// change before the flow makes room for its header, as the page draws it
// from a table rebuilt at every redraw.
TEST(EditScope, AKeyChangeAddedOrDeletedIsMadeRoomForByTheFlowThatFollows)
{
    Score score = test::MakeScore(1, 8);
    for (int16_t m = 1; m <= 8; ++m)
        test::AppendNote(score, 1, m, 0.25f, SymNoteWhole, 72);
    RebuildStaffMeasureData(score);
    ScoreView view;
    view.CurrentStaff = 1;
    view.CurrentMeasure = 1;
    view.CanvasReady = -1;
    view.CursorTag = MakeCursorTag(1, 1, 0.5f, 1);
    layout::LayoutPages(score, view);
    UndoSnapshot snapshot;
    ASSERT_EQ(score.MeasureData[3].LineNo, score.MeasureData[2].LineNo) << "measure 3 stands inside the line";
    const int16_t plain = layout::MeasureContentShift(view, 3);

    const auto edit = [&](auto op) { return edit::RunEdit(score, view, snapshot, nullptr, op); };
    int32_t change = 0;
    edit([&] {
        change = test::AppendNote(score, 1, 3, 0.0f, SymTranspose, 10); // to three flats
        edit::EditResult r;
        r.Changed = true;
        return r;
    });
    EXPECT_TRUE(layout::ChangesKey(score, 1, 3));
    EXPECT_GT(layout::MeasureContentShift(view, 3), plain) << "room for the header inside the line";

    edit([&] {
        score.ScoreData[std::size_t(change)].Mark = 1;
        DeleteSelectedElements(score);
        edit::EditResult r;
        r.Changed = true;
        return r;
    });
    EXPECT_FALSE(layout::ChangesKey(score, 1, 3));
    EXPECT_EQ(layout::MeasureContentShift(view, 3), plain) << "no room kept for a header that is gone";
}

// Chord names placed a beat apart in a bar too narrow for them: the flow
// after the edit draws the bar wide enough for them to stand apart inside
// it, and one that moves them apart again leaves the bar as stored.
TEST(EditScope, ChordNamesTooWideForTheirBarWidenItInTheFlowThatFollows)
{
    ScopeWindow w;
    const float width = w.score.MeasureData[2].Width;
    std::vector<int32_t> names;
    w.Edit([&] {
        for (const auto &[x, chord] : {std::pair{0.5f, 7}, {1.5f, 42}, {2.5f, 28}, {3.5f, 35}}) {
            const int32_t i = test::AppendSymbol(w.score, 1, 2, x, SymChord, -13.0f);
            w.score.SymbolData.back().ArgB = chord;
            names.push_back(w.score.ScoreData[std::size_t(i)].SymbolIndex);
            PlaceElementInOrder(w.score, i);
        }
        edit::EditResult r;
        r.Changed = true;
        return r;
    });
    EXPECT_GT(layout::DrawnMeasureWidth(w.score, w.view, 2), width);
    EXPECT_EQ(w.view.PageData, w.FreshFlow());

    w.Edit([&] {
        for (std::size_t k = 0; k < names.size(); ++k)
            w.score.SymbolData[std::size_t(names[k])].X = 0.5f + 6.0f * float(k);
        w.score.MeasureData[2].Width = 24.0f;
        edit::EditResult r;
        r.Changed = true;
        return r;
    });
    EXPECT_EQ(layout::DrawnMeasureWidth(w.score, w.view, 2), 24.0f);
}

// The clef tool moves the notes right of it on by a column: a note at the
// last place a score file holds went past it, and the score could no longer
// be saved. A change that takes a position or a size past what the file
// holds is undone whole and said; the score saves, its undo step and its
// modified flag are as before.
TEST(EditScope, AChangeTheScoreFileCouldNotHoldIsUndoneWholeAndSaid)
{
    test::ToolWindow w;
    UndoSnapshot snapshot;
    std::vector<edit::EditOutcome> shown;
    w.score.MeasureData[1].Width = kMaxPlacingNumber;
    test::AppendNote(w.score, 1, 1, kMaxPlacingNumber - 0.5f);
    const Score before = w.score;
    const edit::EditOutcome o = edit::RunEdit(
        w.score, w.view, snapshot, [&](const edit::EditOutcome &e) { shown.push_back(e); },
        [&] {
            bool added = false;
            return edit::InsertClef(w.score, w.view, test::ToolWindow::At(SymClefBass, 1.0f), added);
        });
    EXPECT_FALSE(o.Changed);
    EXPECT_EQ(o.Message, edit::kBeyondTheFileText);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Message, edit::kBeyondTheFileText);
    test::ExpectSameRecords(w.score, before);
    EXPECT_EQ(w.score.ScoreModified, 0);
    EXPECT_EQ(w.view.UndoAvailable, 0);
    EXPECT_TRUE(CheckScoreForFile(w.score).Ok());

    // A change that stays within the file goes through.
    w.score.NoteData.back().X = 3.0f;
    w.score.ScoreData.back().X = 3.0f;
    const edit::EditOutcome within = edit::RunEdit(w.score, w.view, snapshot, nullptr, [&] {
        bool added = false;
        return edit::InsertClef(w.score, w.view, test::ToolWindow::At(SymClefBass, 1.0f), added);
    });
    EXPECT_TRUE(within.Changed);
    EXPECT_TRUE(within.Message.empty());
    EXPECT_TRUE(CheckScoreForFile(w.score).Ok());
}
