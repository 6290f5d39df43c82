// The main window's selection commands reach the score window's edit scope:
// the palette relays and menu handlers change the selection's records, mark
// the score modified and are undone by the undo command.
#include "ShellFixture.h"
#include "common/ScoreFixtures.h"
#include "model/CopyPaste.h"
#include "model/SymbolCodes.h"

using namespace shelltest;
using tavrino::shell::ScoreForm;

namespace {

// Each test starts from a real score window whose staff 1, bar 1 holds three eighth notes, with
// the modified flag cleared.
class SelectionCommandsTest : public ShellTest
{
protected:
    ScoreForm *w = nullptr;
    // Element indices returned by AppendNote, used to index ScoreData; Note() follows each one to
    // its note record.
    std::vector<int32_t> eighths;

    void SetUp() override
    {
        ShellTest::SetUp();
        StartMain();
        // Must come before AddNewScoreWindow, which builds the score from the hand-over values.
        SetNewScoreValues(1, 10);
        w = AddNewScoreWindow();
        // One eighth per column, at x 0.5, 1.5 and 2.5.
        for (float x : {0.5f, 1.5f, 2.5f})
            eighths.push_back(tavrino::test::AppendNote(w->Score(), 1, 1, x, tavrino::model::SymNoteEighth));
        // Cleared after the notes are appended, so a test sees only what its own command sets.
        w->Score().ScoreModified = 0;
    }

    // Writes the selected mark straight onto each eighth's element; the loop below calls it before
    // every command so each case starts from the same selection.
    void SelectEighths()
    {
        for (int32_t e : eighths)
            w->Score().ScoreData[std::size_t(e)].Mark = tavrino::model::kMarkSelected;
    }
    // The reference points into NoteData and is only good until that vector grows.
    const tavrino::model::ScoreNote &Note(int32_t e) const
    {
        return w->Score().NoteData[std::size_t(w->Score().ScoreData[std::size_t(e)].NoteIndex)];
    }
};

} // namespace

TEST_F(SelectionCommandsTest, CommandsChangeTheSelectionAndUndoGoesBack)
{
    struct Case
    {
        const char *command;
        std::function<bool(const tavrino::model::ScoreNote &)> done;
    };
    // Each command is paired with what it must leave on every selected eighth: the tuplet commands
    // also rewrite the duration, to 120 for a tuplet and 40 for a triplet.
    const Case cases[] = {
        {"mnu_Stem_Down_Click", [](const auto &n) { return n.StemDown == 1; }},
        {"RelayStaccato", [](const auto &n) { return n.Staccato == 1; }},
        {"RelayTenuto", [](const auto &n) { return n.Tenuto == 1; }},
        {"RelayAccent", [](const auto &n) { return n.Accent == 1; }},
        {"RelayTuplet", [](const auto &n) { return n.TupletFlag == 1 && n.Duration == 120; }},
        {"RelayTriplet", [](const auto &n) { return n.TupletFlag == 2 && n.Duration == 40; }},
    };
    for (const Case &c : cases) {
        SelectEighths();
        // A copy of every note record, compared whole after the undo.
        const auto before = w->Score().NoteData;
        w->Score().ScoreModified = 0;
        // RunCommand returns false for a command name it does not handle, so that is checked
        // before the records.
        ASSERT_TRUE(main->RunCommand(QString::fromUtf8(c.command))) << c.command;
        for (int32_t e : eighths)
            EXPECT_TRUE(c.done(Note(e))) << c.command;
        // A command that changes the score leaves ScoreModified at -1.
        EXPECT_EQ(w->Score().ScoreModified, -1) << c.command;
        main->RunCommand(QStringLiteral("mnu_Undo_Click"));
        EXPECT_EQ(w->Score().NoteData, before) << c.command;
    }
    // None of the six commands raised a message box.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SelectionCommandsTest, CopyMarksTheSelectionAndUndoSelectsItAgain)
{
    SelectEighths();
    main->RunCommand(QStringLiteral("mnu_COpy_Click"));
    for (int32_t e : eighths)
        EXPECT_EQ(w->Score().ScoreData[std::size_t(e)].Mark, tavrino::model::kMarkCopy);
    main->RunCommand(QStringLiteral("mnu_Undo_Click"));
    // Copy turns the selection's marks into copy marks; undoing the copy restores the selected
    // marks.
    for (int32_t e : eighths)
        EXPECT_EQ(w->Score().ScoreData[std::size_t(e)].Mark, tavrino::model::kMarkSelected);
}
