// The measure-mark pass: which glyphs each BarType / SecondBarType draws and
// where, on a measure inside a line and at a line end, with and without the
// connector pieces to the next staff.

#include "render/BarLines.h"

#include "common/GlyphInk.h"
#include "layout/MeasureStart.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/ContentInk.h"
#include "render/FrameFixtures.h"
#include "render/MusicGlyphs.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/PageSymbols.h"
#include "render/RecordingTarget.h"
#include "render/RiseFlow.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
using tavrino::render::MeasureMarkValues;
using tavrino::render::MusicGlyphs;

namespace {

// One expected print: a glyph run of a symbol code, or a text, at (x, y).
struct Out
{
    int code; // -1 for a text
    double x;
    double y;
    int repeat = 1;
    const char *text = "";
};

std::string Expected(const Out &o)
{
    return o.code < 0 ? std::string(o.text) : render::GlyphString(SymbolTable(o.code).GlyphChar, o.repeat);
}

std::string Describe(const std::vector<render::DrawCall> &calls)
{
    std::ostringstream s;
    for (const auto &c : calls) {
        const QString q = QString::fromStdString(c.text);
        s << "  [" << (q.isEmpty() ? 0 : int(q.at(0).unicode())) << " x" << q.size() << "] at ("
          << c.state.CurrentX << ", " << c.state.CurrentY << ")\n";
    }
    return s.str();
}

void ExpectPrints(const render::RecordingTarget &t, const std::vector<Out> &want, const std::string &label)
{
    const auto &calls = t.Calls();
    ASSERT_EQ(calls.size(), want.size()) << label << "\n" << Describe(calls);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(calls[i].op, render::DrawCall::Op::Print) << label << " #" << i;
        EXPECT_EQ(calls[i].text, Expected(want[i])) << label << " #" << i << "\n" << Describe(calls);
        EXPECT_NEAR(calls[i].state.CurrentX, want[i].x, 1e-3) << label << " #" << i;
        EXPECT_NEAR(calls[i].state.CurrentY, want[i].y, 1e-3) << label << " #" << i;
    }
}

// The target's calls without its glyph boxes, and the glyph boxes: the rest
// of a bracket line past its whole pieces, as (x1, y1, x2, y2).
render::RecordingTarget WithoutGlyphBoxes(const render::RecordingTarget &t,
                                          std::vector<std::array<float, 4>> &boxes)
{
    render::RecordingTarget prints(t.ScaleWidth(), t.ScaleHeight());
    for (const render::DrawCall &c : t.Calls()) {
        if (c.op == render::DrawCall::Op::Line && c.shape == render::LineShape::GlyphBox) {
            boxes.push_back({c.x1, c.y1, c.x2, c.y2});
            continue;
        }
        prints.CurrentX = c.state.CurrentX;
        prints.CurrentY = c.state.CurrentY;
        prints.FontName = c.state.FontName;
        prints.FontSize = c.state.FontSize;
        prints.Print(c.text);
    }
    return prints;
}

// Two staves of six measures (width 4) on a canvas 600 wide: lines of three
// measures. Staff 1 stands at y 56 with three connector pieces; its bar row is
// y -2, the ending number row -38, the bracket row -54 and the lower mark row
// 14. The line's first measure starts at x 128; every line ends at x 576.
struct MarkFixture
{
    Score score = test::MakeScore(2, 6);
    ScoreView view = frametest::MakeView(600, 1311);
    render::RecordingTarget target{600, 1311};

    MarkFixture()
    {
        layout::LayoutPages(score, view);
        target.FontName = "Tavrino";
        target.FontSize = 24;
    }

    // The values of staff 1 (or 2) for measure m on its line.
    MeasureMarkValues Values(int m, int staff = 1) const
    {
        MeasureMarkValues v;
        v.Page = 1;
        v.StaffIndex = staff;
        v.MeasureIndex = m;
        v.LineFirstMeasure = m <= 3 ? 1 : 4;
        v.LineLastMeasure = m <= 3 ? 3 : 6;
        v.StaffTopY = staff == 1 ? 56 : 168;
        v.ConnectorCount = staff == 1 ? 3 : 0;
        return v;
    }
};

// A bar-type glyph with its three connector pieces below.
std::vector<Out> WithConnectors(int code, double x, int pieceCode)
{
    return {{code, x, -2}, {pieceCode, x, 30}, {pieceCode, x, 62}, {pieceCode, x, 94}};
}

std::vector<Out> Join(std::initializer_list<std::vector<Out>> parts)
{
    std::vector<Out> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct MarkCase
{
    const char *name;
    int measure;
    int barType;
    int secondBarType;
    int endingPosition;
    std::vector<Out> want;
};

} // namespace

