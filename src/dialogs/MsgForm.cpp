/*
 * Implements the wait message window, which stays in front, and the progress adapter that creates,
 * updates and destroys it. MsgForm shows and raises itself again whenever it loses activation.
 * MsgFormProgress holds at most one MsgForm through a guarded pointer, so Open replaces any
 * earlier window and Close or the destructor deletes it.
 */
#include "dialogs/MsgForm.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace tavrino::shell {

MsgForm::MsgForm(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowTitle(QStringLiteral("Tavrino"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 251, 230));
    setPalette(pal);
    MsgLabel = new QLabel(QStringLiteral("준비중"), this);
    MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
    MsgLabel->setAlignment(Qt::AlignCenter);
    QFont f = MsgLabel->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    MsgLabel->setFont(f);
    MsgLabel->setMinimumSize(220, 60);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(MsgLabel);
}

void MsgForm::Form_Deactivate()
{
    show();
    raise();
}

void MsgForm::ShowMessage(const QString &text)
{
    MsgLabel->setText(text);
    // repaint draws at once instead of waiting for the event loop, so the text appears while the
    // caller is still busy.
    MsgLabel->repaint();
}

void MsgForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Later, not inside the activation change itself.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        QTimer::singleShot(0, this, &MsgForm::Form_Deactivate);
}

MsgFormProgress::MsgFormProgress(QWidget *parent) : parent_(parent) {}

MsgFormProgress::~MsgFormProgress()
{
    Close();
}

void MsgFormProgress::Open()
{
    Close();
    // A window of its own (no parent): a child would be hidden with a
    // disabled or minimised score window.
    form_ = new MsgForm(nullptr);
    // When the user closes the window it is deleted and the QPointer becomes null, so Close does
    // not delete it a second time.
    form_->setAttribute(Qt::WA_DeleteOnClose);
    form_->ShowMessage(QString());
    if (parent_) {
        const QPoint centre = parent_->mapToGlobal(parent_->rect().center());
        form_->adjustSize();
        // adjustSize runs first so that rect() gives the laid-out size, which centres the window
        // on the parent's middle.
        form_->move(centre - form_->rect().center());
    }
    form_->show();
}

void MsgFormProgress::Show(const std::string &utf8)
{
    if (form_)
        form_->ShowMessage(QString::fromStdString(utf8));
    // Runs pending events so the new caption is shown and the window's re-raise runs during long
    // work that does not return to the event loop.
    QCoreApplication::processEvents();
}

void MsgFormProgress::Close()
{
    if (form_)
        delete form_.data();
}

} // namespace tavrino::shell
