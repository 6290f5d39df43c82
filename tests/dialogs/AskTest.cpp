// Each dialog's Ask: the dialog shown through the runner, driven as a user
// would, and the value it hands back for OK and for cancel.
#include "common/Controls.h"
#include "common/FakeMainWindow.h"
#include "common/ScoreFixtures.h"
#include "dialogs/ChordForm.h"
#include "dialogs/ControlEffectForm.h"
#include "dialogs/FastSymbolForm.h"
#include "dialogs/FileInformationForm.h"
#include "dialogs/FontForm.h"
#include "dialogs/KeyChangeForm.h"
#include "dialogs/NewScoreWizard.h"
#include "dialogs/RepeatForm.h"
#include "dialogs/SelectInstrumentForm.h"
#include "dialogs/StaffControls.h"
#include "dialogs/StaffDialogs.h"
#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"
#include "platform/MessageBox.h"
#include "uibase/PaletteState.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace tavrino::shell;
using tavrino::model::TheDialogHandOver;
using tavrino::model::TheScoreInfoHandOver;
using tavrino::test::Control;

namespace {

using Drive = std::function<void(QDialog &)>;

// Shows nothing: calls `drive` on the dialog as the user's answer.
ModalRunner Runner(Drive drive)
{
    // The dialog is never shown modally: its result is whatever the drive left in it, Accepted
    // after an OK click, and Rejected after cancel, after the close box, or when nothing closed
    // it, since QDialog::result() starts at 0.
    return [drive = std::move(drive)](QDialog &d) {
        // An empty Drive leaves the dialog untouched instead of throwing std::bad_function_call.
        if (drive)
            drive(d);
        return d.result();
    };
}

// The dialog as Form, for the driving step.
template <typename Form> Form &As(QDialog &d)
{
    // qobject_cast gives null when another dialog came; the object name in the failure message
    // tells which one.
    auto *form = qobject_cast<Form *>(&d);
    EXPECT_NE(form, nullptr) << d.objectName().toStdString();
    return *form;
}

// Clicks one of the dialog's buttons (a member function of its form).
template <typename Form> Drive Click(void (Form::*button)())
{
    // A wrong dialog is reported as a test failure rather than dereferenced, and the click is
    // skipped.
    return [button](QDialog &d) {
        if (auto *form = qobject_cast<Form *>(&d))
            (form->*button)();
        else
            ADD_FAILURE() << "not the expected dialog: " << d.objectName().toStdString();
    };
}

// Runs `first` on the dialog, then `second`.
Drive Then(Drive first, Drive second)
{
    // The order matters: the choice is made on the still-open dialog, and only then does the
    // cancel or close box end it.
    return [first = std::move(first), second = std::move(second)](QDialog &d) {
        first(d);
        second(d);
    };
}

// Shown first so that close() acts on an open window, as the user's close box would.
void CloseBox(QDialog &d)
{
    d.show();
    d.close();
}

// Hand-over values that read as a confirmed answer of every dialog: an Ask
// that forgot its preset would return them.
void LeaveConfirmedLookingRecord()
{
    // Written before each cancelled Ask: an Ask that read the record instead of presetting it
    // would find a valid-looking answer in every field and return a value.
    auto &dialogs = TheDialogHandOver();
    dialogs.DialogResult = 7;
    dialogs.DialogParam1 = 3;
    dialogs.DialogParam2 = 5;
    // The same number a confirmed dynamics dialog hands over for its preselected mark, as the
    // dynamics test shows.
    dialogs.DynamicsResult = -21328;
    dialogs.KeyChangeKey = 4;
}

// Each test starts from tool 22, so a test can check whether a dialog selected a tool, and from a
// fresh score made by MakeScore(2, 2).
class AskTest : public ::testing::Test
{
protected:
    void SetUp() override { ThePaletteState().CurrentInputSymbol = 22; }
    // Records the message boxes shown during a test and answers them Yes until setAnswer changes
    // the answer.
    tavrino::platform::MsgRecorder boxes{tavrino::platform::MsgAnswer::Yes};
    tavrino::model::Score score = tavrino::test::MakeScore(2, 2);
};

} // namespace