TEST(MeasureMarks, EachMarkCodeDrawsItsGlyphsInPlace)
{
    // Inside a line: measure 2 (start 256, end 384). At a line end: measure 3
    // (start 384), or measure 6, the score's last.
    const auto innerBar = WithConnectors(SymStaffStartLine, 384, SymStaffStartLine);
    const auto lineEnd = WithConnectors(SymStaffStartLine, 576, SymStaffStartLine);
    // The line's last measure runs on to the line end: its ending brackets
    // go as far (six pieces from 384), and the final bar stands its own
    // offset left of it (568), whatever the mark; D.S. and D.C. end by it.
    const double ds = MarkFixture().target.TextWidth(Expected({SymMark76, 0, 0}));
    const double dc = MarkFixture().target.TextWidth(Expected({SymMark77, 0, 0}));
    // A fermata over the line's closing bar and "Fine" under it end by the
    // staff's end; "Fine" ends by its bar line inside a line too.
    const double fermata = MarkFixture().target.TextWidth(Expected({SymMark81, 0, 0}));
    const double fine = MarkFixture().target.TextWidth(Expected({SymMark82, 0, 0}));
    // The end repeat's connector pieces stand under its thin and thick
    // strokes, d right of it; at a line end its thick stroke ends where the
    // final bar's does, so the pieces stand where the final bar's do (568).
    const MusicGlyphs &glyphs = MusicGlyphs::Instance();
    const double d = glyphs.InkBox(char16_t(SymbolTable(SymRepeatBarA).GlyphChar))->right() -
                     glyphs.InkBox(char16_t(SymbolTable(SymRepeatSignA).GlyphChar))->right();
    const auto innerRepeat = std::vector<Out>{{SymRepeatBarA, 376, -2},
                                              {SymRepeatSignA, 376 + d, 30},
                                              {SymRepeatSignA, 376 + d, 62},
                                              {SymRepeatSignA, 376 + d, 94}};
    const auto lineEndRepeat = std::vector<Out>{{SymRepeatBarA, 568 - d, -2},
                                                {SymRepeatSignA, 568, 30},
                                                {SymRepeatSignA, 568, 62},
                                                {SymRepeatSignA, 568, 94}};
    const auto finalBar = WithConnectors(SymBarLine, 568, SymBarLine);
    const std::vector<MarkCase> cases = {
        {"inner plain", 2, 0, 0, 0, innerBar},
        {"inner 14 draws only the bar", 2, 14, 0, 0, innerBar},
        {"inner end repeat", 2, 10, 0, 0, Join({innerRepeat, innerBar})},
        {"inner start repeat", 2, 11, 0, 0,
         Join({WithConnectors(SymRepeatBarB, 259.2, SymRepeatSignB), innerBar})},
        {"inner first ending, first measure", 2, 12, 0, 0,
         Join({{{VoltaGlyphs[1], 256, -54, 4}, {VoltaGlyphs[0], 256, -38}, {-1, 264, -38, 1, "1."}},
               innerBar})},
        {"inner first ending, inner measure", 2, 12, 0, 100,
         Join({{{VoltaGlyphs[1], 256, -54, 4}}, innerBar})},
        {"inner first ending, last measure", 2, 12, 0, 2,
         Join({innerRepeat, {{VoltaGlyphs[1], 256, -54, 4}}, innerBar})},
        {"inner one-measure first ending", 2, 12, 0, 1,
         Join({innerRepeat,
               {{VoltaGlyphs[1], 256, -54, 4}, {VoltaGlyphs[0], 256, -38}, {-1, 264, -38, 1, "1."}},
               innerBar})},
        {"inner second ending", 2, 13, 0, 0,
         Join({{{VoltaGlyphs[0], 259.2, -38}, {VoltaGlyphs[1], 259.2, -54, 4}, {-1, 267.2, -38, 1, "2."}},
               innerBar})},
        {"inner 18", 2, 18, 0, 0, Join({{{SymMark78, 248, -38}}, innerBar})},
        {"inner 19", 2, 19, 0, 0, Join({{{SymMark81, 376, -38}, {SymMark82, 384 - fine, 14}}, innerBar})},
        {"inner 20", 2, 20, 0, 0, Join({{{SymMark76, 376, -38}}, innerBar})},
        {"inner 22", 2, 22, 0, 0, Join({{{SymMark77, 376, -38}}, innerBar})},
        {"inner 23", 2, 23, 0, 0, Join({{{MarkGlyphsB[0], 256, -38}}, innerBar})},
        {"inner 24 stands on the measure", 2, 24, 0, 0, Join({{{MarkGlyphsB[1], 256, -38}}, innerBar})},
        {"inner second slot 10 has no bar line", 2, 0, 10, 0, {{SymRepeatBarA, 376, -2}}},
        {"inner second slot 18 keeps the bar line", 2, 0, 18, 0, Join({innerBar, {{SymMark78, 248, -38}}})},
        {"inner second slot 23", 2, 0, 23, 0, Join({innerBar, {{MarkGlyphsB[0], 264, -38}}})},
        {"inner second slot 24", 2, 0, 24, 0, Join({innerBar, {{MarkGlyphsB[1], 264, -38}}})},
        {"inner second slot first ending",
         2,
         0,
         12,
         0,
         {{VoltaGlyphs[1], 256, -54, 4}, {VoltaGlyphs[0], 256, -38}, {-1, 264, -38, 1, "1."}}},
        {"inner second slot second ending",
         2,
         0,
         13,
         0,
         {{VoltaGlyphs[0], 256, -38}, {VoltaGlyphs[1], 256, -54, 4}, {-1, 264, -38, 1, "2."}}},
        {"end repeat then start repeat", 2, 10, 11, 0, Join({innerRepeat, {{SymRepeatBarB, 256, -2}}})},

        {"line end plain", 3, 0, 0, 0, lineEnd},
        {"line end of the score", 6, 0, 0, 0, Join({lineEnd, WithConnectors(SymBarLine, 568, SymBarLine)})},
        {"line end 21 closes the line plainly", 3, 21, 0, 0, lineEnd},
        {"line end end repeat", 3, 10, 0, 0, lineEndRepeat},
        {"line end start repeat", 3, 11, 0, 0,
         Join({lineEnd, WithConnectors(SymRepeatBarB, 387.2, SymRepeatSignB)})},
        {"score end start repeat closes with the final bar", 6, 11, 0, 0,
         Join({finalBar, WithConnectors(SymRepeatBarB, 387.2, SymRepeatSignB)})},
        {"line end opening a first ending still closes the line", 3, 12, 0, 0,
         Join({lineEnd,
               {{VoltaGlyphs[1], 384, -54, 6}, {VoltaGlyphs[0], 384, -38}, {-1, 392, -38, 1, "1."}}})},
        {"line end closing a first ending", 3, 12, 0, 2,
         Join({lineEndRepeat, {{VoltaGlyphs[1], 384, -54, 6}}})},
        // The closing bar under a mark or an ending is joined to the staff
        // below as a plain one is.
        {"line end second ending", 3, 13, 0, 0,
         Join({lineEnd,
               {{VoltaGlyphs[0], 384, -38}, {VoltaGlyphs[1], 384, -54, 6}, {-1, 392, -38, 1, "2."}}})},
        {"score end second ending", 6, 13, 0, 0,
         Join({finalBar,
               {{VoltaGlyphs[0], 384, -38}, {VoltaGlyphs[1], 384, -54, 6}, {-1, 392, -38, 1, "2."}}})},
        {"line end 18", 3, 18, 0, 0, Join({lineEnd, {{SymMark78, 376, -38}}})},
        // Fermata and Fine over the bar closing a line end a tenth of a
        // column clear of its ink: the final bar's thin stroke at 568.
        {"score end 19", 6, 19, 0, 0,
         Join({finalBar, {{SymMark81, 568 - 3.2 - fermata, -38}, {SymMark82, 568 - 3.2 - fine, 14}}})},
        {"line end 20", 3, 20, 0, 0, Join({lineEnd, {{SymMark76, 576 - ds, -38}}})},
        {"score end 22", 6, 22, 0, 0, Join({finalBar, {{SymMark77, 576 - dc, -38}}})},
        {"line end 23 stands on the measure", 3, 23, 0, 0, Join({lineEnd, {{MarkGlyphsB[0], 384, -38}}})},
        {"line end 24 stands on the measure", 3, 24, 0, 0, Join({lineEnd, {{MarkGlyphsB[1], 384, -38}}})},
        {"line end second slot end repeat", 3, 0, 10, 0, Join({lineEnd, {{SymRepeatBarA, 568 - d, -2}}})},
        // At the measure's start, not a measure's width before the line end,
        // which lies beyond the measure's notes.
        {"line end second slot start repeat", 3, 0, 11, 0, Join({lineEnd, {{SymRepeatBarB, 384, -2}}})},
        {"line end second slot first ending", 3, 0, 12, 0,
         Join({lineEnd,
               {{VoltaGlyphs[1], 384, -54, 6}, {VoltaGlyphs[0], 384, -38}, {-1, 392, -38, 1, "1."}}})},
        {"line end second slot second ending", 3, 0, 13, 0,
         Join({lineEnd,
               {{VoltaGlyphs[0], 384, -38}, {VoltaGlyphs[1], 384, -54, 6}, {-1, 392, -38, 1, "2."}}})},
        {"score end second slot D.S.", 6, 0, 20, 0,
         Join({lineEnd, WithConnectors(SymBarLine, 568, SymBarLine), {{SymMark76, 576 - ds, -38}}})},
        {"line end second slot 23 stands on the measure", 3, 0, 23, 0,
         Join({lineEnd, {{MarkGlyphsB[0], 392, -38}}})},
        {"line end second slot 19", 3, 0, 19, 0,
         Join({lineEnd, {{SymMark81, 576 - 3.2 - fermata, -38}, {SymMark82, 576 - 3.2 - fine, 14}}})},
    };
    for (const MarkCase &c : cases) {
        MarkFixture f;
        ScoreMeasure &m = f.score.MeasureData[std::size_t(c.measure)];
        m.BarType = uint8_t(c.barType);
        m.SecondBarType = uint8_t(c.secondBarType);
        m.EndingPosition = int16_t(c.endingPosition);
        render::DrawMeasureMarks(f.score, f.view, f.target, f.Values(c.measure));
        ExpectPrints(f.target, c.want, c.name);
    }
}

