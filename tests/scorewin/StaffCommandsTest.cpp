// The staff commands on a real score window: the add-staff, settings and
// delete dialogs, the key-change command and the automatic accompaniment,
// each dialog answered by the test.
#include "common/Controls.h"
#include "common/ScoreFixtures.h"
#include "dialogs/KeyChangeForm.h"
#include "dialogs/StaffControls.h"
#include "dialogs/StaffDialogs.h"
#include "model/CursorTag.h"
#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"
#include "model/SymbolCodes.h"
#include "scorewin/ScoreWindowFixture.h"
#include "staves/AutoAccomp.h"
#include "staves/StaffEdit.h"
#include "uibase/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <map>
#include <tuple>
#include <vector>

using namespace scorewintest;
using tavrino::shell::AddStaffForm;
using tavrino::shell::AutoGenForm;
using tavrino::shell::InstrumentForm;
using tavrino::shell::KeyChangeForm;
using tavrino::shell::ScoreForm;
using tavrino::test::Control;

namespace {

// Each test makes a window with the given number of staves and clears ScoreModified, so any change
// it asserts comes from the command.
class StaffCommandsTest : public ScoreWindowTest
{
protected:
    ScoreForm *Window(int staves)
    {
        SetNewScoreValues(staves, 10);
        ScoreForm *w = AddNewScoreWindow();
        w->Score().ScoreModified = 0;
        return w;
    }
};

} // namespace

TEST_F(StaffCommandsTest, AddStaffIsOneUndoableModifyingEdit)
{
    ScoreForm *w = Window(3);
    // Only the add-staff form is driven; any other dialog returns its own result untouched.
    driveDialog = [](QDialog &d) {
        if (auto *f = qobject_cast<AddStaffForm *>(&d)) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("코드 자동 생성을 위한 보표(Staff) 추가 화면"));
            // Index 3 for three staves matches ProposedNewStaff giving channel 2 for two staves in
            // the next test.
            EXPECT_EQ(Control<QComboBox>(*f, "ChannelCombo")->currentIndex(), 3);
            // Draw option 1 adds two staves: the count goes from 3 to 5, with clefs -1 and -2.
            Control<QRadioButton>(*f, "StaffDrawOption_1")->click();
            f->Command1_Click();
        }
    };
    EXPECT_TRUE(w->CallOperation(QStringLiteral("보표추가처리"), {}));
    ASSERT_EQ(w->Score().StaffDataCount, 5);
    EXPECT_EQ(w->Score().StaffData[4].Clef, -1);
    EXPECT_EQ(w->Score().StaffData[5].Clef, -2);
    EXPECT_NE(w->Score().ScoreModified, 0);

    driveDialog = [](QDialog &d) {
        if (auto *f = qobject_cast<AddStaffForm *>(&d))
            f->Command2_Click();
    };
    w->CallOperation(QStringLiteral("보표추가처리"), {});
    EXPECT_EQ(w->Score().StaffDataCount, 5);
    // One Undo goes from 5 back to 3 staves: the double add was one step, and the cancelled run
    // added none.
    w->Undo();
    EXPECT_EQ(w->Score().StaffDataCount, 3) << "a cancelled dialog left the undo step alone";
}

// scoretool's accompaniment adds, without the dialog, the staff the dialog
// hands over when confirmed as it opens.
TEST_F(StaffCommandsTest, AddStaffDialogAsItOpensHandsOverTheProposedStaff)
{
    ScoreForm *w = Window(2);
    // Staff 1's octave shift is set to 7 to show that the proposal copies staff 1.
    w->Score().StaffData[1].OctaveShift = 7; // carried from staff 1's copy
    const tavrino::model::ScoreStaff proposed = tavrino::staves::ProposedNewStaff(w->Score());
    EXPECT_EQ(proposed.Channel, 2);
    driveDialog = [](QDialog &d) {
        if (auto *f = qobject_cast<AddStaffForm *>(&d))
            f->Command1_Click();
    };
    w->CallOperation(QStringLiteral("보표추가처리"), {});
    ASSERT_EQ(w->Score().StaffDataCount, 3);
    // The staff handed over equals the one ProposedNewStaff computes from the same score.
    EXPECT_TRUE(tavrino::model::TheScoreInfoHandOver().StaffTable[1] == proposed);
}

