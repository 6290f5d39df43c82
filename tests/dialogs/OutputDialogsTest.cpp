// The dialogs of the score information, text font and wait-message commands
// on their own.
#include "common/Controls.h"
#include "dialogs/FileInfoForm.h"
#include "dialogs/FontForm.h"
#include "dialogs/MsgForm.h"
#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

using tavrino::shell::FileInfoForm;
using tavrino::shell::FontForm;
using tavrino::test::Control;

// Set to a value the dialog never produces, so the check below shows that constructing the form
// resets the result to 0, the cancelled state.
TEST(FileInfoDialog, LoadCancelsAndOkHandsOverTheBoxesAsTyped)
{
    auto &dialogs = tavrino::model::TheDialogHandOver();
    auto &setup = tavrino::model::TheScoreInfoHandOver();
    dialogs.DialogResult = 7;
    FileInfoForm form;
    EXPECT_EQ(dialogs.DialogResult, 0) << "the close box reads as cancelled";
    // Constructing the form registers it as the current information dialog.
    EXPECT_EQ(FileInfoForm::Current(), &form);
    tavrino::edit::FileInfoBoxes boxes;
    boxes.TitleText = "t";
    boxes.CommentText = "kept comment";
    boxes.TempoText = "100";
    boxes.UpDown1 = 100;
    boxes.UpperText = "12";
    boxes.LowerText = "14";
    boxes.Check1 = true;
    // Only the boxes changed below are typed over; the comment and the show-title tick come
    // through from this fill into the hand-over unchanged.
    form.Fill(boxes);
    Control<QLineEdit>(form, "TitleText")->setText(QStringLiteral("  new title "));
    Control<QLineEdit>(form, "AuthorText")->setText(QString());
    Control<QLineEdit>(form, "CopyrightText1")->setText(QStringLiteral("작곡가"));
    auto *tempoText = Control<QLineEdit>(form, "TempoText");
    tempoText->setText(QStringLiteral("20"));
    // 20 lies below the tempo floor, so leaving the box raises it to 32.
    form.TempoText_LostFocus();
    EXPECT_EQ(tempoText->text(), QStringLiteral("32"));
    auto *upperText = Control<QLineEdit>(form, "UpperText");
    upperText->setText(QStringLiteral("0"));
    // A spacing of 0 is not clamped but replaced by the fallback 10, while the lower 14 from the
    // fill is kept.
    form.UpperText_LostFocus();
    EXPECT_EQ(upperText->text(), QStringLiteral("10"));

    // OK copies the boxes verbatim: surrounding spaces stay, an empty box gives an empty string,
    // Hangul passes through unchanged, and the ticked Check1 becomes 1.
    form.Command1_Click();
    EXPECT_EQ(dialogs.DialogResult, 1);
    EXPECT_EQ(setup.InfoTitle, "  new title ");
    EXPECT_EQ(setup.InfoAuthor, "");
    EXPECT_EQ(setup.InfoComposer, "작곡가");
    EXPECT_EQ(setup.InfoComment, "kept comment");
    EXPECT_EQ(setup.InfoTempo, 32);
    EXPECT_EQ(setup.InfoSpaceAbove, 10);
    EXPECT_EQ(setup.InfoSpaceBelow, 14);
    EXPECT_EQ(setup.InfoShowTitle, 1);

    // Cancel after OK still overwrites the result with 0.
    form.Command2_Click();
    EXPECT_EQ(dialogs.DialogResult, 0);
}

TEST(FontDialog, PresetOkCancelAndDelete)
{
    auto &dialogs = tavrino::model::TheDialogHandOver();
    // A leftover name shows that opening the font dialog clears the previous result.
    dialogs.FontResultName = "before";
    FontForm form;
    EXPECT_EQ(dialogs.FontResultName, "");
    const auto *sizes = Control<QComboBox>(form, "Combo2");
    EXPECT_EQ(sizes->currentText(), QStringLiteral("10"));

    // A size and a colour the lists do not hold leave the load's choices.
    form.SetDefaultFont("Arial", 11.0f, 0x123456, -1, -1);
    form.ResetFont();
    EXPECT_EQ(Control<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(sizes->currentText(), QStringLiteral("10"));
    // An unlisted size and colour leave the loaded choices, so the size stays 10 and the colour 0.
    EXPECT_EQ(form.ChosenColour(), 0);
    EXPECT_EQ(form.ChosenStyle(), 3);

    Control<QLineEdit>(form, "StringText")->setText(QStringLiteral("DELETE"));
    // Picks colour 12, which OK hands over as 0x0000FF; the typed text DELETE stays plain text.
    form.CLabel_Click(12);
    form.Command1_Click();
    EXPECT_EQ(dialogs.FontResultText, "DELETE");
    EXPECT_FALSE(dialogs.FontResultDelete) << "a typed DELETE is a text";
    EXPECT_EQ(dialogs.FontResultName, "Arial");
    EXPECT_EQ(dialogs.FontResultSize, 10.0f);
    EXPECT_EQ(dialogs.FontResultColor, 0x0000FF);
    EXPECT_EQ(dialogs.FontResultBold, -1);
    EXPECT_EQ(dialogs.FontResultItalic, -1);

    // Only this button sets the delete flag, and it keeps the text OK handed over.
    form.Command3_Click();
    EXPECT_TRUE(dialogs.FontResultDelete);
    EXPECT_EQ(dialogs.FontResultText, "DELETE");

    // A newly opened dialog clears the delete flag, and its cancel clears the name again.
    FontForm again;
    EXPECT_FALSE(dialogs.FontResultDelete);
    again.Command2_Click();
    EXPECT_EQ(dialogs.FontResultName, "");
}

TEST(WaitMessage, OpensEmptyShowsEachTextAndCloses)
{
    tavrino::shell::MsgFormProgress progress;
    progress.Open();
    ASSERT_NE(progress.Form(), nullptr);
    EXPECT_TRUE(progress.Form()->isVisible());
    EXPECT_EQ(Control<QLabel>(*progress.Form(), "MsgLabel")->text(), QString());
    // Each Show replaces the label's text.
    progress.Show("준비중 2");
    EXPECT_EQ(Control<QLabel>(*progress.Form(), "MsgLabel")->text(), QStringLiteral("준비중 2"));
    progress.Form()->hide();
    // Deactivating a hidden wait message makes it visible again.
    progress.Form()->Form_Deactivate();
    EXPECT_TRUE(progress.Form()->isVisible());
    QPointer<tavrino::shell::MsgForm> shown = progress.Form();
    // Close destroys the form, so the guarded pointer goes null.
    progress.Close();
    EXPECT_TRUE(shown.isNull());
}