// A fermata closing a measure and a coda mark opening the next one, over
// one bar line: the coda stands right of the fermata, clear of it, and
// still by that bar line.
TEST(MeasureMarks, ACodaMeetingAFermataAtItsBarLineStandsClearOfIt)
{
    const struct
    {
        const char *name;
        int measure;     // the measure of the fermata (bar type 19 or second slot)
        bool second;     // the fermata in the second slot
        int codaMeasure; // the measure of the coda
        int codaCode;    // 23 or 24, both at their measure's start
        bool codaSecond;
        double bar; // the bar line they share
    } cases[] = {
        {"coda opening the next measure", 1, false, 2, 24, false, 256},
        {"coda in the next measure's second slot, fermata second", 1, true, 2, 24, true, 256},
        {"coda opening the line's last measure, fermata second", 2, true, 3, 24, false, 384},
        {"to coda opening the next measure", 1, false, 2, 23, false, 256},
        {"to coda in the next measure's second slot", 1, true, 2, 23, true, 256},
        {"to coda opening the line's last measure", 2, false, 3, 23, false, 384},
    };
    const MusicGlyphs &glyphs = MusicGlyphs::Instance();
    auto ink = [&](int code) { return *glyphs.InkBox(char16_t(SymbolTable(code).GlyphChar)); };
    for (const auto &c : cases) {
        MarkFixture f;
        ScoreMeasure &fm = f.score.MeasureData[std::size_t(c.measure)];
        (c.second ? fm.SecondBarType : fm.BarType) = 19;
        ScoreMeasure &cm = f.score.MeasureData[std::size_t(c.codaMeasure)];
        (c.codaSecond ? cm.SecondBarType : cm.BarType) = uint8_t(c.codaCode);
        for (int m = 1; m <= 3; ++m)
            render::DrawMeasureMarks(f.score, f.view, f.target, f.Values(m));
        const int codaGlyph = c.codaCode == 23 ? MarkGlyphsB[0] : MarkGlyphsB[1];
        const render::DrawCall *fermata = nullptr;
        const render::DrawCall *coda = nullptr;
        for (const render::DrawCall &call : f.target.Calls()) {
            if (call.text == Expected({SymMark81, 0, 0}))
                fermata = &call;
            if (call.text == Expected({codaGlyph, 0, 0}))
                coda = &call;
        }
        ASSERT_TRUE(fermata && coda) << c.name;
        const double fermataRight = fermata->state.CurrentX + ink(SymMark81).right();
        const double codaLeft = coda->state.CurrentX + ink(codaGlyph).left();
        EXPECT_GE(codaLeft, fermataRight + 2) << c.name;
        EXPECT_LT(codaLeft, fermataRight + 4) << c.name;
        EXPECT_NEAR(fermata->state.CurrentX, c.bar - 8, 1e-3) << c.name;
    }
}

