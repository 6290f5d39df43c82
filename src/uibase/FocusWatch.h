#pragma once

#include <functional>

class QEvent;
class QWidget;

namespace tavrino::shell {

// Runs handler each time box loses the focus to another control of its
// window: the moment a box checks its range. Leaving the window or opening
// the box's context menu leaves the typing unfinished, so no check runs then.
void OnLostFocus(QWidget *box, std::function<void()> handler);

// Runs handler each time box takes the focus from another control of its
// window (not when its window is merely activated again).
void OnGotFocus(QWidget *box, std::function<void()> handler);

// True for a focus-out event that moves the focus to another control of the
// window; switching to another window or opening the box's context menu
// leaves the typing unfinished, so no check runs then.
bool LeavesTheBox(const QEvent *event);

} // namespace tavrino::shell