TEST_F(StaffCommandsTest, SettingsAndDeletionActOnTheCursorStaffOnly)
{
    ScoreForm *w = Window(2);
    // Staff 5 in a two-staff score puts the cursor outside every staff.
    w->View().CursorTag = tavrino::model::MakeCursorTag(5, 1, 0.5f, 1);
    driveDialog = [](QDialog &d) {
        if (auto *f = qobject_cast<InstrumentForm *>(&d)) {
            // Both buttons are pressed in one dialog run, so settings and deletion are each tried
            // on the bad cursor.
            f->Command1_Click();
            f->DeleteCommand_Click();
        }
    };
    w->CallOperation(QStringLiteral("악기변경"), {});
    w->CallOperation(QStringLiteral("보표삭제처리"), {});
    EXPECT_EQ(w->Score().StaffDataCount, 2) << "outside the staves: refused";
    EXPECT_EQ(w->Score().ScoreModified, 0);
    // Every box raised carries the out-of-range text; the loop also passes when no box was raised.
    for (const auto &b : boxes.boxes())
        EXPECT_EQ(b.text, QStringLiteral("현재 스태프(보표)의 범위를 벗어났습니다"));

    w->View().CursorTag = tavrino::model::MakeCursorTag(2, 1, 0.5f, 1);
    driveDialog = [](QDialog &d) {
        if (auto *f = qobject_cast<InstrumentForm *>(&d)) {
            Control<QComboBox>(*f, "SelectInstrument")->setCurrentIndex(40);
            // A channel of 99 typed in the box is stored as 15.
            Control<QLineEdit>(*f, "ChannelText")->setText(QStringLiteral("99"));
            f->Command1_Click();
        }
    };
    w->CallOperation(QStringLiteral("악기변경"), {});
    EXPECT_EQ(w->Score().StaffData[2].Program, 40);
    EXPECT_EQ(w->Score().StaffData[2].Channel, 15) << "limited to 0..15";
    EXPECT_NE(w->Score().ScoreModified, 0);

    // The recorder answers Yes to the deletion's confirmation box.
    boxes.setAnswer(tavrino::platform::MsgAnswer::Yes);
    driveDialog = [](QDialog &d) {
        if (auto *f = qobject_cast<InstrumentForm *>(&d)) {
            // In the deletion dialog, the settings button Command1 is hidden.
            EXPECT_FALSE(Control<QPushButton>(*f, "Command1")->isVisibleTo(f));
            f->DeleteCommand_Click();
        }
    };
    w->CallOperation(QStringLiteral("보표삭제처리"), {});
    EXPECT_EQ(w->Score().StaffDataCount, 1);
}