TEST(MeasureMarks, NoThinBarBeforeAMeasureThatOpensARepeat)
{
    for (const bool second : {false, true}) {
        MarkFixture f;
        (second ? f.score.MeasureData[3].SecondBarType : f.score.MeasureData[3].BarType) =
            layout::kMarkStartRepeat;
        render::DrawMeasureMarks(f.score, f.view, f.target, f.Values(2));
        EXPECT_TRUE(f.target.Calls().empty()) << (second ? "second slot" : "first slot");
    }
}

TEST(MeasureMarks, NoThinBarAfterTheLastMeasureOfTheArrayInsideALine)
{
    MarkFixture f;
    MeasureMarkValues v = f.Values(6);
    v.LineLastMeasure = 7; // a line that claims more measures than the score has
    render::DrawMeasureMarks(f.score, f.view, f.target, v);
    EXPECT_TRUE(f.target.Calls().empty());
}

TEST(MeasureMarks, TheLastStaffGetsNoConnectorPieces)
{
    MarkFixture f;
    MeasureMarkValues v = f.Values(6, 2);
    v.ConnectorCount = 3; // even when a count is handed in
    render::DrawMeasureMarks(f.score, f.view, f.target, v);
    ExpectPrints(f.target, {{SymStaffStartLine, 576, 110}, {SymBarLine, 568, 110}}, "last staff");
}

TEST(MeasureMarks, AnEndingOnALineEndOfNoWholeWidthStillEndsThere)
{
    MarkFixture f;
    f.score.MeasureData[2].Width = 4.25f;
    f.score.MeasureData[3].Width = 3.5f;
    f.score.MeasureData[3].BarType = layout::kMarkSecondEnding;
    render::DrawMeasureMarks(f.score, f.view, f.target, f.Values(3));
    // The measure starts 8.25 columns into the line, at 392: five pieces, and
    // the rest of a sixth in their rows, to the line end.
    std::vector<std::array<float, 4>> boxes;
    const render::RecordingTarget prints = WithoutGlyphBoxes(f.target, boxes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0][0], 552, 1e-3);
    EXPECT_NEAR(boxes[0][2], 576, 1e-3);
    EXPECT_NEAR(boxes[0][1], -54 + 90 - 0.64, 1e-3);
    EXPECT_NEAR(boxes[0][3], -54 + 90 + 0.64, 1e-3);
    ExpectPrints(prints,
                 Join({WithConnectors(SymStaffStartLine, 576, SymStaffStartLine),
                       {{VoltaGlyphs[0], 392, -38}, {VoltaGlyphs[1], 392, -54, 5}, {-1, 400, -38, 1, "2."}}}),
                 "ending of 3.5 columns");
}