TEST_F(AskTest, CancelCloseBoxAndNoAnswerReturnNoChoice)
{
    struct Case
    {
        // Names the case in failure messages.
        const char *dialog;
        // Runs the Ask through the runner; true when it returned a choice.
        std::function<bool(const ModalRunner &)> ask;
        Drive choose; // a choice made before cancelling
        Drive cancel; // the dialog's cancel button
    };
    // The staff dialogs' lambdas capture this const reference, so no case can change the fixture's
    // score.
    const tavrino::model::Score &s = score;
    // For dialogs that have nothing to choose before cancelling.
    const Drive nothing = [](QDialog &) {};
    // The controller dialog appears twice: once with no preset and once preset to entry 64, which
    // has an entry of its own.
    const Case cases[] = {
        {"repeat", [](const ModalRunner &r) { return RepeatForm::Ask(r).has_value(); },
         [](QDialog &d) { As<RepeatForm>(d).RepeatOption_Click(9); }, Click(&RepeatForm::Command2_Click)},
        {"controller", [](const ModalRunner &r) { return ControlEffectForm::Ask(r).has_value(); }, nothing,
         Click(&ControlEffectForm::Command2_Click)},
        {"controller 64",
         [](const ModalRunner &r) { return ControlEffectForm::Ask(r, nullptr, 64).has_value(); }, nothing,
         Click(&ControlEffectForm::Command2_Click)},
        {"dynamics", [](const ModalRunner &r) { return FastSymbolForm::Ask(r).has_value(); },
         [](QDialog &d) { As<FastSymbolForm>(d).Image1_Click(5); }, Click(&FastSymbolForm::Command2_Click)},
        {"key", [](const ModalRunner &r) { return KeyChangeForm::Ask(r).has_value(); },
         [](QDialog &d) { As<KeyChangeForm>(d).Image1_Click(3); }, Click(&KeyChangeForm::Command2_Click)},
        {"chord", [](const ModalRunner &r) { return ChordForm::Ask(r, 8).has_value(); },
         [](QDialog &d) { As<ChordForm>(d).POption_Click(4); }, Click(&ChordForm::Command2_Click)},
        {"add staff", [&s](const ModalRunner &r) { return AddStaffForm::Ask(r, s, QString()).has_value(); },
         nothing, Click(&AddStaffForm::Command2_Click)},
        {"staff settings",
         [&s](const ModalRunner &r) { return InstrumentForm::Ask(r, s, 1, nullptr).has_value(); }, nothing,
         Click(&InstrumentForm::Command2_Click)},
        {"staff deletion",
         [&s](const ModalRunner &r) { return InstrumentForm::AskDeletion(r, s, 1).has_value(); }, nothing,
         Click(&InstrumentForm::Command2_Click)},
        {"accompaniment", [](const ModalRunner &r) { return AutoGenForm::Ask(r).has_value(); },
         [](QDialog &d) { As<AutoGenForm>(d).POption_Click(6); }, Click(&AutoGenForm::Command2_Click)},
        {"wizard page 1", [](const ModalRunner &r) { return FileInformationForm::Ask(r).has_value(); },
         nothing, Click(&FileInformationForm::Command2_Click)},
        {"wizard page 2", [](const ModalRunner &r) { return SelectInstrumentForm::Ask(r).has_value(); },
         [](QDialog &d) { As<SelectInstrumentForm>(d).AddInstrument_Click(); },
         Click(&SelectInstrumentForm::CancelCMD_Click)},
    };
    for (const Case &c : cases) {
        // Three answers for each dialog: its cancel button after the choice, the close box after
        // the choice, and the choice alone, which leaves the result Rejected because no button
        // ends the dialog.
        const std::pair<const char *, Drive> answers[] = {{"cancel", Then(c.choose, c.cancel)},
                                                          {"close box", Then(c.choose, CloseBox)},
                                                          {"no answer", c.choose}};
        for (const auto &[how, answer] : answers) {
            // Refreshed before every run, because a dialog may have overwritten the record during
            // the one before.
            LeaveConfirmedLookingRecord();
            EXPECT_FALSE(c.ask(Runner(answer))) << c.dialog << ", " << how;
        }
    }
    // Checked once after all 36 runs: none of them changed the tool set in SetUp.
    EXPECT_EQ(ThePaletteState().CurrentInputSymbol, 22) << "no cancelled dialog selects a tool";
}

