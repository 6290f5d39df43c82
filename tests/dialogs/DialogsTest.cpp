/*
 * Builds the four picker dialogs directly, with no Ask, and checks what each does on load, OK,
 * cancel and the close box. It checks the presets each constructor writes into the shared
 * hand-over record, the tool each confirmed dialog selects in the palette state, the controller
 * entry list and its descriptions, the signed dynamics codes, which palettes applying a key
 * releases, and that every picture shows its glyph. The fixture sets the tool to 22 before each
 * test so any change is visible. Leave and Enter send focus events straight to a box, so the
 * dialogs' focus handling runs without an active window.
 */
#include "common/Controls.h"
#include "common/FakeMainWindow.h"
#include "dialogs/ControlEffectForm.h"
#include "dialogs/FastSymbolForm.h"
#include "dialogs/KeyChangeForm.h"
#include "dialogs/RepeatForm.h"
#include "model/DialogHandOver.h"
#include "platform/MessageBox.h"
#include "render/MusicGlyphs.h"
#include "uibase/MusicPictures.h"
#include "uibase/PaletteState.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using tavrino::shell::ControlEffectForm;
using tavrino::shell::FastSymbolForm;
using tavrino::shell::KeyChangeForm;
using tavrino::shell::RepeatForm;
using tavrino::test::Control;

namespace {

class DialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { tavrino::shell::ThePaletteState().CurrentInputSymbol = 22; }
    // Records the message boxes shown during a test; the key test reads their text and buttons
    // from it.
    tavrino::platform::MsgRecorder boxes;
    // Sends a FocusOut straight to the box so the dialog's leave-the-box handling runs; in the
    // repeat test this turns a typed 12 into 1.
    static void Leave(QWidget *box)
    {
        QFocusEvent away(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(box, &away);
    }
    // The window's close box: a shown dialog is closed.
    static void CloseBox(QDialog &d)
    {
        d.show();
        d.close();
    }
    // Sends a FocusIn straight to the box; entering the repeat dialog's measure box this way
    // selects option 2.
    static void Enter(QWidget *box)
    {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(box, &in);
    }
};

// Pixels that are not background: the picture shows something.
int InkPixels(const QPixmap &pm)
{
    // Converted to ARGB32 so that qAlpha and qGray read every pixmap's pixels in the same format.
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 128 && qGray(img.pixel(x, y)) < 100)
                ++ink;
    return ink;
}

} // namespace

TEST_F(DialogsTest, EachDialogLoadsWithItsTitleAndPresets)
{
    // The hand-over record and the palette state are process-wide, so each loop pass below resets
    // them before it constructs a dialog.
    auto &dialogs = tavrino::model::TheDialogHandOver();
    auto &palette = tavrino::shell::ThePaletteState();
    struct Case
    {
        std::function<std::unique_ptr<QDialog>()> make;
        const char *title;
        int dialogResult, param1, param2, keyChangeKey;
    };
    // Each row gives the values expected after construction: -1 marks the field that dialog
    // presets, and 77, 55 or 5 means the reset value was left alone.
    const Case cases[] = {
        {[] { return std::make_unique<RepeatForm>(); }, " 도돌이표 반복 구간 설정", -1, 55, 55, 5},
        {[] { return std::make_unique<ControlEffectForm>(); }, " 콘트롤 설정 화면", 77, -1, -1, 5},
        {[] { return std::make_unique<FastSymbolForm>(); }, " 셈여림표 선택", 77, 55, 55, 5},
        {[] { return std::make_unique<KeyChangeForm>(); }, " 조 옮김", 77, 55, 55, -1},
    };
    for (const Case &c : cases) {
        // Distinct reset values, so the one field a constructor overwrites shows up against the
        // rest.
        dialogs.DialogResult = 77;
        dialogs.DialogParam1 = dialogs.DialogParam2 = 55;
        dialogs.KeyChangeKey = 5;
        dialogs.DynamicsResult = 0;
        const std::unique_ptr<QDialog> d = c.make();
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(d->isModal()) << c.title;
        EXPECT_EQ(dialogs.DialogResult, c.dialogResult) << c.title;
        EXPECT_EQ(dialogs.DialogParam1, c.param1) << c.title;
        EXPECT_EQ(dialogs.DialogParam2, c.param2) << c.title;
        EXPECT_EQ(dialogs.KeyChangeKey, c.keyChangeKey) << c.title;
        // No dialog touches the dynamics result on load; it stays at the 0 written just above.
        EXPECT_EQ(dialogs.DynamicsResult, 0) << c.title;
        EXPECT_EQ(palette.CurrentInputSymbol, 22) << c.title << ": loading selects no tool";
    }
}

