/*
 * Builds the new-score wizard's staff page. A StaffControls panel on the left composes one staff,
 * the add button appends it as a row of the tree list, and checked rows can be deleted. Each row
 * keeps most values as the text the controls showed, plus the clef code in column 0's data.
 * Nothing is read back as numbers until the next button clamps the rows into StaffTable entries
 * 1..n of the process-wide score-info hand-over and sets DialogResult to n. SetInitValue goes the
 * other way and fills the list from that table.
 */
#include "dialogs/SelectInstrumentForm.h"

#include "dialogs/StaffControls.h"
#include "model/CursorTag.h"
#include "model/DialogHandOver.h"
#include "model/InstrumentNames.h"
#include "model/ScoreInfoHandOver.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tavrino::shell {

namespace {

// Column order of the staff list. kColumns is the count, used for the header and by SizeColumns.
enum Column {
    kColProgram,
    kColName,
    kColKind,
    kColClef,
    kColKey,
    kColVelocity,
    kColVolume,
    kColPan,
    kColTransposition,
    kColChannel,
    kColumns
};

// Kind column texts. NextCMD_Click tells the kinds apart only by comparing the cell with
// kSingleKind, so any other text in that cell counts as two-part.
const QString kSingleKind = QStringLiteral("단순보표");
const QString kTwoPartKind = QStringLiteral("큰보표");
// The clef code is stored as text in column 0's user-role data, next to the visible clef name, so
// the row keeps the code itself and not just its name.
constexpr int kClefRole = Qt::UserRole;

// Reads a cell through ClampedNumber: the leading number of its text, truncated and limited to
// lo..hi.
int CellNumber(const QTreeWidgetItem *row, int column, int lo, int hi)
{
    return ClampedNumber(row->text(column), lo, hi);
}

} // namespace

SelectInstrumentForm::SelectInstrumentForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("selectInstrumentForm"));
    setWindowTitle(QStringLiteral(" 새로운 음악 작성 마법사 - 1/2 단계 : 보표(오선) 구성"));
    setModal(true);

    // This page's options: the list shows "(n)name" items, a clef click switches back to the
    // single shape, the transposition arrows span -72..72, and the octave buttons are shown.
    // ChannelList keeps its default, so the channel is a 0..15 list and ChannelActivated can fire.
    StaffControlsOptions options;
    options.NewScoreItems = true;
    options.ClefClickSelectsSingle = true;
    options.TranspositionRange = 72;
    options.OctaveButtons = true;
    Controls = new StaffControls(this, options);
    // SetShape only ticks the two-part option. The clef boxes keep their state from construction,
    // because StaffDrawOption_Click is not called here. Key 1 is the second key-list item.
    Controls->SetShape(true);
    Controls->SetKey(1);

    ListView3 = new QTreeWidget(this);
    ListView3->setRootIsDecorated(false);
    ListView3->setColumnCount(kColumns);
    ListView3->setHeaderLabels({QStringLiteral("악기번호"), QStringLiteral("악기명"), QStringLiteral("보표"),
                                QStringLiteral("명칭"), QStringLiteral("조표"), QStringLiteral("Velocity"),
                                QStringLiteral("volume"), QStringLiteral("pan"),
                                QStringLiteral("transposition"), QStringLiteral("채널번호")});
    ListView3->setMinimumSize(760, 180);

    AddInstrument = new QPushButton(QStringLiteral(" =>       보표추가         =>"), this);
    DeleteCMD = new QPushButton(QStringLiteral("선택한 보표 삭제"), this);
    NextCMD = new QPushButton(QStringLiteral("악보 작성 및 연주 시작"), this);
    CancelCMD = new QPushButton(QStringLiteral("취소"), this);

    // Layout: the controls grid and add button on the left, the list and delete button stretching
    // on the right, and the next and cancel buttons at the bottom right.
    auto *grid = new QGridLayout;
    Controls->AddTo(grid, 0);
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(AddInstrument);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(ListView3, 1);
    right->addWidget(DeleteCMD, 0, Qt::AlignLeft);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NextCMD);
    buttons->addWidget(CancelCMD);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addLayout(buttons);

    Controls->setObjectName(QStringLiteral("Controls"));
    ListView3->setObjectName(QStringLiteral("ListView3"));
    AddInstrument->setObjectName(QStringLiteral("AddInstrument"));
    DeleteCMD->setObjectName(QStringLiteral("DeleteCMD"));
    NextCMD->setObjectName(QStringLiteral("NextCMD"));
    CancelCMD->setObjectName(QStringLiteral("CancelCMD"));
    connect(AddInstrument, &QPushButton::clicked, this, &SelectInstrumentForm::AddInstrument_Click);
    connect(DeleteCMD, &QPushButton::clicked, this, &SelectInstrumentForm::DeleteCMD_Click);
    connect(NextCMD, &QPushButton::clicked, this, &SelectInstrumentForm::NextCMD_Click);
    connect(CancelCMD, &QPushButton::clicked, this, &SelectInstrumentForm::CancelCMD_Click);
    // Only the activated signals are connected, so the shape and channel handlers run when the
    // user picks from a list, not when code sets an index.
    connect(Controls, &StaffControls::InstrumentActivated, this,
            &SelectInstrumentForm::SelectInstrument_Click);
    connect(Controls, &StaffControls::ChannelActivated, this, &SelectInstrumentForm::ChannelCombo_Click);
}

