/*
 * Tests the selection commands: stem direction, articulation toggles, copy marking and tuplet
 * grouping, each acting on elements whose Mark is kMarkSelected. Window builds a flowed two-staff,
 * four-measure score with the cursor on staff 1, measure 1. It runs commands through RunEdit with
 * one UndoSnapshot, so undo and the modified flag can be checked. Commands return an EditResult:
 * Changed when data changed, and Redraw even when nothing did.
 */
#include "edit/SelectionCommands.h"

#include "common/ScoreFixtures.h"
#include "edit/EditScope.h"
#include "edit/Tuplets.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/UndoSnapshot.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;

namespace {

void Select(Score &score, std::initializer_list<int32_t> elements)
{
    // The numbers are ScoreData positions, as returned by AppendNote.
    for (int32_t e : elements)
        score.ScoreData[std::size_t(e)].Mark = kMarkSelected;
}

// A flowed two-staff score with the selection commands run in an edit scope.
struct Window
{
    Score score = test::MakeScore(2, 4);
    ScoreView view;
    UndoSnapshot snapshot;
    // Counts the calls of the display callback handed to RunEdit.
    int shown = 0;

    Window()
    {
        view.CurrentStaff = 1;
        view.CurrentMeasure = 1;
        view.CanvasReady = -1;
        view.CursorTag = MakeCursorTag(1, 1, 0.5f, 1);
        layout::LayoutPages(score, view);
    }

    edit::EditOutcome Edit(const std::function<edit::EditResult()> &op)
    {
        // RunEdit gets the score, the view, this window's snapshot, the counting callback and the
        // command. The last test shows it sets ScoreModified and allows undo only when the command
        // reports Changed.
        return edit::RunEdit(
            score, view, snapshot, [this](const edit::EditOutcome &) { ++shown; }, op);
    }
};

} // namespace

TEST(SelectionCommands, StemsChangeOnSelectedNotesAndRestsOnly)
{
    Score score = test::MakeScore(1, 1);
    const int32_t note = test::AppendNote(score, 1, 1, 0.5f, SymNoteQuarter);
    const int32_t rest = test::AppendNote(score, 1, 1, 1.5f, SymRestQuarter);
    const int32_t grace = test::AppendNote(score, 1, 1, 2.5f, SymGraceEighth);
    const int32_t other = test::AppendNote(score, 1, 1, 3.5f, SymNoteQuarter);
    Select(score, {note, rest, grace});

    // A value of 1 sets StemDown on the selected note and rest only. The selected grace note keeps
    // 0, as does the unselected note.
    EXPECT_TRUE(edit::SetSelectedStems(score, 1).Changed);
    EXPECT_EQ(test::NoteAt(score, note).StemDown, 1);
    EXPECT_EQ(test::NoteAt(score, rest).StemDown, 1);
    EXPECT_EQ(test::NoteAt(score, grace).StemDown, 0);
    EXPECT_EQ(test::NoteAt(score, other).StemDown, 0) << "not selected";

    // Nothing to change gives Changed false, but Redraw stays true.
    const edit::EditResult again = edit::SetSelectedStems(score, 1);
    EXPECT_FALSE(again.Changed) << "already down";
    EXPECT_TRUE(again.Redraw);
    EXPECT_TRUE(edit::SetSelectedStems(score, 0).Changed);
    EXPECT_EQ(test::NoteAt(score, note).StemDown, 0);
    EXPECT_EQ(test::NoteAt(score, rest).StemDown, 0);
}

TEST(SelectionCommands, ArticulationsToggleEachNoteOnItsOwn)
{
    using Flag = uint8_t ScoreNote::*;
    struct Case
    {
        edit::Articulation mark;
        Flag field;
    };
    // A pointer to member lets one loop check the three flags the same way.
    for (const Case c : {Case{edit::Articulation::Staccato, &ScoreNote::Staccato},
                         Case{edit::Articulation::Tenuto, &ScoreNote::Tenuto},
                         Case{edit::Articulation::Accent, &ScoreNote::Accent}}) {
        Score score = test::MakeScore(1, 1);
        const int32_t plain = test::AppendNote(score, 1, 1, 0.5f);
        const int32_t marked = test::AppendNote(score, 1, 1, 1.0f);
        const int32_t grace = test::AppendNote(score, 1, 1, 1.5f, SymGraceQuarter);
        const int32_t rest = test::AppendNote(score, 1, 1, 2.0f, SymRestEighth);
        test::NoteAt(score, marked).*c.field = 1;
        Select(score, {plain, marked, grace, rest});
        const std::vector<ScoreNote> before = score.NoteData;

        // Each selected note flips on its own: plain and grace go from 0 to 1, and marked goes
        // from 1 to 0. The rest stays 0, so a second toggle restores NoteData exactly.
        EXPECT_TRUE(edit::ToggleSelectedArticulation(score, c.mark).Changed);
        EXPECT_EQ(test::NoteAt(score, plain).*c.field, 1);
        EXPECT_EQ(test::NoteAt(score, marked).*c.field, 0) << "a mixed selection ends inverted";
        EXPECT_EQ(test::NoteAt(score, grace).*c.field, 1);
        EXPECT_EQ(test::NoteAt(score, rest).*c.field, 0) << "rests never take the mark";

        edit::ToggleSelectedArticulation(score, c.mark);
        EXPECT_EQ(score.NoteData, before) << "toggled twice";
    }
}

