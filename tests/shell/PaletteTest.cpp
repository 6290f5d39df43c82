/*
 * Drives the main palette (Toolbar1) through the shell fixture and checks the shared palette state
 * (ThePaletteState), the duration box, the stem menu checks and the calls recorded by fake score
 * windows. User clicks go through Toolbar1->Click, which runs the key's handler, while
 * ToolBarPress, ToolBarUNPress and ArrowPress only change button values. The palette state
 * outlives each click, so several tests set DotMode or press a note key first and then read what
 * the next key does with it. Tests that need a score window open one with mnu_Open_Click and clear
 * its recorded calls before the step they check.
 */
#include "ShellFixture.h"
#include "model/SymbolCodes.h"
#include "shell/PaletteBar.h"
#include "uibase/PaletteState.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

using namespace shelltest;
using tavrino::shell::PaletteButton;

namespace {

// Each test starts from a fresh, started main window, so the expected start values hold at the top
// of every test.
class PaletteTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Start() must run after the base SetUp, because the button lookups below read main and
        // its toolbars.
        Start();
    }
    // Returns nullptr for a key that no button on Toolbar1 has, as LayoutKeysAndStartState checks
    // with "없는키".
    PaletteButton *Btn(const char *key) { return main->SearchButton(main->Toolbar1, QString::fromUtf8(key)); }
    // A user click on the main palette.
    void Press(const char *key)
    {
        PaletteButton *b = Btn(key);
        // ASSERT in a void helper only ends the helper, so a missing key reports its name and the
        // test goes on without the click.
        ASSERT_NE(b, nullptr) << key;
        main->Toolbar1->Click(b);
    }
    QString Duration() const { return main->DurationText->text(); }
};

} // namespace

TEST_F(PaletteTest, LayoutKeysAndStartState)
{
    // Indexes are fixed positions in the 41-button layout. Button 39 is matched by its ImageKey,
    // not its Key, because the two can differ.
    EXPECT_EQ(main->Toolbar1->Count(), 41);
    EXPECT_EQ(main->Toolbar1->Button(9)->Key(), QStringLiteral("화살표"));
    EXPECT_EQ(main->Toolbar1->Button(23)->Key(), QStringLiteral("점"));
    EXPECT_EQ(main->Toolbar1->Button(24)->Key(), QStringLiteral("두점"));
    EXPECT_EQ(main->Toolbar1->Button(31)->Key(), QStringLiteral("스템업"));
    EXPECT_EQ(main->Toolbar1->Button(39)->ImageKey(), QStringLiteral("잇단음표"));
    EXPECT_EQ(Btn("화살표")->Value(), 1);
    EXPECT_EQ(Btn("스템업")->Value(), 1);
    EXPECT_EQ(Btn("점")->Value(), 0);
    EXPECT_EQ(Duration(), QStringLiteral("120"));
    EXPECT_TRUE(main->mnu_stem_1->isChecked());
    EXPECT_EQ(main->SearchButton(main->Toolbar1, QStringLiteral("없는키")), nullptr);
}

