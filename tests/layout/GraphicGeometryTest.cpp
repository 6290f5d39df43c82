#include "layout/GraphicGeometry.h"

#include "FlowFixture.h"
#include "layout/PageFlow.h"

#include <gtest/gtest.h>

using namespace tavrino::layout;
using flowtest::FlowScore;

namespace {

// Two staves of ten-step spacing, measures of 4 columns: six measures to a
// line from x 128, two lines to a page (1311 would give five; 540 gives
// (540 - 52) / 224 = 2 on page 1 and (540 - 76) / 224 = 2 later). Page 1:
// measures 1..6 and 7..12; page 2: 13..18 and 19..24; page 3: 25..36.
// Line tops: page 1 at 16 (staff 2 at 128), line 2 at 240; later pages at 40.
// A height y on staff 1 is top + (20 + y) x 4.
struct GraphicScore : FlowScore
{
    GraphicScore() : FlowScore(2, 40, 4.0f, 916, 540) { LayoutPages(score, view); }

    int16_t Calc(int page, GraphicAnchor &a, GraphicAnchor &b, GraphicSegment &first, GraphicSegment &second,
                 int16_t mode = kGraphicWriteBack)
    {
        return CalcGraphicSegments(mode, score, view, page, a, b, first, second);
    }
};

} // namespace

TEST(GraphicGeometry, FlowOfTheFixture)
{
    GraphicScore g;
    ASSERT_EQ(g.view.PageCount, 4);
    EXPECT_EQ(g.view.PageData[2].LineFirstMeasure[1], 13);
    EXPECT_EQ(g.view.PageData[2].LineFirstMeasure[2], 19);
}

TEST(GraphicGeometry, AnchorsInOneMeasureExchangeOnlyTheirX)
{
    GraphicScore g;
    GraphicAnchor a{1, 3, 50, 2};
    GraphicAnchor b{1, 3, 10, 6};
    GraphicSegment first, second;
    EXPECT_EQ(g.Calc(1, a, b, first, second), kGraphicOneSegment);
    EXPECT_EQ(a, (GraphicAnchor{1, 3, 10, 2}));
    EXPECT_EQ(b, (GraphicAnchor{1, 3, 50, 6}));
    // Measure 3 begins at 128 + 2 x 128.
    EXPECT_EQ(first, (GraphicSegment{394, 16 + 22 * 4, 434, 16 + 26 * 4}));
    EXPECT_EQ(second, GraphicSegment{});
}

TEST(GraphicGeometry, AnchorsInReverseMeasureOrderExchangeWhole)
{
    GraphicScore g;
    GraphicAnchor a{1, 5, 20, 1};
    GraphicAnchor b{2, 4, 30, 3};
    GraphicSegment first, second;
    EXPECT_EQ(g.Calc(1, a, b, first, second), kGraphicOneSegment);
    EXPECT_EQ(a, (GraphicAnchor{1, 4, 30, 3})); // the staves stay with their arguments
    EXPECT_EQ(b, (GraphicAnchor{2, 5, 20, 1}));
    EXPECT_EQ(first, (GraphicSegment{512 + 30, 16 + 23 * 4, 640 + 20, 16 + 21 * 4}));

    // Any other mode orders a copy only and gives the same segment.
    GraphicAnchor c{1, 5, 20, 1};
    GraphicAnchor d{2, 4, 30, 3};
    GraphicSegment again;
    EXPECT_EQ(g.Calc(1, c, d, again, second, 0), kGraphicOneSegment);
    EXPECT_EQ(c, (GraphicAnchor{1, 5, 20, 1}));
    EXPECT_EQ(d, (GraphicAnchor{2, 4, 30, 3}));
    EXPECT_EQ(again, first);
}

TEST(GraphicGeometry, BothEndsLieInTheFirstAnchorsStaff)
{
    GraphicScore g;
    GraphicAnchor a{1, 2, 0, 0};
    GraphicAnchor b{2, 2, 8, 0};
    GraphicSegment first, second;
    g.Calc(1, a, b, first, second);
    EXPECT_EQ(first.Y1, 16 + 80);
    EXPECT_EQ(first.Y2, 16 + 80);
    // Anchored on staff 2, the same heights move to staff 2's band.
    GraphicAnchor c{2, 2, 0, 0};
    GraphicAnchor d{1, 2, 8, 0};
    g.Calc(1, c, d, first, second);
    EXPECT_EQ(first.Y1, 128 + 80);
    EXPECT_EQ(first.Y2, 128 + 80);
}

