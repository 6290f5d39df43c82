/*
 * Turns what printing, export and the renderer report into message boxes for the score window.
 * ShowOutputReport shows the report's own message first, then hands over to ShowRenderMessages,
 * which empties the window's pending list.
 */
#include "scorewin/OutputMessages.h"

#include "platform/MessageBox.h"

#include <algorithm>
#include <vector>

namespace tavrino::shell {

void ShowRenderMessages(render::PageSymbolsWindow &window, QWidget *parent)
{
    std::vector<render::RenderMessage> shown;
    // The list is moved out and the source cleared, because a moved-from vector is only left
    // valid, not certainly empty.
    const std::vector<render::RenderMessage> pending = std::move(window.PendingRenderMessages);
    window.PendingRenderMessages.clear();
    for (const render::RenderMessage &m : pending) {
        // Equal messages are found by a linear search of those already shown, so a repeat costs no
        // box.
        if (std::find(shown.begin(), shown.end(), m) != shown.end())
            continue;
        shown.push_back(m);
        platform::MsgBox(QString::fromStdString(m.Text), platform::MsgButtons::Ok,
                         QString::fromStdString(m.Title), platform::MsgIcon::None, parent);
    }
}

void ShowOutputReport(const output::OutputReport &report, render::PageSymbolsWindow &window, QWidget *parent)
{
    if (report.Message)
        platform::MsgBox(QString::fromStdString(report.Message->Text), platform::MsgButtons::Ok,
                         QString::fromStdString(report.Message->Title),
                         report.Message->Warning ? platform::MsgIcon::Warning : platform::MsgIcon::None,
                         parent);
    ShowRenderMessages(window, parent);
}

} // namespace tavrino::shell
