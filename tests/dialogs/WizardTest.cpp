/*
 * Checks the first page of the new-score wizard: how its tempo, spacing and time-signature boxes
 * correct what is typed, when those checks run, and what OK and cancel write into the process-wide
 * dialog and score-information hand-overs. A fixture builds a fresh page for each test, records
 * message boxes and resets the dialog result, because the hand-overs keep their values from one
 * test to the next. Two tests also compare the page with the score-information dialog, and one
 * drives the wizard's staff page through to its one-staff hand-over.
 */
#include "common/Controls.h"
#include "dialogs/FileInfoForm.h"
#include "dialogs/FileInformationForm.h"
#include "dialogs/SelectInstrumentForm.h"
#include "dialogs/StaffControls.h"
#include "edit/ScoreInfo.h"
#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"
#include "platform/MessageBox.h"
#include "uibase/UpDown.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using tavrino::shell::FileInformationForm;
using tavrino::shell::SelectInstrumentForm;
using tavrino::shell::UpDown;
using tavrino::test::Control;

namespace {

class WizardTest : public ::testing::Test
{
protected:
    // The dialog hand-over outlives each test, so a result left by an earlier test would otherwise
    // be read here.
    void SetUp() override { tavrino::model::TheDialogHandOver().DialogResult = 0; }
    tavrino::platform::MsgRecorder boxes;
    FileInformationForm page;
    // A box of the page by its name ("TempoText", "BeatText_0", ...).
    QLineEdit *Box(const char *name) { return Control<QLineEdit>(page, name); }
};

} // namespace

TEST_F(WizardTest, UntouchedPageHandsOverTheDefaults)
{
    EXPECT_EQ(page.windowTitle(), QStringLiteral("악보 작성 마법사(1/2) - 음악 정보 ,박자 설정"));
    Box("TitleText")->setText(QStringLiteral("아리랑"));
    // A comment left from another score shows that the wizard's OK clears it.
    tavrino::model::TheScoreInfoHandOver().InfoComment = "another score's comment";
    page.Command1_Click();
    const auto &dialogs = tavrino::model::TheDialogHandOver();
    const auto &setup = tavrino::model::TheScoreInfoHandOver();
    // Untouched, the page hands over tempo 120, 4/4, spacing 10 above and below, and the title
    // shown.
    EXPECT_EQ(dialogs.DialogResult, 1);
    EXPECT_EQ(setup.InfoTempo, 120);
    EXPECT_EQ(setup.InfoTimeNumerator, 4);
    EXPECT_EQ(setup.InfoTimeDenominator, 4);
    EXPECT_EQ(setup.InfoSpaceAbove, 10);
    EXPECT_EQ(setup.InfoSpaceBelow, 10);
    EXPECT_EQ(setup.InfoShowTitle, 1);
    EXPECT_EQ(setup.InfoTitle, "아리랑");
    EXPECT_EQ(setup.InfoComment, "") << "a new score starts without a comment";
    EXPECT_EQ(page.result(), QDialog::Accepted);
    EXPECT_TRUE(Control<QLabel>(page, "HelpLabel")
                    ->text()
                    .startsWith(QStringLiteral("본 프로그램은 알파버전입니다\n")));
}

TEST_F(WizardTest, TempoBoxAndSpinButton)
{
    QLineEdit *tempo = Box("TempoText");
    tempo->setText(QStringLiteral("300"));
    page.TempoText_LostFocus();
    // Typed tempos are clamped into 32 to 240 when the box loses focus, and the arrows follow the
    // corrected box.
    EXPECT_EQ(tempo->text(), QStringLiteral("240"));
    tempo->setText(QStringLiteral("10"));
    page.TempoText_LostFocus();
    EXPECT_EQ(tempo->text(), QStringLiteral("32"));
    EXPECT_EQ(Control<UpDown>(page, "UpDown1")->value(), 32);

    FileInformationForm fresh;
    auto *arrows = Control<UpDown>(fresh, "UpDown1");
    arrows->step(1); // from the box's 120
    EXPECT_EQ(Control<QLineEdit>(fresh, "TempoText")->text(), QStringLiteral("121"));
    // 400 steps run past 240; the expectation below shows the arrows stop at 360 and OK hands that
    // over unchanged.
    for (int i = 0; i < 400; ++i)
        arrows->step(1);
    fresh.Command1_Click();
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTempo, 360);
}

