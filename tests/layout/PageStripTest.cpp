/*
 * Tests the ten-button page strip of a ScoreView. RefreshPageButtons fills the captions, enabled
 * flags and count text from FirstPageButton and PageCount. ChoosePageButton and MovePageStrip
 * change the current page and the strip, and PageOfButton maps a button to its page. ViewOf builds
 * each view with one line per page, page p's line starting at measure 10 x p, and refreshes it, so
 * every test starts from a filled strip.
 */
#include "layout/PageStrip.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tavrino::layout;
using tavrino::model::ScoreView;

namespace {

// A view of `pages` pages, page p starting at measure 10 x p.
ScoreView ViewOf(int pages, int firstButton, int current)
{
    ScoreView v;
    // Sized pages + 1 so that pages index from 1; entry 0 is left empty.
    v.PageData.assign(static_cast<std::size_t>(pages) + 1, {});
    for (int p = 1; p <= pages; ++p) {
        v.PageData[p].LineCount = 1;
        // Index 1 is the page's only line, since LineCount is 1; page 14 thus starts at measure
        // 140, which the button test relies on.
        v.PageData[p].LineFirstMeasure[1] = static_cast<int16_t>(10 * p);
    }
    v.PageCount = static_cast<int16_t>(pages);
    v.FirstPageButton = static_cast<int16_t>(firstButton);
    v.CurrentPage = static_cast<int16_t>(current);
    // Runs after PageCount and FirstPageButton are set, because the captions and enabled flags are
    // derived from them.
    RefreshPageButtons(v);
    return v;
}

std::vector<std::string> Captions(const ScoreView &v)
{
    // Drops slot 0, so element i of the result is button i + 1 and a full strip gives ten entries.
    return {v.PageStrip.Captions.begin() + 1, v.PageStrip.Captions.end()};
}

} // namespace

TEST(PageStrip, OnePageShowsOneEnabledButton)
{
    const ScoreView v = ViewOf(1, 1, 1);
    // With one page, only button 1 gets a caption; the other nine stay empty and, below, disabled.
    EXPECT_EQ(Captions(v), (std::vector<std::string>{"1", "", "", "", "", "", "", "", "", ""}));
    EXPECT_TRUE(v.PageStrip.Enabled[1]);
    for (int i = 2; i <= 10; ++i)
        EXPECT_FALSE(v.PageStrip.Enabled[i]) << i;
    EXPECT_EQ(v.PageStrip.CountText, "총페이지=1");
}

TEST(PageStrip, StripShowsPagesFromTheFirstButtonOn)
{
    ScoreView v = ViewOf(25, 21, 21);
    // The check is set by hand and the strip refreshed again, to show that refreshing leaves
    // CheckedButton as it was.
    v.PageStrip.CheckedButton = 3;
    RefreshPageButtons(v);
    // First button 21 with 25 pages: buttons 1 to 5 show pages 21 to 25, and buttons 6 to 10 have
    // nothing to show.
    EXPECT_EQ(Captions(v), (std::vector<std::string>{"21", "22", "23", "24", "25", "", "", "", "", ""}));
    EXPECT_TRUE(v.PageStrip.Enabled[5]);
    EXPECT_FALSE(v.PageStrip.Enabled[6]);
    EXPECT_EQ(v.PageStrip.CheckedButton, 3); // the check is not the strip's to change
    EXPECT_EQ(v.PageStrip.CountText, "총페이지=25");
}

