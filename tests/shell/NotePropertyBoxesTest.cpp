/*
 * Checks the main window's three note-property boxes (duration, velocity, timing) and their spin
 * buttons. Leaving a box clamps or replaces what was typed and copies the result into the box's
 * UpDown. A focus loss caused by switching windows skips that check, and a spin step writes the
 * box with no range check until the box is left again. The last test checks that the velocity
 * helper button does nothing without a score window and otherwise sends the active window its
 * editor call.
 */
#include "ShellFixture.h"
#include "uibase/UpDown.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace shelltest;
using tavrino::shell::UpDown;

namespace {

class NotePropertyBoxesTest : public ShellTest
{
protected:
    // Starts the shell in every SetUp, so each test gets a ready main window holding the boxes.
    void SetUp() override
    {
        ShellTest::SetUp();
        Start();
    }
    // Types text into a box and moves the focus on, as a click elsewhere does.
    static void TypeAndLeave(QLineEdit *box, const QString &text,
                             Qt::FocusReason reason = Qt::MouseFocusReason)
    {
        box->setText(text);
        // A FocusOut sent straight to the box runs its focus-out handling at once with the given
        // reason, without a real focus change. The reason matters, because ActiveWindowFocusReason
        // skips the check.
        QFocusEvent away(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(box, &away);
    }
};

} // namespace

TEST_F(NotePropertyBoxesTest, LeavingABoxChecksItsRangeAndSetsItsSpinButton)
{
    struct Case
    {
        const char *box;
        const char *typed;
        const char *shown;
        int spin;
    };
    // Worked cases: duration 1000 becomes 960 and 2 or "abc" become 4. "22.5" stays as text while
    // the spin rounds to 22. Velocity -5, 200 and 127.5 all show 127. Timing clamps +200 to +120
    // and -300 to -120, keeps " + 30 " as typed with spin 30, and leaves "x" with spin 0.
    const Case cases[] = {
        {"duration", "1000", "960", 960},   {"duration", "2", "4", 4},
        {"duration", "abc", "4", 4},        {"duration", "22.5", "22.5", 22}, // halves to even
        {"duration", "480", "480", 480},    {"velocity", "-5", "127", 127},
        {"velocity", "200", "127", 127},    {"velocity", "64", "64", 64},
        {"velocity", "127.5", "127", 127},  {"timing", "+200", "+120", 120},
        {"timing", "-300", "-120", -120},   {"timing", "+30", "+30", 30},
        {"timing", " + 30 ", " + 30 ", 30}, {"timing", "x", "x", 0},
    };
    for (const Case &c : cases) {
        const std::string box = c.box;
        QLineEdit *edit = box == "duration"   ? main->DurationText
                          : box == "velocity" ? main->VelocityText
                                              : main->TimmingText;
        UpDown *spin = box == "duration" ? main->UpDown1 : box == "velocity" ? main->UpDown2 : main->UpDown3;
        // Sets the spin to a value none of the cases expect, so a spin the box failed to set would
        // fail the check.
        spin->setValue(spin->minimum() + 1);
        TypeAndLeave(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.box << " " << c.typed;
        EXPECT_EQ(spin->value(), c.spin) << c.box << " " << c.typed;
    }
}

TEST_F(NotePropertyBoxesTest, SwitchingWindowsLeavesTheTypingUnchecked)
{
    // The same typing is unchecked after a window switch (1000 stays) but clamped to 960 after a
    // Tab.
    TypeAndLeave(main->DurationText, QStringLiteral("1000"), Qt::ActiveWindowFocusReason);
    EXPECT_EQ(main->DurationText->text(), QStringLiteral("1000"));
    TypeAndLeave(main->DurationText, QStringLiteral("1000"), Qt::TabFocusReason);
    EXPECT_EQ(main->DurationText->text(), QStringLiteral("960"));
}

TEST_F(NotePropertyBoxesTest, SpinStepsWriteTheBoxWithoutTheRangeCheck)
{
    // "2" clamps to 4 and sets UpDown1 to 4. The step down then writes 3 into the box unchecked,
    // and calling DurationText_LostFocus directly runs the clamp again.
    TypeAndLeave(main->DurationText, QStringLiteral("2"));
    ASSERT_EQ(main->UpDown1->value(), 4);
    main->UpDown1->step(-1);
    EXPECT_EQ(main->DurationText->text(), QStringLiteral("3")) << "below 4 until the box is left";
    main->DurationText_LostFocus();
    EXPECT_EQ(main->DurationText->text(), QStringLiteral("4"));

    // +200 puts the timing spin at 120, so one step down shows "119" without a sign. The velocity
    // spin was never set here, so one step up from 96 shows 97.
    TypeAndLeave(main->TimmingText, QStringLiteral("+200"));
    main->UpDown3->step(-1);
    EXPECT_EQ(main->TimmingText->text(), QStringLiteral("119"));
    main->UpDown2->step(1);
    EXPECT_EQ(main->VelocityText->text(), QStringLiteral("97")) << "velocity arrows start at 96";
}

TEST_F(NotePropertyBoxesTest, VelocityHelperButtonOpensTheActiveWindowsEditor)
{
    auto *helper = main->findChild<QPushButton *>(QStringLiteral("VelocityCMD"));
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->text(), QStringLiteral("음 강약 설정 도우미"));
    // With no score window open, the click must do nothing. Opening a score then gives the click a
    // window whose calls record the operation sent.
    helper->click(); // no score window: nothing happens
    main->mnu_Open_Click();
    ASSERT_EQ(windows.size(), 1u);
    helper->click();
    EXPECT_TRUE(windows[0]->calls.contains(QStringLiteral("강약조정")));
}