TEST(MeasureMarks, ANarrowEndingKeepsHookNumberAndItsLine)
{
    MarkFixture f;
    f.score.MeasureData[2].Width = 0.5f;
    f.score.MeasureData[2].BarType = layout::kMarkFirstEnding;
    render::DrawMeasureMarks(f.score, f.view, f.target, f.Values(2));
    // From 256 to 272: the hook and the number, the bracket line over the
    // half column as the rest of a piece, then the bar line.
    std::vector<std::array<float, 4>> boxes;
    const render::RecordingTarget prints = WithoutGlyphBoxes(f.target, boxes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0][0], 256, 1e-3);
    EXPECT_NEAR(boxes[0][2], 272, 1e-3);
    ExpectPrints(prints,
                 Join({{{VoltaGlyphs[0], 256, -38}, {-1, 264, -38, 1, "1."}},
                       WithConnectors(SymStaffStartLine, 272, SymStaffStartLine)}),
                 "narrow ending");
}

// The start-repeat sign of the first slot stands as far into its measure
// at a line's end as inside a line, where the flow keeps its measure's notes
// clear of it: on a canvas where the measure closes line 1, and on one where
// it stands inside it.
TEST(MeasureMarks, AStartRepeatStandsWhereItsRoomIsKeptAtALinesEndToo)
{
    std::vector<double> intoMeasure;
    for (const int canvasWidth : {600, 916}) {
        Score score = test::MakeScore(1, 8);
        score.MeasureData[3].BarType = layout::kMarkStartRepeat;
        ScoreView view = frametest::MakeView(canvasWidth, 1311);
        layout::LayoutPages(score, view);
        ASSERT_EQ(view.PageData[1].LineMeasureCount[1] == 3, canvasWidth == 600);
        render::RecordingTarget target(float(canvasWidth), 1311);
        render::DrawPageFrame(score, view, render::kRenderScreen, target, 1);
        std::vector<double> signs;
        for (const render::DrawCall &c : target.Calls())
            if (c.text == render::GlyphString(SymbolTable(SymRepeatBarB).GlyphChar))
                signs.push_back(c.state.CurrentX);
        ASSERT_EQ(signs.size(), 1u) << canvasWidth;
        intoMeasure.push_back(signs[0] - layout::MeasureLeftX(score, view, 1, 1, 3));
    }
    EXPECT_NEAR(intoMeasure[0], layout::kStartRepeatFirstSlot * 32, 1e-3) << "at the line's end";
    EXPECT_NEAR(intoMeasure[1], layout::kStartRepeatFirstSlot * 32, 1e-3) << "inside the line";
}

TEST(MeasureMarks, AMeasureOutsideTheScoreDrawsNothing)
{
    MarkFixture f;
    MeasureMarkValues v = f.Values(2);
    v.MeasureIndex = 40;
    v.LineLastMeasure = 40;
    render::DrawMeasureMarks(f.score, f.view, f.target, v);
    EXPECT_TRUE(f.target.Calls().empty());
}

// The score's final bar ends where the staff does, on the screen and on
// paper alike and whatever mark the last measure carries; the words of a
// D.S. or D.C. there end by the staff's end.
TEST(MeasureMarks, TheFinalBarEndsWithTheStaffOnScreenAndPaper)
{
    test::EnsureSymbolTable(); // the glyphs below are read before any score is made
    const std::string finalBar = render::GlyphString(SymbolTable(SymBarLine).GlyphChar);
    const std::string staffLines = render::GlyphString(SymbolTable(SymStaffLines).GlyphChar);
    const std::string words[2] = {render::GlyphString(SymbolTable(SymMark76).GlyphChar),
                                  render::GlyphString(SymbolTable(SymMark77).GlyphChar)};
    const double inkRight = render::MusicGlyphs::Instance().InkBox(char16_t(0xACAA))->right();
    for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
        for (const int mark : {0, 11, 13, 18, 19, 20, 22, 23, 24}) {
            Score score = test::MakeScore(1, 2);
            score.MeasureData[2].BarType = uint8_t(mark);
            ScoreView view = frametest::MakeView();
            layout::LayoutPages(score, view);
            render::RecordingTarget target;
            // The print command scales the printer so that its music font
            // (size 20) is as large in canvas units as the screen's (24).
            if (mode == render::kRenderPrinter)
                target.SetUnitsPerPoint(96.0 / 72.0 * 24 / 20);
            render::DrawPageFrame(score, view, mode, target, 1);
            const std::string label = "mode " + std::to_string(mode) + ", mark " + std::to_string(mark);

            double staffEnd = 0;
            int finals = 0;
            for (const render::DrawCall &c : target.Calls()) {
                if (c.text.rfind(staffLines, 0) == 0)
                    staffEnd = std::max(staffEnd, c.state.CurrentX + c.advance);
                if (c.text == words[0] || c.text == words[1]) {
                    EXPECT_LE(c.state.CurrentX + c.advance, 896 + 1e-3) << label;
                }
            }
            ASSERT_FLOAT_EQ(staffEnd, 896) << label;
            for (const render::DrawCall &c : target.Calls()) {
                if (c.text != finalBar)
                    continue;
                ++finals;
                EXPECT_FLOAT_EQ(c.state.CurrentX, 896 - 8) << label;
                const double em = c.state.FontSize * target.UnitsPerPoint();
                EXPECT_NEAR(c.state.CurrentX + inkRight * em / 32, staffEnd, 1.5) << label;
            }
            EXPECT_EQ(finals, 1) << label;
        }
    }
}

