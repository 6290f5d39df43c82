#include "layout/PageFlow.h"

#include "FlowFixture.h"
#include "layout/RiseRoom.h"
#include "layout/ScaleUnits.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace tavrino::layout;
using flowtest::FlowScore;

namespace {

// Lines of measures 1..n as (first, count) pairs of page p.
std::vector<std::pair<int, int>> LinesOfPage(const tavrino::model::ScoreView &view, int p)
{
    std::vector<std::pair<int, int>> lines;
    const auto &page = view.PageData[p];
    for (int k = 1; k <= page.LineCount; ++k)
        lines.emplace_back(page.LineFirstMeasure[k], page.LineMeasureCount[k]);
    return lines;
}

} // namespace

TEST(PageFlow, NewScoreHasOnePageWithOneLineFromMeasureOne)
{
    FlowScore f(1, 1);
    LayoutPages(f.score, f.view);
    ASSERT_EQ(f.view.PageData.size(), 2u);
    EXPECT_EQ(f.view.PageCount, 1);
    EXPECT_EQ(f.view.PageData[1].LineCount, 1);
    EXPECT_EQ(f.view.PageData[1].LineFirstMeasure[1], 1);
    EXPECT_EQ(f.view.PageData[1].LineMeasureCount[1], 1);
    EXPECT_EQ(f.view.PageData[1].MeasureCount, 1);
    EXPECT_EQ(f.view.PageData[0], tavrino::model::ScorePage{});
    EXPECT_EQ(f.score.MeasureData[1].PageNo, 1);
    EXPECT_EQ(f.score.MeasureData[1].LineNo, 1);
}

// Canvas 916 wide, header 2 + margin 2 columns: a line starts at x 128 and a
// measure of 4 columns fits while x + 4.25 x 32 < 916, so six to a line.
// Ten-step spacing gives 112 per line: page 1 holds (1311 - 16 - 36) / 112
// = 11 lines, later pages (1311 - 40 - 36) / 112 = 11.
TEST(PageFlow, MeasuresFlowGreedilyIntoLinesAndPages)
{
    FlowScore f(1, 70);
    LayoutPages(f.score, f.view);
    EXPECT_EQ(CalcLinesPerPage(f.score, f.view, 1), 11);
    EXPECT_EQ(CalcLinesPerPage(f.score, f.view, 2), 11);
    ASSERT_EQ(f.view.PageCount, 2);
    EXPECT_EQ(f.view.PageData[1].LineCount, 11);
    EXPECT_EQ(f.view.PageData[1].MeasureCount, 66);
    EXPECT_EQ(LinesOfPage(f.view, 1)[1], std::make_pair(7, 6));
    EXPECT_EQ(LinesOfPage(f.view, 2), (std::vector<std::pair<int, int>>{{67, 4}}));
    EXPECT_EQ(f.score.MeasureData[66].PageNo, 1);
    EXPECT_EQ(f.score.MeasureData[66].LineNo, 11);
    EXPECT_EQ(f.score.MeasureData[67].PageNo, 2);
    EXPECT_EQ(f.score.MeasureData[67].LineNo, 1);
    EXPECT_EQ(FindMeasurePage(f.view, 67), 2);
    EXPECT_EQ(FindMeasurePage(f.view, 71), 0);
    EXPECT_EQ(FindMeasurePageLine(f.view, 13), (PageLine{1, 3}));
    EXPECT_EQ(FindMeasurePageLine(f.view, 71), (PageLine{0, 0}));
}

TEST(PageFlow, MeasureFitsOnlyWhenItEndsBeforeTheRightEdge)
{
    // Line start 128 plus (4 + 0.25) x 32 = 264: exactly at the edge is too far.
    for (const auto &[canvas, firstLine] : {std::pair{264, 2}, std::pair{265, 1}}) {
        FlowScore f(1, 1, 4.0f, canvas);
        LayoutPages(f.score, f.view);
        EXPECT_EQ(f.score.MeasureData[1].LineNo, firstLine) << canvas;
        EXPECT_EQ(f.view.PageData[1].LineMeasureCount[1], firstLine == 1 ? 1 : 0) << canvas;
    }
    // TopOffset reserves columns at the right end of every line.
    FlowScore f(1, 1, 4.0f, 265);
    f.view.TopOffset = 1.0f;
    LayoutPages(f.score, f.view);
    EXPECT_EQ(f.score.MeasureData[1].LineNo, 2);
}

