/*
 * Builds the dynamics picker from a fixed table of fourteen marks. Each table row gives a button's
 * tooltip name, its hexadecimal tag and its 1-based grid cell, and the button's picture is drawn
 * from the tag's 16-bit value. Clicking a mark stores its tag as the preview tag and redraws the
 * preview. OK converts that tag with TagValue and writes it to DynamicsResult before accepting.
 * Ask zeroes DynamicsResult before the modal run, so any exit that does not pass through OK leaves
 * 0 and comes back as nullopt.
 */
#include "dialogs/FastSymbolForm.h"

#include "model/DialogHandOver.h"
#include "uibase/DialogButtons.h"
#include "uibase/MusicPictures.h"
#include "uibase/NamedControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {

// One size serves the button icons and the preview label, so the preview shows a mark at the same
// scale as its button.
constexpr QSize kSymbolPictureSize(56, 40);

// One row of the mark table; the constructor turns row and column into 0-based grid positions by
// subtracting 1.
struct Mark
{
    const char *name;
    const char *tag;
    int row;    // 1-based
    int column; // 1-based
};

// Buttons 1..14.
constexpr Mark kMarkTable[FastSymbolForm::kMarks] = {
    {"pppp", "&HACB0", 1, 1}, {"ppp", "&HACB1", 1, 2},  {"pp", "&HACAF", 1, 3}, {"p", "&HACAE", 1, 4},
    {"mp", "&HACB2", 1, 5},   {"mf", "&HACB7", 2, 1},   {"f", "&HACB3", 2, 2},  {"ff", "&HACB4", 2, 3},
    {"fff", "&HACB6", 2, 4},  {"ffff", "&HACB5", 2, 5}, {"fz", "&HACB8", 3, 2}, {"fp", "&HACBC", 3, 1},
    {"sfz", "&HACBD", 3, 4},  {"sf", "&HACB9", 3, 3},
};

// TagValue's signed result is cast back to an unsigned 16-bit code unit, so a negative value such
// as the one from "&HACB0" reaches the picture as the same code. A tag that does not parse draws
// code 0.
QPixmap Picture(const QString &tag)
{
    return MusicMarkPicture(char16_t(uint16_t(FastSymbolForm::TagValue(tag))), kSymbolPictureSize, 36);
}

} // namespace

QString FastSymbolForm::Tag(int index)
{
    // Indexes are 1-based to match the buttons, hence index - 1 into the table; 0 or 15 returns an
    // empty string.
    if (index < 1 || index > kMarks)
        return {};
    return QString::fromLatin1(kMarkTable[index - 1].tag);
}

int16_t FastSymbolForm::TagValue(const QString &tag)
{
    // Surrounding spaces are trimmed and the prefix is matched in either case, so " &h10 " reads
    // as 16.
    QString digits = tag.trimmed();
    if (digits.startsWith(QStringLiteral("&H"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // Text that is not hexadecimal, including an empty tag, gives 0, which Ask then reports as no
    // choice. Values wider than 16 bits keep only their low 16 bits, so "&H1ACB0" gives the same
    // value as "&HACB0".
    return ok ? int16_t(uint16_t(value)) : int16_t(0);
}

FastSymbolForm::FastSymbolForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FastSymbolForm"));
    setWindowTitle(QStringLiteral(" 셈여림표 선택"));
    setModal(true);

    auto *marks = new QGridLayout;
    // Buttons are numbered from 1 so the lambda passes the same index that Tag and Image1_Click
    // expect; Image1[0] is never filled.
    for (int i = 1; i <= kMarks; ++i) {
        const Mark &m = kMarkTable[i - 1];
        auto *b = new QToolButton(this);
        b->setIcon(QIcon(Picture(Tag(i))));
        b->setIconSize(kSymbolPictureSize);
        b->setToolTip(QString::fromLatin1(m.name));
        b->setAutoRaise(true);
        Image1[std::size_t(i)] = b;
        marks->addWidget(b, m.row - 1, m.column - 1);
        connect(b, &QToolButton::clicked, this, [this, i] { Image1_Click(i); });
    }

    auto *previewBox = new QGroupBox(QStringLiteral("선택된 셈여림 표"), this);
    Preview = MakePicturePreview(previewBox, kSymbolPictureSize);
    auto *previewLay = new QHBoxLayout(previewBox);
    previewLay->addWidget(Preview);

    auto *lay = new QHBoxLayout(this);
    lay->addLayout(marks);
    lay->addLayout(
        OkCancelColumn(this, previewBox, QStringLiteral("확인"), QStringLiteral("취소"), Command1, Command2));

    Preview->setObjectName(QStringLiteral("Preview"));
    NameControlArray(Image1, "Image1");
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    connect(Command1, &QPushButton::clicked, this, &FastSymbolForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FastSymbolForm::Command2_Click);

    // Load step: pppp is preselected.
    Image1_Click(1);
}

std::optional<int32_t> FastSymbolForm::Ask(const ModalRunner &run, QWidget *parent)
{
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    // Set before the dialog exists: only Command1_Click overwrites it, so cancel, Escape or the
    // close box leave 0.
    dialogs.DynamicsResult = 0;
    FastSymbolForm form(parent);
    RunModalDialog(run, form);
    // No tag in the table reads as 0, so 0 here can only mean that nothing was confirmed.
    if (dialogs.DynamicsResult == 0)
        return std::nullopt;
    return dialogs.DynamicsResult;
}

void FastSymbolForm::Image1_Click(int index)
{
    // An out-of-range index is ignored, and the previous preview and tag stay.
    if (index < 1 || index > kMarks)
        return;
    previewTag_ = Tag(index);
    Preview->setPixmap(Picture(previewTag_));
}

void FastSymbolForm::Command1_Click()
{
    // Hands over the preview's tag, so OK sends the last mark clicked, or the preselected first
    // mark when none was clicked.
    model::TheDialogHandOver().DynamicsResult = TagValue(previewTag_);
    accept();
}

void FastSymbolForm::Command2_Click()
{
    reject();
}

} // namespace tavrino::shell