// DialogResult is cleared first, so only NextCMD_Click can leave it non-zero. The page lives in
// its own scope and is gone before the table is read. The copy starts at table index 1 and takes
// StaffCount entries, capped at the table size minus one; for example, StaffCount 3 copies entries
// 1, 2 and 3.
std::optional<std::vector<model::ScoreStaff>> SelectInstrumentForm::Ask(const ModalRunner &run,
                                                                        QWidget *parent)
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    const model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
    dialogs.DialogResult = 0;
    {
        SelectInstrumentForm page(parent);
        RunModalDialog(run, page);
    }
    if (dialogs.DialogResult == 0)
        return std::nullopt;
    const auto first = setup.StaffTable.begin() + 1;
    return std::vector<model::ScoreStaff>(
        first, first + std::min<int>(setup.StaffCount, int(setup.StaffTable.size()) - 1));
}

// Columns are sized after the base show, once the viewport has its width. The focus goes to the
// add button.
void SelectInstrumentForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SizeColumns();
    AddInstrument->setFocus();
}

void SelectInstrumentForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    SizeColumns();
}

// Each column gets a share of the viewport width minus 45 pixels, with a floor of 40: the name and
// key columns half, the others 15 percent. For example, a 760-pixel viewport gives 335 for name
// and key and 69 for each other column. The shares add up to 2.2 widths, so the columns are wider
// than the viewport.
void SelectInstrumentForm::SizeColumns()
{
    const int w = ListView3->viewport()->width();
    for (int c = 0; c < kColumns; ++c) {
        const double share = (c == kColName || c == kColKey) ? 0.5 : 0.15;
        ListView3->setColumnWidth(c, std::max(40, int(w * share) - 45));
    }
}

// Appends one row from the controls' current state. Key, velocity, volume and channel are stored
// as the boxes show them, such as the key list's whole item text or a typed velocity. Pan and
// transposition are stored as clamped numbers. The column 0 checkbox only marks a row for
// deletion.
void SelectInstrumentForm::AddInstrument_Click()
{
    auto *row = new QTreeWidgetItem(ListView3);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked);
    const int program = Controls->Program();
    row->setText(kColProgram, QString::number(program));
    row->setText(kColName, QString::fromStdString(model::InstrumentNames(program)));
    const int16_t clef = Controls->Clef();
    // Clef -3 is the two-part code that StaffControls::Clef returns.
    row->setText(kColKind, clef == -3 ? kTwoPartKind : kSingleKind);
    row->setText(kColClef, ClefName(clef));
    row->setData(0, kClefRole, QString::number(clef));
    row->setText(kColKey, Controls->KeyEntry());
    row->setText(kColVelocity, Controls->VelocityEntry());
    row->setText(kColVolume, Controls->VolumeEntry());
    row->setText(kColPan, QString::number(Controls->Pan()));
    row->setText(kColTransposition, QString::number(Controls->Transposition()));
    row->setText(kColChannel, Controls->ChannelEntry());
}

// Walks from the last row down, so taking a row out does not shift the indices still to visit.
// takeTopLevelItem detaches the item and delete frees it.
void SelectInstrumentForm::DeleteCMD_Click()
{
    for (int i = ListView3->topLevelItemCount() - 1; i >= 0; --i)
        if (ListView3->topLevelItem(i)->checkState(0) == Qt::Checked)
            delete ListView3->takeTopLevelItem(i);
}

// Programs 0..7 and 16..21 get the two-part shape with the clef boxes disabled; other programs get
// the single shape with the boxes enabled. If the list has rows, the channel then moves to the
// lowest of 0..15 that no row uses. When all 16 are used, the channel stays as it is.
void SelectInstrumentForm::SelectInstrument_Click()
{
    const int program = Controls->Program();
    const bool twoPart = program <= 7 || (program >= 16 && program <= 21);
    Controls->SetShape(twoPart);
    Controls->StaffDrawOption_Click(twoPart ? 1 : 0);
    if (ListView3->topLevelItemCount() == 0)
        return;
    for (int c = 0; c < 16; ++c) {
        bool used = false;
        for (int i = 0; i < ListView3->topLevelItemCount() && !used; ++i)
            used = CellNumber(ListView3->topLevelItem(i), kColChannel, 0, 15) == c;
        if (!used) {
            Controls->SetChannel(c);
            return;
        }
    }
}