TEST(PageFlow, OverWideMeasuresTakeALineEach)
{
    FlowScore f(1, 3, 4.0f);
    f.score.MeasureData[1].Width = 40;
    f.score.MeasureData[2].Width = 40;
    LayoutPages(f.score, f.view);
    EXPECT_EQ(LinesOfPage(f.view, 1), (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(f.score.MeasureData[1].LineNo, 2);
    EXPECT_EQ(f.score.MeasureData[3].LineNo, 4);
    // Line 1 holds nothing, so only line 2 answers for measure 1.
    EXPECT_EQ(FindMeasurePageLine(f.view, 1), (PageLine{1, 2}));
    EXPECT_EQ(LineOfMeasureOnPage(f.view, 1, 1), 2);
}

TEST(PageFlow, LowCanvasPutsEveryLineOnAPageOfItsOwn)
{
    FlowScore f(1, 8, 4.0f, 916, 100);
    EXPECT_EQ(CalcLinesPerPage(f.score, f.view, 1), 0);
    LayoutPages(f.score, f.view);
    // Measures 1..6 fit line 1 of page 1; 7 and 8 need a line, so a page.
    EXPECT_EQ(f.view.PageCount, 2);
    EXPECT_EQ(f.view.PageData[2].LineCount, 1);
    EXPECT_EQ(f.view.PageData[2].LineFirstMeasure[1], 7);
    // Every line of the page still gets its rows.
    CalcLineStaffY(f.score, f.view, 2);
    EXPECT_EQ(*f.view.LineStaffY.Cell(1, 1), 40.0f);
}

TEST(PageFlow, LinesPerPageAnswersZeroRatherThanFailing)
{
    FlowScore none(0, 1);
    EXPECT_EQ(CalcLinesPerPage(none.score, none.view, 1), 0);
    FlowScore low(1, 1, 4.0f, 916, 10);
    EXPECT_EQ(CalcLinesPerPage(low.score, low.view, 1), 0);
    // Beyond 16 bits.
    FlowScore tall(1, 1, 4.0f, 916, 2'000'000'000);
    tall.view.StepHeight = 0.001f;
    EXPECT_EQ(CalcLinesPerPage(tall.score, tall.view, 1), 0);
    // Page 0 has no title area; later pages lose 40 whatever the zoom.
    FlowScore f(1, 1, 4.0f, 916, 16 + 36 + 112 * 3);
    EXPECT_EQ(CalcLinesPerPage(f.score, f.view, 1), 3);
    EXPECT_EQ(CalcLinesPerPage(f.score, f.view, 2), 2);
    f.view.StepHeight = 2.0f;
    EXPECT_EQ(CalcLinesPerPage(f.score, f.view, 0), (16 + 36 + 336 - 18) / 56);
}

TEST(PageFlow, HeaderWidthFollowsTheKeyOfTheLinesFirstMeasure)
{
    FlowScore f(2, 12);
    struct Case
    {
        int key;
        int width;
    };
    for (const Case c : {Case{0, 2}, Case{2, 3}, Case{3, 3}, Case{4, 3}, Case{6, 4}, Case{7, 4}, Case{9, 3},
                         Case{10, 3}, Case{11, 3}, Case{14, 4}, Case{15, 2}}) {
        f.SetKey(1, 7, c.key);
        EXPECT_EQ(HeaderWidthAt(f.score, 1, 7), c.width) << c.key;
    }
    // Outside the grid: no key.
    EXPECT_EQ(HeaderWidthAt(f.score, 99, 1), 2);

    f.SetKey(1, 7, 11);
    LayoutPages(f.score, f.view);
    f.view.CurrentPage = 1;
    EXPECT_EQ(CalcLineHeaderWidth(f.score, f.view, 1, 1, 9), 3);
    // Staff 2, still in C, begins its measures where staff 1 does.
    EXPECT_EQ(CalcLineHeaderWidth(f.score, f.view, 1, 2, 9), 3);
    // A measure on no line of the page takes measure 1's header.
    EXPECT_EQ(CalcLineHeaderWidth(f.score, f.view, 1, 1, 500), 2);
    // The line in four flats begins one column further right; measure 8,
    // back in C inside the line, keeps its naturals' three columns.
    EXPECT_EQ(CalcMeasurePos(f.score, f.view, 1), 128.0f);
    EXPECT_EQ(CalcMeasurePos(f.score, f.view, 7), 160.0f);
    EXPECT_EQ(CalcMeasurePos(f.score, f.view, 9), 160.0f + 2 * 128.0f + 3 * 32.0f);
}

// A system's staves in keys of different widths (a melody in many
// accidentals over an accompaniment in C) all begin their measures after the
// widest header, whichever staff carries it: the flow breaks its lines by
// it and every staff's line start answers it, at a line start and at a key
// change inside the line alike.
TEST(PageFlow, EveryStaffOfALineTakesTheWidestHeader)
{
    struct Case
    {
        int keys[3]; // staves 1..3
        int width;
    };
    const Case cases[] = {
        {{0, 0, 0}, 2}, {{4, 0, 0}, 3},  {{0, 4, 0}, 3},  {{0, 0, 14}, 4},
        {{7, 3, 0}, 4}, {{9, 0, 11}, 3}, {{2, 15, 1}, 3}, {{1, 15, 8}, 2},
    };
    for (const Case &c : cases) {
        // The line of measures 7.. in these keys; measures 1..6 in C.
        FlowScore f(3, 24);
        for (int s = 1; s <= 3; ++s)
            for (int m = 7; m <= 24; ++m)
                f.SetKey(s, m, c.keys[s - 1]);
        FlowScore widest(1, 24);
        for (int m = 7; m <= 24; ++m)
            widest.SetKey(1, m, c.width == 2 ? 0 : c.width == 3 ? 4 : 7);
        LayoutPages(f.score, f.view);
        LayoutPages(widest.score, widest.view);
        f.view.CurrentPage = 1;
        const std::string label =
            std::to_string(c.keys[0]) + "/" + std::to_string(c.keys[1]) + "/" + std::to_string(c.keys[2]);
        ASSERT_EQ(f.view.PageData[1].LineFirstMeasure[2], 7) << label;
        EXPECT_EQ(SystemHeaderWidthAt(f.score, 7), c.width) << label;
        for (int s = 1; s <= 3; ++s) {
            EXPECT_EQ(CalcLineHeaderWidth(f.score, f.view, 1, s, 7), c.width) << label << " staff " << s;
            EXPECT_EQ(CalcLineHeaderWidth(f.score, f.view, 1, s, 9), c.width) << label << " staff " << s;
        }
        EXPECT_EQ(CalcMeasurePos(f.score, f.view, 8), (2 + c.width + 4) * 32.0f) << label;
        // The lines hold what a single staff in the widest key holds.
        for (int line = 2; line <= 3; ++line)
            EXPECT_EQ(f.view.PageData[1].LineMeasureCount[line],
                      widest.view.PageData[1].LineMeasureCount[line])
                << label << " line " << line;
    }
}

// A key change inside a line takes its header's columns before the
// measure's content, empty or not, less the room its stored notes keep
// already (an earlier key tool moved them and widened the bar as much; a
// score saved before the header grew keeps less): the measure is drawn wider
// by those columns, its content starting that much further right, and the
// measures after it move with it. Notes stored late in a bar of its own width
// keep no room. Stored widths stay. A key change at a line start, drawn by
// the line's header, takes nothing.
TEST(PageFlow, KeyChangeShortOfItsHeaderWidensItsMeasure)
{
    struct Case
    {
        int before, after;
        float width;
        float firstX; // the measure's first note; negative for none
        int shortfall;
    };
    const Case cases[] = {
        {7, 0, 6, 2.25f, 2},                      // seven naturals: four columns, the room was two
        {7, 0, 8, 4.25f, 0},                      // the room an earlier key tool made
        {7, 0, 4, 2.25f, 4},                      // notes entered late keep no room
        {7, 0, 2, -1, 4},                         // an empty measure
        {7, 0, 4, -1, 4},    {7, 7, 4, 0.25f, 0}, // no change, no header
        {0, 3, 4, 0.25f, 3},                      // a change to more accidentals needs room too
        {3, 10, 6, 2.5f, 1},                      // sharps to flats: no naturals, three columns
    };
    for (const Case &c : cases) {
        FlowScore f(1, 24);
        for (int m = 0; m <= 24; ++m)
            f.SetKey(1, m, m < 3 ? c.before : c.after);
        f.score.MeasureData[3].Width = c.width;
        if (c.firstX >= 0) {
            tavrino::test::AppendNote(f.score, 1, 3, c.firstX);
            tavrino::test::AppendNote(f.score, 1, 3, c.firstX + 1.0f);
        }
        LayoutPages(f.score, f.view);
        f.view.CurrentPage = 1;
        const std::string label = std::to_string(c.before) + " to " + std::to_string(c.after) + " width " +
                                  std::to_string(c.width) + " first " + std::to_string(c.firstX);
        ASSERT_GE(f.view.PageData[1].LineMeasureCount[1], 4) << label;
        EXPECT_EQ(MeasureContentShift(f.view, 3), c.shortfall) << label;
        EXPECT_EQ(DrawnMeasureWidth(f.score, f.view, 3), c.width + float(c.shortfall)) << label;
        EXPECT_EQ(f.score.MeasureData[3].Width, c.width) << label;
        const float line = float(2 + HeaderWidthAt(f.score, 1, 1)) * 32.0f;
        EXPECT_EQ(CalcMeasurePos(f.score, f.view, 3), line + (8.0f + float(c.shortfall)) * 32.0f) << label;
        EXPECT_EQ(CalcMeasurePos(f.score, f.view, 4), line + (8.0f + c.width + float(c.shortfall)) * 32.0f)
            << label;
    }

    // The same change opening line 2 leaves the measure as stored.
    FlowScore f(1, 24);
    for (int m = 0; m <= 24; ++m)
        f.SetKey(1, m, 7);
    LayoutPages(f.score, f.view);
    const int second = f.view.PageData[1].LineFirstMeasure[2];
    ASSERT_GT(second, 1);
    for (int m = second; m <= 24; ++m)
        f.SetKey(1, m, 0);
    tavrino::test::AppendNote(f.score, 1, int16_t(second), 0.25f);
    LayoutPages(f.score, f.view);
    ASSERT_EQ(f.view.PageData[1].LineFirstMeasure[2], second);
    EXPECT_EQ(MeasureContentShift(f.view, second), 0);
}

// A measure's first note or chord stands a quarter column clear of the ink
// at the measure's start: the whole columns missing widen the measure and
// move its content right (a start-repeat sign in either slot; the end repeat
// closing the measure before on the line, its thick stroke a little past the
// bar line; a chord's head beside its down stem reaching further left). A
// key change opening a line, whose header shows it, draws none of the room
// the stored notes keep for a header inside a line (no more than they keep,
// nor than the bar was widened for it beyond the four columns it is made
// with), moving them back as far as a start-repeat sign there lets them.
// Stored widths stay.
TEST(PageFlow, AMeasuresContentStandsAQuarterColumnClearOfTheInkAtItsStart)
{
    struct Case
    {
        const char *name;
        bool lineStart;
        uint8_t bar, second, barBefore;
        int16_t endingBefore;
        int key;      // a key change at the measure to this key (0: none)
        float width;  // stored
        float firstX; // the first note; negative for none
        bool secondOnADownStem;
        int shift;
    };
    const Case cases[] = {
        {"start repeat", false, 11, 0, 0, 0, 0, 4, 0.25f, false, 1},
        {"start repeat, second slot", false, 0, 11, 0, 0, 0, 4, 0.25f, false, 1},
        {"start repeat, note a column in", false, 11, 0, 0, 0, 0, 4, 1.25f, false, 0},
        {"start repeat, empty", false, 11, 0, 0, 0, 0, 4, -1, false, 0},
        {"end repeat before", false, 0, 0, 10, 0, 0, 4, 0.25f, false, 1},
        {"first ending closing before", false, 0, 0, 12, 1, 0, 4, 0.25f, false, 1},
        {"first ending going on before", false, 0, 0, 12, 0, 0, 4, 0.25f, false, 0},
        {"no mark", false, 0, 0, 0, 0, 0, 4, 0.25f, false, 0},
        {"end repeat, second on a down stem", false, 0, 0, 10, 0, 0, 4, 0.75f, true, 1},
        {"end repeat, note", false, 0, 0, 10, 0, 0, 4, 0.75f, false, 0},
        {"key change, the key tool's room", false, 0, 0, 0, 0, 3, 7, 3.25f, false, 0},
        {"key change on a whole column", false, 0, 0, 0, 0, 1, 6, 2.0f, false, 1}, // 0.035 from the time
        {"start repeat opening a line", true, 11, 0, 0, 0, 0, 4, 0.25f, false, 1},
        {"end repeat closing the line before", true, 0, 0, 10, 0, 0, 4, 0.25f, false, 0},
        {"key change opening a line", true, 0, 0, 0, 0, 3, 7, 3.25f, false, -3},
        {"key change and start repeat opening a line", true, 11, 0, 0, 0, 3, 7, 3.25f, false, -2},
        {"key change opening a line, no room kept", true, 0, 0, 0, 0, 3, 4, 0.25f, false, 0},
        {"key change opening a line, empty", true, 0, 0, 0, 0, 3, 7, -1, false, 0},
        {"key change opening a line, narrow", true, 0, 0, 0, 0, 3, 6, 3.25f, false, -2},
        {"key change opening a line, notes entered late", true, 0, 0, 0, 0, 3, 4, 3.25f, false, 0},
    };
    for (const Case &c : cases) {
        FlowScore f(1, 24);
        LayoutPages(f.score, f.view);
        const int m = c.lineStart ? f.view.PageData[1].LineFirstMeasure[2] : 3;
        for (int k = m; k <= 24 && c.key != 0; ++k)
            f.SetKey(1, k, c.key);
        tavrino::model::ScoreMeasure &measure = f.score.MeasureData[m];
        measure.Width = c.width;
        measure.BarType = c.bar;
        measure.SecondBarType = c.second;
        f.score.MeasureData[m - 1].BarType = c.barBefore;
        f.score.MeasureData[m - 1].EndingPosition = c.endingBefore;
        if (c.firstX >= 0) {
            auto &n =
                tavrino::test::NoteAt(f.score, tavrino::test::AppendNote(f.score, 1, int16_t(m), c.firstX));
            n.Y = -6;
            if (c.secondOnADownStem) {
                n.ChordY[0] = -7;
                n.StemDown = 1;
            }
        }
        LayoutPages(f.score, f.view);
        f.view.CurrentPage = 1;
        ASSERT_EQ(f.view.PageData[1].LineFirstMeasure[c.lineStart ? 2 : 1], c.lineStart ? m : 1) << c.name;
        EXPECT_EQ(MeasureContentShift(f.view, m), c.shift) << c.name;
        EXPECT_EQ(DrawnMeasureWidth(f.score, f.view, m), c.width + float(c.shift)) << c.name;
        EXPECT_EQ(CalcMeasurePos(f.score, f.view, m + 1) - CalcMeasurePos(f.score, f.view, m),
                  (c.width + float(MeasureContentShift(f.view, m + 1))) * 32.0f)
            << c.name;
        EXPECT_EQ(f.score.MeasureData[m].Width, c.width) << c.name;
    }
}

TEST(PageFlow, MeasurePositionIsTheLineStartOffTheCurrentPage)
{
    FlowScore f(1, 70);
    LayoutPages(f.score, f.view);
    f.view.CurrentPage = 1;
    EXPECT_EQ(CalcMeasurePos(f.score, f.view, 3), 128.0f + 2 * 128.0f);
    EXPECT_EQ(CalcMeasurePos(f.score, f.view, 67), 128.0f);
    f.view.CurrentPage = 2;
    EXPECT_EQ(CalcMeasurePos(f.score, f.view, 68), 256.0f);
    EXPECT_EQ(CalcMeasurePos(f.score, f.view, 3), 128.0f);
    // A current page that does not exist reads no page at all.
    f.view.CurrentPage = 40;
    EXPECT_EQ(CalcMeasurePos(f.score, f.view, 68), 128.0f);
}

TEST(PageFlow, StaffOffsetsStackTheBandsOfTheStaves)
{
    FlowScore f(3, 1);
    f.score.StaffData[2].SpaceAbove = 4;
    CalcStaffY(f.score, f.view);
    EXPECT_EQ(f.view.StaffY[1], 0.0f);
    EXPECT_EQ(f.view.StaffY[2], 112.0f);
    EXPECT_EQ(f.view.StaffY[3], 112.0f + 88.0f);

    // Fractional bands round after each staff: 28 x 1.3 = 36.4 each.
    f.view.StepHeight = 1.3f;
    f.score.StaffData[2].SpaceAbove = 10;
    CalcStaffY(f.score, f.view);
    EXPECT_EQ(f.view.StaffY[2], 36.0f);
    EXPECT_EQ(f.view.StaffY[3], 72.0f);

    FlowScore g(2, 20);
    LayoutPages(g.score, g.view);
    CalcLineStaffY(g.score, g.view, 1);
    EXPECT_EQ(*g.view.LineStaffY.Cell(1, 1), 16.0f);
    EXPECT_EQ(*g.view.LineStaffY.Cell(1, 2), 128.0f);
    EXPECT_EQ(*g.view.LineStaffY.Cell(2, 1), 240.0f);
    CalcLineStaffY(g.score, g.view, 2);
    EXPECT_EQ(*g.view.LineStaffY.Cell(1, 1), 40.0f);
}

TEST(PageFlow, RelayoutWithFewerPagesBringsTheViewBackOntoAPage)
{
    FlowScore f(1, 300);
    LayoutPages(f.score, f.view);
    ASSERT_EQ(f.view.PageCount, 5);
    f.view.CurrentPage = 5;
    f.view.FirstPageButton = 5;
    f.view.PageStrip.CheckedButton = 1;

    f.SetMeasures(70, 4.0f);
    EXPECT_TRUE(LayoutPages(f.score, f.view));
    EXPECT_EQ(f.view.PageCount, 2);
    EXPECT_EQ(f.view.CurrentPage, 2);
    EXPECT_EQ(f.view.FirstPageButton, 2);
    EXPECT_EQ(f.view.PageStrip.Captions[1], "2");
    EXPECT_EQ(f.view.PageStrip.CheckedButton, 1);
    EXPECT_EQ(f.view.PageStrip.CountText, "총페이지=2");
    // Every reader of the current page stays inside PageData.
    EXPECT_EQ(CalcMeasurePos(f.score, f.view, 68), 256.0f);

    // The strip at 1..10 with page 4 shown comes back to page 2 on button 2.
    f.SetMeasures(300, 4.0f);
    LayoutPages(f.score, f.view);
    f.view.CurrentPage = 4;
    f.view.FirstPageButton = 1;
    f.view.PageStrip.CheckedButton = 4;
    f.SetMeasures(70, 4.0f);
    EXPECT_TRUE(LayoutPages(f.score, f.view));
    EXPECT_EQ(f.view.CurrentPage, 2);
    EXPECT_EQ(f.view.FirstPageButton, 1);
    EXPECT_EQ(f.view.PageStrip.CheckedButton, 2);

    // Pages enough: the view stays where it is.
    f.view.CurrentPage = 1;
    EXPECT_FALSE(LayoutPages(f.score, f.view));
    EXPECT_EQ(f.view.CurrentPage, 1);
}

TEST(PageFlow, LayoutEmptiesTheHeaderLists)
{
    FlowScore f(1, 2);
    f.view.HeaderObj.resize(5);
    f.view.HeaderSym.resize(5);
    LayoutPages(f.score, f.view);
    EXPECT_EQ(f.view.HeaderObj.size(), 1u);
    EXPECT_EQ(f.view.HeaderSym.size(), 1u);
}

TEST(PageFlow, PageStampsSaturateAtTheirByte)
{
    // Every measure over-wide on a canvas too low for a second line: one
    // page per measure, 301 pages.
    FlowScore f(1, 300, 40.0f, 916, 100);
    LayoutPages(f.score, f.view);
    EXPECT_EQ(f.view.PageCount, 301);
    EXPECT_EQ(f.score.MeasureData[254].PageNo, 255);
    EXPECT_EQ(f.score.MeasureData[255].PageNo, 255);
    EXPECT_EQ(f.score.MeasureData[300].PageNo, 255);
    EXPECT_EQ(FindMeasurePage(f.view, 300), 301);
}

TEST(PageFlow, PageTakesNoMoreLinesThanItHasRowsFor)
{
    // A line 4 pixels high on a tall canvas: hundreds of lines would fit.
    FlowScore f(1, 100, 40.0f, 916, 1311, 4, 4);
    f.view.StepHeight = 0.25f;
    EXPECT_GT(CalcLinesPerPage(f.score, f.view, 1), 127);
    LayoutPages(f.score, f.view);
    EXPECT_EQ(f.view.PageData[1].LineCount, kMaxLinesPerPage);
    EXPECT_EQ(f.score.MeasureData[63].LineNo, 64);
    EXPECT_EQ(f.score.MeasureData[64].PageNo, 2);
    EXPECT_EQ(f.score.MeasureData[64].LineNo, 1);
    CalcLineStaffY(f.score, f.view, 1);
    EXPECT_EQ(*f.view.LineStaffY.Cell(64, 1), 1.0f + 63 * 4.0f);
}

TEST(PageFlow, LineHoldsAtMost255Measures)
{
    FlowScore f(1, 600, 2.0f);
    f.view.XUnit = 0.01f;
    LayoutPages(f.score, f.view);
    EXPECT_EQ(LinesOfPage(f.view, 1), (std::vector<std::pair<int, int>>{{1, 255}, {256, 255}, {511, 90}}));
    EXPECT_EQ(f.view.PageData[1].MeasureCount, 600);
    EXPECT_EQ(f.score.MeasureData[256].LineNo, 2);
}

TEST(PageFlow, ZeroUnitsStillEndTheFlow)
{
    // With no column width nothing ever fills a line, and with no step
    // height no line fits a page: the flow must still end, all on page 1.
    FlowScore f(2, 1000);
    f.view.XUnit = 0.0f;
    f.view.StepHeight = 0.0f;
    LayoutPages(f.score, f.view);
    EXPECT_EQ(f.view.PageCount, 4);
    EXPECT_EQ(f.view.PageData[1].MeasureCount, 255);
    EXPECT_EQ(f.view.PageData[4].MeasureCount, 1000 - 3 * 255);

    // A canvas of no size breaks before every measure.
    FlowScore g(1, 3, 4.0f, 0, 0);
    LayoutPages(g.score, g.view);
    EXPECT_EQ(g.view.PageCount, 4);
    EXPECT_EQ(g.view.PageData[1].MeasureCount, 0);
}

TEST(PageFlow, MeasureCountBeyondTheMeasureArrayIsNotRead)
{
    FlowScore f(1, 3);
    f.score.MeasureCount = 50;
    LayoutPages(f.score, f.view);
    EXPECT_EQ(f.view.PageData[1].MeasureCount, 3);
}

TEST(PageFlow, MeasureOnAPageButOnNoLineGivesLineZero)
{
    FlowScore f(1, 10);
    LayoutPages(f.score, f.view);
    // A page that claims measures 1..10 on a line of only 1..6.
    f.view.PageData[1].LineMeasureCount[1] = 6;
    f.view.PageData[1].LineCount = 1;
    EXPECT_EQ(FindMeasurePageLine(f.view, 8), (PageLine{1, 0}));
    f.view.PageData[1].LineCount = 0;
    EXPECT_EQ(FindMeasurePageLine(f.view, 3), (PageLine{1, 0}));
}

namespace {

// What rises over every line as the renderer would hand it: over each line
// a name reaching 20 units above its band, and under each line a low note
// hanging 30 units into the band below; the title's text over the first.
class RisingEveryLine : public RiseMeasure
{
public:
    std::optional<PageReach> Measure(tavrino::model::Score &score, tavrino::model::ScoreView &view,
                                     int page) override
    {
        CalcLineStaffY(score, view, page);
        PageReach reach;
        if (page == 1)
            reach.Title.push_back({150, 0, 350, 10});
        for (int line = 1; line <= view.PageData[page].LineCount; ++line) {
            const double band = *view.LineStaffY.Cell(line, 1), staff = band + 40;
            StaffReach s;
            s.Over.push_back({200, band - 20, 300, band + 10});
            s.Low.push_back({0, staff, 900, staff + 32});
            s.Low.push_back({200, staff, 300, band + 112 + 30});
            reach.Lines.push_back({{s}});
        }
        return reach;
    }
};

} // namespace

// Where something rises over the lines, each band stands lower by what it
// needs to keep white under what is above it: the first line half a step (2
// units) under the page's top edge and the title's text (16 units), every
// later one a staff space (8 units) under the line before (58 units). A page
// then holds the lines that still fit over its foot (7 where 11 stood), and
// every measure is stamped with the page and line that hold it.
TEST(PageFlow, RisesTakeRoomAndAPageHoldsTheLinesThatStillFit)
{
    FlowScore f(1, 70);
    RisingEveryLine rises;
    LayoutPages(f.score, f.view, &rises);
    ASSERT_GE(f.view.PageCount, 2);
    EXPECT_EQ(f.view.PageData[1].LineCount, 7);
    EXPECT_EQ(BandDrop(f.view, 1, 1, 1), 16);
    EXPECT_EQ(BandDrop(f.view, 1, 2, 1), 16 + 58);
    EXPECT_EQ(BandDrop(f.view, 1, 7, 1), 16 + 6 * 58);
    EXPECT_EQ(LineReachAbove(f.view, 1, 3), 20);
    // Page 2 starts at its top gap: its first line keeps 2 - (40 - 20) < 0,
    // no room.
    EXPECT_EQ(BandDrop(f.view, 2, 1, 1), 0);
    EXPECT_EQ(BandDrop(f.view, 2, 2, 1), 58);
    EXPECT_EQ(f.view.PageData[2].LineFirstMeasure[1], 43);
    EXPECT_EQ(f.score.MeasureData[42].PageNo, 1);
    EXPECT_EQ(f.score.MeasureData[42].LineNo, 7);
    EXPECT_EQ(f.score.MeasureData[43].PageNo, 2);
    EXPECT_EQ(f.score.MeasureData[43].LineNo, 1);
    // The staff offsets follow: each line 112 plus its room below the last.
    CalcLineStaffY(f.score, f.view, 1);
    EXPECT_EQ(*f.view.LineStaffY.Cell(2, 1) - *f.view.LineStaffY.Cell(1, 1), 112 + 58);
    EXPECT_EQ(PageLinesTop(f.view, 1), 16 + 16);
}
