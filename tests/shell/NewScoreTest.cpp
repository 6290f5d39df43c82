// The New command runs both pages of the new-score wizard and makes the
// score window only when both were confirmed.
#include "ShellFixture.h"
#include "common/Controls.h"
#include "dialogs/FileInformationForm.h"
#include "dialogs/SelectInstrumentForm.h"
#include "dialogs/StaffControls.h"
#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace shelltest;
using tavrino::shell::FileInformationForm;
using tavrino::shell::SelectInstrumentForm;
using tavrino::test::Control;

namespace {

class WizardTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Clears the shared dialog result before each test so one test's confirmed page can't
        // carry into the next. When driveDialog is null and the page is closed without a button,
        // this preset 0 is what mnu_new_Click reads as not confirmed.
        tavrino::model::TheDialogHandOver().DialogResult = 0;
    }
};

} // namespace

TEST_F(WizardTest, NewScoreRunsBothPagesThenMakesTheWindow)
{
    Start();
    int pages = 0;
    // driveDialog runs once for each modal dialog the command opens, so the counter gives the
    // number of wizard pages shown. qobject_cast returns null for the other page type, and that
    // picks which page is up.
    driveDialog = [&pages](QDialog &d) {
        ++pages;
        if (auto *p1 = qobject_cast<FileInformationForm *>(&d))
            p1->Command1_Click();
        else if (auto *p2 = qobject_cast<SelectInstrumentForm *>(&d)) {
            // Adds the instrument currently selected, then confirms the second page. Without an
            // added instrument there would be no staff to build.
            p2->AddInstrument_Click();
            p2->NextCMD_Click();
        }
    };
    main->mnu_new_Click();
    // Both pages were shown exactly once. The single window got the wizard's values
    // (staffInformationSet), and the untouched tempo stays 120 in the hand-over.
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0]->staffInformationSet);
    EXPECT_EQ(tavrino::model::TheScoreInfoHandOver().InfoTempo, 120);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
}

// Three runs of New must leave no window: the first page cancelled, the second page cancelled, and
// no driver at all.
TEST_F(WizardTest, CancellingEitherPageMakesNoWindow)
{
    Start();
    int pages = 0;
    driveDialog = [&pages](QDialog &d) {
        ++pages;
        if (auto *p1 = qobject_cast<FileInformationForm *>(&d))
            p1->Command2_Click();
    };
    main->mnu_new_Click();
    // Command2 on the first page ends the wizard, so the instrument page never opens.
    EXPECT_EQ(pages, 1);

    pages = 0;
    driveDialog = [&pages](QDialog &d) {
        ++pages;
        if (auto *p1 = qobject_cast<FileInformationForm *>(&d))
            p1->Command1_Click();
        else if (auto *p2 = qobject_cast<SelectInstrumentForm *>(&d))
            p2->CancelCMD_Click();
    };
    main->mnu_new_Click();
    EXPECT_EQ(pages, 2);

    driveDialog = nullptr; // closed with the close box: the preset 0 stands
    main->mnu_new_Click();
    EXPECT_TRUE(windows.empty());
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

TEST_F(WizardTest, TheWindowGetsTheWizardsValuesWhateverTheHandOverHoldsLater)
{
    Start();
    driveDialog = [](QDialog &d) {
        if (auto *p1 = qobject_cast<FileInformationForm *>(&d)) {
            Control<QLineEdit>(*p1, "TitleText")->setText(QStringLiteral("Song"));
            p1->Command1_Click();
        } else if (auto *p2 = qobject_cast<SelectInstrumentForm *>(&d)) {
            // Combo index 40 becomes program 40 on staff 1 (checked below), and
            // SelectInstrument_Click applies the combo choice before Add.
            Control<QComboBox>(*p2, "SelectInstrument")->setCurrentIndex(40);
            p2->SelectInstrument_Click();
            p2->AddInstrument_Click();
            p2->NextCMD_Click();
        }
    };
    // Whatever runs between the wizard and the window's set-up may write the
    // hand-over values; the window still builds what the wizard returned.
    main->CreateScoreWindow = [this, make = main->CreateScoreWindow] {
        // The wrapper overwrites the title, staff count and a staff's program with values unlike
        // the wizard's (3 and 7 against 1 and 40), so any read of the singleton would show up in
        // the checks.
        auto &setup = tavrino::model::TheScoreInfoHandOver();
        setup.InfoTitle = "other";
        setup.StaffCount = 3;
        setup.StaffTable[1].Program = 7;
        // Calls the factory captured by value before replacement, so the wrapper doesn't call
        // itself.
        return make();
    };
    main->mnu_new_Click();
    ASSERT_EQ(windows.size(), 1u);
    const tavrino::model::ScoreInfoHandOver &given = windows[0]->staffInformation;
    EXPECT_EQ(given.InfoTitle, "Song");
    EXPECT_EQ(given.StaffCount, 1);
    EXPECT_EQ(given.StaffTable[1].Program, 40);
}

TEST_F(WizardTest, ANewScoresTitleLosesItsOuterBlanks)
{
    StartMain();
    driveDialog = [](QDialog &d) {
        if (auto *p1 = qobject_cast<FileInformationForm *>(&d)) {
            Control<QLineEdit>(*p1, "TitleText")->setText(QStringLiteral("  Song  "));
            p1->Command1_Click();
        } else if (auto *p2 = qobject_cast<SelectInstrumentForm *>(&d)) {
            p2->AddInstrument_Click();
            p2->NextCMD_Click();
        }
    };
    main->mnu_new_Click();
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    // qobject_cast yields null unless the sub-window's widget is a real ScoreForm, hence the
    // ASSERT before reading its score.
    auto *form = qobject_cast<tavrino::shell::ScoreForm *>(main->mdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Score().FileInfo.Title, "Song");
    EXPECT_EQ(form->Score().StaffDataCount, 2) << "the piano's two staves";
}
