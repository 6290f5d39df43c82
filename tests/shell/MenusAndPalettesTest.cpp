/*
 * Tests of the main shell window's menus and tool-bar palettes, driven through its public slots,
 * menu actions and palette clicks. MenusTest sets up the base fixture, starts the shell, and adds
 * helpers to find palette keys, reach menu items by caption path, and count pressed keys. Each
 * test then reads back the window's widgets together with the global states it writes: palette,
 * dialog hand-over, playback and server state. Separate checks cover menu handlers, how symbol
 * pages map to symbol codes and variants, fixed button places, which keys stay pressed, recording,
 * closing with an unsaved take, mirrored options, help boxes and start-up.
 */
#include "ShellFixture.h"
#include "audio/WaveFiles.h"
#include "audio/WavePlayer.h"
#include "audioui/ToolWindows.h"
#include "common/Controls.h"
#include "common/MenuItems.h"
#include "dialogs/ControlEffectForm.h"
#include "model/DialogHandOver.h"
#include "model/SymbolCodes.h"
#include "playback/PlaybackState.h"
#include "shell/PaletteBar.h"
#include "uibase/PaletteState.h"
#include "uibase/ServerState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <vector>

using namespace shelltest;
using tavrino::shell::PaletteBar;
using tavrino::shell::PaletteButton;
using tavrino::test::Control;

namespace {

class MenusTest : public ShellTest
{
protected:
    // Every MenusTest runs the base set-up first, then Start, so each test begins from a started
    // shell.
    void SetUp() override
    {
        ShellTest::SetUp();
        Start();
    }
    // Finds a palette button by its key caption, converting the UTF-8 literal to a QString. The
    // shown code does not check for null; tests that need a non-null result assert it themselves.
    PaletteButton *Key(PaletteBar *bar, const char *key)
    {
        return main->SearchButton(bar, QString::fromUtf8(key));
    }
    // The menu item reached through the captions of its menus.
    QAction *Item(std::initializer_list<const char *> path) { return test::MenuItem(*main->menuBar(), path); }
    // Palette buttons are numbered from 1 through Count inclusive. The loop sums each button's
    // Value; with Values of 0 or 1, one pressed key gives 1.
    int Pressed(PaletteBar *bar)
    {
        int n = 0;
        for (int i = 1; i <= bar->Count(); ++i)
            n += bar->Button(i)->Value();
        return n;
    }
};

// Collects the caption path of every visible leaf item that lacks the handled property, recursing
// into submenus. Hidden items and their whole submenus are skipped, and so are items with the
// caption "콘트롤 추가". Each path starts with " > ", so a top-level leaf reads " > 로그인".
void Walk(const QList<QAction *> &actions, const QString &path, QStringList &missing)
{
    for (QAction *a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString here = path + QStringLiteral(" > ") + a->text();
        if (a->menu())
            Walk(a->menu()->actions(), here, missing);
        else if (!a->property(tavrino::shell::kHandledProperty).toBool() &&
                 a->text() != QStringLiteral("콘트롤 추가"))
            missing << here;
    }
}

} // namespace

// The menu bar has exactly 13 top menus, from 로그인 to 도움말. The 채널 item exists but is hidden, so
// Walk never reports it.
TEST_F(MenusTest, EveryVisibleMenuItemHasAHandler)
{
    const QList<QAction *> top = main->menuBar()->actions();
    ASSERT_EQ(top.size(), 13);
    EXPECT_EQ(top.first()->text(), QStringLiteral("로그인"));
    EXPECT_EQ(top.last()->text(), QStringLiteral("도움말"));
    QStringList missing;
    Walk(top, QString(), missing);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    QAction *channels = Item({"옵션", "채널"});
    ASSERT_NE(channels, nullptr);
    EXPECT_FALSE(channels->isVisible());
}