// A piano pair with repeat bars, endings and marks where lines end and
// where a key-change header follows, on the screen and on paper: the end
// repeat's thick stroke ends the staff as the final bar's does and its
// connector pieces stand under its strokes; the next measure's "2." hook
// stays clear of them; the final bar under a mark is joined between the
// staves; a fermata and "Fine" end by the staff's end and stay clear of a
// key-change header; the segno stands clear of the bracket before it.
TEST(MeasureMarks, RepeatBarsAndMarksStayWithinTheirStavesAndClearOfEachOther)
{
    using test::GlyphInk;
    for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
        Score score = test::MakeScore(2, 6);
        frametest::SetStaff(score.StaffData[1], "Piano", -1, 0, 2, 1);
        frametest::SetStaff(score.StaffData[2], "Piano", -2, 0, 2, 2);
        score.MeasureData[1].BarType = layout::kMarkEndRepeat;    // inside line 1
        score.MeasureData[2].BarType = layout::kMarkSecondEnding; // right after it
        score.MeasureData[3].BarType = layout::kMarkEndRepeat;    // at line 1's end
        score.MeasureData[4].BarType = 19;                        // fermata and Fine ...
        frametest::AddKeyChange(score, 1, 5, 2);                  // ... before a key change
        frametest::AddKeyChange(score, 2, 5, 2);
        score.MeasureData[5].BarType = layout::kMarkSecondEnding;
        score.MeasureData[6].BarType = 18; // the segno after it, at the score's end
        score.MeasureData[6].SecondBarType = 19;
        model::RebuildStaffMeasureData(score);
        ScoreView view = frametest::MakeView(600, 1311);
        layout::LayoutPages(score, view);
        ASSERT_EQ(view.PageData[1].LineFirstMeasure[2], 4);
        render::RecordingTarget target(600, 1311);
        if (mode == render::kRenderPrinter)
            target.SetUnitsPerPoint(96.0 / 72.0 * 24 / 20);
        render::DrawPageFrame(score, view, mode, target, 1);
        const std::string label = "mode " + std::to_string(mode);
        constexpr double kStaffEnd = 576;

        auto ink = [&](std::set<int> codes) { return test::InkOf(target, codes); };
        // The end-repeat signs and their connector pieces (which print the
        // final bar's glyph): each piece's strokes end where the sign's do.
        const std::vector<GlyphInk> signs = ink({SymRepeatBarA});
        ASSERT_EQ(signs.size(), 4u) << label;
        const std::vector<GlyphInk> thick = ink({SymBarLine});
        for (const GlyphInk &sign : signs) {
            if (sign.Ink.left() > 500) {
                EXPECT_LE(sign.Ink.right(), kStaffEnd + 1.5) << label;
            }
            int joined = 0;
            for (const GlyphInk &piece : thick)
                if (std::abs(piece.Ink.right() - sign.Ink.right()) < 0.6)
                    ++joined;
            EXPECT_GE(joined, 1) << label << " sign at " << sign.Ink.left();
        }
        // Line 2 closes the score: the final bar on both staves and the
        // three pieces between them stand at one x.
        int finalPieces = 0;
        for (const GlyphInk &piece : thick)
            if (piece.Ink.top() > 235 && std::abs(piece.Ink.right() - (kStaffEnd + 1.2)) < 1.0)
                ++finalPieces;
        EXPECT_EQ(finalPieces, 5) << label;

        EXPECT_EQ(test::Overlaps(ink({SymRepeatBarA, SymBarLine}), ink({VoltaGlyphs[0]})),
                  std::vector<std::string>{})
            << label;
        for (const GlyphInk &mark : ink({SymMark81, SymMark82}))
            EXPECT_LE(mark.Ink.right(), kStaffEnd + 0.5) << label << " code " << mark.Code;
        EXPECT_EQ(test::Overlaps(ink({SymClefTreble, SymClefBass, SymSharp, SymDigit4}),
                                 ink({SymMark81, SymMark82})),
                  std::vector<std::string>{})
            << label;
        EXPECT_EQ(test::Overlaps(ink({VoltaGlyphs[1]}), ink({SymMark78})), std::vector<std::string>{})
            << label;
    }
}

