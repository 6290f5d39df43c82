// The main window's side of MainWindowLink: what the score windows, the key
// dialog and the scan window ask of it lands on its boxes, palette keys,
// menus and buffers.
#include "ShellFixture.h"
#include "dialogs/KeyChangeForm.h"
#include "model/CopyPaste.h"
#include "shell/PaletteBar.h"
#include "uibase/OpenFileState.h"
#include "uibase/PaletteState.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

using namespace shelltest;
using tavrino::shell::KeyChangeForm;
using tavrino::shell::PaletteBar;
using tavrino::shell::PaletteButton;
using Palette = tavrino::shell::MainWindowLink::Palette;

namespace {

// Fixture that starts the main window before each test and finds palette buttons by key text or
// counts pressed ones.
class MainWindowLinkTest : public ShellTest
{
protected:
    // The base SetUp must run before Start. Start leaves the current input symbol at -1, as the
    // start-up test checks, so 22 is written afterwards to give each test a chosen symbol that the
    // release calls can clear.
    void SetUp() override
    {
        ShellTest::SetUp();
        Start();
        tavrino::shell::ThePaletteState().CurrentInputSymbol = 22;
    }
    // Looks the button up by its key text; the UTF-8 conversion lets the tests pass Korean
    // literals as plain char strings.
    PaletteButton *Key(PaletteBar *bar, const char *key) const
    {
        return main->SearchButton(bar, QString::fromUtf8(key));
    }
    // Sums Value() over the bar's buttons, which are numbered from 1 through Count() inclusive; a
    // result of 0 means no button is pressed.
    static int Pressed(PaletteBar *bar)
    {
        int n = 0;
        for (int i = 1; i <= bar->Count(); ++i)
            n += bar->Button(i)->Value();
        return n;
    }
};

} // namespace

// Reading a box takes its leading number, so "70x" reads as 70 and "+5" as 5. Writing puts plain
// integers back, and -3 keeps its sign.
TEST_F(MainWindowLinkTest, NoteBoxesAreReadAsTypedAndWrittenAsNumbers)
{
    tavrino::shell::MainWindowLink &link = *main;
    main->VelocityText->setText(QStringLiteral("70x"));
    main->DurationText->setText(QStringLiteral("240"));
    main->TimmingText->setText(QStringLiteral("+5"));
    EXPECT_EQ(link.NoteVelocity(), 70.0);
    EXPECT_EQ(link.NoteDuration(), 240.0);
    EXPECT_EQ(link.NoteStartTiming(), 5.0);
    link.SetNoteBoxes(96, 120, -3);
    EXPECT_EQ(main->VelocityText->text(), QStringLiteral("96"));
    EXPECT_EQ(main->DurationText->text(), QStringLiteral("120"));
    EXPECT_EQ(main->TimmingText->text(), QStringLiteral("-3"));

    // ShowNoteLength gets the plain length 120 and the dotted text "180" to display; DotsUsedUp
    // then puts the plain 120 back in the box.
    link.ShowNoteLength(120, QStringLiteral("180"));
    EXPECT_EQ(main->DurationText->text(), QStringLiteral("180"));
    link.DotsUsedUp();
    EXPECT_EQ(main->DurationText->text(), QStringLiteral("120"));

    // ShowAddedNote sets both the check box and the shared palette flag, so a score window and the
    // palette state agree.
    link.ShowAddedNote(true);
    EXPECT_TRUE(main->Check2->isChecked());
    EXPECT_TRUE(tavrino::shell::ThePaletteState().AddedNoteChecked);
    link.ShowAddedNote(false);
    EXPECT_FALSE(main->Check2->isChecked());
    // Check1 is set by hand first, so the clear done by ShowGraceNote(false) can be seen.
    main->Check1->setChecked(true);
    link.ShowGraceNote(false);
    EXPECT_FALSE(main->Check1->isChecked());
}

