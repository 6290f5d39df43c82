// The palettes show pressed the tool a click on the page will use, however
// it was chosen (palette key, menu item, dialog, picker, keyboard), and no
// other tool's key.
#include "ShellFixture.h"
#include "common/MenuItems.h"
#include "dialogs/FastSymbolForm.h"
#include "model/SymbolCodes.h"
#include "shell/PaletteBar.h"
#include "uibase/PaletteState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>

using namespace shelltest;
using namespace tavrino;
using shell::PaletteBar;
using shell::PaletteButton;

namespace {

// Every helper here dereferences main, so each test calls StartMain before using any of them.
class PressedToolTest : public ShellTest
{
protected:
    PaletteButton *Key(PaletteBar *bar, const char *key)
    {
        // The label goes in as UTF-8, so the Korean key names written in the tests match the keys'
        // text.
        return main->SearchButton(bar, QString::fromUtf8(key));
    }
    // Walks the menu bar along the given titles, outermost first; a null result is not checked
    // here, only when a way built from it runs.
    QAction *Item(std::initializer_list<const char *> path) { return test::MenuItem(*main->menuBar(), path); }

    // The keys shown pressed on the tool palettes, the stem and dot keys
    // (which choose no tool) left out.
    QStringList PressedToolKeys() const
    {
        // Entries are "<objectName>:<key>" in palette order and then button order, so a comparison
        // with an expected list depends on that order as well as on the keys.
        QStringList pressed;
        // Only these six palettes are read; a key pressed on any other bar never shows up in the
        // result.
        for (PaletteBar *bar : {main->Toolbar1, main->Toolbar3, main->Toolbar5, main->Toolbar6,
                                main->SymbolToolbar, main->PropertyChangeToolbar})
            for (int i = 1; i <= bar->Count(); ++i) {
                const PaletteButton *b = bar->Button(i);
                // Static, so the list of left-out keys is built once for all calls.
                static const QStringList notTools = {QStringLiteral("스템업"), QStringLiteral("스템다운"),
                                                     QStringLiteral("점"), QStringLiteral("두점")};
                // Only a Value of exactly 1 counts as pressed.
                if (b->Value() == 1 && !notTools.contains(b->Key()))
                    pressed << bar->objectName() + QLatin1Char(':') + b->Key();
            }
        return pressed;
    }
};

} // namespace