TEST_F(MenusTest, SymbolPagesGiveToolAndVariant)
{
    // One row gives a SymbolCombo page index, a 1-based button on SymbolToolbar, and the symbol
    // code and variant expected after clicking that button.
    struct Case
    {
        int page;
        int button;
        int code;
        int variant;
    };
    const Case cases[] = {
        {2, 3, tavrino::model::SymChord, 10},  // 코드 D, Dm
        {1, 1, tavrino::model::SymChord, 0},   // C
        {1, 2, tavrino::model::SymChord, 2},   // C7
        {7, 7, tavrino::model::SymChord, 49},  // Bb7
        {0, 2, tavrino::model::SymPedalUp, 0}, // 피아노 기호
        {0, 1, tavrino::model::SymPedalDown, 0},
    };
    // Changing page puts the arrow key of Toolbar1 back to pressed before any symbol is chosen.
    // After the click exactly one SymbolToolbar key is pressed; for example, page 2 button 3 gives
    // SymChord with variant 10.
    for (const Case &c : cases) {
        main->SymbolCombo->setCurrentIndex(c.page);
        main->SymbolCombo_Click();
        EXPECT_EQ(Key(main->Toolbar1, "화살표")->Value(), 1);
        main->SymbolToolbar->Click(main->SymbolToolbar->Button(c.button));
        EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, c.code) << c.page << "/" << c.button;
        EXPECT_EQ(tavrino::model::TheDialogHandOver().CurrentSymbolVariant, c.variant)
            << c.page << "/" << c.button;
        EXPECT_EQ(Pressed(main->SymbolToolbar), 1);
    }
    // The D page's five symbols leave two buttons blank, which choose nothing.
    main->SymbolCombo->setCurrentIndex(2);
    main->SymbolCombo_Click();
    EXPECT_TRUE(main->SymbolToolbar->Button(5)->action()->isEnabled());
    EXPECT_FALSE(main->SymbolToolbar->Button(6)->action()->isEnabled());
}

// Whatever page the symbol palette shows (none yet, the pedals, or the
// chords of a root, with from two to seven symbols), every button of every
// palette stands where it stood: a click where the stop key was stops.
TEST_F(MenusTest, PaletteButtonsStandInOnePlaceWhateverTheSymbolPage)
{
    // The window must be shown so its widgets have real geometry to compare.
    main->show();
    // The lambda processes pending events so layout settles, then records each button's widget
    // rectangle mapped into main's coordinates, in a fixed bar and button order. Buttons without a
    // widget are left out.
    const auto places = [this] {
        QCoreApplication::processEvents();
        std::vector<QRect> at;
        for (PaletteBar *bar : {main->Toolbar1, main->Toolbar2, main->Toolbar3, main->Toolbar5,
                                main->Toolbar6, main->SymbolToolbar, main->PropertyChangeToolbar})
            for (int i = 1; i <= bar->Count(); ++i)
                if (QWidget *w = bar->widgetForAction(bar->Button(i)->action()))
                    at.push_back(QRect(w->mapTo(main.get(), QPoint(0, 0)), w->size()));
        return at;
    };
    const std::vector<QRect> before = places();
    // Requiring more than 60 rectangles keeps the later equality checks from passing on an empty
    // list.
    ASSERT_GT(before.size(), 60u);
    for (int page = 0; page < main->SymbolCombo->count(); ++page) {
        main->SymbolCombo->setCurrentIndex(page);
        main->SymbolCombo_Click();
        EXPECT_EQ(places(), before) << "page " << page;
    }
    // Chosen from the menu, as the chords of D.
    Item({"코드/기호/콘트롤", "코드(Chord) 추가", "D/D7/Dm/Dm7/Db", "Dm"})->trigger();
    EXPECT_EQ(tavrino::model::TheDialogHandOver().CurrentSymbolVariant, 10);
    EXPECT_EQ(places(), before);
}

