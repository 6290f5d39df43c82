/*
 * A modal dialog that edits the score's file information: title, author, composer, subtitle, start
 * tempo and the spacing above and below each staff. Fill loads the boxes from the caller's values.
 * Focus-out checks bring the tempo and spacing texts back into range. OK writes everything into
 * the process-wide AppState and sets DialogResult to 1. Cancel, or closing the window, leaves
 * DialogResult at the 0 written during construction. Current() returns the newest form through a
 * guarded pointer.
 */
#include "shell/FileInfoForm.h"

#include "model/AppState.h"
#include "model/Rounding.h"
#include "shell/TextValue.h"
#include "shell/UpDown.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {
// Tempo bounds used when the tempo box loses the focus, or when OK is pressed while that box has
// the focus.
constexpr int kTempoMin = 32;
constexpr int kTempoMax = 240;

QPointer<FileInfoForm> &CurrentForm()
{
    // A QPointer turns null when its form is destroyed, so Current() returns null rather than a
    // dangling pointer once the dialog is gone.
    static QPointer<FileInfoForm> form;
    return form;
}
} // namespace

FileInfoForm::FileInfoForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FileInfoForm"));
    setWindowTitle(QStringLiteral(" 파일정보"));
    setModal(true);

    TitleText = new QLineEdit(this);
    AuthorText = new QLineEdit(this);
    CopyrightText1 = new QLineEdit(this);
    CopyrightText2 = new QLineEdit(this);
    CommentText = new QLineEdit(this);
    // CommentText and Check1 are hidden, so the user cannot edit them. They carry what Fill gave
    // them through to OK unchanged.
    CommentText->hide();
    Check1 = new QCheckBox(this);
    Check1->hide();
    auto *infoBox = new QGroupBox(QStringLiteral("음악 정보"), this);
    auto *infoForm = new QFormLayout(infoBox);
    infoForm->addRow(QStringLiteral("제목(title)"), TitleText);
    infoForm->addRow(QStringLiteral("작성자"), AuthorText);
    infoForm->addRow(QStringLiteral("작곡/작사"), CopyrightText1);
    infoForm->addRow(QStringLiteral("부제(sub)"), CopyrightText2);

    // Starts at 120 to match the spin button's initial value.
    TempoText = new QLineEdit(QStringLiteral("120"), this);
    TempoText->setFixedWidth(60);
    UpDown1 = new UpDown(32, 360, 120, this);
    auto *tempoBox = new QGroupBox(QStringLiteral("시작 템포 설정 변경"), this);
    auto *tempoLay = new QHBoxLayout(tempoBox);
    tempoLay->addWidget(new QLabel(QStringLiteral("♩ ="), tempoBox));
    tempoLay->addWidget(TempoText);
    tempoLay->addWidget(UpDown1);
    tempoLay->addStretch();

    UpperText = new QLineEdit(QStringLiteral("10"), this);
    LowerText = new QLineEdit(QStringLiteral("10"), this);
    UpperText->setFixedWidth(60);
    LowerText->setFixedWidth(60);
    auto *spaceBox = new QGroupBox(QStringLiteral("악보 작성시 보표(오선)간 간격 설정"), this);
    auto *spaceForm = new QFormLayout(spaceBox);
    spaceForm->addRow(QStringLiteral("보표 상위 여유 (4-40)"), UpperText);
    spaceForm->addRow(QStringLiteral("보표 하위 여유 (4-40)"), LowerText);

    Command1 = new QPushButton(QStringLiteral("확인"), this);
    Command2 = new QPushButton(QStringLiteral("취소"), this);
    Command1->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(infoBox);
    lay->addWidget(tempoBox);
    lay->addWidget(spaceBox);
    lay->addLayout(buttons);

    // The dialog filters these three boxes so that a FocusOut on any of them runs its range check.
    for (QLineEdit *box : {TempoText, UpperText, LowerText})
        box->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &FileInfoForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FileInfoForm::Command2_Click);
    connect(UpDown1, &UpDown::valueChanged, this, &FileInfoForm::UpDown1_Change);

    // Load step: a dialog closed by its close box reads as cancelled.
    model::TheAppState().DialogResult = 0;
    // Set last, so Current() finds this form only once it is fully built. A newer form replaces
    // it.
    CurrentForm() = this;
}

FileInfoForm::~FileInfoForm() = default;