// The layout gives a measure's first note its room by where the glyphs at
// the measure's start end their ink, in columns (the music font's em): no
// short of the glyph layer's ink and at most a hundredth more. The glyphs
// of notes, rests, accidentals and clefs put no ink left of where they are
// printed, so a note's ink begins at its X.
TEST(MeasureMarks, TheLayoutKnowsWhereTheGlyphsAtAMeasuresStartEndTheirInk)
{
    test::EnsureSymbolTable(); // no score is made: the table is not built otherwise
    const MusicGlyphs &glyphs = MusicGlyphs::Instance();
    auto ink = [&](int code) { return *glyphs.InkBox(char16_t(SymbolTable(code).GlyphChar)); };
    const double em = MusicGlyphs::DesignEm;
    const struct
    {
        const char *name;
        std::vector<int> codes;
        double right;
    } signs[] = {
        {"start repeat", {SymRepeatBarB}, layout::kStartRepeatInkRight},
        {"end repeat", {SymRepeatBarA}, layout::kEndRepeatInkRight},
        {"time digits", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, layout::kTimeDigitInkRight},
        {"time numbers", {SymNumber12, SymNumber16}, layout::kTimeNumberInkRight},
        {"thin bar line", {SymStaffStartLine}, layout::kBarLineInkRight},
    };
    for (const auto &sign : signs) {
        double right = 0;
        for (const int code : sign.codes)
            right = std::max(right, ink(code).right() / em);
        EXPECT_GE(sign.right, right) << sign.name;
        EXPECT_LE(sign.right, right + 0.01) << sign.name;
    }
    std::vector<int> content;
    using Run = std::pair<int, int>;
    for (const auto &[first, last] :
         {Run{SymClefTreble, SymNote64th},
          Run{SymNoteHalf + StemDownGlyphOffset, SymNote64th + StemDownGlyphOffset},
          Run{SymRestWhole, SymRest64th}, Run{SymGraceSharp, SymGrace32nd},
          Run{SymGraceRestWhole, SymGraceRest32nd}})
        for (int code = first; code <= last; ++code)
            content.push_back(code);
    for (const int code : content)
        EXPECT_GE(ink(code).left() / em, -0.01) << code;
}

namespace {

// Where the number of an ending ("1." or "2.", printed in the music font on
// its baseline) puts its ink: its digits' height over the baseline.
std::vector<test::GlyphInk> EndingNumberInk(const render::RecordingTarget &target)
{
    std::vector<test::GlyphInk> out;
    for (const render::DrawCall &c : target.Calls()) {
        if (c.op != render::DrawCall::Op::Print || (c.text != "1." && c.text != "2."))
            continue;
        const double em = c.state.FontSize * target.UnitsPerPoint();
        const double baseline = c.state.CurrentY + MusicGlyphs::CellAscent * em;
        const double width = MusicGlyphs::Instance().TextWidth(QString::fromStdString(c.text), em);
        out.push_back({-1, QRectF(c.state.CurrentX, baseline - 0.35 * em, width, 0.35 * em)});
    }
    return out;
}

// The ink of everything a staff's notes and headers print that an ending
// must stand clear of.
std::set<int> NoteAndHeaderCodes()
{
    std::set<int> codes = {SymLedgerLine, SymHeadFilled, SymHeadOpen, SymGlyph60,  SymGlyph61, SymGlyph62,
                           SymGlyph63,    SymClefTreble, SymClefBass, SymClefAlto, SymAccent};
    for (int code = SymNoteWhole; code <= SymNote64th; ++code) {
        codes.insert(code);
        codes.insert(code + StemDownGlyphOffset);
    }
    for (int code = SymSharp; code <= SymDoubleFlat; ++code)
        codes.insert(code);
    for (int code = SymFlagUp8th; code <= SymFlagDown8th + 3; ++code)
        codes.insert(code);
    for (int digit = 0; digit <= 9; ++digit)
        codes.insert(digit);
    return codes;
}

// Two treble staves of six measures on a canvas 600 wide, lines of three
// measures; the staves' top lines stand at y 56 and 168 on line 1, 280 and
// 392 on line 2. Staff 1 carries high notes under its endings, staff 2 a G4
// stem down in every measure: a first ending of one measure over a G5 whole
// note, a second ending over a stem-up C6, a first ending from the line's
// last measure (a chord A5-C6, its stem up) on to the next line's first (a
// B4), and a second ending over a key change of staff 1 alone (its header
// inside the line, then a B4).
struct HighEndings
{
    Score score = test::MakeScore(2, 6);
    ScoreView view = frametest::MakeView(600, 1311);

    HighEndings()
    {
        Ending(1, layout::kMarkFirstEnding, 1);
        Ending(2, layout::kMarkSecondEnding, 0);
        Ending(3, layout::kMarkFirstEnding, 0);
        Ending(4, layout::kMarkFirstEnding, 2);
        Ending(5, layout::kMarkSecondEnding, 0);
        for (int16_t m = 1; m <= 6; ++m) {
            if (m == 5)
                frametest::AddKeyChange(score, 1, 5, 3);
            if (m == 1)
                Note(1, m, SymNoteWhole, -11, 0);
            else if (m == 2)
                Note(1, m, SymNoteQuarter, -14, 0);
            else if (m == 3)
                Note(1, m, SymNoteQuarter, -12, 0).ChordY[0] = -14;
            else
                Note(1, m, SymNoteQuarter, -6, 1);
            Note(2, m, SymNoteQuarter, -4, 1);
        }
        model::SetMeasureFirstElements(score);
        model::RebuildStaffMeasureData(score);
        render::FlowPages(score, view);
    }

    void Ending(int m, int code, int16_t position)
    {
        score.MeasureData[m].BarType = uint8_t(code);
        score.MeasureData[m].EndingPosition = position;
    }

    ScoreNote &Note(int16_t staff, int16_t m, int code, float y, uint8_t stemDown)
    {
        const int32_t e = test::AppendNote(score, staff, m, 0.5f, code, 72);
        ScoreNote &n = test::NoteAt(score, e);
        n.Y = y;
        n.StemDown = stemDown;
        return n;
    }