TEST_F(StaffCommandsTest, KeyChangeArmsTheToolAndShowsTheHint)
{
    ScoreForm *w = Window(1);
    driveDialog = [](QDialog &d) {
        if (auto *f = qobject_cast<KeyChangeForm *>(&d)) {
            // Key 3 picked here comes back through TheDialogHandOver as KeyChangeKey.
            f->Image1_Click(3);
            f->Command1_Click();
        }
    };
    w->CallOperation(QStringLiteral("조옮김처리"), {});
    EXPECT_EQ(tavrino::model::TheDialogHandOver().KeyChangeKey, 3);
    auto *label = w->findChild<QLabel *>(QStringLiteral("조옮김Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("조 옮김 시작마디 설정"));
    EXPECT_FALSE(label->isHidden());
}

TEST_F(StaffCommandsTest, AccompanimentAddsItsStaffAndAsksForTuplets)
{
    ScoreForm *w = Window(1);
    // A chord symbol four beats long at measure 1, x 0.5, marked with the chord source so the
    // accompaniment reads it.
    const int32_t e = tavrino::test::AppendSymbol(w->Score(), 1, 1, 0.5f);
    auto &sym = w->Score().SymbolData[std::size_t(w->Score().ScoreData[std::size_t(e)].SymbolIndex)];
    sym.Source = tavrino::staves::kChordSource;
    sym.ChordBeats = 4.0f;
    w->View().CursorTag = tavrino::model::MakeCursorTag(1, 1, 0.5f, 1);
    driveDialog = [](QDialog &d) {
        // The add-staff dialog is confirmed as it opens, so the staff the accompaniment needs is
        // added.
        if (auto *f = qobject_cast<AddStaffForm *>(&d))
            f->Command1_Click();
        else if (auto *g = qobject_cast<AutoGenForm *>(&d)) {
            EXPECT_EQ(Control<QRadioButton>(*g, "POption_8")->text(), QStringLiteral("9. 슬로우락"))
                << "numbered as in the chord dialog";
            // Radio POption_8 is the ninth pattern, since its label is numbered from 1.
            g->POption_Click(8);
            g->Command1_Click();
        }
    };
    w->CallOperation(QStringLiteral("코드자동생성"), {});
    ASSERT_EQ(w->Score().StaffDataCount, 2);
    EXPECT_EQ(w->Score().StaffData[2].AccompFlag, 1);
    int notes = 0;
    for (const auto &el : w->Score().ScoreData)
        notes += el.Kind == 1 && el.Staff == 2;
    // The four-beat chord gives 12 notes, four triplets of three, as the maps below show.
    EXPECT_EQ(notes, 12);
    // The triplet pattern: every three notes one triplet of its own, bracket on its last.
    std::map<int32_t, int> members, brackets;
    for (const auto &el : w->Score().ScoreData) {
        if (el.Kind != 1 || el.Staff != 2)
            continue;
        const auto &n = w->Score().NoteData[std::size_t(el.NoteIndex)];
        EXPECT_EQ(n.TupletFlag, 2);
        ++members[n.TupletId];
        // Brackets are summed per triplet, so a count of 1 means exactly one note carries it.
        brackets[n.TupletId] += n.TupletBracket;
    }
    EXPECT_EQ(members, (std::map<int32_t, int>{{1, 3}, {2, 3}, {3, 3}, {4, 3}}));
    EXPECT_EQ(brackets, (std::map<int32_t, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    // The run asked nothing through message boxes.
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // The staff it added and the notes are one edit: one Undo takes both back.
    w->CallOperation(QStringLiteral("Undo"), {});
    EXPECT_EQ(w->Score().StaffDataCount, 1);
    for (const auto &el : w->Score().ScoreData)
        EXPECT_FALSE(el.Kind == 1 && el.Staff == 2);
}

TEST_F(StaffCommandsTest, AccompanimentRunAgainReplacesItsNotesInOneUndoStep)
{
    ScoreForm *w = Window(2);
    // Staff 2 is already marked as accompaniment, so no add-staff dialog is needed and the notes
    // go into this staff.
    w->Score().StaffData[2].AccompFlag = 1;
    const int32_t e = tavrino::test::AppendSymbol(w->Score(), 1, 1, 0.5f);
    auto &sym = w->Score().SymbolData[std::size_t(w->Score().ScoreData[std::size_t(e)].SymbolIndex)];
    sym.Source = tavrino::staves::kChordSource;
    sym.ChordBeats = 4.0f;
    // The hand-entered note in measure 2 must survive both runs; it is the 1 in 8 + 1.
    tavrino::test::AppendNote(w->Score(), 2, 2, 1.0f); // entered by hand in the next measure
    w->View().CursorTag = tavrino::model::MakeCursorTag(1, 1, 0.5f, 1);
    driveDialog = [](QDialog &d) {
        if (auto *g = qobject_cast<AutoGenForm *>(&d))
            g->Command1_Click();
    };
    // Staff 2's notes: code, measure, x and key.
    const auto notes = [w] {
        std::vector<std::tuple<int, int16_t, float, int>> out;
        for (const auto &el : w->Score().ScoreData)
            if (el.Kind == 1 && el.Staff == 2) {
                const auto &n = w->Score().NoteData[std::size_t(el.NoteIndex)];
                out.emplace_back(n.Code, el.Measure, el.X, n.Key);
            }
        return out;
    };
    w->CallOperation(QStringLiteral("코드자동생성"), {});
    const auto once = notes();
    // Eight eighths from the chord plus the hand-entered note.
    ASSERT_EQ(once.size(), 8u + 1u);

    w->Score().ScoreModified = 0;
    w->CallOperation(QStringLiteral("코드자동생성"), {});
    // The second run replaces its earlier notes instead of adding eight more.
    EXPECT_EQ(notes(), once) << "the measure plays its eight eighths once";
    EXPECT_EQ(w->Score().ScoreModified, -1);

    // The second run is one step: Undo gives back the first run's notes, not
    // the measure emptied of them.
    w->CallOperation(QStringLiteral("Undo"), {});
    // The Undo restores the first run's notes, not a measure cleared by the second run.
    EXPECT_EQ(notes(), once);
}
