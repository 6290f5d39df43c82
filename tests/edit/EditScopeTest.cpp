#include "edit/EditScope.h"

#include "ToolClickFixture.h"
#include "common/ScoreFixtures.h"
#include "edit/MeasureCommands.h"
#include "edit/NoteEntry.h"
#include "edit/StaffMarks.h"
#include "edit/SymbolPlacement.h"
#include "layout/MeasureStart.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/CursorTag.h"
#include "model/PlacingRange.h"
#include "model/RecordOps.h"
#include "model/ScoreFile.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "render/PageFrame.h"
#include "render/PageSymbols.h"
#include "render/RecordingTarget.h"
#include "render/RiseFlow.h"

#include <algorithm>
#include <functional>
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
    render::FlowPages(w.score, w.view); // as the window shows it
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

namespace {

// A lead sheet of nine bars, three to a line on a canvas 600 wide: low A3s
// with their stems down on the first line, a name over the second line's
// first bar and one over the first bar, over notes inside the staff.
struct SheetWindow
{
    Score score = test::MakeScore(1, 9);
    ScoreView view;
    UndoSnapshot snapshot;

    SheetWindow()
    {
        layout::SetScaleUnits(view, 1.0);
        view.CanvasReady = -1;
        view.CanvasWidth = 600;
        view.CanvasHeight = 1311;
        for (int16_t m = 1; m <= 9; ++m)
            for (int i = 0; i < 3; ++i) {
                const int32_t e = test::AppendNote(score, 1, m, 0.3f + 1.2f * float(i), SymNoteQuarter, 57);
                test::NoteAt(score, e).Y = m <= 3 ? 2.0f : -4.0f; // A3, D5
                test::NoteAt(score, e).StemDown = m <= 3 ? 1 : 0;
            }
        for (const int16_t m : {1, 4}) {
            test::AppendSymbol(score, 1, m, 0.3f, SymChord, -9);
            score.SymbolData.back().ArgB = 4; // Cm7
        }
        // Filed measure by measure, as the editor keeps them.
        std::stable_sort(score.ScoreData.begin() + 1, score.ScoreData.end(),
                         [](const ScoreElement &a, const ScoreElement &b) { return a.Measure < b.Measure; });
        for (int16_t m = 1; m <= 9; ++m)
            SortMeasureElements(score, m);
        SetMeasureFirstElements(score);
        RebuildStaffMeasureData(score);
        render::FlowPages(score, view);
    }

    // The page as the window draws it.
    std::string Drawing()
    {
        render::RecordingTarget target(600, 1311);
        render::PageSymbolsWindow window;
        render::DrawPageFrame(score, view, render::kRenderScreen, target, 1);
        render::DrawPageSymbols(render::RenderMode::Canvas, target, 1, score, view, window);
        return target.ToJson();
    }
};

} // namespace

// After a change the page is the flow of the score as it now stands: a
// high note entered under the second line's name moves that line down, and
// names crowded into a bar draw it wider; undone, or taken back by another
// edit, the page is drawn as it was before the edit, nothing the flow (or
// the drawing after the edit) planned for it kept.
TEST(EditScope, AnEditTakenBackLeavesThePageAsItWasBeforeIt)
{
    struct Case
    {
        const char *name;
        std::function<edit::EditResult(SheetWindow &)> edit;
    };
    const std::vector<Case> cases = {
        {"a high note under a name",
         [](SheetWindow &w) {
             edit::NoteToolState tool;
             return edit::InsertDefaultElement(
                 w.score, w.view, test::ToolWindow::At(SymNoteQuarter, 1.5f, 4, 1, -15, 84), tool);
         }},
        {"names crowded into a bar",
         [](SheetWindow &w) {
             edit::EditResult r;
             for (const float x : {0.8f, 1.3f, 1.8f}) {
                 edit::ChordChoice chord;
                 chord.ChordIndex = 28; // F#m7
                 r = edit::PlaceChordSymbol(w.score, test::ToolWindow::At(SymChord, x, 2, 1, -9), chord);
             }
             return r;
         }},
    };
    for (const Case &c : cases)
        for (const bool undo : {true, false}) {
            const std::string label = std::string(c.name) + (undo ? ", undone" : ", edited back");
            SheetWindow w;
            ASSERT_EQ(w.view.PageData[1].LineFirstMeasure[2], 4) << label;
            const Score score = w.score;
            const std::string before = w.Drawing();
            ASSERT_TRUE(
                edit::RunEdit(w.score, w.view, w.snapshot, nullptr, [&] { return c.edit(w); }).Changed)
                << label;
            ASSERT_TRUE(w.Drawing() != before) << label;
            if (undo) {
                ASSERT_TRUE(edit::UndoChange(w.score, w.view, w.snapshot)) << label;
            } else {
                edit::RunEdit(w.score, w.view, w.snapshot, nullptr, [&] {
                    w.score = score;
                    edit::EditResult r;
                    r.Changed = true;
                    return r;
                });
            }
            EXPECT_TRUE(w.Drawing() == before) << label;
            ScoreView fresh = w.view;
            render::FlowPages(w.score, fresh);
            EXPECT_EQ(w.view.PageData, fresh.PageData) << label;
            EXPECT_EQ(w.view.PageRooms, fresh.PageRooms) << label;
        }
}