// Warns once when the picked channel matches any row's channel, but leaves the choice in place.
void SelectInstrumentForm::ChannelCombo_Click()
{
    const int channel = Controls->Channel();
    for (int i = 0; i < ListView3->topLevelItemCount(); ++i)
        if (CellNumber(ListView3->topLevelItem(i), kColChannel, 0, 15) == channel) {
            platform::MsgBox(ChannelInUseMessage(), platform::MsgButtons::Ok, QStringLiteral(" "),
                             platform::MsgIcon::None, this);
            return;
        }
}

// StaffCount is reset, then raised by one before each entry is written, so the rows fill entries
// 1..n in list order. At most kStaffTableLast rows are taken and any beyond are dropped. With no
// rows, a message is shown and the page stays open with StaffCount at 0.
void SelectInstrumentForm::NextCMD_Click()
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
    setup.StaffCount = 0;
    const int rows = std::min(ListView3->topLevelItemCount(), model::ScoreInfoHandOver::kStaffTableLast);
    if (rows == 0) {
        platform::MsgBox(QStringLiteral("최소한 한개 이상의 보표가 있어야 합니다"), platform::MsgButtons::Ok,
                         QString(), platform::MsgIcon::Information, this);
        return;
    }
    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem *row = ListView3->topLevelItem(i);
        model::ScoreStaff &e = setup.StaffTable[std::size_t(++setup.StaffCount)];
        const int program = CellNumber(row, kColProgram, 0, 127);
        e.Program = uint8_t(program);
        e.DisplayName = model::InstrumentDisplayName(program);
        e.InstrumentName = model::InstrumentShortNames(program);
        // Single staves take the clef code from the row data, limited to -2..2. Two-part staves
        // always get -3.
        const bool single = row->text(kColKind) == kSingleKind;
        e.StaffKind = single ? 1 : 2;
        e.Clef = single ? int16_t(ClampedNumber(row->data(0, kClefRole).toString(), -2, 2)) : int16_t(-3);
        // The key cell holds a key-list item text, so its leading number is read as the key index
        // and limited to 0..14.
        e.KeySignature = uint8_t(CellNumber(row, kColKey, 0, 14));
        e.Velocity = uint8_t(CellNumber(row, kColVelocity, 0, 127));
        e.Volume = uint8_t(CellNumber(row, kColVolume, 0, 127));
        e.Pan = uint8_t(CellNumber(row, kColPan, 0, 127));
        e.Transposition = int16_t(CellNumber(row, kColTransposition, -127, 127));
        e.Channel = uint8_t(CellNumber(row, kColChannel, 0, 15));
    }
    // Ask checks this non-zero DialogResult to tell a finished page from a cancelled one.
    dialogs.DialogResult = setup.StaffCount;
    accept();
}

void SelectInstrumentForm::CancelCMD_Click()
{
    model::TheDialogHandOver().DialogResult = 0;
    reject();
}

// Rebuilds the list from StaffTable entries 1..StaffCount, capped at kStaffTableLast. A two-part
// entry shows clef -3 whatever its Clef field holds. Keys 0..14 show the key-list item, which
// NextCMD_Click reads back by its leading number; larger keys show as a plain number.
void SelectInstrumentForm::SetInitValue()
{
    const model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
    ListView3->clear();
    for (int i = 1; i <= setup.StaffCount && i <= model::ScoreInfoHandOver::kStaffTableLast; ++i) {
        const model::ScoreStaff &e = setup.StaffTable[std::size_t(i)];
        auto *row = new QTreeWidgetItem(ListView3);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
        const int16_t clef = e.StaffKind == 2 ? int16_t(-3) : e.Clef;
        row->setText(kColProgram, QString::number(e.Program));
        row->setText(kColName, QString::fromStdString(model::InstrumentNames(e.Program)));
        row->setText(kColKind, e.StaffKind == 2 ? kTwoPartKind : kSingleKind);
        row->setText(kColClef, ClefName(clef));
        row->setData(0, kClefRole, QString::number(clef));
        row->setText(kColKey,
                     e.KeySignature < 15 ? KeyListItems()[e.KeySignature] : QString::number(e.KeySignature));
        row->setText(kColVelocity, QString::number(e.Velocity));
        row->setText(kColVolume, QString::number(e.Volume));
        row->setText(kColPan, QString::number(e.Pan));
        row->setText(kColTransposition, QString::number(e.Transposition));
        row->setText(kColChannel, QString::number(e.Channel));
    }
}

} // namespace tavrino::shell
