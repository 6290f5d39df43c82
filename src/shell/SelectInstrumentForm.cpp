/*
 * Builds the single-staff new-score dialog: an instrument list, a clef list that carries each
 * clef's code as item data, and a channel list of 0 to 15. Choosing an instrument moves the clef
 * choice to suit it. Confirming writes one staff into the shared app state's StaffTable[1] with
 * fixed defaults and sets StaffCount and DialogResult; cancelling sets DialogResult to 0. The
 * constructor calls SelectInstrument_Click once, so the first clef shown already suits the first
 * instrument.
 */
#include "shell/SelectInstrumentForm.h"

#include "model/AppState.h"
#include "model/InstrumentNames.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrino::shell {

SelectInstrumentForm::SelectInstrumentForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("selectInstrumentForm"));
    setWindowTitle(QStringLiteral(" 새로운 음악 작성 마법사 - 1/2 단계 : 보표(오선) 구성"));
    setModal(true);

    SelectInstrument = new QComboBox(this);
    // One entry per program number in order, so the combo's index is the program number;
    // SelectInstrument_Click and NextCMD_Click both rely on this.
    for (int n = 0; n < model::InstrumentProgramCount; ++n)
        SelectInstrument->addItem(
            QString::fromStdString(model::InstrumentListItem(n, model::InstrumentListStyle::NewScore)));
    SelectInstrument->setCurrentIndex(0);

    ClefCombo = new QComboBox(this);
    // NextCMD_Click reads the item data, not the row, so rows can be reordered without changing
    // the stored codes; -3 marks the two-part staff.
    ClefCombo->addItem(QStringLiteral("피아노보표"), -3);
    ClefCombo->addItem(QStringLiteral("높은음자리표"), -1);
    ClefCombo->addItem(QStringLiteral("낮은음자리표"), -2);
    ClefCombo->addItem(QStringLiteral("가온음자리표(테너)"), 0);
    ClefCombo->addItem(QStringLiteral("가온음자리표(알토)"), 1);
    ClefCombo->addItem(QStringLiteral("가온음자리표(소프라노)"), 2);

    ChannelCombo = new QComboBox(this);
    // The row index is the channel number, which NextCMD_Click stores directly.
    for (int c = 0; c < 16; ++c)
        ChannelCombo->addItem(QString::number(c));

    auto *box = new QGroupBox(QStringLiteral("보표(오선) 구성"), this);
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("악기명"), SelectInstrument);
    form->addRow(QStringLiteral("보표"), ClefCombo);
    form->addRow(QStringLiteral("채널번호"), ChannelCombo);

    NextCMD = new QPushButton(QStringLiteral("악보 작성 및 연주 시작"), this);
    CancelCMD = new QPushButton(QStringLiteral("취소"), this);
    NextCMD->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NextCMD);
    buttons->addWidget(CancelCMD);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(box);
    lay->addLayout(buttons);

    connect(NextCMD, &QPushButton::clicked, this, &SelectInstrumentForm::NextCMD_Click);
    connect(CancelCMD, &QPushButton::clicked, this, &SelectInstrumentForm::CancelCMD_Click);
    // activated fires only on a user's choice, not on setCurrentIndex, so the call below is needed
    // to set the starting clef.
    connect(SelectInstrument, &QComboBox::activated, this, &SelectInstrumentForm::SelectInstrument_Click);
    SelectInstrument_Click();
}

void SelectInstrumentForm::SelectInstrument_Click()
{
    // Keyboards take the two-part staff, everything else a single staff.
    const int program = SelectInstrument->currentIndex();
    // For example, program 18 selects row 0, the two-part staff; program 40 with the two-part
    // staff showing falls back to row 1; any other single clef already chosen is kept.
    const bool twoPart = (program >= 0 && program <= 7) || (program >= 16 && program <= 21);
    if (twoPart)
        ClefCombo->setCurrentIndex(0);
    else if (ClefCombo->currentData().toInt() == -3)
        ClefCombo->setCurrentIndex(1);
}

void SelectInstrumentForm::NextCMD_Click()
{
    model::AppState &app = model::TheAppState();
    // currentIndex is -1 when nothing is selected, so it is clamped to program 0.
    const int program = std::max(0, SelectInstrument->currentIndex());
    const int clef = ClefCombo->currentData().toInt();
    // Slot 1 is the one filled; slot 0 of the table is not touched here.
    model::ScoreStaff &s = app.StaffTable[1];
    s.Program = uint8_t(program);
    s.DisplayName = model::InstrumentDisplayName(program);
    s.InstrumentName = model::InstrumentShortNames(program);
    // The two-part staff, code -3, gets kind 2; every single clef gets kind 1.
    s.StaffKind = clef == -3 ? 2 : 1;
    s.Clef = int16_t(clef);
    s.KeySignature = 0;
    s.Velocity = 96;
    s.Volume = 96;
    s.Pan = 64;
    s.Transposition = 0;
    s.Channel = uint8_t(std::max(0, ChannelCombo->currentIndex()));
    app.StaffCount = 1;
    // DialogResult equals the staff count, so a caller reads 1 on success and 0 on cancel.
    app.DialogResult = app.StaffCount;
    accept();
}

void SelectInstrumentForm::CancelCMD_Click()
{
    model::TheAppState().DialogResult = 0;
    reject();
}

} // namespace tavrino::shell