// Each block is a fresh dialog; the record is shared, so each block's checks read what that
// block's OK or cancel wrote.
TEST_F(DialogsTest, RepeatDialogHandsOverTheOptionAndTheFirstEndingsMeasures)
{
    auto &dialogs = tavrino::model::TheDialogHandOver();
    auto &palette = tavrino::shell::ThePaletteState();
    {
        RepeatForm form;
        EXPECT_TRUE(Control<QToolButton>(form, "RepeatOption_0")->isChecked())
            << "the option OK takes shows pressed";
        // Options 4 to 7 have no buttons, so findChild must find none of them.
        for (int i = 4; i <= 7; ++i)
            EXPECT_EQ(form.findChild<QToolButton *>(QStringLiteral("RepeatOption_%1").arg(i)), nullptr);
        EXPECT_EQ(Control<QToolButton>(form, "RepeatOption_13")->toolTip(), QStringLiteral("코다"));
        // OK with nothing touched hands over option 0 with one measure and selects tool 68.
        form.Command1_Click();
        EXPECT_EQ(dialogs.DialogResult, 0);
        EXPECT_EQ(dialogs.DialogParam1, 1);
        EXPECT_EQ(palette.CurrentInputSymbol, 68);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    {
        RepeatForm form;
        auto *eaText = Control<QLineEdit>(form, "eaText");
        Enter(eaText);
        // Entering the measure box alone, before any typing, switches the choice to option 2.
        EXPECT_EQ(form.ChosenOption(), 2) << "entering the measure box chooses the first ending";
        EXPECT_TRUE(Control<QToolButton>(form, "RepeatOption_2")->isChecked());
        eaText->setText(QStringLiteral("12"));
        Leave(eaText);
        // Leaving the box with 12 in it puts 1 back.
        EXPECT_EQ(eaText->text(), QStringLiteral("1"));
        eaText->setText(QStringLiteral("3"));
        // A real click on option 9 goes through the button's signal rather than the slot called
        // directly.
        Control<QToolButton>(form, "RepeatOption_9")->click();
        form.Command1_Click();
        EXPECT_EQ(dialogs.DialogResult, 9);
        EXPECT_EQ(dialogs.DialogParam1, 3) << "the measure count goes along with any option";
    }
    {
        // Enter presses OK while the measure box still has the focus.
        RepeatForm form;
        auto *eaText = Control<QLineEdit>(form, "eaText");
        eaText->setFocus();
        eaText->setText(QStringLiteral("12"));
        ASSERT_EQ(form.focusWidget(), eaText);
        form.Command1_Click();
        EXPECT_EQ(dialogs.DialogParam1, 1);
    }
    // Runs once through the cancel button and once through the close box; both must hand over -1
    // and keep tool 22.
    for (bool closeBox : {false, true}) {
        palette.CurrentInputSymbol = 22;
        RepeatForm form;
        form.RepeatOption_Click(10);
        if (closeBox)
            CloseBox(form);
        else
            form.Command2_Click();
        EXPECT_EQ(dialogs.DialogResult, -1);
        EXPECT_EQ(palette.CurrentInputSymbol, 22) << "cancel keeps the tool";
    }
}

TEST_F(DialogsTest, ControllerDialogEntriesNumbersAndData)
{
    const QStringList &entries = ControlEffectForm::Entries();
    // The list has 43 entries, running from entry 1 to entry 128, direct input, as the two ends
    // below show.
    ASSERT_EQ(entries.size(), 43);
    EXPECT_EQ(entries.first(), QStringLiteral("1.Modulation wheel (data=0~127)"));
    EXPECT_EQ(entries.last(), QStringLiteral("128.콘트롤직접입력 (data=0~127)"));

    auto &dialogs = tavrino::model::TheDialogHandOver();
    auto &palette = tavrino::shell::ThePaletteState();
    struct Case
    {
        // Each case presets DialogResult, then SetData loads the form from it; the last three
        // fields are the values the record must hold after OK.
        int preset;         // DialogResult before SetData
        const char *choose; // entry then chosen by the user, "" none
        const char *number; // typed into the number box, "" none
        const char *data;   // typed into the data box and left, "" none
        const char *shownNumber, *shownData;
        bool described;
        int result, param1, param2;
    };
    const Case cases[] = {
        {1, "10.Pan (data=0~127)", "", "", "10", "127", true, 10, 10, 127},
        {64, "", "", "", "64", "127", true, 64, 64, 127},
        {-1, "", "", "", "1", "127", true, 1, 1, 127},
        {4, "", "", "", "4", "127", false, 4, 4, 127},
        {7, "128.콘트롤직접입력 (data=0~127)", "", "", "1", "127", false, 128, 1, 127},
        {7, "128.콘트롤직접입력 (data=0~127)", "20", "", "20", "127", false, 128, 20, 127},
        {7, "", "200", "300", "1", "1", true, 7, 1, 1},
        {7, "", "", "64", "7", "64", true, 7, 7, 64},
    };
    for (const Case &c : cases) {
        palette.CurrentInputSymbol = 22;
        // The record field is 16-bit, so the preset is narrowed to int16_t.
        dialogs.DialogResult = int16_t(c.preset);
        ControlEffectForm form;
        form.SetData();
        auto *combo1 = Control<QComboBox>(form, "Combo1");
        auto *controlNumberText = Control<QLineEdit>(form, "ControlNumberText");
        auto *firstDataText = Control<QLineEdit>(form, "FirstDataText");
        if (*c.choose) {
            const int i = combo1->findText(QString::fromUtf8(c.choose));
            ASSERT_GE(i, 0) << c.choose;
            combo1->setCurrentIndex(i);
            // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so
            // the signal is emitted by hand to run the dialog's handler.
            emit combo1->activated(i);
        }
        if (*c.number)
            controlNumberText->setText(QString::fromUtf8(c.number));
        if (*c.data) {
            firstDataText->setText(QString::fromUtf8(c.data));
            Leave(firstDataText);
        }
        // The label names the case in failure messages, because several cases share a preset.
        const std::string label = std::to_string(c.preset) + " " + c.choose + " " + c.number;
        EXPECT_EQ(controlNumberText->text(), QString::fromUtf8(c.shownNumber)) << label;
        EXPECT_EQ(firstDataText->text(), QString::fromUtf8(c.shownData)) << label;
        // The description box has text exactly when the case expects a description.
        EXPECT_EQ(!Control<QPlainTextEdit>(form, "Text1")->toPlainText().isEmpty(), c.described) << label;
        form.Command1_Click();
        EXPECT_EQ(dialogs.DialogResult, c.result) << label;
        EXPECT_EQ(dialogs.DialogParam1, c.param1) << label;
        EXPECT_EQ(dialogs.DialogParam2, c.param2) << label;
        // Each confirmed case selects tool 150, whatever entry was chosen.
        EXPECT_EQ(palette.CurrentInputSymbol, 150) << label;
    }
    // The description text starts with a newline.
    EXPECT_EQ(ControlEffectForm::Description(64),
              QStringLiteral("\n64. Damper pedal 피아노 오른쪽 페달 효과 써스틴 공명음 (data=0~127)"));
}

TEST_F(DialogsTest, ControllerDialogCancelAndCloseBoxReturnMinusOne)
{
    auto &dialogs = tavrino::model::TheDialogHandOver();
    auto &palette = tavrino::shell::ThePaletteState();
    // Both ways out clear all three fields to -1, even though 64 was preset, and keep tool 22.
    for (bool closeBox : {false, true}) {
        palette.CurrentInputSymbol = 22;
        dialogs.DialogResult = 64;
        ControlEffectForm form;
        form.SetData();
        if (closeBox)
            CloseBox(form);
        else
            form.Command2_Click();
        EXPECT_EQ(dialogs.DialogResult, -1);
        EXPECT_EQ(dialogs.DialogParam1, -1);
        EXPECT_EQ(dialogs.DialogParam2, -1);
        EXPECT_EQ(palette.CurrentInputSymbol, 22);
    }
}

TEST_F(DialogsTest, DynamicsPickerHandsOverTheSignedCharacterCode)
{
    auto &dialogs = tavrino::model::TheDialogHandOver();
    struct Case
    {
        // The mark button to click; 0 leaves the preselected mark.
        int click; // 0: none
        bool ok;
        int32_t result;
    };
    // The expected results are 16-bit codes read as signed: &HACB0 is 44208, and 44208 − 65536
    // gives −21328; 0xACB4 gives −21324; closing without OK leaves the 0 written before.
    const Case cases[] = {{0, true, -21328}, {13, true, -21315}, {8, true, int16_t(0xACB4)}, {13, false, 0}};
    for (const Case &c : cases) {
        dialogs.DynamicsResult = 0;
        FastSymbolForm form;
        if (c.click)
            Control<QToolButton>(form, QStringLiteral("Image1_%1").arg(c.click))->click();
        if (c.ok)
            form.Command1_Click();
        else
            CloseBox(form);
        EXPECT_EQ(dialogs.DynamicsResult, c.result) << c.click;
    }
    // TagValue reads the hexadecimal tag as a signed 16-bit number, giving the same −21328 as the
    // preselected mark.
    EXPECT_EQ(FastSymbolForm::TagValue(QStringLiteral("&HACB0")), -21328);
    EXPECT_EQ(FastSymbolForm::Tag(12), QStringLiteral("&HACBC")) << "fp";
}

TEST_F(DialogsTest, KeySignatureDialogAppliesOnlyAChosenKey)
{
    auto &dialogs = tavrino::model::TheDialogHandOver();
    auto &palette = tavrino::shell::ThePaletteState();
    {
        KeyChangeForm form;
        // OK before any key is chosen shows one box with an OK button, keeps the dialog open with
        // result 0, and writes nothing.
        form.Command1_Click();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("선택한 조표가 없습니다"));
        EXPECT_EQ(boxes.boxes()[0].buttons, tavrino::platform::MsgButtons::Ok);
        EXPECT_EQ(form.result(), 0) << "the dialog stays open";
        EXPECT_EQ(dialogs.KeyChangeKey, -1);
        EXPECT_EQ(palette.CurrentInputSymbol, 22);
        // The preview label has no picture until a key is clicked.
        EXPECT_TRUE(Control<QLabel>(form, "SelectedImage")->pixmap().isNull())
            << "no key shown before a click";

        Control<QToolButton>(form, "Image1_10")->click();
        form.Command1_Click();
        EXPECT_EQ(dialogs.KeyChangeKey, 10) << "three flats";
        // Only an applied key selects tool 133.
        EXPECT_EQ(palette.CurrentInputSymbol, 133);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    {
        KeyChangeForm form;
        form.Image1_Click(2);
        // Two clicks in a row: the second replaces the first, and a picture is now shown.
        form.Image1_Click(5);
        EXPECT_FALSE(Control<QLabel>(form, "SelectedImage")->pixmap().isNull());
        form.Command1_Click();
        EXPECT_EQ(dialogs.KeyChangeKey, 5) << "the last click counts";
    }
    // Cancel and close box both hand over -1 and keep tool 22, even after key 3 was clicked.
    for (bool closeBox : {false, true}) {
        palette.CurrentInputSymbol = 22;
        KeyChangeForm form;
        form.Image1_Click(3);
        if (closeBox)
            CloseBox(form);
        else
            form.Command2_Click();
        EXPECT_EQ(dialogs.KeyChangeKey, -1);
        EXPECT_EQ(palette.CurrentInputSymbol, 22);
    }
}

TEST_F(DialogsTest, ApplyingAKeyReleasesTheNoteMeasureAndGraphicPalettesOnly)
{
    using Palette = tavrino::shell::MainWindowLink::Palette;
    tavrino::test::FakeMainWindow main;
    {
        KeyChangeForm form(&main);
        form.Image1_Click(1);
        form.Command2_Click();
        // Cancelling after a click must not touch the main window's palettes.
        EXPECT_TRUE(main.released.empty()) << "cancel releases nothing";
    }
    KeyChangeForm form(&main);
    form.Image1_Click(1);
    form.Command1_Click();
    // Applying releases exactly these three palettes, in this order, and presses none.
    EXPECT_EQ(main.released, (std::vector<Palette>{Palette::Main, Palette::Measures, Palette::Graphics}));
    EXPECT_TRUE(main.pressed.empty());
}

TEST_F(DialogsTest, PicturesShowTheirMusicGlyphs)
{
    // Every check below depends on the glyph font, so the test stops here when it is not loaded.
    ASSERT_TRUE(tavrino::render::MusicGlyphs::Instance().Loaded());
    const QString out = QStringLiteral(TAVRINO_TEST_OUTPUT "/dialogs");
    // The grabs are written under the test output folder for viewing; the save must succeed, but
    // the images themselves are not compared.
    QDir().mkpath(out);
    RepeatForm repeat;
    ControlEffectForm controller;
    FastSymbolForm dynamics;
    KeyChangeForm key;
    // A mark and a key are chosen first, so the dynamics preview and the key picture have
    // something to draw.
    dynamics.Image1_Click(13);
    key.Image1_Click(10);
    for (QDialog *d : {static_cast<QDialog *>(&repeat), static_cast<QDialog *>(&controller),
                       static_cast<QDialog *>(&dynamics), static_cast<QDialog *>(&key)}) {
        d->adjustSize();
        EXPECT_TRUE(d->grab().save(out + QLatin1Char('/') + d->objectName() + QStringLiteral(".png")));
    }
    // Option numbers skip the gaps, such as 4 to 7, which have no button; IsOption says which
    // numbers have one.
    for (int i = 0; i < RepeatForm::kOptions; ++i) {
        if (!RepeatForm::IsOption(i))
            continue;
        const auto *option = Control<QToolButton>(repeat, QStringLiteral("RepeatOption_%1").arg(i));
        // More than 20 ink pixels means the icon drew its glyph, not just a blank button.
        EXPECT_GT(InkPixels(option->icon().pixmap(60, 48)), 20) << i;
    }
    for (int i = 1; i <= FastSymbolForm::kMarks; ++i) {
        const auto *mark = Control<QToolButton>(dynamics, QStringLiteral("Image1_%1").arg(i));
        EXPECT_GT(InkPixels(mark->icon().pixmap(56, 40)), 20) << i;
    }
    EXPECT_GT(InkPixels(Control<QLabel>(dynamics, "Preview")->pixmap()), 20);
    // Key pictures: the staff and clef alone, then one accidental more per key.
    int previous = 0;
    // Each key from 0 to 7 must draw more ink than the one before, starting from the staff and
    // clef alone at key 0.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7}) {
        const int ink = InkPixels(tavrino::shell::KeySignaturePicture(k, QSize(100, 56)));
        EXPECT_GT(ink, previous) << k;
        previous = ink;
    }
    // Key 14 is drawn with more ink than key 8.
    EXPECT_GT(InkPixels(tavrino::shell::KeySignaturePicture(14, QSize(100, 56))),
              InkPixels(tavrino::shell::KeySignaturePicture(8, QSize(100, 56))));
}
