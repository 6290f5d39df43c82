#pragma once

// The page strip of a score window as data: ten page buttons showing the
// pages from FirstPageButton on, the page-count text, which button is
// checked, and the moves of the first/previous/next/last buttons. The
// widgets only mirror view.PageStrip and call these on clicks.

#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::layout {

// Move buttons of the strip, left to right.
enum class StripMove { First = 0, PreviousTen = 1, NextTen = 2, Last = 3 };

// Rewrites the captions and enabled states of the ten buttons from
// FirstPageButton and PageCount, and the page-count text. The checked
// button is left as it is.
void RefreshPageButtons(model::ScoreView &view);

// Checks the button that shows the current page; when the strip does not
// show that page the checked button stays.
void CheckCurrentPageButton(model::ScoreView &view);

// Shows another page of the score: it becomes the current page, the strip
// moves to begin at it when it does not show it, and its button is checked.
// A page outside 1..PageCount changes nothing.
void TurnToPage(model::ScoreView &view, int page);

// The page a button stands for: the number on it, 0 for an empty button,
// -1 for an index outside 1..10.
int PageOfButton(const model::ScoreView &view, int button);

// A click on page button `button`: that button is checked and its page
// becomes the current page, with the cursor on staff 1, line 1 at the
// page's first measure. Buttons outside 1..10 and empty ones (their page
// does not exist) are ignored: false, nothing changes. The caller then
// draws the page.
bool ChoosePageButton(model::ScoreView &view, int button);

// A click on a move button: moves the strip and the current page and
// returns the page button whose page is to be shown (already chosen with
// ChoosePageButton), or 0 when nothing changes.
int MovePageStrip(model::ScoreView &view, int moveButton);

} // namespace tavrino::layout