// Choosing a symbol releases the quarter note, sharp and circle keys, but the stem-up key stays
// pressed. A second chord click moves the press from button 1 to button 2.
TEST_F(MenusTest, SymbolButtonsReleaseOtherPalettesButNotTheStem)
{
    main->Toolbar1->Click(Key(main->Toolbar1, "사분음표"));
    main->Toolbar3->Click(Key(main->Toolbar3, "샾"));
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, tavrino::model::SymSharp);
    main->Toolbar6->Click(Key(main->Toolbar6, "원"));
    main->SymbolCombo->setCurrentIndex(1);
    main->SymbolCombo_Click();
    main->SymbolToolbar->Click(main->SymbolToolbar->Button(1));
    main->SymbolToolbar->Click(main->SymbolToolbar->Button(2));
    EXPECT_EQ(main->SymbolToolbar->Button(1)->Value(), 0);
    EXPECT_EQ(Pressed(main->Toolbar1), 1) << "only the stem button";
    EXPECT_EQ(Key(main->Toolbar1, "스템업")->Value(), 1);
    EXPECT_EQ(Pressed(main->Toolbar3) + Pressed(main->Toolbar6), 0);
    // Clicking the pressed symbol key again releases it, and the tool falls back to the arrow key.
    main->SymbolToolbar->Click(main->SymbolToolbar->Button(2)); // released again
    EXPECT_EQ(Key(main->Toolbar1, "화살표")->Value(), 1);
}

TEST_F(MenusTest, ChordAndPedalItemsPickPageAndButton)
{
    // The Db item selects page 2, presses button 5 and gives SymChord with variant 12.
    QAction *db = Item({"코드/기호/콘트롤", "코드(Chord) 추가", "D/D7/Dm/Dm7/Db", "Db"});
    ASSERT_NE(db, nullptr);
    db->trigger();
    EXPECT_EQ(main->SymbolCombo->currentIndex(), 2);
    EXPECT_EQ(main->SymbolToolbar->Button(5)->Value(), 1);
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, tavrino::model::SymChord);
    EXPECT_EQ(tavrino::model::TheDialogHandOver().CurrentSymbolVariant, 12);

    // The pedal items move to page 0; 페달밟기 presses button 1 with SymPedalDown.
    Item({"코드/기호/콘트롤", "기호추가", "피아노기호", "페달떼기"})->trigger();
    EXPECT_EQ(main->SymbolCombo->currentIndex(), 0);
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, tavrino::model::SymPedalUp);
    Item({"코드/기호/콘트롤", "기호추가", "피아노기호", "페달밟기"})->trigger();
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, tavrino::model::SymPedalDown);
    EXPECT_EQ(main->SymbolToolbar->Button(1)->Value(), 1);
}