// All pairs run in one window with no reset between them, so each before-tool has to override
// whatever the previous way left pressed.
TEST_F(PressedToolTest, ThePressedKeyIsTheToolAfterEveryWayOfChoosingIt)
{
    StartMain();
    SetNewScoreValues(1);
    shell::ScoreForm *form = AddNewScoreWindow();
    // Any FastSymbolForm a way opens gets image 0 clicked and then Command1, so that way runs to
    // its end with no user input.
    driveDialog = [](QDialog &d) {
        if (auto *f = qobject_cast<shell::FastSymbolForm *>(&d)) {
            f->Image1_Click(0);
            f->Command1_Click();
        }
    };
    // The expected CurrentInputSymbol is -1 where the arrow is the tool; an empty pressed list
    // means no tool key may stay pressed.
    struct Way
    {
        const char *name;
        std::function<void()> choose;
        int16_t tool;
        QStringList pressed; // "<palette>:<key>"
    };
    // The key is looked up inside the returned action, so the lookup happens only when the way
    // runs.
    const auto click = [this](PaletteBar *bar, const char *key) {
        return [this, bar, key] { bar->Click(Key(bar, key)); };
    };
    // Unlike the palette key, the menu item is looked up now, while the list is built; a missing
    // item fails only when that way runs.
    const auto item = [this](std::initializer_list<const char *> path) {
        QAction *a = Item(path);
        return [a] {
            ASSERT_NE(a, nullptr);
            a->trigger();
        };
    };
    // Sends the character straight to the page's key handler, as typing on the page does.
    const auto typed = [form](char c) { return [form, c] { form->bgPic_KeyPress(c); }; };
    // Some expectations differ from the choice itself: the treble clef item expects no key
    // pressed, and the symbol-page picker ends at the arrow with -1.
    const std::vector<Way> ways = {
        {"palette: quarter note",
         click(main->Toolbar1, "사분음표"),
         model::SymNoteQuarter,
         {QStringLiteral("Toolbar1:사분음표")}},
        {"palette: slur",
         click(main->Toolbar6, "이음줄"),
         model::SymSlur,
         {QStringLiteral("Toolbar6:이음줄")}},
        {"palette: arrow", click(main->Toolbar1, "화살표"), -1, {QStringLiteral("Toolbar1:화살표")}},
        {"palette: sharp", click(main->Toolbar3, "샾"), model::SymSharp, {QStringLiteral("Toolbar3:샾")}},
        {"palette: dynamics",
         click(main->Toolbar6, "셈여림표"),
         model::SymDynamics,
         {QStringLiteral("Toolbar6:셈여림표")}},
        {"menu: dynamics",
         item({"음표/문자/셈여림", "셈여림표 입력"}),
         model::SymDynamics,
         {QStringLiteral("Toolbar6:셈여림표")}},
        {"menu: text",
         item({"음표/문자/셈여림", "문자 입력과 글꼴 설정", "문자입력"}),
         model::SymTextTool,
         {QStringLiteral("Toolbar1:text")}},
        {"menu: treble clef",
         item({"코드/기호/콘트롤", "도돌이표 및 음자리표", "높은음자리표 입력"}),
         model::SymClefTreble,
         {}},
        {"menu: crescendo",
         item({"음표/문자/셈여림", "이음줄/붙임줄/점점세게/점점여리게", "점점세게 모양 그리기"}),
         model::SymCrescendo,
         {QStringLiteral("Toolbar6:점점세게")}},
        {"menu: chord C7",
         item({"코드/기호/콘트롤", "코드(Chord) 추가", "C/C7/Cm/Cm7/C#7/C#m/C#m7", "C7"}),
         model::SymChord,
         {QStringLiteral("SymbolToolbar:ChordC7")}},
        {"menu: pedal",
         item({"코드/기호/콘트롤", "기호추가", "피아노기호", "페달밟기"}),
         model::SymPedalDown,
         {QStringLiteral("SymbolToolbar:페달밟기")}},
        {"menu: circle",
         item({"코드/기호/콘트롤", "원/선 그래픽 모양", "원"}),
         model::SymCircle,
         {QStringLiteral("Toolbar6:원")}},
        {"picker: a symbol page",
         [this] {
             // Setting the index does not emit activated, so the signal is emitted by hand to get
             // the reaction to a user's choice.
             main->SymbolCombo->setCurrentIndex(2);
             emit main->SymbolCombo->activated(2);
         },
         -1,
         {QStringLiteral("Toolbar1:화살표")}},
        {"keyboard: eighth note", typed('4'), model::SymNoteEighth, {QStringLiteral("Toolbar1:팔분음표")}},
        {"keyboard: flat", typed('w'), model::SymFlat, {QStringLiteral("Toolbar3:플랫")}},
    };
    // Each way after each of a few tools whose keys would otherwise stay.
    const std::vector<Way> before = {
        {"text", click(main->Toolbar1, "text"), model::SymTextTool, {}},
        {"slur", click(main->Toolbar6, "이음줄"), model::SymSlur, {}},
        {"chord",
         item({"코드/기호/콘트롤", "코드(Chord) 추가", "C/C7/Cm/Cm7/C#7/C#m/C#m7", "C"}),
         model::SymChord,
         {}},
        {"sharp", click(main->Toolbar3, "샾"), model::SymSharp, {}},
    };
    // Four before-tools times fifteen ways gives 60 pairs; the checks below skip text after text
    // and the two keyboard ways after text, leaving 57.
    for (const Way &first : before)
        for (const Way &way : ways) {
            // The text tool is never chosen twice in a row.
            if (way.tool == model::SymTextTool && first.tool == model::SymTextTool)
                continue;
            // Keys type nothing into the text tool: typed after it they choose nothing.
            if (std::string(way.name).starts_with("keyboard") && first.tool == model::SymTextTool)
                continue;
            // Names the pair in any failure, since one loop body checks all of them.
            SCOPED_TRACE(std::string("after ") + first.name + ", " + way.name);
            first.choose();
            // ASSERT ends the test if the before-tool did not take, since the pair's result would
            // mean nothing.
            ASSERT_EQ(shell::ThePaletteState().CurrentInputSymbol, first.tool);
            way.choose();
            // EXPECT lets the remaining pairs still run after a failure.
            EXPECT_EQ(shell::ThePaletteState().CurrentInputSymbol, way.tool);
            // One extra key, such as the before-tool's key left pressed, makes the lists differ
            // and fails the pair.
            EXPECT_EQ(PressedToolKeys(), way.pressed);
        }
}

// The grace-note box turns a note key into its grace note: the key stays
// the one shown pressed.
TEST_F(PressedToolTest, AGraceNoteShowsItsNoteKeyPressed)
{
    StartMain();
    SetNewScoreValues(1);
    AddNewScoreWindow();
    // The first click turns the grace-note box on, so the half-note key below gives SymGraceHalf.
    main->Check1->click();
    main->Toolbar1->Click(Key(main->Toolbar1, "이분음표"));
    EXPECT_EQ(shell::ThePaletteState().CurrentInputSymbol, model::SymGraceHalf);
    EXPECT_EQ(PressedToolKeys(), QStringList{QStringLiteral("Toolbar1:이분음표")});
    // The second click turns the box off; after it the expected tool is the arrow with -1, not the
    // half note.
    main->Check1->click();
    EXPECT_EQ(shell::ThePaletteState().CurrentInputSymbol, -1);
    EXPECT_EQ(PressedToolKeys(), QStringList{QStringLiteral("Toolbar1:화살표")});
}