TEST(PageStrip, ChoosingAButtonShowsItsPageFromItsFirstMeasure)
{
    ScoreView v = ViewOf(25, 11, 11);
    v.CurrentLine = 3;
    v.CurrentStaff = 2;
    // Button 4 with first button 11 gives page 11 + 4 - 1 = 14, whose first line starts at measure
    // 140; line and staff go back to 1.
    EXPECT_TRUE(ChoosePageButton(v, 4));
    EXPECT_EQ(v.CurrentPage, 14);
    EXPECT_EQ(v.CurrentMeasure, 140);
    EXPECT_EQ(v.CurrentLine, 1);
    EXPECT_EQ(v.CurrentStaff, 1);
    EXPECT_EQ(v.PageStrip.CheckedButton, 4);

    // Outside 1..10, or an empty button (a page that does not exist): ignored.
    ScoreView w = ViewOf(3, 1, 2);
    // 0, 11 and -1 lie outside 1..10; 4 is in range, but with 3 pages from button 1 it shows no
    // page. Each is refused and page 2 stays current.
    for (int button : {0, 11, -1, 4}) {
        EXPECT_FALSE(ChoosePageButton(w, button)) << button;
        EXPECT_EQ(w.CurrentPage, 2);
    }
    // PageOfButton tells the two refusals apart: 0 for an empty button in range, -1 for a button
    // outside 1..10.
    EXPECT_EQ(PageOfButton(w, 4), 0);
    EXPECT_EQ(PageOfButton(w, 11), -1);
}

TEST(PageStrip, MovesThroughBlocksOfTenPages)
{
    ScoreView v = ViewOf(25, 11, 14);
    // The result is the button left checked: NextTen from the block 11..20 shows page 21 on button
    // 1.
    EXPECT_EQ(MovePageStrip(v, int(StripMove::NextTen)), 1);
    EXPECT_EQ(v.CurrentPage, 21);
    EXPECT_EQ(v.FirstPageButton, 21);
    // Element 4 is button 5, the last page of the 21..25 block.
    EXPECT_EQ(Captions(v)[4], "25");

    // Last starts the strip at the last page itself, so only button 1 has a caption.
    EXPECT_EQ(MovePageStrip(v, int(StripMove::Last)), 1);
    EXPECT_EQ(v.CurrentPage, 25);
    EXPECT_EQ(Captions(v), (std::vector<std::string>{"25", "", "", "", "", "", "", "", "", ""}));

    EXPECT_EQ(MovePageStrip(v, int(StripMove::First)), 1);
    EXPECT_EQ(v.CurrentPage, 1);
    EXPECT_EQ(v.FirstPageButton, 1);
    // Element 9 is button 10, page 10, so the strip covers the whole first block again.
    EXPECT_EQ(Captions(v)[9], "10");
    EXPECT_EQ(v.PageStrip.CheckedButton, 1);
}

TEST(PageStrip, PreviousTenShowsTheLastPageOfTheBlock)
{
    ScoreView v = ViewOf(25, 21, 23);
    // From the block 21..30, PreviousTen starts the strip at 11 and shows 11 + 10 - 1 = 20, so
    // button 10 is returned and checked.
    EXPECT_EQ(MovePageStrip(v, int(StripMove::PreviousTen)), 10);
    EXPECT_EQ(v.FirstPageButton, 11);
    EXPECT_EQ(v.CurrentPage, 20);
    EXPECT_EQ(v.PageStrip.CheckedButton, 10);
    EXPECT_EQ(Captions(v)[0], "11");

    // From a short first block the shown page is the last one there is.
    ScoreView w = ViewOf(4, 1, 3);
    // Button 4 carries page 4, the page count, instead of button 10.
    EXPECT_EQ(MovePageStrip(w, int(StripMove::PreviousTen)), 4);
    EXPECT_EQ(w.CurrentPage, 4);
}

TEST(PageStrip, OnePageScoreIgnoresNextAndLast)
{
    ScoreView v = ViewOf(1, 1, 1);
    // Kept as a whole copy so that the ignored moves can be shown to leave every field unchanged.
    const ScoreView before = v;
    EXPECT_EQ(MovePageStrip(v, int(StripMove::NextTen)), 0);
    EXPECT_EQ(MovePageStrip(v, int(StripMove::Last)), 0);
    // The code 7 is treated like the other ignored moves: it returns 0 and changes nothing.
    EXPECT_EQ(MovePageStrip(v, 7), 0);
    EXPECT_EQ(v.CurrentPage, before.CurrentPage);
    EXPECT_EQ(v.FirstPageButton, before.FirstPageButton);
    // The whole strip is compared, so captions, enabled flags, check and count text all stay
    // unchanged.
    EXPECT_EQ(v.PageStrip, before.PageStrip);
    // First page works even when page 1 is shown.
    EXPECT_EQ(MovePageStrip(v, int(StripMove::First)), 1);
}