// No score window is opened here, so play pops back out at once. 마디삭제 runs without raising any
// message box.
TEST_F(MenusTest, PlayAndHairpinButtonsPopOutWithoutAScoreWindow)
{
    main->Toolbar2->Click(Key(main->Toolbar2, "play"));
    EXPECT_EQ(Key(main->Toolbar2, "play")->Value(), 0);
    main->Toolbar6->Click(Key(main->Toolbar6, "원"));
    main->Toolbar6->Click(Key(main->Toolbar6, "점점세게"));
    // The hairpin could not be chosen: its key pops out, and the circle,
    // still the tool, stays the key shown pressed.
    EXPECT_EQ(Key(main->Toolbar6, "점점세게")->Value(), 0);
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, tavrino::model::SymCircle);
    EXPECT_EQ(Pressed(main->Toolbar6), 1);
    EXPECT_EQ(Key(main->Toolbar6, "원")->Value(), 1);
    main->Toolbar5->Click(Key(main->Toolbar5, "마디삭제"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(MenusTest, PaletteKeysReachTheScoreWindow)
{
    // Opening gives exactly one score window, whose calls list records each command it receives as
    // a string.
    main->mnu_Open_Click();
    ASSERT_EQ(windows.size(), 1u);
    auto &calls = windows[0]->calls;
    struct Case
    {
        PaletteBar *bar;
        const char *key;
        const char *call;
    };
    const Case cases[] = {
        {main->Toolbar2, "play", "PlayMusic -1 -1"},
        {main->Toolbar2, "pageplay", "PlayMusic -2 -1"},
        {main->Toolbar2, "stop", "StopPlay"},
        {main->Toolbar3, "repeat", "Insertrepeat"},
        {main->Toolbar3, "가온음자리", "InsertMidClerf"},
        {main->Toolbar5, "마디삽입", "InsertMeasure 0 0 0 0"},
        {main->Toolbar6, "셈여림표", "셈여림처리"},
        {main->Toolbar6, "점점여리게", "점점여리게"},
        {main->PropertyChangeToolbar, "조옮김", "조옮김처리"},
        {main->PropertyChangeToolbar, "보표삭제", "보표삭제처리"},
    };
    // Calls are cleared before each key, so each key must produce exactly its one expected call
    // and nothing more.
    for (const Case &c : cases) {
        calls.clear();
        main->PressPaletteKey(c.bar, QString::fromUtf8(c.key));
        EXPECT_EQ(calls, QStringList{QString::fromUtf8(c.call)}) << c.key;
    }
    // After the loop pageplay is left pressed and play released.
    EXPECT_EQ(Key(main->Toolbar2, "pageplay")->Value(), 1);
    EXPECT_EQ(Key(main->Toolbar2, "play")->Value(), 0);
    calls.clear();
    // Opening the dynamics key's drop-down issues the same single call as pressing it.
    main->Toolbar6->OpenDropDown(Key(main->Toolbar6, "셈여림표"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("셈여림처리")});
}

// The slur and tie keys each say what they draw, on the palette and in the
// menu, and choose their own tool.
TEST_F(MenusTest, SlurAndTieKeysSayWhichCurveTheyDraw)
{
    const struct
    {
        const char *key;
        const char *tip;
        const char *item;
        int tool;
    } curves[] = {
        {"이음줄", "이음줄 그래픽 넣기", "이음줄 그리기", tavrino::model::SymSlur},
        {"붙임줄", "붙임줄 그래픽 넣기", "붙임줄 그리기", tavrino::model::SymTie},
    };
    // The tool tip must match on both the button and its action.
    for (const auto &c : curves) {
        SCOPED_TRACE(c.key);
        PaletteButton *button = Key(main->Toolbar6, c.key);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->ToolTipText(), QString::fromUtf8(c.tip));
        EXPECT_EQ(button->action()->toolTip(), QString::fromUtf8(c.tip));
        QAction *item = Item({"음표/문자/셈여림", "이음줄/붙임줄/점점세게/점점여리게", c.item});
        ASSERT_NE(item, nullptr);
        // Resetting the tool to -1 means the item must set the tool itself, not leave a value kept
        // from the previous row or from start-up.
        tavrino::shell::ThePaletteState().CurrentInputSymbol = -1;
        item->trigger();
        EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, c.tool);
        EXPECT_EQ(button->Value(), 1);
    }
}

TEST_F(MenusTest, RecordingKeysPrepareTheWaveEditor)
{
    // StopRequest is preset to 1 so the test can see the record key clear it to 0.
    tavrino::playback::ThePlaybackState().StopRequest = 1;
    main->Toolbar2->Click(Key(main->Toolbar2, "recordnotemic"));
    tavrino::shell::DUVUruvIzezov *editor = main->WaveEditor();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->Action(), 3);
    EXPECT_TRUE(editor->IsArmed());
    EXPECT_TRUE(editor->ToolbarButton(9)->isChecked());
    EXPECT_EQ(tavrino::playback::ThePlaybackState().StopRequest, 0);
    // The record key reuses the editor made by recordnotemic and switches its Action from 3 to 1.
    main->Toolbar2->Click(Key(main->Toolbar2, "record"));
    EXPECT_EQ(main->WaveEditor(), editor) << "one instance";
    EXPECT_EQ(editor->Action(), 1);
    EXPECT_EQ(Control<QLineEdit>(*editor, "MSGText")->text(),
              QStringLiteral("녹음을 하려면 녹음 버튼을 누르세요 ^^"));

    // Both mixing items open the same RecordForm. The MR item selects Option1_1 with accompaniment
    // 1; the MIDI item then selects Option1_0 and changes the title.
    main->mnu_Record_MR_mix_Click();
    tavrino::shell::RecordForm *form = main->TheRecordForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("MR 혹은 MP3 + 목소리 믹싱 녹음"));
    EXPECT_TRUE(Control<QRadioButton>(*form, "Option1_1")->isChecked());
    EXPECT_EQ(form->Accompaniment(), 1);
    main->mnu_Record_Midi_Mix_Click();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Midi 음악 + 목소리 믹싱 녹음"));
    EXPECT_TRUE(Control<QRadioButton>(*form, "Option1_0")->isChecked());
}

