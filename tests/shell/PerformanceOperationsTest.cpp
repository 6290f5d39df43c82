// The performance adjustments from the main window's menu on a real score
// window: their questions, the undo step and modified flag they leave, and
// the velocity editor driven with the mouse.
#include "ShellFixture.h"
#include "common/Controls.h"
#include "common/ScoreFixtures.h"
#include "edit/BatchAdjust.h"
#include "scorewin/VelocityPanel.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <array>
#include <cmath>

using namespace shelltest;
using tavrino::platform::MsgAnswer;
using tavrino::platform::MsgButtons;
using tavrino::shell::ScoreForm;
using tavrino::shell::VelocityPanel;

using tavrino::test::Control;
namespace {

// Builds a real score window with three notes, then drives the performance menu commands and the
// velocity panel with mouse events. It checks the notes, ScoreModified and the undo state.
class PerformanceTest : public ShellTest
{
protected:
    // A one-staff score whose staff has no velocity of its own, with three
    // quarter notes in measure 1 (velocities 80, 40, 120; the first accented).
    ScoreForm *ScoreWithNotes()
    {
        StartMain();
        // One staff. Staff 1's velocity is cleared next, so the notes' own velocities are what the
        // adjustments start from.
        SetNewScoreValues(1, 10);
        ScoreForm *form = AddNewScoreWindow();
        form->Score().StaffData[1].Velocity = 0;
        const uint8_t velocities[] = {80, 40, 120};
        for (int i = 0; i < 3; ++i) {
            // Notes go on staff 1, measure 1, at positions 0.5, 1.5 and 2.5. The returned element
            // indexes are kept in notes for Note().
            notes[std::size_t(i)] = tavrino::test::AppendNote(form->Score(), 1, 1, 0.5f + float(i));
            Note(*form, i + 1).Velocity = velocities[i];
        }
        Note(*form, 1).Accent = 1;
        form->RedrawScore();
        // Cleared after the redraw, so each test sees only the modification its own command makes.
        form->Score().ScoreModified = 0;
        return form;
    }

    // Note n (1..3) of the score.
    tavrino::model::ScoreNote &Note(ScoreForm &form, int n)
    {
        const int32_t element = notes[std::size_t(n - 1)];
        // Goes from the element index to its note record through ScoreData[element].NoteIndex.
        return form.Score().NoteData[std::size_t(form.Score().ScoreData[std::size_t(element)].NoteIndex)];
    }

    // Element indexes of notes 1 to 3, filled by ScoreWithNotes.
    std::array<int32_t, 3> notes{};