TEST_F(PaletteTest, NoteAndRestKeysSetToolAndLength)
{
    struct Case
    {
        const char *key;
        int dotMode;
        int code;
        const char *length;
    };
    // Quarter, eighth and thirty-second note lengths are 120, 60 and 15. Dot mode 1 gives 1.5
    // times that and mode 2 gives 1.75 times, truncated: 15 -> 22 and 26, 30 -> 52, 60 -> 90. The
    // rests keep their plain length (480, 15) in any dot mode.
    const Case cases[] = {
        {"온음표", 0, 20, "480"},      {"사분음표", 1, 22, "180"},  {"사분음표", 2, 22, "210"},
        {"삼십이분음표", 1, 25, "22"}, {"십육분음표", 2, 24, "52"}, {"삼십이분음표", 2, 25, "26"},
        {"팔분음표", 1, 23, "90"},     {"온쉼표", 2, 41, "480"},    {"삼십이분쉼표", 1, 46, "15"},
    };
    for (const Case &c : cases) {
        // DotMode is set straight in the shared state, with no click, so only the note key's own
        // handler acts on it.
        tavrino::shell::ThePaletteState().DotMode = uint8_t(c.dotMode);
        Press(c.key);
        EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, c.code) << c.key;
        EXPECT_EQ(Duration(), QString::fromUtf8(c.length)) << c.key << " dot mode " << c.dotMode;
        EXPECT_EQ(tavrino::shell::ThePaletteState().DotMode, c.dotMode) << "a note key leaves the dot mode";
        EXPECT_EQ(Btn(c.key)->Value(), 1);
        // Choosing a note or rest releases the arrow key.
        EXPECT_EQ(Btn("화살표")->Value(), 0);
    }
    // "text" and the arrow are checked once, after the loop, because they change the symbol but
    // not the length.
    Press("text");
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, 66);
    Press("화살표");
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, -1);
}

TEST_F(PaletteTest, DotKeysMultiplyThePlainLengthWithoutCompounding)
{
    // Quarter note first, so the plain length is 120.
    Press("사분음표");
    Press("점");
    EXPECT_EQ(tavrino::shell::ThePaletteState().DotMode, 1);
    EXPECT_EQ(Duration(), QStringLiteral("180"));
    // 120 * 1.75 = 210, not 180 * 1.75. The double dot replaces the single dot, which is released.
    Press("두점");
    EXPECT_EQ(Duration(), QStringLiteral("210"));
    EXPECT_EQ(tavrino::shell::ThePaletteState().DotMode, 2);
    EXPECT_EQ(Btn("두점")->Value(), 1);
    EXPECT_EQ(Btn("점")->Value(), 0);
    Press("점");
    EXPECT_EQ(Duration(), QStringLiteral("180"));

    // Released: no dots, the box keeps its value; pressed again: still 180.
    Press("점");
    EXPECT_EQ(tavrino::shell::ThePaletteState().DotMode, 0);
    EXPECT_EQ(Btn("점")->Value(), 0);
    EXPECT_EQ(Duration(), QStringLiteral("180"));
    Press("점");
    EXPECT_EQ(Duration(), QStringLiteral("180"));

    // A length the user typed is the new base.
    Press("점");
    main->DurationText->setText(QStringLiteral("100"));
    Press("점");
    EXPECT_EQ(Duration(), QStringLiteral("150"));
    Press("두점");
    EXPECT_EQ(Duration(), QStringLiteral("175"));
}

TEST_F(PaletteTest, DotKeysWithTheArrowOnlySetTheMode)
{
    // With the arrow still chosen, the dot only changes the mode and the pressed state, and the
    // box keeps its start value of 120.
    Press("점");
    EXPECT_EQ(tavrino::shell::ThePaletteState().DotMode, 1);
    EXPECT_EQ(Btn("점")->Value(), 1);
    EXPECT_EQ(Duration(), QStringLiteral("120"));
}

TEST_F(PaletteTest, GraceBoxTurnsNotesAndRestsIntoGraceForms)
{
    Press("사분음표");
    // click() goes through the checkbox's own signal, as a user tick would.
    main->Check1->click();
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, -1)
        << "ticking the box returns to the arrow";
    EXPECT_EQ(Btn("화살표")->Value(), 1);
    EXPECT_TRUE(main->mnu_expression->isChecked());

    Press("사분음표");
    // With the grace box ticked, the quarter note gives code 102 instead of 22, and the quarter
    // rest below gives 123.
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, 102);
    Press("점"); // multiplies, does not add 80 again
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, 102);
    EXPECT_EQ(Duration(), QStringLiteral("180"));
    Press("사분쉼표");
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, 123);
    Press("text");
    // The text tool's code 66 is the same with or without the grace box.
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, 66);

    // Set without a click first, so the test can see that unticking Check1 also clears Check2.
    main->Check2->setChecked(true);
    main->Check1->click();
    EXPECT_FALSE(main->Check2->isChecked());
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, -1);
    EXPECT_FALSE(main->mnu_expression->isChecked());
}

