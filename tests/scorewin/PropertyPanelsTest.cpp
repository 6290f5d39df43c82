// The page and tempo boxes of a score window, its property panels and the
// reference list they open, on a real score window.
#include "scorewin/PropertyPanels.h"

#include "common/Controls.h"
#include "common/ScoreFixtures.h"
#include "scorewin/InstrumentList.h"
#include "scorewin/ScoreWindowFixture.h"
#include "uibase/UpDown.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

using namespace scorewintest;
using tavrino::shell::ScoreForm;

using tavrino::test::Control;
namespace {

class PanelsTest : public ScoreWindowTest
{
protected:
    // Opens a new score window with `staves` staves, then adds measures until the view has `pages`
    // pages. The 400-measure cap ends the loop if the page count never reaches the target.
    ScoreForm *NewScore(int staves, int pages)
    {
        SetNewScoreValues(staves, 20);
        ScoreForm *form = AddNewScoreWindow();
        // As the menu's "마디 추가" does.
        while (form->View().PageCount < pages && form->Score().MeasureCount < 400)
            form->CallOperation(QStringLiteral("마디추가"), {});
        return form;
    }
};

} // namespace

TEST_F(PanelsTest, GoShowsTheTypedPageAndRefusesOthers)
{
    ScoreForm *form = NewScore(6, 12);
    ASSERT_GE(form->View().PageCount, 12);
    // Clamping the view to 12 pages makes 11 and 12 the last pair, so page 11 shows on the first
    // button, 12 on the second, and the third is disabled.
    form->View().PageCount = 12;
    form->RefreshPageButtons();
    form->Text2()->setText(QStringLiteral("11"));
    form->Command2()->click();
    EXPECT_EQ(form->View().CurrentPage, 11);
    EXPECT_EQ(form->Page(1)->text(), QStringLiteral("11"));
    EXPECT_EQ(form->Page(2)->text(), QStringLiteral("12"));
    EXPECT_FALSE(form->Page(3)->isEnabled());
    // Each bad entry is refused when Enter (key 13) is pressed: zero, one past the last page,
    // text, and a fraction. The page stays at 11, and the box shows 11 again.
    for (const char *bad : {"0", "13", "x", "0.6"}) {
        form->Text2()->setText(QLatin1String(bad));
        form->Text2_KeyPress(13);
        EXPECT_EQ(form->View().CurrentPage, 11) << bad;
        EXPECT_EQ(form->Text2()->text(), QStringLiteral("11")) << bad;
    }
}

TEST_F(PanelsTest, TempoBoxSetsTheScoreTempoAndMarksTheScoreModified)
{
    ScoreForm *form = NewScore(1, 1);
    form->Score().ScoreModified = 0;
    EXPECT_EQ(form->UpDown1()->maximum(), 240);
    // Below the range, 9 is refused: the tempo stays at 120 and the score stays unmodified. The
    // accepted 90 sets ScoreModified to -1.
    form->TempoText()->setText(QStringLiteral("9"));
    form->TempoText_Change();
    EXPECT_EQ(form->Score().FileInfo.Tempo, 120);
    EXPECT_EQ(form->Score().ScoreModified, 0);
    form->TempoText()->setText(QStringLiteral("90"));
    form->TempoText_Change();
    EXPECT_EQ(form->Score().FileInfo.Tempo, 90);
    EXPECT_EQ(form->Score().ScoreModified, -1);
    // While typing, 300 is above the 240 maximum and is ignored. Losing focus clamps the box to
    // 240 and writes that value as the tempo.
    form->TempoText()->setText(QStringLiteral("300"));
    form->TempoText_Change();
    EXPECT_EQ(form->Score().FileInfo.Tempo, 90);
    form->TempoText_LostFocus();
    EXPECT_EQ(form->TempoText()->text(), QStringLiteral("240"));
    EXPECT_EQ(form->Score().FileInfo.Tempo, 240);
}