FileInfoForm *FileInfoForm::Current()
{
    return CurrentForm().data();
}

void FileInfoForm::Fill(const edit::FileInfoBoxes &b)
{
    TitleText->setText(QString::fromStdString(b.TitleText));
    AuthorText->setText(QString::fromStdString(b.AuthorText));
    CopyrightText1->setText(QString::fromStdString(b.CopyrightText1));
    CopyrightText2->setText(QString::fromStdString(b.CopyrightText2));
    CommentText->setText(QString::fromStdString(b.CommentText));
    TempoText->setText(QString::fromStdString(b.TempoText));
    UpDown1->setValue(b.UpDown1);
    UpperText->setText(QString::fromStdString(b.UpperText));
    LowerText->setText(QString::fromStdString(b.LowerText));
    Check1->setChecked(b.Check1);
}

bool FileInfoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == TempoText)
            TempoText_LostFocus();
        else if (watched == UpperText)
            UpperText_LostFocus();
        else if (watched == LowerText)
            LowerText_LostFocus();
    }
    // The filter only watches. Passing the event on lets the box handle its own focus loss as
    // usual.
    return QDialog::eventFilter(watched, event);
}

void FileInfoForm::TempoText_LostFocus()
{
    // Only values outside the range are rewritten. For example, "250" becomes "240" and the spin
    // button is set to 240, while "100" keeps its text and leaves the spin button as it was.
    const double v = NumericValue(TempoText->text());
    if (v < kTempoMin) {
        TempoText->setText(QString::number(kTempoMin));
        UpDown1->setValue(kTempoMin);
    } else if (v > kTempoMax) {
        TempoText->setText(QString::number(kTempoMax));
        UpDown1->setValue(kTempoMax);
    }
}

void FileInfoForm::UpDown1_Change()
{
    // The spin button drives the text. Each change writes the new value into the tempo box as a
    // plain number.
    TempoText->setText(QString::number(UpDown1->value()));
}

void FileInfoForm::UpperText_LostFocus()
{
    const double v = NumericValue(UpperText->text());
    // Spacing outside 4..40 is reset to the default 10, not clamped to the nearer bound: both "2"
    // and "50" become "10".
    if (v < 4 || v > 40)
        UpperText->setText(QStringLiteral("10"));
}

void FileInfoForm::LowerText_LostFocus()
{
    const double v = NumericValue(LowerText->text());
    if (v < 4 || v > 40)
        LowerText->setText(QStringLiteral("10"));
}

void FileInfoForm::Command1_Click()
{
    // Enter presses OK without the box losing the focus; check it as a
    // click on the button would have.
    if (QWidget *f = focusWidget()) {
        if (f == TempoText)
            TempoText_LostFocus();
        else if (f == UpperText)
            UpperText_LostFocus();
        else if (f == LowerText)
            LowerText_LostFocus();
    }
    // The boxes are copied to AppState only now, so a cancelled dialog leaves the stored
    // information untouched.
    model::AppState &app = model::TheAppState();
    app.InfoTitle = TitleText->text().toStdString();
    app.InfoAuthor = AuthorText->text().toStdString();
    app.InfoComposer = CopyrightText1->text().toStdString();
    app.InfoSubtitle = CopyrightText2->text().toStdString();
    // The comment has no box of its own here; handing back what the score
    // had keeps it from being replaced by another dialog's value.
    app.InfoComment = CommentText->text().toStdString();
    // The texts are read as numbers and rounded into AppState's narrow field types: int16_t for
    // the tempo and uint8_t for the spacings.
    app.InfoTempo = model::RoundTo<int16_t>(NumericValue(TempoText->text()));
    app.InfoShowTitle = Check1->isChecked() ? 1 : 0;
    app.InfoSpaceAbove = model::RoundTo<uint8_t>(NumericValue(UpperText->text()));
    app.InfoSpaceBelow = model::RoundTo<uint8_t>(NumericValue(LowerText->text()));
    // Set before accept() so that the caller, reading DialogResult after the dialog closes, sees
    // that OK was pressed.
    app.DialogResult = 1;
    accept();
}

void FileInfoForm::Command2_Click()
{
    // Reset to 0 even if something set it since construction, so a cancel always reads as
    // cancelled.
    model::TheAppState().DialogResult = 0;
    reject();
}

} // namespace tavrino::shell