// The plain keys of the tool bars ("녹음 MP3 저장" and its kin, the
// articulation, tuplet, repeat and clef keys) stayed drawn pressed when
// chosen from the menu. As after a click, each is released once its command
// has run.
TEST_F(MenusTest, AMenuItemLeavesItsPlainKeyReleasedAsAClickDoes)
{
    // A failed ASSERT inside this lambda returns only from the lambda, so the remaining checks
    // still run. Each check triggers the item and expects its key to end up released.
    const auto check = [&](QAction *item, PaletteBar *bar, const char *key) {
        SCOPED_TRACE(key);
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(Key(bar, key)->Value(), 0);
    };
    check(Item({"연주/녹음/MP3", "녹음 (음악,인터넷방송) / 편집"}), main->Toolbar2, "record");
    check(Item({"연주/녹음/MP3", "Tavrino 연주 녹음 / 편집"}), main->Toolbar2, "recordnote");
    check(Item({"연주/녹음/MP3", "Tavrino 연주음+목소리 믹싱 녹음 (마이크사용) / 편집"}), main->Toolbar2,
          "recordnotemic");
    check(Item({"선택영역", "선택된 음표 스타카토 삽입와 취소하기"}), main->Toolbar1, "스타카토");
    check(Item({"선택영역", "선택된 음표 잇단음 만들기와 취소하기"}), main->Toolbar1, "잇단음");
    check(Item({"코드/기호/콘트롤", "도돌이표 및 음자리표", "높은음자리표 입력"}), main->Toolbar3,
          "높은음자리");
    // A key that chooses a tool stays pressed, as it does when clicked.
    Item({"음표/문자/셈여림", "음표와 쉼표 조표 입력", "샾(#)"})->trigger();
    EXPECT_EQ(Key(main->Toolbar3, "샾")->Value(), 1);
    // The record item above armed the editor; StopCommand then leaves its Record key unchecked.
    tavrino::shell::DUVUruvIzezov *editor = main->WaveEditor();
    editor->StopCommand();
    EXPECT_FALSE(editor->ToolbarKey(QStringLiteral("Record"))->isChecked());
}

// Ending the program dropped the wave editor's unsaved take without a word;
// it asks as the editor's own close does, and a cancel keeps the program.
TEST_F(MenusTest, EndingTheProgramAsksAboutTheWaveEditorsUnsavedTake)
{
    tavrino::shell::DUVUruvIzezov *editor = main->WaveEditor();
    editor->show();
    // 2000 samples of value 500 at 22050 Hz in 2 channels, pasted into the player, give the editor
    // an unsaved take.
    const std::vector<char> wav =
        tavrino::audio::EncodeWavBytes(tavrino::audio::WaveData{22050, 2, std::vector<int16_t>(2000, 500)});
    ASSERT_TRUE(editor->Player().PasteWav(wav.data(), wav.size()));
    {
        tavrino::platform::MsgRecorder boxes(tavrino::platform::MsgAnswer::Cancel);
        // Cancel refuses the close: exactly one box appears, the editor stays visible and the
        // database is not closed.
        EXPECT_FALSE(main->close());
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("녹음하거나 편집한 소리를")));
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(dbClosed, 0);
    }
    // Answering No discards the take, the window closes, and the database is closed once.
    tavrino::platform::MsgRecorder boxes(tavrino::platform::MsgAnswer::No);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(dbClosed, 1);
}

