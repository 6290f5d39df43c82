/*
 * Keeps the strip's captions, enabled flags and checked button in step with CurrentPage,
 * FirstPageButton and PageCount. PageOfButton reads a button's page back from its caption, so
 * RefreshPageButtons has to run after FirstPageButton or PageCount change and before a button is
 * checked or chosen. TurnToPage and MovePageStrip set the page fields first, then refresh, then
 * check or choose a button.
 */
#include "layout/PageStrip.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace tavrino::layout {

void RefreshPageButtons(model::ScoreView &view)
{
    auto &strip = view.PageStrip;
    // Buttons are counted from 1; slot 0 of Captions and Enabled is never written here.
    for (int i = 1; i <= model::kPageButtons; ++i) {
        strip.Captions[i].clear();
        strip.Enabled[i] = false;
    }
    int k = 0;
    // A first button below 1 would name pages that do not exist.
    for (int p = std::max<int>(view.FirstPageButton, 1); p <= view.PageCount && k < model::kPageButtons;
         ++p) {
        ++k;
        strip.Captions[k] = std::to_string(p);
        strip.Enabled[k] = true;
    }
    strip.CountText = "총페이지=" + std::to_string(view.PageCount);
}

void CheckCurrentPageButton(model::ScoreView &view)
{
    for (int i = 1; i <= model::kPageButtons; ++i)
        if (PageOfButton(view, i) == view.CurrentPage && view.CurrentPage >= 1) {
            view.PageStrip.CheckedButton = i;
            return;
        }
}

void TurnToPage(model::ScoreView &view, int page)
{
    if (page < 1 || page > view.PageCount)
        return;
    view.CurrentPage = static_cast<int16_t>(page);
    // With FirstPageButton 11 and ten buttons, page 25 moves the strip to begin at 25, while page
    // 15 leaves it where it is.
    if (page < view.FirstPageButton || page > view.FirstPageButton + model::kPageButtons - 1)
        view.FirstPageButton = static_cast<int16_t>(page);
    RefreshPageButtons(view);
    CheckCurrentPageButton(view);
}

int PageOfButton(const model::ScoreView &view, int button)
{
    if (button < 1 || button > model::kPageButtons)
        return -1;
    const std::string &caption = view.PageStrip.Captions[button];
    int page = 0;
    // An empty or non-numeric caption leaves page at 0, since from_chars writes nothing when it
    // fails.
    std::from_chars(caption.data(), caption.data() + caption.size(), page);
    return page;
}

bool ChoosePageButton(model::ScoreView &view, int button)
{
    const int page = PageOfButton(view, button);
    // The PageData size test keeps the LineFirstMeasure read below inside the vector.
    if (page < 1 || page > view.PageCount || page >= static_cast<int>(view.PageData.size()))
        return false;
    view.PageStrip.CheckedButton = button;
    view.CurrentPage = static_cast<int16_t>(page);
    view.CurrentLine = 1;
    view.CurrentStaff = 1;
    view.CurrentMeasure = view.PageData[static_cast<std::size_t>(page)].LineFirstMeasure[1];
    return true;
}

namespace {

int ShowButton(model::ScoreView &view, int button)
{
    RefreshPageButtons(view);
    return ChoosePageButton(view, button) ? button : 0;
}

} // namespace

int MovePageStrip(model::ScoreView &view, int moveButton)
{
    const int pageCount = view.PageCount;
    switch (static_cast<StripMove>(moveButton)) {
    case StripMove::First:
        view.CurrentPage = 1;
        view.FirstPageButton = 1;
        return ShowButton(view, 1);
    case StripMove::PreviousTen: {
        // FirstPageButton 15 with 30 pages moves the strip to begin at 5 and makes page 14
        // current; button 10, captioned 14, is then chosen.
        view.FirstPageButton = static_cast<int16_t>(std::max(view.FirstPageButton - 10, 1));
        const int t = std::min(view.FirstPageButton + 9, pageCount);
        view.CurrentPage = static_cast<int16_t>(t);
        RefreshPageButtons(view);
        int k = 1;
        for (int i = 1; i <= model::kPageButtons; ++i)
            if (PageOfButton(view, i) == t && !view.PageStrip.Captions[i].empty()) {
                k = i;
                break;
            }
        return ChoosePageButton(view, k) ? k : 0;
    }
    case StripMove::NextTen: {
        // FirstPageButton 1 with 8 pages gives t = 8; when page 8 is already current, nothing
        // changes.
        const int t = std::max(std::min(view.FirstPageButton + 10, pageCount), 1);
        if (t == view.CurrentPage)
            return 0;
        view.CurrentPage = static_cast<int16_t>(t);
        view.FirstPageButton = static_cast<int16_t>(t);
        return ShowButton(view, 1);
    }
    case StripMove::Last: {
        const int t = std::max(pageCount, 1);
        // The strip already begins at the last page, so there is nothing to move.
        if (t == view.FirstPageButton)
            return 0;
        view.CurrentPage = static_cast<int16_t>(t);
        view.FirstPageButton = static_cast<int16_t>(t);
        return ShowButton(view, 1);
    }
    }
    return 0;
}

} // namespace tavrino::layout