TEST_F(AskTest, RepeatReturnsTheOptionAndTheFirstEndingsMeasuresAndKeepsTheRecord)
{
    // OK with no click hands back option 0 with one measure.
    auto choice = RepeatForm::Ask(Runner(Click(&RepeatForm::Command1_Click)));
    EXPECT_EQ(choice, (RepeatForm::Choice{0, 1})) << "the option OK takes without a click";

    choice = RepeatForm::Ask(Runner([](QDialog &d) {
        auto &form = As<RepeatForm>(d);
        // The measure count is typed before the option is clicked; it goes along with option 9 all
        // the same.
        Control<QLineEdit>(form, "eaText")->setText(QStringLiteral("3"));
        form.RepeatOption_Click(9);
        form.Command1_Click();
    }));
    // The choice holds the option first, then the measure count.
    EXPECT_EQ(choice, (RepeatForm::Choice{9, 3}));
    // The hand-over values stay the record of the last dialog.
    EXPECT_EQ(TheDialogHandOver().DialogResult, 9);
    EXPECT_EQ(TheDialogHandOver().DialogParam1, 3);
    EXPECT_EQ(ThePaletteState().CurrentInputSymbol, tavrino::model::SymRepeatTool);
}

TEST_F(AskTest, ControllerReturnsEntryNumberAndValue)
{
    struct Case
    {
        std::optional<int16_t> preset;
        const char *data; // typed into the data box, "" none
        ControlEffectForm::Choice expected;
    };
    // The preset is the entry to preselect; the expected choice is the entry, the controller
    // number and the data value, with data 127 when nothing is typed.
    const Case cases[] = {
        {std::nullopt, "", {1, 1, 127}},
        {10, "", {10, 10, 127}},
        {64, "40", {64, 64, 40}},
        {3, "", {1, 1, 127}}, // no entry of its own: the list stays on the first
    };
    for (const Case &c : cases) {
        const auto choice = ControlEffectForm::Ask(
            Runner([&c](QDialog &d) {
                auto &form = As<ControlEffectForm>(d);
                // An empty string has a zero first character, so nothing is typed into the data
                // box.
                if (*c.data)
                    Control<QLineEdit>(form, "FirstDataText")->setText(QString::fromUtf8(c.data));
                form.Command1_Click();
            }),
            nullptr, c.preset);
        // value_or(-1) labels the case without a preset in failure messages.
        ASSERT_TRUE(choice) << c.preset.value_or(-1);
        EXPECT_EQ(*choice, c.expected) << c.preset.value_or(-1);
    }
    EXPECT_EQ(ThePaletteState().CurrentInputSymbol, tavrino::model::SymController);
}

TEST_F(AskTest, DynamicsReturnsTheMarksSignedCharacter)
{
    // OK with no click hands back the preselected mark's signed code.
    EXPECT_EQ(FastSymbolForm::Ask(Runner(Click(&FastSymbolForm::Command1_Click))), -21328)
        << "pppp preselected";
    const auto glyph = FastSymbolForm::Ask(Runner([](QDialog &d) {
        // Mark 13 gives −21315, which is −21328 + 13.
        As<FastSymbolForm>(d).Image1_Click(13);
        As<FastSymbolForm>(d).Command1_Click();
    }));
    EXPECT_EQ(glyph, -21315) << "sfz";
    EXPECT_EQ(TheDialogHandOver().DynamicsResult, -21315);
}

