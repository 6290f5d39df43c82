/*
 * Builds the repeat-sign dialog: eleven checkable picture buttons in one button group, a
 * measure-count box for the first ending, and OK and cancel. A click records chosen_ and checks
 * its button. Focusing the count box selects the first ending, and leaving it resets values
 * outside 1..9 to 1. OK selects the repeat tool and writes the option and the rounded count to
 * DialogHandOver. Ask reads them back and treats DialogResult -1, set by the constructor and by
 * cancel, as no choice.
 */
#include "dialogs/RepeatForm.h"

#include "model/DialogHandOver.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "uibase/DialogButtons.h"
#include "uibase/FocusWatch.h"
#include "uibase/MusicPictures.h"
#include "uibase/NamedControls.h"
#include "uibase/PaletteState.h"
#include "uibase/TextValue.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {

constexpr QSize kRepeatPictureSize(60, 48);

// One button's place: its option index, which is also its button-group id and RepeatOption slot,
// its tool tip, and its grid row and column. Column 0 of each row holds the group label.
struct OptionRow
{
    int index;
    const char *toolTip;
    int row;
    int column;
};

// Three labelled groups: the plain repeat bars, the endings, the signs.
constexpr OptionRow kOptionRows[] = {
    {0, "", 0, 1},        {1, "", 0, 2},      {2, "", 1, 1},        {3, "", 1, 2},
    {8, "쎄뇨", 2, 1},    {9, "", 2, 2},      {10, "달쎄뇨", 2, 3}, {11, "페르마타", 2, 4},
    {12, "다카포", 2, 5}, {13, "코다", 2, 6}, {14, "", 2, 7},
};

// Option 2 is the first ending, the option the measure-count box belongs to. Focusing the box
// selects it.
constexpr int kFirstEnding = 2;

} // namespace

RepeatForm::RepeatForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RepeatForm"));
    setWindowTitle(QStringLiteral(" 도돌이표 반복 구간 설정"));
    setModal(true);

    auto *frame = new QGroupBox(QStringLiteral("도돌이표 선택"), this);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("기본 도돌이표"), frame), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("확장 도돌이표"), frame), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("확장 도돌이표2"), frame), 2, 0);
    // A QButtonGroup is exclusive by default, so checking one button unchecks the one checked
    // before.
    auto *group = new QButtonGroup(this);
    for (const OptionRow &o : kOptionRows) {
        auto *b = new QToolButton(frame);
        b->setCheckable(true);
        b->setIcon(QIcon(RepeatSignPicture(o.index, kRepeatPictureSize)));
        b->setIconSize(kRepeatPictureSize);
        b->setToolTip(QString::fromUtf8(o.toolTip));
        group->addButton(b, o.index);
        grid->addWidget(b, o.row, o.column);
        RepeatOption[std::size_t(o.index)] = b;
        connect(b, &QToolButton::clicked, this, [this, i = o.index] { RepeatOption_Click(i); });
    }
    eaText = new QLineEdit(QStringLiteral("1"), frame);
    eaText->setFixedWidth(40);
    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("1.에 해당하는 마디 갯수="), frame));
    count->addWidget(eaText);
    count->addStretch();
    // The count box spans columns 3..7 of row 1, to the right of that row's two buttons.
    grid->addLayout(count, 1, 3, 1, 5);

    QHBoxLayout *buttons =
        OkCancelRow(this, QStringLiteral("선택"), QStringLiteral("취소"), Command1, Command2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(frame);
    lay->addLayout(buttons);

    NameControlArray(RepeatOption, "RepeatOption");
    eaText->setObjectName(QStringLiteral("eaText"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    OnGotFocus(eaText, [this] { eaText_GotFocus(); });
    OnLostFocus(eaText, [this] { eaText_LostFocus(); });
    connect(Command1, &QPushButton::clicked, this, &RepeatForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &RepeatForm::Command2_Click);

    // Load step. The option OK takes without a click is shown pressed, and the
    // focus starts on OK so that opening does not enter the measure box.
    RepeatOption[0]->setChecked(true);
    Command1->setFocus();
    // Closing the window without OK leaves this -1, which Ask reports as nullopt.
    model::TheDialogHandOver().DialogResult = -1;
}

std::optional<RepeatForm::Choice> RepeatForm::Ask(const ModalRunner &run, QWidget *parent)
{
    const model::DialogHandOver &dialogs = model::TheDialogHandOver();
    RepeatForm form(parent);
    RunModalDialog(run, form);
    if (dialogs.DialogResult == -1)
        return std::nullopt;
    // The measure count is returned with every option, not only with the first ending.
    return Choice{dialogs.DialogResult, dialogs.DialogParam1};
}

void RepeatForm::RepeatOption_Click(int index)
{
    // Slots 4..7 hold no button, so IsOption filters those indexes out before the array is used.
    if (!IsOption(index))
        return;
    chosen_ = index;
    RepeatOption[std::size_t(index)]->setChecked(true);
}

void RepeatForm::eaText_GotFocus()
{
    RepeatOption_Click(kFirstEnding);
}

void RepeatForm::eaText_LostFocus()
{
    const double v = NumericValue(eaText->text());
    // Values outside 1..9 fall back to 1: 0 or 12 becomes 1, while 3.4 stays as typed and is
    // rounded only when OK reads it.
    if (v < 1 || v > 9)
        eaText->setText(QStringLiteral("1"));
}

void RepeatForm::Command1_Click()
{
    // Enter presses OK while the box still has the focus: check it as leaving it would.
    if (focusWidget() == eaText)
        eaText_LostFocus();
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    PaletteState &palette = ThePaletteState();
    palette.CurrentInputSymbol = model::SymRepeatTool;
    // chosen_ stays 0 until a button is clicked, matching the button the constructor checked.
    dialogs.DialogResult = int16_t(chosen_);
    dialogs.DialogParam1 = model::RoundTo<int16_t>(NumericValue(eaText->text()));
    accept();
}

void RepeatForm::Command2_Click()
{
    model::TheDialogHandOver().DialogResult = -1;
    reject();
}

} // namespace tavrino::shell