TEST(GraphicGeometry, TwoLinesOfAPageGiveTwoSegments)
{
    GraphicScore g;
    GraphicAnchor a{1, 5, 10, 0};
    GraphicAnchor b{1, 8, 20, 4};
    GraphicSegment first, second;
    EXPECT_EQ(g.Calc(1, a, b, first, second), kGraphicTwoSegments);
    // Along line 1 at anchor 1's height, to the line's end (28 columns of
    // the canvas 916 wide), where its staff lines and closing bar end.
    EXPECT_EQ(first, (GraphicSegment{640 + 10, 96, 896, 96}));
    // On line 2 from its start at anchor 1's height to anchor 2.
    EXPECT_EQ(second, (GraphicSegment{128, 240 + 80, 128 + 128 + 20, 240 + 24 * 4}));
}

TEST(GraphicGeometry, GraphicAcrossAPageBreakIsDrawnOnBothPages)
{
    GraphicScore g;
    GraphicAnchor a{1, 10, 5, 0};
    GraphicAnchor b{1, 14, 7, 2};
    GraphicSegment first, second;
    // Page 1: from anchor 1 to the end of line 2, at anchor 2's height.
    EXPECT_EQ(g.Calc(1, a, b, first, second), kGraphicOneSegment);
    EXPECT_EQ(first, (GraphicSegment{128 + 3 * 128 + 5, 240 + 80, 896, 240 + 22 * 4}));

    // Page 2: from the start of anchor 2's line plus 0.25, all at anchor 2's
    // height.
    EXPECT_EQ(g.Calc(2, a, b, first, second), kGraphicOneSegment);
    EXPECT_EQ(first, (GraphicSegment{128.25f, 40 + 22 * 4, 128 + 128 + 7, 40 + 22 * 4}));

    // There the staff is that of the first element filed in the line's
    // first measure.
    g.score.ScoreData[g.score.MeasureData[13].FirstElement].Staff = 2;
    EXPECT_EQ(g.Calc(2, a, b, first, second), kGraphicOneSegment);
    EXPECT_EQ(first.Y1, 152 + 22 * 4);
    // One that names no staff leaves the graphic on its own staff.
    g.score.MeasureData[13].FirstElement = 9999;
    g.Calc(2, a, b, first, second);
    EXPECT_EQ(first.Y1, 40 + 22 * 4);
}

// A graphic has a piece on every line it passes through, on every page: from
// anchor 1 or the line's start (128, after the header) to anchor 2 or the
// line's end (896). From and To give each piece an equal share of the
// graphic, however long it is.
TEST(GraphicGeometry, PiecesOnEveryLineAGraphicPassesThrough)
{
    GraphicScore g;
    struct Piece
    {
        int page;
        float x1, x2;
        double from, to;
    };
    const struct
    {
        const char *name;
        GraphicAnchor a, b;
        std::vector<Piece> pieces;
    } cases[] = {
        {"one line", {1, 2, 0, 0}, {1, 6, 100, 0}, {{1, 256, 868, 0, 1}}},
        {"line break", {1, 6, 100, 0}, {1, 7, 20, 0}, {{1, 868, 896, 0, 0.5}, {1, 128, 148, 0.5, 1}}},
        {"given in reverse", {2, 7, 20, 3}, {1, 6, 100, 0}, {{1, 868, 896, 0, 0.5}, {1, 128, 148, 0.5, 1}}},
        {"page break", {1, 12, 100, 0}, {1, 13, 20, 0}, {{1, 868, 896, 0, 0.5}, {2, 128, 148, 0.5, 1}}},
        {"over a whole line",
         {1, 5, 0, 0},
         {1, 13, 128, 0},
         {{1, 640, 896, 0, 1.0 / 3}, {1, 128, 896, 1.0 / 3, 2.0 / 3}, {2, 128, 256, 2.0 / 3, 1}}},
        {"through a whole page",
         {1, 12, 0, 0},
         {1, 25, 64, 0},
         {{1, 768, 896, 0, 0.25},
          {2, 128, 896, 0.25, 0.5},
          {2, 128, 896, 0.5, 0.75},
          {3, 128, 192, 0.75, 1}}},
        {"beyond the score", {1, 40, 0, 0}, {1, 60, 0, 0}, {{4, 512, 896, 0, 1}}},
        {"before the score", {1, 0, 0, 0}, {1, 3, 0, 0}, {}},
    };
    for (const auto &c : cases) {
        std::vector<Piece> got;
        for (int page = 0; page <= g.view.PageCount + 1; ++page)
            for (const GraphicPiece &p : CalcGraphicPieces(g.score, g.view, page, c.a, c.b))
                got.push_back({page, p.Segment.X1, p.Segment.X2, p.From, p.To});
        ASSERT_EQ(got.size(), c.pieces.size()) << c.name;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].page, c.pieces[k].page) << c.name << " " << k;
            EXPECT_FLOAT_EQ(got[k].x1, c.pieces[k].x1) << c.name << " " << k;
            EXPECT_FLOAT_EQ(got[k].x2, c.pieces[k].x2) << c.name << " " << k;
            EXPECT_NEAR(got[k].from, c.pieces[k].from, 1e-6) << c.name << " " << k;
            EXPECT_NEAR(got[k].to, c.pieces[k].to, 1e-6) << c.name << " " << k;
        }
    }
}