    render::RecordingTarget Draw(int16_t mode)
    {
        render::RecordingTarget target(600, 1311);
        if (mode == render::kRenderPrinter)
            target.SetUnitsPerPoint(96.0 / 72.0 * 24 / 20);
        render::PageSymbolsWindow window;
        render::DrawScorePage(score, view, mode, target, 1, window);
        return target;
    }
};

} // namespace

// An ending's hook, bracket line and number stand raised by whole steps
// until they clear the highest ink under them on their staff (heads, stems,
// ledger lines, a key-change header inside the line), the bracket at a
// line's end with its measure; the continuation on the next line stands in
// one row with the raised second ending after it; every ending of the staff
// below, whose notes reach nothing, keeps its row just above the staff (the
// number's 11 steps and the bracket's 15 above the top line, with their
// glyphs' offsets). On the screen and on paper.
TEST(MeasureMarks, EndingsStandClearOfTheHighNotesUnderThem)
{
    for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
        const std::string label = "mode " + std::to_string(mode);
        HighEndings p;
        ASSERT_EQ(p.view.PageData[1].LineFirstMeasure[2], 4) << label;
        const render::RecordingTarget target = p.Draw(mode);

        std::vector<test::GlyphInk> endings = test::InkOf(target, {VoltaGlyphs[0], VoltaGlyphs[1]});
        for (const test::GlyphInk &number : EndingNumberInk(target))
            endings.push_back(number);
        EXPECT_EQ(test::Overlaps(test::InkOf(target, NoteAndHeaderCodes()), endings),
                  std::vector<std::string>{})
            << label;

        // Every print of an ending on its row, or whole steps above it.
        const double step = p.view.StepHeight;
        // Line 1 staff 1, staff 2, line 2 ...: laid out at 56, 168, 280 and
        // 392, and moved down as far as the endings raised over the first
        // line reach above the page.
        double tops[4];
        for (int row = 0; row < 4; ++row)
            tops[row] = *p.view.LineStaffY.Cell(1 + row / 2, 1 + row % 2) +
                        p.score.StaffData[std::size_t(1 + row % 2)].SpaceAbove * step;
        EXPECT_GT(tops[0], 56.0) << label;
        EXPECT_EQ(tops[3] - tops[0], 392.0 - 56.0) << label;
        int risen = 0, kept = 0, rests = 0;
        const render::DrawCall *piece = nullptr; // the last run of bracket pieces
        for (const render::DrawCall &c : target.Calls()) {
            // What is left of a bracket line past its whole pieces goes on
            // from them in their rows.
            if (c.op == render::DrawCall::Op::Line && c.shape == render::LineShape::GlyphBox) {
                ASSERT_TRUE(piece) << label;
                EXPECT_NEAR(c.x1, piece->state.CurrentX + piece->advance, 1e-3) << label;
                render::RecordingTarget font(600, 1311);
                font.FontName = piece->state.FontName;
                font.FontSize = piece->state.FontSize;
                font.SetUnitsPerPoint(target.UnitsPerPoint());
                const auto ink =
                    render::PrintInk(font, render::GlyphString(SymbolTable(VoltaGlyphs[1]).GlyphChar),
                                     piece->state.CurrentX, piece->state.CurrentY);
                ASSERT_TRUE(ink) << label;
                EXPECT_NEAR(c.y1, ink->top(), 1e-3) << label;
                EXPECT_NEAR(c.y2, ink->bottom(), 1e-3) << label;
                ++rests;
                continue;
            }
            const bool number = c.text == "1." || c.text == "2.";
            const bool hook = c.text == render::GlyphString(SymbolTable(VoltaGlyphs[0]).GlyphChar);
            const bool line =
                c.text.rfind(render::GlyphString(SymbolTable(VoltaGlyphs[1]).GlyphChar), 0) == 0;
            if (c.op != render::DrawCall::Op::Print || !(number || hook || line))
                continue;
            if (line)
                piece = &c;
            const double offset = line ? render::frame::GlyphOffsetY(VoltaGlyphs[1]) - 15 * step
                                       : render::frame::GlyphOffsetY(VoltaGlyphs[0]) - 11 * step;
            int k = 0;
            while (k < 3 && c.state.CurrentY > tops[k] + offset + 0.5)
                ++k;
            const double rise = (tops[k] + offset - c.state.CurrentY) / step;
            const std::string where = label + " staff row " + std::to_string(k) + " at (" +
                                      std::to_string(c.state.CurrentX) + ", " +
                                      std::to_string(c.state.CurrentY) + ")";
            EXPECT_NEAR(rise, std::round(rise), 1e-3) << where;
            if (k == 0 || k == 2) {
                EXPECT_GT(rise, 0.5) << where;
                ++risen;
            } else {
                EXPECT_NEAR(rise, 0.0, 1e-3) << where;
                ++kept;
            }
        }
        // Hook, bracket pieces and number of four endings; the second ending
        // moved clear of an end repeat and the ending that runs on to the
        // line's end span no whole number of pieces and end, on each staff,
        // in the rest of one.
        EXPECT_EQ(risen, 13) << label;
        EXPECT_EQ(kept, 13) << label;
        EXPECT_EQ(rests, 4) << label;
    }
}
