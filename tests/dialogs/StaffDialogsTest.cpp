// The staff page of the new-score wizard and of the staff dialogs on its own.
#include "dialogs/SelectInstrumentForm.h"
#include "dialogs/StaffControls.h"
#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"
#include "platform/MessageBox.h"
#include "uibase/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

using tavrino::shell::SelectInstrumentForm;

namespace {

class StaffDialogsTest : public ::testing::Test
{
protected:
    tavrino::platform::MsgRecorder boxes;
};

} // namespace

TEST_F(StaffDialogsTest, StaffPageHandsOverItsRows)
{
    SelectInstrumentForm page;
    page.Controls->VolumeText->setText(QStringLiteral("200"));
    EXPECT_EQ(page.Controls->VolumeText->text(), QStringLiteral("96"));
    EXPECT_EQ(page.Controls->Slider1->value(), 96);

    page.NextCMD_Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("최소한 한개 이상의 보표가 있어야 합니다"));
    EXPECT_EQ(tavrino::model::TheDialogHandOver().DialogResult, 0);

    page.Controls->SelectInstrument->setCurrentIndex(40);
    page.SelectInstrument_Click();
    EXPECT_TRUE(page.Controls->StaffDrawOption[0]->isChecked());
    page.Controls->ClerfCheck[1]->click(); // bass
    page.AddInstrument_Click();
    page.Controls->SelectInstrument->setCurrentIndex(0);
    page.SelectInstrument_Click(); // piano: two-part, next free channel
    EXPECT_EQ(page.Controls->ChannelCombo->currentIndex(), 1);
    page.Controls->JoCombo->setCurrentIndex(10);
    page.AddInstrument_Click();
    page.Controls->SelectInstrument->setCurrentIndex(73);
    page.SelectInstrument_Click();
    page.AddInstrument_Click();
    page.NextCMD_Click();
    const auto &dialogs = tavrino::model::TheDialogHandOver();
    const auto &setup = tavrino::model::TheScoreInfoHandOver();
    EXPECT_EQ(dialogs.DialogResult, 3);
    EXPECT_EQ(setup.StaffCount, 3);
    EXPECT_EQ(setup.StaffTable[1].Clef, -2);
    EXPECT_EQ(setup.StaffTable[1].Program, 40);
    EXPECT_EQ(setup.StaffTable[2].StaffKind, 2);
    EXPECT_EQ(setup.StaffTable[2].Clef, -3);
    EXPECT_EQ(setup.StaffTable[2].KeySignature, 10);
    EXPECT_EQ(setup.StaffTable[2].Channel, 1);
    EXPECT_EQ(setup.StaffTable[3].Channel, 2);
}

TEST_F(StaffDialogsTest, ClefBoxesKeepOneTickedAndOctavesStopAtFortyEight)
{
    SelectInstrumentForm page;
    page.Controls->ClerfCheck[0]->click(); // clearing the only box
    EXPECT_TRUE(page.Controls->ClerfCheck[0]->isChecked());
    EXPECT_TRUE(page.Controls->StaffDrawOption[0]->isChecked()) << "a clef click selects the single staff";
    page.Controls->TranspositionUpDown->setValue(40);
    page.Controls->OctaveStep(1);
    EXPECT_EQ(page.Controls->TranspositionText->text(), QStringLiteral("48"));
    page.Controls->TranspositionUpDown->setValue(-40);
    page.Controls->OctaveStep(-1);
    EXPECT_EQ(page.Controls->TranspositionText->text(), QStringLiteral("-48"));
}