    // A mouse event at a screen point, delivered in w's coordinates as they
    // are at that moment (the panel may move under the pointer).
    static void Mouse(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButtons held)
    {
        // Moves carry no changing button. Press and release report the left button, and held says
        // which buttons are down after the event.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // The local position is computed when each event is sent, so a panel moved by the drag so
        // far still gets the right point under the pointer.
        QMouseEvent e(type, w->mapFromGlobal(QPointF(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    static void Click(QWidget *w, QPoint at)
    {
        const QPoint g = w->mapToGlobal(at);
        Mouse(w, QEvent::MouseButtonPress, g, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, g, Qt::NoButton);
    }

    // Presses at `from`, moves by dy in steps of 2 pixels and releases.
    static void Drag(QWidget *w, QPoint from, int dy)
    {
        const QPoint g = w->mapToGlobal(from);
        Mouse(w, QEvent::MouseButtonPress, g, Qt::LeftButton);
        const int step = dy < 0 ? -2 : 2;
        // For dy = 30 this moves to 2, 4, ..., 28 and then to 30 exactly. For dy = 5 it moves to 2
        // and 4 and then to 5.
        for (int d = step; std::abs(d) < std::abs(dy); d += step)
            Mouse(w, QEvent::MouseMove, g + QPoint(0, d), Qt::LeftButton);
        Mouse(w, QEvent::MouseMove, g + QPoint(0, dy), Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, g + QPoint(0, dy), Qt::NoButton);
    }
};

} // namespace

TEST_F(PerformanceTest, AnsweringNoChangesNothingAndTakesNoUndoStep)
{
    ScoreForm *form = ScoreWithNotes();
    // Answering No must leave the velocity, the modified flag and the undo state untouched.
    boxes.setAnswer(MsgAnswer::No);
    main->RunCommand(QStringLiteral("mnu_Accent_Click"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("확인"));
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(), tavrino::edit::AccentBatchQuestion());
    EXPECT_EQ(Note(*form, 1).Velocity, 80);
    EXPECT_EQ(form->Score().ScoreModified, 0);
    EXPECT_EQ(form->View().UndoAvailable, 0);

    boxes.setAnswer(MsgAnswer::Yes);
    main->RunCommand(QStringLiteral("mnu_Accent_Click"));
    // Yes raises the accented note's velocity from 80 to 104.
    EXPECT_EQ(Note(*form, 1).Velocity, 104);
    EXPECT_EQ(form->Score().ScoreModified, -1) << "the change is not lost on close";
    // Undo brings back the snapshot taken before the adjustment.
    form->Undo();
    EXPECT_EQ(Note(*form, 1).Velocity, 80);
}

TEST_F(PerformanceTest, MenuItemsReachEachAdjustment)
{
    ScoreForm *form = ScoreWithNotes();
    boxes.setAnswer(MsgAnswer::Yes);
    Note(*form, 2).Tenuto = 1;
    main->RunCommand(QStringLiteral("mnu_tenuto_Click"));
    // The tenuto note's quarter length of 120 at 110 percent is 132.
    EXPECT_EQ(Note(*form, 2).Duration, 132);
    EXPECT_TRUE(boxes.boxes().back().text.contains(QStringLiteral("기준 음길이의110퍼센트로")));
    const auto asked = boxes.boxes().size();
    main->RunCommand(QStringLiteral("mnu_Duration_Click"));
    // Box count taken before the command, so any new question would show up in the count.
    EXPECT_EQ(boxes.boxes().size(), asked) << "the one-percent steps do not ask";
    // The one-percent step takes the first note from 120 to 119.
    EXPECT_EQ(Note(*form, 1).Duration, 119);
    Note(*form, 3).StartTiming = 7;
    main->RunCommand(QStringLiteral("mnu_ResetTimming_Click"));
    EXPECT_EQ(Note(*form, 3).StartTiming, 0);
    // Arguments are staff 1, measure 1 and velocity 90. It reaches the score window directly,
    // without a menu.
    form->CallOperation(QStringLiteral("재설정_스태프_벨로서티"), {1, 1, 90});
    EXPECT_EQ(Note(*form, 2).Velocity, 90);
}

TEST_F(PerformanceTest, VelocityEditorDragsAppliesAndUndoes)
{
    ScoreForm *form = ScoreWithNotes();
    main->RunCommand(QStringLiteral("mnu_velocityControl_Click"));
    VelocityPanel *panel = VelocityPanel::Of(*form, false);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(Control<QLabel>(*panel, "VelocityLabel")->text(),
              QStringLiteral("음의 강약(Velocity) 조정 1번째 보표상 모든 음표"));
    ASSERT_EQ(panel->State().Bars.size(), 3u);
    // The average is (80 + 40 + 120) / 3 = 80.
    EXPECT_EQ(panel->State().Average, 80);
    EXPECT_EQ(form->View().UndoAvailable, 0) << "opening takes no snapshot";

    // The second bar's handle pulled up to top 100 reads 63.
    const QRect handle = panel->HandleRect(1);
    // dy moves the handle's top to y = 100. The panel reads that as 63 and redraws the handle at
    // the row for 63.
    Drag(panel, handle.center(), 100 - handle.top());
    EXPECT_EQ(panel->State().Bars[1].Value, 63);
    EXPECT_EQ(panel->HandleRect(1).top(), 99) << "the handle snaps to 98.53";

    // The average handle raised by ten steps adds 10 to every bar.
    const QRect avg = panel->AverageHandleRect();
    // One step is the distance between the scale lines for 80 and 90, rounded to whole pixels.
    const int up = int(std::lround(panel->State().Scale.LineY(90) - panel->State().Scale.LineY(80)));
    Drag(panel, avg.center(), up);
    EXPECT_EQ(panel->State().Average, 90);
    EXPECT_EQ(panel->State().Bars[0].Value, 90);
    EXPECT_EQ(panel->State().Bars[1].Value, 73);
    // 120 + 10 = 130 is held at 127, while 80 and 63 simply gain 10.
    EXPECT_EQ(panel->State().Bars[2].Value, 127);

    // Applying writes the bars into the notes, hides the panel and leaves one undo step.
    Control<QPushButton>(*panel, "VelocityCMD")->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Note(*form, 1).Velocity, 90);
    EXPECT_EQ(Note(*form, 2).Velocity, 73);
    EXPECT_EQ(Note(*form, 3).Velocity, 127);
    EXPECT_EQ(form->Score().ScoreModified, -1);
    form->Undo();
    // A single undo brings back the velocities from before the panel opened.
    EXPECT_EQ(Note(*form, 2).Velocity, 40);
}

TEST_F(PerformanceTest, CancelAndCloseLeaveTheScoreAlone)
{
    ScoreForm *form = ScoreWithNotes();
    // Runs the same check once for the Cancel button and once for the close label.
    for (const bool viaCloseBox : {false, true}) {
        main->RunCommand(QStringLiteral("mnu_velocityControl_Click"));
        VelocityPanel *panel = VelocityPanel::Of(*form, false);
        ASSERT_TRUE(panel && panel->isVisible());
        Drag(panel, panel->HandleRect(0).center(), 20);
        ASSERT_NE(panel->State().Bars[0].Value, 80);
        if (viaCloseBox) {
            // The label's geometry is in panel coordinates, and Click maps it to the screen.
            Click(panel, Control<QLabel>(*panel, "XLabel")->geometry().center());
        } else {
            Control<QPushButton>(*panel, "VelocityCancel")->click();
        }
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(Note(*form, 1).Velocity, 80);
        EXPECT_EQ(form->Score().ScoreModified, 0);
        EXPECT_EQ(form->View().UndoAvailable, 0);
    }
}

TEST_F(PerformanceTest, TheTitleBarMovesThePanelAndItEndsAtTheCanvasBottom)
{
    ScoreForm *form = ScoreWithNotes();
    main->RunCommand(QStringLiteral("mnu_velocityControl_Click"));
    VelocityPanel *panel = VelocityPanel::Of(*form, false);
    ASSERT_TRUE(panel);
    // The panel spans the canvas width and its bottom edge stays inside the canvas.
    EXPECT_EQ(panel->width(), form->bgPic()->width());
    EXPECT_LE(panel->geometry().bottom() + 1, form->bgPic()->height());
    const int top = panel->y();
    // The drag starts at (60, 6), on the title bar, and the panel must follow the full 30 pixels.
    Drag(panel, QPoint(60, 6), 30);
    EXPECT_EQ(panel->y(), top + 30);
}

TEST_F(PerformanceTest, ALineOfMoreThanTwoHundredNotePositionsSaysWhatItLeavesOut)
{
    ScoreForm *form = ScoreWithNotes();
    // 200 more notes at distinct positions 3.5, 3.51, ... make 203 positions in all. The panel
    // shows the first 200 and its label names the 3 left out.
    for (int i = 0; i < 200; ++i)
        tavrino::test::AppendNote(form->Score(), 1, 1, 3.5f + float(i) * 0.01f);
    main->RunCommand(QStringLiteral("mnu_velocityControl_Click"));
    VelocityPanel *panel = VelocityPanel::Of(*form, false);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->State().Bars.size(), 200u);
    EXPECT_TRUE(
        Control<QLabel>(*panel, "VelocityLabel")->text().contains(QStringLiteral("앞의 200개 위치만")));
    EXPECT_TRUE(Control<QLabel>(*panel, "VelocityLabel")->text().contains(QStringLiteral("나머지 3개")));
}