TEST_F(WizardTest, BoxesAreCheckedWhenTheFocusMovesOnNotWhenTheWindowIsLeft)
{
    tavrino::shell::FileInfoForm info;
    for (QLineEdit *tempo : {Box("TempoText"), Control<QLineEdit>(info, "TempoText")}) {
        tempo->setText(QStringLiteral("3"));
        // Focus lost to another window or to a popup leaves the typed 3 alone.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(tempo, &away);
        QFocusEvent menu(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(tempo, &menu);
        EXPECT_EQ(tempo->text(), QStringLiteral("3")) << "typing goes on after another window";
        // Moving on by Tab runs the check and raises 3 to 32.
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(tempo, &tab);
        EXPECT_EQ(tempo->text(), QStringLiteral("32"));
    }
    QLineEdit *beats = Box("BeatText_0");
    beats->setText(QStringLiteral("0"));
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(beats, &away);
    EXPECT_EQ(beats->text(), QStringLiteral("0"));
    // A mouse click elsewhere runs the check too, replacing the numerator 0 with 4.
    QFocusEvent click(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(beats, &click);
    EXPECT_EQ(beats->text(), QStringLiteral("4"));
}

TEST_F(WizardTest, SpacingBoxesFallBackToTen)
{
    QLineEdit *upper = Box("UpperText");
    QLineEdit *lower = Box("LowerText");
    upper->setText(QStringLiteral("50"));
    page.UpperText_LostFocus();
    lower->setText(QStringLiteral("3"));
    page.LowerText_LostFocus();
    // Out-of-range spacings are not clamped to the nearest limit but replaced by 10: 50 and 3 both
    // become 10, while 40 is kept.
    EXPECT_EQ(upper->text(), QStringLiteral("10"));
    EXPECT_EQ(lower->text(), QStringLiteral("10"));
    upper->setText(QStringLiteral("40"));
    page.UpperText_LostFocus();
    page.Command1_Click();
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoSpaceAbove, 40);
}

TEST_F(WizardTest, TimeSignatureOptionsAndUserDefinedBoxes)
{
    QLineEdit *numerator = Box("BeatText_0");
    QLineEdit *denominator = Box("BeatText_1");
    // At first the numerator box is enabled and the denominator box is not.
    EXPECT_TRUE(numerator->isEnabled());
    EXPECT_FALSE(denominator->isEnabled());
    // Entering the numerator selects the user-defined option, which enables the denominator.
    page.BeatText_GotFocus(0);
    EXPECT_TRUE(Control<QRadioButton>(page, "Option1_4")->isChecked());
    EXPECT_TRUE(denominator->isEnabled());
    numerator->setText(QStringLiteral("0"));
    page.BeatText_LostFocus(0);
    // 0 falls back to 4, and 07 is rewritten without its leading zero.
    EXPECT_EQ(numerator->text(), QStringLiteral("4"));
    numerator->setText(QStringLiteral("07"));
    page.BeatText_LostFocus(0);
    EXPECT_EQ(numerator->text(), QStringLiteral("7"));
    denominator->setText(QStringLiteral("8"));
    page.Command1_Click();
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeNumerator, 7);
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeDenominator, 8);

    FileInformationForm six;
    auto *sixNumerator = Control<QLineEdit>(six, "BeatText_0");
    sixNumerator->setText(QStringLiteral("5"));
    Control<QRadioButton>(six, "Option1_3")->setChecked(true);
    six.Option1_Click(3);
    // The preset option disables the numerator and hands over 6/8, ignoring the 5 typed there.
    EXPECT_FALSE(sixNumerator->isEnabled());
    six.Command1_Click();
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeNumerator, 6);
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeDenominator, 8);

    // Empty user-defined boxes are read as the fallback 4, never as 0.
    FileInformationForm empty;
    Control<QRadioButton>(empty, "Option1_4")->setChecked(true);
    empty.Option1_Click(4);
    empty.Command1_Click();
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeNumerator, 4);
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeDenominator, 4);
}