TEST_F(AskTest, KeyReturnsTheAppliedKeyAndReleasesThePalettes)
{
    tavrino::test::FakeMainWindow main;
    // The window is passed so the key dialog can release its palettes.
    const auto key = KeyChangeForm::Ask(Runner([](QDialog &d) {
                                            auto &form = As<KeyChangeForm>(d);
                                            // The first OK comes before any key is chosen: it
                                            // shows one message box and the dialog stays open.
                                            form.Command1_Click(); // no key chosen yet: stays open
                                            form.Image1_Click(10);
                                            form.Command1_Click();
                                        }),
                                        &main);
    EXPECT_EQ(key, 10);
    // The one box is from the refused first OK; the second OK shows none.
    EXPECT_EQ(boxes.boxes().size(), 1);
    // Applying releases three palettes of the fake window.
    EXPECT_EQ(main.released.size(), 3u);
    EXPECT_EQ(TheDialogHandOver().KeyChangeKey, 10);
}

TEST_F(AskTest, ChordReturnsTheChordWithPatternStartAndBeats)
{
    const auto chord =
        ChordForm::Ask(Runner([](QDialog &d) {
                           auto &form = As<ChordForm>(d);
                           EXPECT_EQ(Control<QLabel>(form, "ChordLabel")->text(), QStringLiteral("D"));
                           // Pattern, start and beats are set through the form's own controls; the
                           // typed "2" and "3" come back as floats.
                           form.POption_Click(5);
                           Control<QLineEdit>(form, "NoteText")->setText(QStringLiteral("2"));
                           Control<QLineEdit>(form, "NoteText2")->setText(QStringLiteral("3"));
                           form.Command1_Click();
                       }),
                       8);
    ASSERT_TRUE(chord);
    EXPECT_EQ(chord->ChordIndex, 8);
    EXPECT_EQ(chord->Pattern, 5);
    EXPECT_EQ(chord->Start, 2.0f);
    EXPECT_EQ(chord->Beats, 3.0f);
}

