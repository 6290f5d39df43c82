// The staff page of the new-score wizard and of the staff dialogs on its own.
#include "dialogs/StaffDialogs.h"

#include "common/Controls.h"
#include "dialogs/SelectInstrumentForm.h"
#include "dialogs/StaffControls.h"
#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"
#include "platform/MessageBox.h"
#include "uibase/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using tavrino::shell::SelectInstrumentForm;
using tavrino::shell::StaffControls;
using tavrino::shell::UpDown;
using tavrino::test::Control;

namespace {

class StaffDialogsTest : public ::testing::Test
{
protected:
    // Collects the message boxes raised during a test, so the test can count them and read their
    // text.
    tavrino::platform::MsgRecorder boxes;
};

} // namespace

TEST_F(StaffDialogsTest, StaffPageHandsOverItsRows)
{
    SelectInstrumentForm page;
    auto *volume = Control<QLineEdit>(page, "VolumeText");
    // 200 is above the volume limit; the box clamps it to 96 as soon as it is set and moves the
    // slider with it.
    volume->setText(QStringLiteral("200"));
    EXPECT_EQ(volume->text(), QStringLiteral("96"));
    EXPECT_EQ(Control<QSlider>(page, "Slider1")->value(), 96);

    // With no staff added yet, Next raises one message box and leaves the result at 0.
    page.NextCMD_Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("최소한 한개 이상의 보표가 있어야 합니다"));
    EXPECT_EQ(tavrino::model::TheDialogHandOver().DialogResult, 0);

    auto *instruments = Control<QComboBox>(page, "SelectInstrument");
    // Index 40 in the instrument list is handed over as program 40 and gets the single-staff
    // option.
    instruments->setCurrentIndex(40);
    page.SelectInstrument_Click();
    EXPECT_TRUE(Control<QRadioButton>(page, "StaffDrawOption_0")->isChecked());
    // Ticking the bass box gives this first staff clef -2.
    Control<QCheckBox>(page, "ClerfCheck_1")->click(); // bass
    page.AddInstrument_Click();
    // The first staff holds channel 0, so choosing piano moves the channel list to 1.
    instruments->setCurrentIndex(0);
    page.SelectInstrument_Click(); // piano: two-part, next free channel
    EXPECT_EQ(Control<QComboBox>(page, "ChannelCombo")->currentIndex(), 1);
    // Key list index 10 becomes the second staff's key signature 10.
    Control<QComboBox>(page, "JoCombo")->setCurrentIndex(10);
    page.AddInstrument_Click();
    instruments->setCurrentIndex(73);
    page.SelectInstrument_Click();
    // The third staff takes the next free channel, 2.
    page.AddInstrument_Click();
    page.NextCMD_Click();
    const auto &dialogs = tavrino::model::TheDialogHandOver();
    const auto &setup = tavrino::model::TheScoreInfoHandOver();
    // The result counts the staves added, and the staff table starts at index 1.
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

TEST_F(StaffDialogsTest, ClefBoxesKeepOneTicked)
{
    SelectInstrumentForm page;
    auto *treble = Control<QCheckBox>(page, "ClerfCheck_0");
    // The treble box is the only ticked one, so this click cannot clear it.
    treble->click(); // clearing the only box
    EXPECT_TRUE(treble->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(page, "StaffDrawOption_0")->isChecked())
        << "a clef click selects the single staff";
}

// The octave buttons and the arrows of the transposition step from the
// number its box shows, typed or filled in, whatever the arrows' own range
// (72 on the wizard's page, 24 in the staff settings); the octaves stop at 48.
TEST_F(StaffDialogsTest, TranspositionStepsFromTheNumberItsBoxShows)
{
    SelectInstrumentForm page;
    std::vector<tavrino::model::ScoreStaff> table(2);
    tavrino::shell::InstrumentForm settings(table, 1, 1);
    // Runs the same steps on the wizard page and on the staff settings dialog, tagging failures
    // with the dialog's class name.
    for (QDialog *dialog : {static_cast<QDialog *>(&page), static_cast<QDialog *>(&settings)}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        auto *box = Control<QLineEdit>(*dialog, "TranspositionText");
        auto *plus = Control<QPushButton>(*dialog, "PlusCMD");
        auto *minus = Control<QPushButton>(*dialog, "MinusCMD");
        auto *arrows = Control<UpDown>(*dialog, "TranspositionUpDown");
        // Types through key events after clearing the box, the way a user enters a number.
        auto type = [box](const char *text) {
            box->clear();
            QTest::keyClicks(box, QString::fromUtf8(text));
        };
        struct Step
        {
            const char *typed;
            QPushButton *button;
            const char *shown;
        };
        // The octave buttons add or take 12 from the typed number and stop at plus or minus 48: 40
        // + 12 = 52 shows 48, 7 + 12 = 19, -3 - 12 = -15.
        for (const Step &step : {Step{"40", plus, "48"}, Step{"-40", minus, "-48"}, Step{"7", plus, "19"},
                                 Step{"-3", minus, "-15"}, Step{"20", plus, "32"}}) {
            type(step.typed);
            step.button->click();
            EXPECT_EQ(box->text(), QString::fromUtf8(step.shown)) << step.typed;
        }
        type("5");
        // The arrows also start from the typed 5 and -9, not from a value of their own.
        arrows->step(1);
        EXPECT_EQ(box->text(), QStringLiteral("6"));
        type("-9");
        arrows->step(-1);
        EXPECT_EQ(box->text(), QStringLiteral("-10"));
    }
}

TEST_F(StaffDialogsTest, PickingFromTheInstrumentAndChannelListsRunsTheirHandlers)
{
    SelectInstrumentForm page;
    auto *instruments = Control<QComboBox>(page, "SelectInstrument");
    auto *channels = Control<QComboBox>(page, "ChannelCombo");
    instruments->setCurrentIndex(0); // piano
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand to run the
    // handler as a user pick would.
    emit instruments->activated(0);
    EXPECT_TRUE(Control<QRadioButton>(page, "StaffDrawOption_1")->isChecked());
    // Adding piano takes channel 0, so picking channel 0 again raises the channel-in-use message.
    page.AddInstrument_Click();
    channels->setCurrentIndex(0);
    emit channels->activated(0);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, tavrino::shell::ChannelInUseMessage());

    // The callback reports only channel 5 as taken, so picking 5 in the add-staff dialog raises
    // the same message.
    tavrino::shell::AddStaffForm add(0, [](int channel) { return channel == 5; });
    auto *addChannels = Control<QComboBox>(add, "ChannelCombo");
    addChannels->setCurrentIndex(5);
    emit addChannels->activated(5);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].text, tavrino::shell::ChannelInUseMessage());
}
