/*
 * Works out a tool window's work area and then fits the window into it. The area is, in order of
 * preference, the owning main window's central widget in screen coordinates, the owning window's
 * geometry, or the screen's available geometry. Placing shrinks the window so its frame fits, then
 * moves it to the area's top left.
 */
#include "uibase/ToolWindowPlace.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tavrino::shell {

QRect ToolWindowArea(const QWidget &tool)
{
    const QWidget *owner = tool.parentWidget() ? tool.parentWidget()->window() : nullptr;
    if (const auto *main = qobject_cast<const QMainWindow *>(owner); main && main->centralWidget()) {
        const QWidget *work = main->centralWidget();
        // mapToGlobal turns the central widget's origin into a screen position, so the area lies
        // below the menu and tool bars.
        return QRect(work->mapToGlobal(QPoint(0, 0)), work->size());
    }
    if (owner)
        return owner->geometry();
    const QScreen *screen = tool.screen() ? tool.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void PlaceToolWindow(QWidget &tool)
{
    const QRect area = ToolWindowArea(tool);
    // An empty area, such as having no screen at all, leaves the window untouched.
    if (area.isEmpty())
        return;
    // The frame's margins (title bar, borders) stay inside the area too.
    const QRect frame = tool.frameGeometry();
    const QRect inner = tool.geometry();
    const int extraW = std::max(0, frame.width() - inner.width());
    const int extraH = std::max(0, frame.height() - inner.height());
    // The minimum size wins over the area. With an area 800 wide, 10 of frame, a width of 1000 and
    // a minimum of 300, the width is max(300, min(1000, 790)) = 790.
    const int w = std::max(tool.minimumWidth(), std::min(tool.width(), area.width() - extraW));
    const int h = std::max(tool.minimumHeight(), std::min(tool.height(), area.height() - extraH));
    tool.resize(w, h);
    // For a window, move positions its frame, so the title bar starts at the area's corner.
    tool.move(area.topLeft());
}

} // namespace tavrino::shell