// 100000 typed for the beats was handed on, offered again for the next
// chord and refused by the save; 40 digits gave infinity. A start or beat
// count out of range is refused with the dialog's words, its box showing
// the nearest number the dialog takes, which a second OK hands on.
TEST_F(AskTest, ChordRefusesAStartOrBeatsOutOfRangeAndOffersTheNearestNumber)
{
    // Box is the control typed into, Typed the text, Said the start of the refusal message, and
    // Nearest the text the box shows afterwards.
    const struct
    {
        const char *Box;
        const char *Typed;
        const char *Said;
        const char *Nearest;
    } cases[] = {
        {"NoteText2", "100000", "자동 생성할 박자는 0에서 1020 사이로 입력하세요", "1020"},
        {"NoteText2", "1234567890123456789012345678901234567890", "자동 생성할 박자는", "1020"},
        {"NoteText2", "-2", "자동 생성할 박자는", "0"},
        {"NoteText", "50000", "코드의 시작위치는 1에서 1020번째 박자 사이로 입력하세요", "1020"},
        {"NoteText", "0.5", "코드의 시작위치는", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        // Both hand-over values are preset away from every Nearest, so the checks below see only
        // what this Ask handed on.
        TheDialogHandOver().NewChordStart = 2.0f;
        TheDialogHandOver().NewChordBeats = 3.0f;
        // Boxes are counted from here because the recorder keeps those of earlier cases.
        const qsizetype before = boxes.boxes().size();
        bool refused = false;
        QString shown;
        // The drive presses OK twice: the first OK is refused and rewrites the box, and the second
        // hands on the rewritten number.
        const auto chord = ChordForm::Ask(Runner([&](QDialog &d) {
                                              auto &form = As<ChordForm>(d);
                                              auto *box = Control<QLineEdit>(form, c.Box);
                                              box->setText(QString::fromUtf8(c.Typed));
                                              form.Command1_Click();
                                              // Read between the two clicks: after the first OK,
                                              // the dialog must not be accepted.
                                              refused = d.result() != QDialog::Accepted;
                                              shown = box->text();
                                              form.Command1_Click();
                                          }),
                                          8);
        EXPECT_TRUE(refused);
        // Exactly one new box: the second OK accepts without any message.
        ASSERT_EQ(boxes.boxes().size(), before + 1);
        // Only the start of the message is compared, so cases with the same refusal need to give
        // only its opening words.
        EXPECT_TRUE(boxes.boxes().last().text.startsWith(QString::fromUtf8(c.Said)))
            << boxes.boxes().last().text.toStdString();
        EXPECT_EQ(shown.toStdString(), c.Nearest);
        ASSERT_TRUE(chord);
        // Nearest is parsed back to a float to compare with the returned start or beat count.
        const float nearest = std::stof(c.Nearest);
        // The returned chord carries the corrected number in the field of the box that was typed
        // into.
        EXPECT_EQ(std::string(c.Box) == "NoteText" ? chord->Start : chord->Beats, nearest);
        EXPECT_EQ(std::string(c.Box) == "NoteText" ? TheDialogHandOver().NewChordStart
                                                   : TheDialogHandOver().NewChordBeats,
                  nearest)
            << "the next chord is offered what was handed on";
    }
}

TEST_F(AskTest, FontReturnsTheFontTheDeleteButtonOrNeither)
{
    const tavrino::edit::FontPreset preset{"text", true, "Arial", 12.0f, 0, -1, 0};
    FontForm::Choice c = FontForm::Ask(Runner([](QDialog &d) {
                                           auto &form = As<FontForm>(d);
                                           // The preset text and style must show before anything
                                           // is changed.
                                           auto *stringText = Control<QLineEdit>(form, "StringText");
                                           EXPECT_EQ(stringText->text(), QStringLiteral("text"));
                                           EXPECT_EQ(form.ChosenStyle(), 1);
                                           stringText->setText(QStringLiteral("new"));
                                           // Colour 12 is chosen; the confirmed font carries
                                           // 0x0000FF.
                                           form.CLabel_Click(12);
                                           form.Command1_Click();
                                       }),
                                       preset);
    EXPECT_TRUE(c.Confirmed());
    EXPECT_EQ(c.Font.Text, "new");
    EXPECT_EQ(c.Font.FontName, "Arial");
    EXPECT_EQ(c.Font.FontSize, 12.0f);
    EXPECT_EQ(c.Font.Color, 0x0000FF);
    EXPECT_EQ(c.Font.Bold, -1);
    EXPECT_EQ(c.Font.Italic, 0);

    // Command3 is the delete button: the choice says Deleted and is not confirmed.
    c = FontForm::Ask(Runner(Click(&FontForm::Command3_Click)), preset);
    EXPECT_TRUE(c.Deleted);
    EXPECT_FALSE(c.Confirmed());

    // Cancel and the close box both give neither a font nor a deletion, with the font left empty.
    for (const Drive &cancel : {Click(&FontForm::Command2_Click), Drive(CloseBox)}) {
        c = FontForm::Ask(Runner(cancel), preset);
        EXPECT_FALSE(c.Deleted);
        EXPECT_FALSE(c.Confirmed());
        EXPECT_EQ(c.Font.FontName, "");
    }
}

TEST_F(AskTest, TextFontMakesOnlyAConfirmedFontTheDefault)
{
    tavrino::model::ScoreView view;
    // The view's default font before any dialog; only a confirmed answer may replace it.
    view.TextFontName = "바탕체";
    const tavrino::edit::TextFontValues text{"words", "굴림체", 14.0f, 0, 0, 0};
    // Delete leaves the view's default font untouched.
    FontForm::Choice c = AskTextFont(view, text, Runner(Click(&FontForm::Command3_Click)));
    EXPECT_TRUE(c.Deleted);
    EXPECT_EQ(view.TextFontName, "바탕체");

    // The dialog opens with the text values' words, and OK makes their font and size the view's
    // new default.
    c = AskTextFont(view, text, Runner([](QDialog &d) {
                        EXPECT_EQ(Control<QLineEdit>(As<FontForm>(d), "StringText")->text(),
                                  QStringLiteral("words"));
                        As<FontForm>(d).Command1_Click();
                    }));
    EXPECT_TRUE(c.Confirmed());
    EXPECT_EQ(c.Font.Text, "words");
    EXPECT_EQ(view.TextFontName, "굴림체");
    EXPECT_EQ(view.TextFontSize, 14.0f);
}

TEST_F(AskTest, AddStaffReturnsTheEntryOverACopyOfStaffOne)
{
    // Set on staff one before the Ask: a returned OctaveShift of 1 shows the entry was built over
    // a copy of staff one.
    score.StaffData[1].OctaveShift = 1; // no box of the dialog sets it
    const auto entry =
        AddStaffForm::Ask(Runner([](QDialog &d) {
                              auto &form = As<AddStaffForm>(d);
                              EXPECT_EQ(form.windowTitle(), QStringLiteral("보표 추가"));
                              Control<QLineEdit>(form, "VolumeText")->setText(QStringLiteral("80"));
                              form.Command1_Click();
                          }),
                          score, QStringLiteral("보표 추가"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Program, 24);
    EXPECT_EQ(entry->Velocity, 54);
    EXPECT_EQ(entry->Volume, 80);
    EXPECT_EQ(entry->Channel, 2) << "the lowest channel no staff uses";
    EXPECT_EQ(entry->OctaveShift, 1);
    // A valid entry shows no message boxes.
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(TheScoreInfoHandOver().StaffCount, 1);
}

TEST_F(AskTest, StaffSettingsReturnTheConfirmedStaffAndTheEditedTable)
{
    // Filled by the reset callback, which the dialog calls with the staff number and the typed
    // velocity.
    int resetStaff = 0, resetVelocity = 0;
    const auto settings =
        InstrumentForm::Ask(Runner([](QDialog &d) {
                                auto &form = As<InstrumentForm>(d);
                                Control<QLineEdit>(form, "VolumeText")->setText(QStringLiteral("70"));
                                Control<QComboBox>(form, "VelocityCombo")->setEditText(QStringLiteral("90"));
                                // Command3 runs the reset callback with velocity 90, and then OK
                                // confirms.
                                form.Command3_Click();
                                form.Command1_Click();
                            }),
                            score, 2, [&](int staff, int velocity) {
                                resetStaff = staff;
                                resetVelocity = velocity;
                            });
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Staff, 2);
    // The edited table is returned with the choice; only staff 2's row holds the typed volume.
    EXPECT_EQ(settings->Table[2].Volume, 70);
    EXPECT_EQ(settings->Table[1].Volume, 100) << "the other staff as the score has it";
    EXPECT_EQ(resetStaff, 2);
    EXPECT_EQ(resetVelocity, 90);
    // The Ask never writes the score itself; applying the table is left to the caller.
    EXPECT_EQ(score.StaffData[2].Volume, 100) << "the score itself is the caller's to change";

    const auto deleted =
        InstrumentForm::AskDeletion(Runner(Click(&InstrumentForm::DeleteCommand_Click)), score, 2);
    EXPECT_EQ(deleted, 2);
    // Answered No, the same click returns no staff.
    boxes.setAnswer(tavrino::platform::MsgAnswer::No);
    EXPECT_FALSE(InstrumentForm::AskDeletion(Runner(Click(&InstrumentForm::DeleteCommand_Click)), score, 2))
        << "the question answered No keeps the staff";
}

TEST_F(AskTest, AccompanimentReturnsSpacingAndPattern)
{
    // OK with nothing changed gives spacing 1 and a pattern override of -1.
    auto options = AutoGenForm::Ask(Runner(Click(&AutoGenForm::Command1_Click)));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->Spacing, 1);
    EXPECT_EQ(options->PatternOverride, -1) << "every chord keeps its own pattern";

    options = AutoGenForm::Ask(Runner([](QDialog &d) {
        auto &form = As<AutoGenForm>(d);
        // The typed spacing and the clicked pattern both come back.
        Control<QLineEdit>(form, "AccXText")->setText(QStringLiteral("3"));
        form.POption_Click(5);
        form.Command1_Click();
    }));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->Spacing, 3);
    EXPECT_EQ(options->PatternOverride, 5);
}

