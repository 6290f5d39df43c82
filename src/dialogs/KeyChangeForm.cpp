/*
 * Builds the key-signature dialog as a grid of fifteen picture buttons with a preview, and passes
 * its result through the process-wide DialogHandOver rather than through the dialog object. The
 * constructor clears KeyChangeKey to -1, and a button click only records chosen_ and updates the
 * preview. Apply copies chosen_ into KeyChangeKey and the chosen-tool values, releases the
 * palettes and accepts. Ask reads KeyChangeKey after the modal run, so the -1 left by the
 * constructor or by cancel means nothing was applied.
 */
#include "dialogs/KeyChangeForm.h"

#include "model/DialogHandOver.h"
#include "model/SymbolCodes.h"
#include "platform/MessageBox.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/DialogButtons.h"
#include "uibase/MusicPictures.h"
#include "uibase/NamedControls.h"
#include "uibase/PaletteState.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {
// One size for the button icons and the preview label, so the preview matches the clicked picture.
constexpr QSize kKeyPictureSize(100, 56);
// Key i goes to row i / 4, column i % 4: key 9 lands at row 2, column 1, and the 15 keys fill
// three rows plus three cells of a fourth.
constexpr int kPerRow = 4;
} // namespace

KeyChangeForm::KeyChangeForm(MainWindowLink *main, QWidget *parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("조옮김폼"));
    setWindowTitle(QStringLiteral(" 조 옮김"));
    setModal(true);

    auto *keys = new QGroupBox(QStringLiteral("조표 선택"), this);
    auto *grid = new QGridLayout(keys);
    for (int i = 0; i < kKeys; ++i) {
        auto *b = new QToolButton(keys);
        b->setIcon(QIcon(KeySignaturePicture(i, kKeyPictureSize)));
        b->setIconSize(kKeyPictureSize);
        b->setAutoRaise(true);
        Image1[std::size_t(i)] = b;
        grid->addWidget(b, i / kPerRow, i % kPerRow);
        // Each lambda captures its own index, so all fifteen buttons share one handler that is
        // told which key was clicked.
        connect(b, &QToolButton::clicked, this, [this, i] { Image1_Click(i); });
    }

    auto *selected = new QGroupBox(QStringLiteral("선택한 조표"), this);
    SelectedImage = MakePicturePreview(selected, kKeyPictureSize);
    auto *selectedLay = new QVBoxLayout(selected);
    selectedLay->addWidget(new QLabel(QStringLiteral("선택된 조표"), selected));
    selectedLay->addWidget(SelectedImage);

    auto *lay = new QHBoxLayout(this);
    lay->addWidget(keys);
    lay->addLayout(OkCancelColumn(this, selected, QStringLiteral("조표 옮김(변경) 실행"),
                                  QStringLiteral("취 소"), Command1, Command2));

    NameControlArray(Image1, "Image1");
    SelectedImage->setObjectName(QStringLiteral("SelectedImage"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    connect(Command1, &QPushButton::clicked, this, &KeyChangeForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &KeyChangeForm::Command2_Click);

    // Load step: nothing chosen yet.
    model::TheDialogHandOver().KeyChangeKey = -1;
}

std::optional<int16_t> KeyChangeForm::Ask(const ModalRunner &run, MainWindowLink *main, QWidget *parent)
{
    const model::DialogHandOver &dialogs = model::TheDialogHandOver();
    KeyChangeForm form(main, parent);
    RunModalDialog(run, form);
    // Only the hand-over value is read back, not chosen_, so a click followed by cancel or the
    // close box still yields nullopt.
    if (dialogs.KeyChangeKey == -1)
        return std::nullopt;
    return dialogs.KeyChangeKey;
}

void KeyChangeForm::Image1_Click(int index)
{
    // Out-of-range indexes are ignored, leaving the earlier choice and its preview as they were.
    if (index < 0 || index >= kKeys)
        return;
    chosen_ = index;
    SelectedImage->setPixmap(KeySignaturePicture(index, kKeyPictureSize));
}

void KeyChangeForm::Command1_Click()
{
    // Apply with no key clicked shows a message and keeps the dialog open, so KeyChangeKey stays
    // -1.
    if (chosen_ < 0) {
        platform::MsgBox(QStringLiteral("선택한 조표가 없습니다"), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, this);
        return;
    }
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    PaletteState &palette = ThePaletteState();
    // KeyChangeKey is written first so that the chosen-tool copy below takes the same 0..14 key.
    dialogs.KeyChangeKey = int16_t(chosen_);
    palette.CurrentInputSymbol = model::SymTranspose;
    TheChosenToolValues().KeyChangeKey = dialogs.KeyChangeKey;
    // main_ is null by default, and then no palette is released.
    if (main_) {
        main_->ReleasePalette(MainWindowLink::Palette::Main);
        main_->ReleasePalette(MainWindowLink::Palette::Measures);
        main_->ReleasePalette(MainWindowLink::Palette::Graphics);
    }
    accept();
}

void KeyChangeForm::Command2_Click()
{
    // Writes -1 explicitly so that Ask reports a cancel whatever the hand-over held.
    model::TheDialogHandOver().KeyChangeKey = -1;
    reject();
}

} // namespace tavrino::shell
