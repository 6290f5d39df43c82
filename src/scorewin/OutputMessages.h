#pragma once

// The boxes of what lower layers report: the renderer collects its messages
// in the window and printing and export return theirs; the score window shows them.

#include "output/PrintMusic.h"
#include "render/PageSymbols.h"

class QWidget;

namespace tavrino::shell {

// Shows the collected render messages as boxes (text and title as
// collected), each distinct message once, and empties the list. Call it
// outside the paint path, once per command (a print of many pages shows a
// message once).
void ShowRenderMessages(render::PageSymbolsWindow &window, QWidget *parent = nullptr);

// The report's message, if any, then the render messages the print or
// export left in the window.
void ShowOutputReport(const output::OutputReport &report, render::PageSymbolsWindow &window,
                      QWidget *parent = nullptr);

} // namespace tavrino::shell