TEST_F(AskTest, WizardPagesReturnTheirValues)
{
    const auto info = FileInformationForm::Ask(Runner([](QDialog &d) {
        auto &page = As<FileInformationForm>(d);
        Control<QLineEdit>(page, "TitleText")->setText(QStringLiteral("Song"));
        // Checking Option1_3 changes the sixth field of the choice.
        Control<QRadioButton>(page, "Option1_3")->setChecked(true);
        page.Command1_Click();
    }));
    ASSERT_TRUE(info);
    // The choice compares whole: the title, four empty text fields, then the numbers the page
    // holds.
    EXPECT_EQ(*info, (FileInformationForm::Choice{"Song", "", "", "", "", 1, 120, 6, 8, 10, 10}));

    auto &setup = TheScoreInfoHandOver();
    // Set before the Ask: the first staff carries OctaveShift 2 back, though the page has no
    // column for it.
    setup.StaffTable[1].OctaveShift = 2; // the page has no column for it
    const auto staves = SelectInstrumentForm::Ask(Runner([](QDialog &d) {
        auto &page = As<SelectInstrumentForm>(d);
        auto *instruments = Control<QComboBox>(page, "SelectInstrument");
        // Choosing is two steps: set the combo index and run SelectInstrument_Click, then
        // AddInstrument_Click adds a staff with that program.
        instruments->setCurrentIndex(40);
        page.SelectInstrument_Click();
        page.AddInstrument_Click();
        instruments->setCurrentIndex(0);
        page.SelectInstrument_Click();
        page.AddInstrument_Click();
        page.NextCMD_Click();
    }));
    ASSERT_TRUE(staves);
    // Two adds give two staves in the order added; the second has program 0 and a different staff
    // kind.
    ASSERT_EQ(staves->size(), 2u);
    EXPECT_EQ((*staves)[0].Program, 40);
    EXPECT_EQ((*staves)[0].StaffKind, 1);
    EXPECT_EQ((*staves)[0].OctaveShift, 2);
    EXPECT_EQ((*staves)[1].Program, 0);
    EXPECT_EQ((*staves)[1].StaffKind, 2);
}

