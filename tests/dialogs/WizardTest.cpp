#include "dialogs/FileInfoForm.h"
#include "dialogs/FileInformationForm.h"
#include "dialogs/SelectInstrumentForm.h"
#include "dialogs/StaffControls.h"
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
#include <gtest/gtest.h>

using tavrino::shell::FileInformationForm;
using tavrino::shell::SelectInstrumentForm;

namespace {

class WizardTest : public ::testing::Test
{
protected:
    void SetUp() override { tavrino::model::TheDialogHandOver().DialogResult = 0; }
    tavrino::platform::MsgRecorder boxes;
    FileInformationForm page;
};

} // namespace

TEST_F(WizardTest, UntouchedPageHandsOverTheDefaults)
{
    EXPECT_EQ(page.windowTitle(), QStringLiteral("악보 작성 마법사(1/2) - 음악 정보 ,박자 설정"));
    page.TitleText->setText(QStringLiteral("아리랑"));
    tavrino::model::TheScoreInfoHandOver().InfoComment = "another score's comment";
    page.Command1_Click();
    const auto &dialogs = tavrino::model::TheDialogHandOver();
    const auto &setup = tavrino::model::TheScoreInfoHandOver();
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
    EXPECT_TRUE(page.HelpLabel->text().startsWith(QStringLiteral("본 프로그램은 알파버전입니다\n")));
}

TEST_F(WizardTest, TempoBoxAndSpinButton)
{
    page.TempoText->setText(QStringLiteral("300"));
    page.TempoText_LostFocus();
    EXPECT_EQ(page.TempoText->text(), QStringLiteral("240"));
    page.TempoText->setText(QStringLiteral("10"));
    page.TempoText_LostFocus();
    EXPECT_EQ(page.TempoText->text(), QStringLiteral("32"));
    EXPECT_EQ(page.UpDown1->value(), 32);

    FileInformationForm fresh;
    fresh.UpDown1->step(1); // the spin button starts at 90, not at the box's 120
    EXPECT_EQ(fresh.TempoText->text(), QStringLiteral("91"));
    for (int i = 0; i < 400; ++i)
        fresh.UpDown1->step(1);
    fresh.Command1_Click();
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTempo, 360);
}

TEST_F(WizardTest, BoxesAreCheckedWhenTheFocusMovesOnNotWhenTheWindowIsLeft)
{
    tavrino::shell::FileInfoForm info;
    for (QLineEdit *tempo : {page.TempoText, info.TempoText}) {
        tempo->setText(QStringLiteral("3"));
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(tempo, &away);
        QFocusEvent menu(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(tempo, &menu);
        EXPECT_EQ(tempo->text(), QStringLiteral("3")) << "typing goes on after another window";
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(tempo, &tab);
        EXPECT_EQ(tempo->text(), QStringLiteral("32"));
    }
    page.BeatText[0]->setText(QStringLiteral("0"));
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(page.BeatText[0], &away);
    EXPECT_EQ(page.BeatText[0]->text(), QStringLiteral("0"));
    QFocusEvent click(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(page.BeatText[0], &click);
    EXPECT_EQ(page.BeatText[0]->text(), QStringLiteral("4"));
}

TEST_F(WizardTest, SpacingBoxesFallBackToTen)
{
    page.UpperText->setText(QStringLiteral("50"));
    page.UpperText_LostFocus();
    page.LowerText->setText(QStringLiteral("3"));
    page.LowerText_LostFocus();
    EXPECT_EQ(page.UpperText->text(), QStringLiteral("10"));
    EXPECT_EQ(page.LowerText->text(), QStringLiteral("10"));
    page.UpperText->setText(QStringLiteral("40"));
    page.UpperText_LostFocus();
    page.Command1_Click();
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoSpaceAbove, 40);
}

TEST_F(WizardTest, TimeSignatureOptionsAndUserDefinedBoxes)
{
    EXPECT_TRUE(page.BeatText[0]->isEnabled());
    EXPECT_FALSE(page.BeatText[1]->isEnabled());
    page.BeatText_GotFocus(0);
    EXPECT_TRUE(page.Option1[4]->isChecked());
    EXPECT_TRUE(page.BeatText[1]->isEnabled());
    page.BeatText[0]->setText(QStringLiteral("0"));
    page.BeatText_LostFocus(0);
    EXPECT_EQ(page.BeatText[0]->text(), QStringLiteral("4"));
    page.BeatText[0]->setText(QStringLiteral("07"));
    page.BeatText_LostFocus(0);
    EXPECT_EQ(page.BeatText[0]->text(), QStringLiteral("7"));
    page.BeatText[1]->setText(QStringLiteral("8"));
    page.Command1_Click();
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeNumerator, 7);
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeDenominator, 8);

    FileInformationForm six;
    six.BeatText[0]->setText(QStringLiteral("5"));
    six.Option1[3]->setChecked(true);
    six.Option1_Click(3);
    EXPECT_FALSE(six.BeatText[0]->isEnabled());
    six.Command1_Click();
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeNumerator, 6);
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeDenominator, 8);

    // Empty user-defined boxes are read as the fallback 4, never as 0.
    FileInformationForm empty;
    empty.Option1[4]->setChecked(true);
    empty.Option1_Click(4);
    empty.Command1_Click();
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeNumerator, 4);
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTimeDenominator, 4);
}

TEST_F(WizardTest, CancelLeavesZero)
{
    tavrino::model::TheDialogHandOver().DialogResult = 5;
    page.Command2_Click();
    EXPECT_EQ(tavrino::model::TheDialogHandOver().DialogResult, 0);
    EXPECT_EQ(page.result(), QDialog::Rejected);
}

TEST_F(WizardTest, StaffPageHandsOverOneStaff)
{
    SelectInstrumentForm staves;
    staves.Controls->SelectInstrument->setCurrentIndex(40);
    staves.SelectInstrument_Click();
    EXPECT_EQ(staves.Controls->Clef(), -1);
    staves.Controls->ChannelCombo->setCurrentIndex(3);
    staves.AddInstrument_Click();
    staves.NextCMD_Click();
    const auto &dialogs = tavrino::model::TheDialogHandOver();
    const auto &setup = tavrino::model::TheScoreInfoHandOver();
    EXPECT_EQ(dialogs.DialogResult, 1);
    EXPECT_EQ(setup.StaffCount, 1);
    EXPECT_EQ(setup.StaffTable[1].Program, 40);
    EXPECT_EQ(setup.StaffTable[1].StaffKind, 1);
    EXPECT_EQ(setup.StaffTable[1].Clef, -1);
    EXPECT_EQ(setup.StaffTable[1].Channel, 3);
    EXPECT_EQ(setup.StaffTable[1].KeySignature, 1) << "the key list opens on one sharp";
}
