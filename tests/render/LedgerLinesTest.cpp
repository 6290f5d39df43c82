#include "render/LedgerLines.h"

#include "SymbolPageFixture.h"
#include "model/SymbolTable.h"

#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;
using render::DrawCall;

namespace {

// Two staves 10/10 on page 2, line 1: the line top is 40, staff 1's top line
// 80 and bottom line 112, staff 2's region begins at 152 and its top line is 192.
struct LedgerPage
{
    Score score = test::MakeScore(2, 4);
    ScoreView view;
    render::RecordingTarget target;

    LedgerPage() { score.StaffData[0].SpaceBelow = 0; }

    std::vector<float> Draw(float y, int staff, int page = 2, int line = 1)
    {
        target.Clear();
        target.ForeColor = render::Rgb(1, 2, 3);
        render::DrawLedgerLines(target, score, view, page, line, staff, 50, y);
        std::vector<float> ys;
        for (const DrawCall &c : target.Calls()) {
            EXPECT_EQ(c.text, render::GlyphString(SymbolTable(SymLedgerLine).GlyphChar));
            EXPECT_EQ(c.state.ForeColor, 0); // black whatever the note's colour
            EXPECT_FLOAT_EQ(c.state.CurrentX, 50 + SymbolTable(SymLedgerLine).OffsetX);
            ys.push_back(c.state.CurrentY);
        }
        EXPECT_EQ(target.ForeColor, render::Rgb(1, 2, 3));
        return ys;
    }
};

std::vector<float> Shifted(std::vector<float> v)
{
    for (float &y : v)
        y += SymbolTable(SymLedgerLine).OffsetY;
    return v;
}

} // namespace

TEST(LedgerLines, WorkedExampleOfTwoStavesOnALaterPage)
{
    LedgerPage p;
    EXPECT_EQ(p.Draw(128, 1), (std::vector<float>{31, 39}));
    EXPECT_EQ(p.Draw(128, 2), Shifted({80, 88}));
    EXPECT_EQ(p.Draw(68, 1), Shifted({32, 24}));
    EXPECT_EQ(p.Draw(150, 2), Shifted({144, 136, 128, 120, 112}));
    EXPECT_EQ(p.Draw(150, 1), Shifted({80, 88, 96, 104, 112}));
    EXPECT_TRUE(p.Draw(36, 1).empty());
}

TEST(LedgerLines, CountByDistanceBeyondTheOuterLine)
{
    LedgerPage p;
    // Steps beyond the bottom line of staff 1 (112) and the ledger lines they get.
    const int expected[] = {0, 0, 1, 2, 2, 2, 3, 4, 4};
    for (int steps = 0; steps <= 8; ++steps) {
        EXPECT_EQ(p.Draw(112 + 4.0f * steps, 1).size(), std::size_t(expected[steps])) << "below " << steps;
        EXPECT_EQ(p.Draw(80 - 4.0f * steps, 1).size(), std::size_t(expected[steps])) << "above " << steps;
    }
    // Inside the staff and on its lines: none.
    EXPECT_TRUE(p.Draw(96, 1).empty());
}

TEST(LedgerLines, PageOneStartsBelowTheTitleAreaAndBadArgumentsPrintNothing)
{
    LedgerPage p;
    // Page 1: line top = TitleAreaSteps x StepHeight = 16, top line 56.
    EXPECT_EQ(p.Draw(48, 1, 1), Shifted({40 - 32}));
    // Line 2 of page 2 lies one line height (2 x 28 steps) lower.
    EXPECT_EQ(p.Draw(128 + 224, 1, 2, 2), Shifted({80 + 224, 88 + 224}));
    EXPECT_TRUE(p.Draw(128, 3).empty());
    EXPECT_TRUE(p.Draw(128, 0).empty());
    EXPECT_TRUE(p.Draw(128, 1, 0).empty());
    EXPECT_TRUE(p.Draw(128, 1, 2, 0).empty());
}