TEST_F(MainWindowLinkTest, PaletteKeysArePressedAndReleasedByWhatTheyMean)
{
    tavrino::shell::MainWindowLink &link = *main;
    link.ShowKeyPressed(Palette::Accidentals, QStringLiteral("샾"));
    EXPECT_EQ(Key(main->Toolbar3, "샾")->Value(), 1);
    // A key that no button carries presses nothing on the measures palette.
    link.ShowKeyPressed(Palette::Measures, QStringLiteral("없는키"));
    EXPECT_EQ(Pressed(main->Toolbar5), 0);
    link.ReleasePalette(Palette::Accidentals);
    EXPECT_EQ(Pressed(main->Toolbar3), 0);

    main->Toolbar1->SetValue(Key(main->Toolbar1, "점"), 1);
    main->Toolbar1->SetValue(Key(main->Toolbar1, "두점"), 1);
    link.ReleaseDotKeys();
    EXPECT_EQ(Key(main->Toolbar1, "점")->Value(), 0);
    EXPECT_EQ(Key(main->Toolbar1, "두점")->Value(), 0);

    // Releasing the main palette clears every Toolbar1 button except the stem key.
    // ShowArrowPressed then presses the arrow key by its key text.
    link.ReleasePalette(Palette::Main);
    EXPECT_EQ(Pressed(main->Toolbar1), 1) << "only the stem key stays";
    EXPECT_EQ(Key(main->Toolbar1, "스템업")->Value(), 1);
    link.ShowArrowPressed();
    EXPECT_EQ(Key(main->Toolbar1, "화살표")->Value(), 1);

    // The first two Toolbar2 buttons are pressed by hand; ReleasePlayKeys must leave none of that
    // bar's buttons pressed.
    main->Toolbar2->SetValue(main->Toolbar2->Button(1), 1);
    main->Toolbar2->SetValue(main->Toolbar2->Button(2), 1);
    link.ReleasePlayKeys();
    EXPECT_EQ(Pressed(main->Toolbar2), 0);
}

TEST_F(MainWindowLinkTest, DialogsMidiMenusAndBuffersGoThroughTheMainWindow)
{
    tavrino::shell::MainWindowLink &link = *main;
    EXPECT_EQ(link.Window(), main.get());
    EXPECT_EQ(link.ProgramFolderPath(), main->ProgramFolder);

    int driven = 0;
    // The fixture's driveDialog hook answers any dialog with done(7). RunDialog returning 7 with
    // one call shows the dialog went through the hook exactly once.
    driveDialog = [&driven](QDialog &d) {
        ++driven;
        d.done(7);
    };
    QDialog dialog;
    EXPECT_EQ(link.RunDialog(dialog), 7);
    EXPECT_EQ(driven, 1);

    auto &recent = tavrino::shell::TheOpenFileState().RecentFiles;
    // There are five recent slots and an empty one hides its item. An "&" stays raw in the item's
    // data but is doubled in its text.
    recent = {"/a/one.tavr", "", "/b/R&B.tavr", "", ""};
    link.ShowRecentFiles();
    EXPECT_TRUE(main->mnu_history(0)->isVisible());
    EXPECT_FALSE(main->mnu_history(1)->isVisible());
    EXPECT_EQ(main->mnu_history(2)->data().toString(), QStringLiteral("/b/R&B.tavr"));
    EXPECT_EQ(main->mnu_history(2)->text(), QStringLiteral("/b/R&&B.tavr"));

    // The buffers are lent out, changed and given back. The resize to 3 is kept, while the cleared
    // string list comes back with one entry.
    tavrino::model::InterScoreCopyBuffers lent;
    link.LendCopyBuffers(lent);
    lent.Copy.NoteData.resize(3);
    lent.Copy.StringData.clear();
    link.ReturnCopyBuffers(lent);
    EXPECT_EQ(main->CopyBuffers.Copy.NoteData.size(), 3u);
    EXPECT_EQ(main->CopyBuffers.Copy.StringData.size(), 1u) << "an emptied buffer keeps its spare entry";
}

// Applying a key in the key dialog releases the note, measure and graphic palettes, except the
// stem key, but leaves the clef palette as it was.
TEST_F(MainWindowLinkTest, ApplyingAKeyReleasesTheNoteMeasureAndGraphicPalettes)
{
    using tavrino::shell::ButtonStyle;
    main->Toolbar1->Click(main->SearchButton(main->Toolbar1, QStringLiteral("사분음표")));
    main->Toolbar1->Click(main->SearchButton(main->Toolbar1, QStringLiteral("점")));
    auto pressed = [](tavrino::shell::PaletteBar *bar, const char *key) {
        // Adds a check-style button and presses it, so each palette has one pressed button whose
        // key is known.
        tavrino::shell::PaletteButton *b = bar->AddButton(QString::fromUtf8(key), {}, ButtonStyle::Check);
        bar->SetValue(b, 1);
        return b;
    };
    auto *clef = pressed(main->Toolbar3, "높은음자리표");
    auto *measure = pressed(main->Toolbar5, "마디");
    auto *slur = pressed(main->Toolbar6, "이음줄");
    // The form's parent is the main window; Image1_Click(1) picks a key and Command1_Click applies
    // it.
    KeyChangeForm form(main.get());
    form.Image1_Click(1);
    form.Command1_Click();
    for (int i = 1; i <= main->Toolbar1->Count(); ++i) {
        tavrino::shell::PaletteButton *b = main->Toolbar1->Button(i);
        EXPECT_EQ(b->Value(), b->Key() == QStringLiteral("스템업") ? 1 : 0) << b->Key().toStdString();
    }
    EXPECT_EQ(measure->Value(), 0);
    EXPECT_EQ(slur->Value(), 0);
    EXPECT_EQ(clef->Value(), 1) << "the accidental and clef palette keeps its button";
}