TEST_F(PanelsTest, NotePanelWritesChosenValuesOnOkOnly)
{
    ScoreForm *form = NewScore(1, 1);
    const int32_t e = tavrino::test::AppendNote(form->Score(), 1, form->Score().MeasureCount, 0.5f);
    form->Score().ScoreModified = 0;
    auto *panel = tavrino::shell::NoteFrame::Of(*form, true);
    ASSERT_TRUE(panel->Open(e, -1));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(Control<QLineEdit>(*panel, "DurationText")->text(), QStringLiteral("120"));
    Control<QLineEdit>(*panel, "DurationText")->setText(QStringLiteral("1000"));
    Control<QLineEdit>(*panel, "VelocityText")->setText(QStringLiteral("-5"));
    // Command4 cancels, so the out-of-range duration and velocity typed before it leave the score
    // untouched.
    panel->Command4_Click();
    EXPECT_EQ(form->Score().ScoreModified, 0) << "cancel writes nothing";

    panel->Open(e, -1);
    Control<QLineEdit>(*panel, "DurationText")->setText(QStringLiteral("1000"));
    Control<QLineEdit>(*panel, "VelocityText")->setText(QStringLiteral("-5"));
    // Command9 sets the transposition box to 12 before OK. On OK (Command3), the typed 1000 and -5
    // are stored as 960 and 127, and the score is marked modified.
    panel->Command9_Click();
    EXPECT_EQ(Control<QLineEdit>(*panel, "TransText")->text(), QStringLiteral("12"));
    panel->Command3_Click();
    EXPECT_FALSE(panel->isVisible());
    const auto &n = form->Score().NoteData.back();
    EXPECT_EQ(n.Duration, 960);
    EXPECT_EQ(n.Velocity, 127);
    EXPECT_EQ(n.PitchShift, 12);
    EXPECT_EQ(form->Score().ScoreModified, -1);
}

TEST_F(PanelsTest, MeasurePanelShowsTheEffectiveTempoAndKeepsOpenOnARefusal)
{
    ScoreForm *form = NewScore(1, 1);
    // Adds measures with the "AddMeasure" operation until the score has 10, so measure 2 exists to
    // open.
    while (form->Score().MeasureCount < 10)
        form->CallOperation(QStringLiteral("AddMeasure"), {});
    ASSERT_GE(form->Score().MeasureCount, 2);
    form->Score().FileInfo.Tempo = 100;
    // A measure tempo of 0 makes the panel show the score tempo, 100, without writing it into the
    // measure.
    form->Score().MeasureData[2].Tempo = 0;
    form->Score().ScoreModified = 0;
    auto *panel = tavrino::shell::MeasureFrame::Of(*form, true);
    panel->Open(2);
    EXPECT_EQ(Control<QLineEdit>(*panel, "MeasureTempoText")->text(), QStringLiteral("100"));
    EXPECT_EQ(form->Score().MeasureData[2].Tempo, 0) << "opening writes nothing";
    Control<QLineEdit>(*panel, "MeasureTempoText")->setText(QStringLiteral("31"));
    // The refused value 31 shows one message box, keeps the panel open and leaves the score
    // unmodified.
    panel->Command11_Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("템포의 범위를 벗어났습니다"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(form->Score().ScoreModified, 0);
    Control<QLineEdit>(*panel, "MeasureTempoText")->setText(QStringLiteral("90"));
    // With MeasureCheck set, the accepted 90 lands on the score's last measure, not only on
    // measure 2.
    Control<QCheckBox>(*panel, "MeasureCheck")->setChecked(true);
    panel->Command11_Click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(form->Score().MeasureData[std::size_t(form->Score().MeasureCount)].Tempo, 90);
    EXPECT_EQ(form->Score().ScoreModified, -1);
}

TEST_F(PanelsTest, ListButtonsAddToTheOpenListAndAClosedOneStartsEmpty)
{
    ScoreForm *form = NewScore(1, 1);
    auto *panel = tavrino::shell::NoteFrame::Of(*form, true);
    // The instrument button opens the list with 128 entries. The control button, pressed while
    // that list is open, adds its 42 entries to the same list, giving 170.
    panel->Command8_Click();
    auto *list = form->findChild<tavrino::shell::InstrumentList *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("악기 리스트"));
    EXPECT_EQ(Control<QListWidget>(*list, "List1")->count(), 128);
    EXPECT_TRUE(Control<QListWidget>(*list, "List1")->item(0)->text().startsWith(QStringLiteral("[0] ")));
    panel->ControlList_Click();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("콘트롤 리스트"));
    EXPECT_EQ(Control<QListWidget>(*list, "List1")->count(), 128 + 42);
    list->Command1_Click();
    // Runs the pending deferred deletion of the closed list. Without it, findChild could still
    // return the old list instead of the one the next click opens empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    panel->ControlList_Click();
    list = form->findChild<tavrino::shell::InstrumentList *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Control<QListWidget>(*list, "List1")->count(), 42);
    EXPECT_EQ(Control<QListWidget>(*list, "List1")->item(0)->text(),
              QStringLiteral("1.Modulation wheel 음의 떨림조절 (data=0~127)"));
}
