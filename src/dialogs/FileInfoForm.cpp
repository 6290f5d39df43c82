/*
 * Builds the score-information dialog around the shared ScoreInfoBoxes set, plus two hidden
 * controls that carry the score's comment and title-block switch through unchanged. The
 * constructor records itself in a guarded pointer, which the score window reaches through Current
 * so it can call Fill before the modal run. Leaving the tempo or spacing boxes is caught by the
 * event filter and checked by ScoreInfoBoxes. OK checks the box that still holds focus, writes
 * every value into the process-wide score-info store and sets DialogResult to 1.
 */
#include "dialogs/FileInfoForm.h"

#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"
#include "uibase/DialogButtons.h"
#include "uibase/UpDown.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrino::shell {

namespace {
// A QPointer clears itself when its form is destroyed, so Current returns nullptr once the dialog
// is gone instead of a dangling pointer.
QPointer<FileInfoForm> &CurrentForm()
{
    static QPointer<FileInfoForm> form;
    return form;
}
} // namespace

FileInfoForm::FileInfoForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FileInfoForm"));
    setWindowTitle(QStringLiteral(" 파일정보"));
    setModal(true);

    // The comment box and the switch below are created but hidden; they only hold the values Fill
    // puts in, so that OK can write those values back.
    CommentText = new QLineEdit(this);
    CommentText->hide();
    Check1 = new QCheckBox(this);
    Check1->hide();
    // The shared builder creates the boxes and their group boxes; the member pointers below are
    // aliases into it, used for naming and by Fill.
    boxes_ = ScoreInfoBoxes::Make(this, QStringLiteral("시작 템포 설정 변경"));
    TitleText = boxes_.Title;
    AuthorText = boxes_.Author;
    CopyrightText1 = boxes_.Composer;
    CopyrightText2 = boxes_.Subtitle;
    TempoText = boxes_.Tempo;
    UpDown1 = boxes_.TempoArrows;
    UpperText = boxes_.Upper;
    LowerText = boxes_.Lower;

    QHBoxLayout *buttons =
        OkCancelRow(this, QStringLiteral("확인"), QStringLiteral("취소"), Command1, Command2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(boxes_.InfoBox);
    lay->addWidget(boxes_.TempoBox);
    lay->addWidget(boxes_.SpaceBox);
    lay->addLayout(buttons);

    TitleText->setObjectName(QStringLiteral("TitleText"));
    AuthorText->setObjectName(QStringLiteral("AuthorText"));
    CopyrightText1->setObjectName(QStringLiteral("CopyrightText1"));
    CopyrightText2->setObjectName(QStringLiteral("CopyrightText2"));
    CommentText->setObjectName(QStringLiteral("CommentText"));
    TempoText->setObjectName(QStringLiteral("TempoText"));
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpperText->setObjectName(QStringLiteral("UpperText"));
    LowerText->setObjectName(QStringLiteral("LowerText"));
    Check1->setObjectName(QStringLiteral("Check1"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));

    // The filter sends leave events of these three boxes on to ScoreInfoBoxes, which validates
    // their contents.
    for (QLineEdit *box : {TempoText, UpperText, LowerText})
        box->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &FileInfoForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FileInfoForm::Command2_Click);
    connect(UpDown1, &UpDown::valueChanged, this, &FileInfoForm::UpDown1_Change);

    // Load step: a dialog closed by its close box reads as cancelled.
    model::TheDialogHandOver().DialogResult = 0;
    // Set last, after every control exists, so a caller that reaches the form through Current
    // finds it fully built; a newer form replaces an older one here.
    CurrentForm() = this;
}

FileInfoForm::~FileInfoForm() = default;

FileInfoForm *FileInfoForm::Current()
{
    return CurrentForm().data();
}

void FileInfoForm::Fill(const edit::FileInfoBoxes &b)
{
    // Every box takes its text from the matching field. The hidden comment and switch are filled
    // too, because Command1_Click writes them back into the store.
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
    // LeavesTheBox decides which events count as leaving a box; the event is still passed to
    // QDialog, so normal focus handling goes on.
    if (ScoreInfoBoxes::LeavesTheBox(event))
        boxes_.CheckLeftBox(watched);
    return QDialog::eventFilter(watched, event);
}

void FileInfoForm::TempoText_LostFocus()
{
    // No signal is connected to this handler here; it runs the same tempo check that
    // ScoreInfoBoxes offers.
    boxes_.CheckTempo();
}

void FileInfoForm::UpDown1_Change()
{
    boxes_.TempoArrowsChanged();
}

void FileInfoForm::UpperText_LostFocus()
{
    ScoreInfoBoxes::CheckSpacing(UpperText);
}

void FileInfoForm::LowerText_LostFocus()
{
    ScoreInfoBoxes::CheckSpacing(LowerText);
}

void FileInfoForm::Command1_Click()
{
    // Enter presses OK without the box losing the focus; check it as a
    // click on the button would have.
    boxes_.CheckLeftBox(focusWidget());
    model::DialogHandOver &dialogs = model::TheDialogHandOver();
    model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
    // The comment and title switch are written after HandOver, so the store ends up with the
    // values from the hidden controls.
    boxes_.HandOver(setup);
    // The comment has no box of its own here; handing back what the score
    // had keeps it from being replaced by another dialog's value.
    setup.InfoComment = CommentText->text().toStdString();
    // The store keeps the switch as 1 or 0, not as a bool.
    setup.InfoShowTitle = Check1->isChecked() ? 1 : 0;
    // Set before accept, so the value is in place when the modal run returns.
    dialogs.DialogResult = 1;
    accept();
}

void FileInfoForm::Command2_Click()
{
    // Writes 0 explicitly instead of relying on the value the load step left.
    model::TheDialogHandOver().DialogResult = 0;
    reject();
}

} // namespace tavrino::shell
