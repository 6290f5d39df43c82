#pragma once

// Where the main window's tool windows (scan input, conversion, wave editor,
// recording) open: inside the main window's work area, below its menus and
// palettes, so that none covers them or the buttons that hide it again.

#include <QRect>

class QWidget;

namespace tavrino::shell {

// The main window's work area on the screen: its central widget, below the
// menu bar and the tool bars. Without a main window (a tool window with no
// parent), the screen's available area.
QRect ToolWindowArea(const QWidget &tool);

// Moves the tool window to the work area's top left and makes it no larger
// than the area (its minimum size kept).
void PlaceToolWindow(QWidget &tool);

} // namespace tavrino::shell