// Every piece starts at anchor 1's height on its line; only the piece that
// ends at anchor 2 ends at anchor 2's height. All stand on anchor 1's staff.
TEST(GraphicGeometry, PiecesStandAtAnchor1sHeightUntilTheLast)
{
    GraphicScore g;
    const GraphicAnchor a{1, 12, 0, 2};
    const GraphicAnchor b{2, 25, 64, 6};
    const auto page1 = CalcGraphicPieces(g.score, g.view, 1, a, b);
    ASSERT_EQ(page1.size(), 1u);
    EXPECT_EQ(page1[0].Segment.Y1, 240 + 22 * 4);
    EXPECT_EQ(page1[0].Segment.Y2, 240 + 22 * 4);
    const auto page2 = CalcGraphicPieces(g.score, g.view, 2, a, b);
    ASSERT_EQ(page2.size(), 2u);
    EXPECT_EQ(page2[1].Segment.Y1, page2[1].Segment.Y2);
    EXPECT_EQ(page2[1].Segment.Y1 - page2[0].Segment.Y1, 224);
    const auto page3 = CalcGraphicPieces(g.score, g.view, 3, a, b);
    ASSERT_EQ(page3.size(), 1u);
    EXPECT_EQ(page3[0].Segment.Y1, 40 + 22 * 4);
    EXPECT_EQ(page3[0].Segment.Y2, 40 + 26 * 4);
    EXPECT_FALSE(page3[0].FromAnchor1);
    EXPECT_TRUE(page3[0].ToAnchor2);
}

TEST(GraphicGeometry, GraphicWithNoPartOnThePageLeavesTheOutputs)
{
    GraphicScore g;
    const GraphicSegment untouched{1, 2, 3, 4};
    struct Case
    {
        int page;
        int16_t m1;
        int16_t m2;
    };
    // Page 1 to page 3 seen on page 2; wholly before; wholly after; a page
    // that does not exist.
    for (const Case c : {Case{2, 5, 26}, Case{2, 3, 8}, Case{1, 20, 30}, Case{0, 1, 2}, Case{9, 1, 2}}) {
        GraphicAnchor a{1, c.m1, 0, 0};
        GraphicAnchor b{1, c.m2, 0, 0};
        GraphicSegment first = untouched, second = untouched;
        EXPECT_EQ(g.Calc(c.page, a, b, first, second), kGraphicOffPage) << c.page << " " << c.m1;
        EXPECT_EQ(first, untouched);
        EXPECT_EQ(second, untouched);
    }
}

TEST(GraphicGeometry, SamePageComputedTwiceGivesTheSameSegments)
{
    GraphicScore g;
    GraphicAnchor a{2, 7, 3, -4};
    GraphicAnchor b{2, 9, 6, 1};
    GraphicSegment first, second, other, again;
    g.Calc(1, a, b, first, second);
    GraphicAnchor c{1, 14, 0, 0};
    GraphicAnchor d{1, 15, 0, 0};
    g.Calc(2, c, d, other, second);
    g.Calc(1, a, b, again, second);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first.Y1, 352 + 16 * 4);
}
