#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace tavrino::platform {

// The program's message boxes all go through here, so tests can answer them
// and check what was said without a modal loop.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MsgRequest
{
    QString text;
    QString title;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
};

// Shows a modal box over parent (or the active window) and returns the answer.
// The title defaults to the program's name.
MsgAnswer MsgBox(const QString &text, MsgButtons buttons = MsgButtons::Ok, const QString &title = QString(),
                 MsgIcon icon = MsgIcon::None, QWidget *parent = nullptr);

// While a hook is set, boxes are not shown: the hook gets each request and its
// result is the answer. Returns the previous hook.
using MsgHook = std::function<MsgAnswer(const MsgRequest &)>;
MsgHook SetMsgHook(MsgHook hook);

// Test helper: records every box and answers with a fixed answer while alive.
class MsgRecorder
{
public:
    explicit MsgRecorder(MsgAnswer answer = MsgAnswer::Ok);
    ~MsgRecorder();
    MsgRecorder(const MsgRecorder &) = delete;
    MsgRecorder &operator=(const MsgRecorder &) = delete;

    const QList<MsgRequest> &boxes() const { return boxes_; }
    void setAnswer(MsgAnswer a) { answer_ = a; }

private:
    QList<MsgRequest> boxes_;
    MsgAnswer answer_;
    MsgHook previous_;
};

} // namespace tavrino::platform