TEST_F(AskTest, WizardReturnsInformationAndStavesOnlyWhenBothPagesAreConfirmed)
{
    // The runner calls this drive once for each page, and it tells the pages apart by their type.
    const Drive bothPages = [](QDialog &d) {
        if (auto *p1 = qobject_cast<FileInformationForm *>(&d)) {
            Control<QLineEdit>(*p1, "TitleText")->setText(QStringLiteral("Song"));
            p1->Command1_Click();
        } else {
            auto &p2 = As<SelectInstrumentForm>(d);
            Control<QComboBox>(p2, "SelectInstrument")->setCurrentIndex(40);
            p2.SelectInstrument_Click();
            p2.AddInstrument_Click();
            p2.NextCMD_Click();
        }
    };
    // A leftover count in the shared record: the wizard must return the count from its own staff
    // page, 1.
    TheScoreInfoHandOver().StaffCount = 5;
    const auto setup = NewScoreWizard::Ask(Runner(bothPages));
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->InfoTitle, "Song");
    EXPECT_EQ(setup->InfoTempo, 120);
    // The time numerator comes back as 4, although the page test above returned 6 and 8 among its
    // numbers.
    EXPECT_EQ(setup->InfoTimeNumerator, 4);
    EXPECT_EQ(setup->StaffCount, 1);
    EXPECT_EQ(setup->StaffTable[1].Program, 40);

    int pages = 0;
    // Counts the pages shown, to prove the wizard stops after a cancel.
    const Drive cancelSecond = [&pages](QDialog &d) {
        ++pages;
        if (auto *p1 = qobject_cast<FileInformationForm *>(&d))
            p1->Command1_Click();
        else
            As<SelectInstrumentForm>(d).CancelCMD_Click();
    };
    // A confirmed first page followed by a cancelled staff page returns nothing.
    EXPECT_FALSE(NewScoreWizard::Ask(Runner(cancelSecond)));
    EXPECT_EQ(pages, 2);
    pages = 0;
    const Drive cancelFirst = [&pages](QDialog &d) {
        ++pages;
        As<FileInformationForm>(d).Command2_Click();
    };
    EXPECT_FALSE(NewScoreWizard::Ask(Runner(cancelFirst)));
    // A cancelled first page ends the wizard before the staff page is ever shown.
    EXPECT_EQ(pages, 1) << "the staff page follows a confirmed first page only";
}