TEST_F(PaletteTest, StemButtonsSetDirectionMenuChecksAndTellTheScore)
{
    main->mnu_Open_Click();
    ASSERT_EQ(windows.size(), 1u);
    // Clearing the calls made while opening leaves only what the stem key sends.
    windows[0]->calls.clear();
    Press("스템다운");
    EXPECT_EQ(tavrino::shell::ThePaletteState().StemDirection, 1);
    EXPECT_EQ(Btn("스템업")->Value(), 0);
    EXPECT_TRUE(main->mnu_stem_2->isChecked());
    EXPECT_FALSE(main->mnu_stem_1->isChecked());
    // The stem key tells the window the new direction in the form "StemUp <direction>".
    EXPECT_TRUE(windows[0]->calls.contains(QStringLiteral("StemUp 1")));
    Press("스템업");
    EXPECT_EQ(tavrino::shell::ThePaletteState().StemDirection, 0);
    EXPECT_TRUE(main->mnu_stem_1->isChecked());
}

TEST_F(PaletteTest, CommandKeysReachTheActiveScoreWindow)
{
    main->mnu_Open_Click();
    ASSERT_EQ(windows.size(), 1u);
    windows[0]->calls.clear();
    Press("undo");
    Press("세잇단음");
    Press("스타카토");
    Press("save");
    // Each key starts with ReleaseMoveCursor and ends with bgPic.SetFocus. The triplet key also
    // asks for RedrawScore, and save has no closing SetFocus.
    const QStringList expected = {
        QStringLiteral("ReleaseMoveCursor"), QStringLiteral("Undo"),
        QStringLiteral("bgPic.SetFocus"),    QStringLiteral("ReleaseMoveCursor"),
        QStringLiteral("잇단음처리 1"),      QStringLiteral("RedrawScore"),
        QStringLiteral("bgPic.SetFocus"),    QStringLiteral("ReleaseMoveCursor"),
        QStringLiteral("스타카토처리"),      QStringLiteral("bgPic.SetFocus"),
        QStringLiteral("ReleaseMoveCursor"), QStringLiteral("SaveFile"),
    };
    EXPECT_EQ(windows[0]->calls, expected);
    // Undo is not a toggle, so its button is up again after the click.
    EXPECT_EQ(Btn("undo")->Value(), 0) << "plain buttons pop back up";
}

// The tail (the canvas takes the keys again) runs after every key but print,
// save and a dot key released; whatever ran, the key of the tool chosen on
// another palette stays the one shown pressed, as the tool stays.
TEST_F(PaletteTest, TheTailRunsExceptAfterPrintSaveAndDotRelease)
{
    main->mnu_Open_Click();
    ASSERT_EQ(windows.size(), 1u);
    // A tool chosen on Toolbar6 must stay current through all the Toolbar1 clicks below.
    PaletteButton *circle = main->SearchButton(main->Toolbar6, QStringLiteral("원"));
    ASSERT_NE(circle, nullptr);
    main->Toolbar6->Click(circle);
    // Reads and then clears the recorded calls, so each check sees only the presses made since the
    // last check.
    const auto tailRan = [this] {
        const bool ran = windows[0]->calls.contains(QStringLiteral("bgPic.SetFocus"));
        windows[0]->calls.clear();
        return ran;
    };
    windows[0]->calls.clear();
    // Neither print nor save runs the tail, so a single check covers both presses.
    Press("print");
    Press("save");
    EXPECT_FALSE(tailRan());
    Press("점");
    EXPECT_TRUE(tailRan());
    Press("점"); // released: the handler ends before the tail
    EXPECT_FALSE(tailRan());
    // Button 26 has no key, so its click runs the tail and nothing else, and the circle tool stays
    // chosen.
    main->Toolbar1->Click(main->Toolbar1->Button(26)); // a nameless button runs only the tail
    EXPECT_TRUE(tailRan());
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, tavrino::model::SymCircle);
    EXPECT_EQ(circle->Value(), 1);
}