TEST_F(MenusTest, ControllerItemHandsItsNumberToTheDialog)
{
    int seen = -1;
    // The dialog hook runs for each dialog shown; for the controller form it captures the number
    // handed over in DialogResult.
    driveDialog = [&](QDialog &d) {
        if (qobject_cast<tavrino::shell::ControlEffectForm *>(&d))
            seen = tavrino::model::TheDialogHandOver().DialogResult;
    };
    // The last item is number 128. Item 0 gives 1 but item 8 gives 10, so an index is not always
    // its number minus one.
    main->mnu_control.back()->trigger();
    EXPECT_EQ(main->mnu_control.back()->text(), QStringLiteral("128.콘트롤직접입력"));
    EXPECT_EQ(seen, 128);
    main->mnu_control[0]->trigger();
    EXPECT_EQ(seen, 1);
    main->mnu_control[8]->trigger();
    EXPECT_EQ(seen, 10);
}

TEST_F(MenusTest, OptionsStayMirroredBetweenMenuAndBox)
{
    // Round 0 turns the option on and round 1 turns it off, and the menu mark, check box and
    // palette option must agree after each.
    for (int round = 0; round < 2; ++round) {
        main->mnu_Note_Color->trigger();
        const bool on = round == 0;
        EXPECT_EQ(main->mnu_Note_Color->isChecked(), on);
        EXPECT_EQ(main->ColorNoteCheck->isChecked(), on);
        EXPECT_EQ(tavrino::shell::ThePaletteState().Options.NoteColorChecked, on);
    }
    // After the two rounds everything is off; clicking the box puts the menu mark back on.
    main->ColorNoteCheck->click();
    EXPECT_TRUE(main->mnu_Note_Color->isChecked()) << "without a score window only the mark changes";

    // The expression item checks both Check1 and itself; clicking Check1 then clears the menu
    // mark.
    main->mnu_expression->trigger();
    EXPECT_TRUE(main->Check1->isChecked());
    EXPECT_TRUE(main->mnu_expression->isChecked());
    main->Check1->click();
    EXPECT_FALSE(main->mnu_expression->isChecked());
}

TEST_F(MenusTest, HelpBoxesShowTwoLinesUnderHelp)
{
    Item({"마디", "마디 템포 변경 (연주 속도 변경)"})->trigger();
    Item({"음표/문자/셈여림", "음표 혹은 문자열의 속성 변경"})->trigger();
    ASSERT_EQ(boxes.boxes().size(), 2);
    // Each help box is titled 도움말, has only an OK button, and its text splits at CRLF into exactly
    // two lines.
    for (const auto &b : boxes.boxes()) {
        EXPECT_EQ(b.title, QStringLiteral("도움말"));
        EXPECT_EQ(b.buttons, tavrino::platform::MsgButtons::Ok);
        EXPECT_EQ(b.text.split(QStringLiteral("\r\n")).size(), 2);
    }
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("해당 마디에서 우측 클릭 하면\r\n마디의 속성 변경 창이 나타납니다"));
}

TEST_F(MenusTest, LoginAndPrinterSetUpOpenTheirWindows)
{
    // Login opens its window only while DbServerOk is 1; with 0 the count stays 0.
    loginShown = 0;
    tavrino::shell::TheServerState().DbServerOk = 0;
    main->mnu_Login_Click();
    EXPECT_EQ(loginShown, 0);
    tavrino::shell::TheServerState().DbServerOk = 1;
    main->mnu_Login_Click();
    EXPECT_EQ(loginShown, 1);

    bool printDialog = false;
    // The hook records whether the dialog shown by 인쇄설정 is a QPrintDialog.
    driveDialog = [&](QDialog &d) { printDialog = qobject_cast<QPrintDialog *>(&d) != nullptr; };
    Item({"파일(&F)", "인쇄설정"})->trigger();
    EXPECT_TRUE(printDialog);
}

// Uses the plain ShellTest fixture with Make instead of Start. With no fetch function, loading
// shows no box, leaves both server flags at 0 and never opens the login window.
TEST_F(ShellTest, StartUpWithoutServerAddressSaysNothing)
{
    Make();
    main->FetchServerText = nullptr; // no address configured
    main->MDIForm_Load();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(tavrino::shell::TheServerState().ServerHelloOk, 0);
    EXPECT_EQ(tavrino::shell::TheServerState().DbServerOk, 0);
    EXPECT_EQ(loginShown, 0);
}
