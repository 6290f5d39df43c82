/*
 * Calls a handler when a box's focus moves to or from another control of its window. A watcher
 * filters the box's focus events and skips focus changes caused by window activation or popups.
 */
#include "uibase/FocusWatch.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace tavrino::shell {

namespace {

class FocusWatcher : public QObject
{
public:
    FocusWatcher(QWidget *box, QEvent::Type type, std::function<void()> handler)
        : QObject(box), type_(type), handler_(std::move(handler))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == type_ && handler_) {
            const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
            // Focus-out goes through LeavesTheBox. Focus-in checks the same two reasons, so focus
            // that comes with window activation or a popup runs no handler.
            const bool moved = type_ == QEvent::FocusOut
                                   ? LeavesTheBox(event)
                                   : reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
            if (moved)
                handler_();
        }
        // The event passes on unchanged, so the box still handles its own focus.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

} // namespace

bool LeavesTheBox(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void OnLostFocus(QWidget *box, std::function<void()> handler)
{
    // The watcher's parent is box, so it is deleted with the box; each call adds another watcher.
    new FocusWatcher(box, QEvent::FocusOut, std::move(handler));
}

void OnGotFocus(QWidget *box, std::function<void()> handler)
{
    new FocusWatcher(box, QEvent::FocusIn, std::move(handler));
}

} // namespace tavrino::shell