TEST_F(PaletteTest, SettingButtonsFromCodeRunsNoClick)
{
    main->mnu_Open_Click();
    ASSERT_EQ(windows.size(), 1u);
    windows[0]->calls.clear();

    // Sets only the button: the symbol, the length and the score window are left as they were.
    main->ToolBarPress(main->Toolbar1, QStringLiteral("사분음표"), 1);
    EXPECT_EQ(Btn("사분음표")->Value(), 1);
    EXPECT_EQ(Btn("화살표")->Value(), 0);
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, -1);
    EXPECT_EQ(Duration(), QStringLiteral("120"));
    main->ToolBarPress(main->Toolbar1, QStringLiteral("스템다운"), 1);
    EXPECT_EQ(tavrino::shell::ThePaletteState().StemDirection, 0);
    // An unknown key is ignored, with no crash and no state change.
    main->ToolBarPress(main->Toolbar1, QStringLiteral("없는키"), 1);

    main->ToolBarUNPress(main->Toolbar1);
    EXPECT_EQ(Btn("사분음표")->Value(), 0);
    EXPECT_EQ(Btn("스템다운")->Value(), 1) << "the stem group keeps its state";
    // Pressing and releasing buttons from code never reaches the score window.
    EXPECT_TRUE(windows[0]->calls.isEmpty());

    main->ArrowPress();
    EXPECT_EQ(Btn("화살표")->Value(), 1);
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, -1);
}

TEST_F(PaletteTest, MenuItemsStandInForPaletteKeys)
{
    Press("사분음표");
    // Same handler as a click: the dot applies to the quarter note, so 120 becomes 180.
    main->PressPaletteKey(main->Toolbar1, QStringLiteral("점"));
    EXPECT_EQ(Btn("점")->Value(), 1);
    EXPECT_EQ(tavrino::shell::ThePaletteState().DotMode, 1);
    EXPECT_EQ(Duration(), QStringLiteral("180"));
}

TEST_F(PaletteTest, StemItemsSetDirectionAndButtonWithTheCheckMark)
{
    struct Step
    {
        QAction *item;
        bool upChecked; // after the click
    };
    // The stem items act as a pair: triggering the checked item moves the mark to the other one,
    // so each step flips the direction.
    const Step steps[] = {
        {main->mnu_stem_2, false}, // unchecked item takes the mark
        {main->mnu_stem_2, true},  // checked item hands the mark to the other
        {main->mnu_stem_1, false}, // checked "up" hands it to "down"
        {main->mnu_stem_1, true},
    };
    for (const Step &s : steps) {
        s.item->trigger();
        EXPECT_EQ(main->mnu_stem_1->isChecked(), s.upChecked);
        EXPECT_EQ(main->mnu_stem_2->isChecked(), !s.upChecked);
        // Up is direction 0 and down is 1, and the matching palette button follows the menu mark.
        EXPECT_EQ(tavrino::shell::ThePaletteState().StemDirection, s.upChecked ? 0 : 1);
        EXPECT_EQ(Btn("스템업")->Value(), s.upChecked ? 1 : 0);
        EXPECT_EQ(Btn("스템다운")->Value(), s.upChecked ? 0 : 1);
    }
}

TEST_F(PaletteTest, WithoutAScoreWindowCommandsDoNothing)
{
    // With no score window open, the command keys and Dispatch must neither show a message box nor
    // pick a tool.
    Press("undo");
    Press("잇단음");
    main->Dispatch(QStringLiteral("PlayMusic"), {-1, -1});
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, -1);
}