TEST(SelectionCommands, ArticulationOnRestsOnlyChangesNothingButRedraws)
{
    Score score = test::MakeScore(1, 1);
    Select(score, {test::AppendNote(score, 1, 1, 0.5f, SymRestQuarter)});
    const edit::EditResult r = edit::ToggleSelectedArticulation(score, edit::Articulation::Staccato);
    EXPECT_FALSE(r.Changed);
    EXPECT_TRUE(r.Redraw);
}

TEST(SelectionCommands, CopyMarksTheStaffMetFirstAndDropsTheRest)
{
    Score score = test::MakeScore(2, 2);
    const int32_t a = test::AppendNote(score, 2, 1, 0.5f);
    const int32_t b = test::AppendNote(score, 1, 1, 0.5f);
    const int32_t c = test::AppendNote(score, 2, 2, 0.5f);
    const int32_t leftover = test::AppendNote(score, 2, 2, 1.5f);
    const int32_t untouched = test::AppendNote(score, 1, 2, 1.5f);
    Select(score, {a, b, c});
    score.ScoreData[std::size_t(leftover)].Mark = kMarkCopy; // from an earlier copy

    // The staff of the first selected element in list order wins: a is on staff 2. Selected
    // elements on other staves are dropped to kMarkNone. Elements already marked for copy keep
    // their mark. A second call finds no selection left and reports no change.
    EXPECT_TRUE(edit::MarkSelectionForCopy(score).Changed);
    auto mark = [&](int32_t e) { return score.ScoreData[std::size_t(e)].Mark; };
    EXPECT_EQ(mark(a), kMarkCopy);
    EXPECT_EQ(mark(b), kMarkNone) << "another staff";
    EXPECT_EQ(mark(c), kMarkCopy);
    EXPECT_EQ(mark(leftover), kMarkCopy);
    EXPECT_EQ(mark(untouched), kMarkNone);
    EXPECT_FALSE(edit::MarkSelectionForCopy(score).Changed) << "copied already";
}

TEST(SelectionCommands, EachCommandIsUndoneExactlyAndNothingChangedTakesNoSnapshot)
{
    using Command = std::function<edit::EditResult(Window &)>;
    // Each command runs on three selected eighths on staff 1, measure 1, next to one unselected
    // note on staff 2.
    const std::vector<std::pair<const char *, Command>> commands = {
        {"stem down", [](Window &w) { return edit::SetSelectedStems(w.score, 1); }},
        {"staccato",
         [](Window &w) { return edit::ToggleSelectedArticulation(w.score, edit::Articulation::Staccato); }},
        {"tenuto",
         [](Window &w) { return edit::ToggleSelectedArticulation(w.score, edit::Articulation::Tenuto); }},
        {"accent",
         [](Window &w) { return edit::ToggleSelectedArticulation(w.score, edit::Articulation::Accent); }},
        {"copy", [](Window &w) { return edit::MarkSelectionForCopy(w.score); }},
        {"triplet", [](Window &w) { return edit::GroupTuplets(w.score, w.view, edit::TupletKind::Triplet); }},
    };
    for (const auto &[name, command] : commands) {
        Window w;
        std::vector<int32_t> notes;
        for (float x : {0.5f, 1.5f, 2.5f})
            notes.push_back(test::AppendNote(w.score, 1, 1, x, SymNoteEighth));
        test::AppendNote(w.score, 2, 1, 0.5f);
        for (int32_t e : notes)
            w.score.ScoreData[std::size_t(e)].Mark = kMarkSelected;
        const std::vector<ScoreElement> elements = w.score.ScoreData;
        const std::vector<ScoreNote> records = w.score.NoteData;

        // Through RunEdit a change sets ScoreModified to -1. Undo then restores both element and
        // note lists to exactly their state before the command.
        const edit::EditOutcome o = w.Edit([&] { return command(w); });
        ASSERT_TRUE(o.Changed) << name;
        EXPECT_EQ(w.score.ScoreModified, -1) << name;
        ASSERT_TRUE(Undo(w.score, w.view, w.snapshot)) << name;
        EXPECT_EQ(w.score.ScoreData, elements) << name;
        EXPECT_EQ(w.score.NoteData, records) << name;

        // Without a selection nothing changes: no snapshot, not modified.
        UnselectAll(w.score, w.view);
        w.score.ScoreModified = 0;
        const std::vector<ScoreNote> unselected = w.score.NoteData;
        EXPECT_FALSE(w.Edit([&] { return command(w); }).Changed) << name;
        EXPECT_EQ(w.score.ScoreModified, 0) << name;
        EXPECT_EQ(w.view.UndoAvailable, 0) << name;
        EXPECT_EQ(w.score.NoteData, unselected) << name;
    }
}