TEST_F(WizardTest, CancelLeavesZero)
{
    // A nonzero result shows that cancel overwrites it with 0 and rejects the dialog.
    tavrino::model::TheDialogHandOver().DialogResult = 5;
    page.Command2_Click();
    EXPECT_EQ(tavrino::model::TheDialogHandOver().DialogResult, 0);
    EXPECT_EQ(page.result(), QDialog::Rejected);
}

TEST_F(WizardTest, StaffPageHandsOverOneStaff)
{
    SelectInstrumentForm staves;
    Control<QComboBox>(staves, "SelectInstrument")->setCurrentIndex(40);
    staves.SelectInstrument_Click();
    // Index 40 opens with clef -1.
    EXPECT_EQ(Control<tavrino::shell::StaffControls>(staves, "Controls")->Clef(), -1);
    Control<QComboBox>(staves, "ChannelCombo")->setCurrentIndex(3);
    staves.AddInstrument_Click();
    staves.NextCMD_Click();
    const auto &dialogs = tavrino::model::TheDialogHandOver();
    const auto &setup = tavrino::model::TheScoreInfoHandOver();
    // The result counts the staves, here one; channel 3 is as picked, and key signature 1 comes
    // from the key list's opening choice.
    EXPECT_EQ(dialogs.DialogResult, 1);
    EXPECT_EQ(setup.StaffCount, 1);
    EXPECT_EQ(setup.StaffTable[1].Program, 40);
    EXPECT_EQ(setup.StaffTable[1].StaffKind, 1);
    EXPECT_EQ(setup.StaffTable[1].Clef, -1);
    EXPECT_EQ(setup.StaffTable[1].Channel, 3);
    EXPECT_EQ(setup.StaffTable[1].KeySignature, 1) << "the key list opens on one sharp";
}

// The tempo arrows of the wizard's first page and of the score-information
// dialog step from the number their box shows: as the page opens, after a
// tempo typed into the box, and (the information dialog) as it was filled.
TEST_F(WizardTest, TempoArrowsStepFromTheNumberInTheirBox)
{
    tavrino::shell::FileInfoForm info;
    tavrino::edit::FileInfoBoxes filled;
    filled.TempoText = "96";
    filled.UpDown1 = 96;
    filled.UpperText = "10";
    filled.LowerText = "10";
    info.Fill(filled);
    struct Dialog
    {
        const char *name;
        QDialog *dialog;
        const char *shown;
    };
    for (const Dialog &d : {Dialog{"wizard", &page, "120"}, Dialog{"information", &info, "96"}}) {
        SCOPED_TRACE(d.name);
        // The dialog is shown so that the mouse clicks reach the arrow buttons.
        d.dialog->show();
        auto *tempo = Control<QLineEdit>(*d.dialog, "TempoText");
        QToolButton *up = nullptr;
        QToolButton *down = nullptr;
        // Finds the two arrow buttons of UpDown1 by their arrow type.
        for (QToolButton *b : Control<UpDown>(*d.dialog, "UpDown1")->findChildren<QToolButton *>())
            (b->arrowType() == Qt::UpArrow ? up : down) = b;
        ASSERT_TRUE(up && down);
        ASSERT_EQ(tempo->text(), QString::fromUtf8(d.shown));
        // Up, then two downs from the shown tempo give shown + 1, then shown - 1: 121 and 119 on
        // the wizard, 97 and 95 in the dialog.
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_EQ(tempo->text(), QString::number(QString::fromUtf8(d.shown).toInt() + 1));
        QTest::mouseClick(down, Qt::LeftButton);
        QTest::mouseClick(down, Qt::LeftButton);
        EXPECT_EQ(tempo->text(), QString::number(QString::fromUtf8(d.shown).toInt() - 1));

        // A tempo typed into the box, then the arrows.
        tempo->setFocus();
        tempo->selectAll();
        QTest::keyClicks(tempo, QStringLiteral("150"));
        // The arrows read the number typed into the box: 150 steps to 151, and 70 to 69.
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_EQ(tempo->text(), QStringLiteral("151"));
        tempo->selectAll();
        QTest::keyClicks(tempo, QStringLiteral("70"));
        QTest::mouseClick(down, Qt::LeftButton);
        EXPECT_EQ(tempo->text(), QStringLiteral("69"));
        d.dialog->hide();
    }
}
