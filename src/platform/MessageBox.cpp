/*
 * Sends each message box either to a replaceable hook or to a modal QMessageBox. The hook is a
 * function-local static reached through Hook(). SetMsgHook swaps the hook and hands back the old
 * one, which MsgRecorder keeps and puts back in its destructor. With no hook set, MsgBox maps the
 * enums to Qt icons and buttons, runs the dialog and maps the pressed button back to an answer.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace tavrino::platform {

namespace {
MsgHook &Hook()
{
    static MsgHook hook;
    return hook;
}
} // namespace

MsgHook SetMsgHook(MsgHook hook)
{
    MsgHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

MsgAnswer MsgBox(const QString &text, MsgButtons buttons, const QString &title, MsgIcon icon, QWidget *parent)
{
    // An empty title becomes the program's name, and a hook is given this caption, not the empty
    // title.
    const QString caption = title.isEmpty() ? QStringLiteral("Tavrino") : title;
    if (Hook())
        return Hook()(MsgRequest{text, caption, buttons, icon});

    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        // Ok and any unlisted result land here: a YesNo box answers No, and every other box
        // answers Ok.
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
}

MsgRecorder::MsgRecorder(MsgAnswer answer) : answer_(answer)
{
    // The lambda captures this, so copying is deleted. It reads answer_ at each call, so setAnswer
    // changes the answer for later boxes.
    previous_ = SetMsgHook([this](const MsgRequest &r) {
        boxes_.append(r);
        return answer_;
    });
}

MsgRecorder::~MsgRecorder()
{
    SetMsgHook(std::move(previous_));
}

} // namespace tavrino::platform
