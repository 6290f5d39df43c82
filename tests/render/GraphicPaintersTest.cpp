#include "render/GraphicPainters.h"

#include "SymbolPageFixture.h"
#include "common/GlyphInk.h"
#include "layout/MeasureStart.h"
#include "platform/MessageBox.h"
#include "render/PageFrame.h"
#include "render/PainterTarget.h"

#include <QImage>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;
using render::DevicePoint;
using render::DrawCall;

namespace {

std::vector<std::vector<DevicePoint>> Curves(const render::RecordingTarget &t)
{
    std::vector<std::vector<DevicePoint>> out;
    for (const DrawCall &c : t.Calls())
        if (c.op == DrawCall::Op::PolyBezier)
            out.push_back(c.points);
    return out;
}

bool Same(const std::vector<DevicePoint> &a, std::initializer_list<std::pair<int, int>> b)
{
    if (a.size() != b.size())
        return false;
    std::size_t i = 0;
    for (const auto &[x, y] : b) {
        if (a[i].x != x || a[i].y != y)
            return false;
        ++i;
    }
    return true;
}

} // namespace

TEST(GraphicPainters, SlurArchesAboveAndIsThickenedTowardItsChord)
{
    render::RecordingTarget t;
    t.DrawWidth = 3;
    render::DrawSlur(t, 0, 100, 30, 100, render::Rgb(0, 128, 0), 2, 1, 1);
    const auto curves = Curves(t);
    ASSERT_EQ(curves.size(), 4u);
    // Rise 30 x 5 / 60 + 5 = 7.5: control height 92.5, rounded to even 92; +1 -> 93.5 -> 94.
    EXPECT_TRUE(Same(curves[0], {{0, 100}, {3, 92}, {27, 92}, {30, 100}}));
    EXPECT_TRUE(Same(curves[1], {{0, 100}, {3, 94}, {27, 94}, {30, 100}}));
    EXPECT_TRUE(Same(curves[2], {{0, 100}, {3, 92}, {27, 94}, {30, 100}}));
    EXPECT_TRUE(Same(curves[3], {{0, 100}, {3, 94}, {27, 92}, {30, 100}}));
    EXPECT_EQ(t.Calls()[0].state.DrawWidth, 2);
    EXPECT_EQ(t.Calls()[0].state.ForeColor, render::Rgb(0, 128, 0));
    EXPECT_EQ(t.DrawWidth, 3);                      // width given back
    EXPECT_EQ(t.ForeColor, render::Rgb(0, 128, 0)); // colour left
}

TEST(GraphicPainters, TieSagsBelowTheLowerAnchorAndScalesToDevicePixels)
{
    render::RecordingTarget t;
    // 9 apart: sag 0.75 below the lower anchor (y 110).
    render::DrawTie(t, 0, 100, 9, 110, 0, 1, 1, 1);
    auto curves = Curves(t);
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_EQ(curves[0][1].y, 111); // 110.75
    EXPECT_EQ(curves[1][1].y, 110); // 109.75
    t.Clear();
    // On the printer the points and the thickening scale by the print scale.
    render::DrawTie(t, 10, 100, 100, 100, 0, 1, 2.0f, 3.0f);
    curves = Curves(t);
    EXPECT_TRUE(Same(curves[0], {{20, 300}, {38, 345}, {182, 345}, {200, 300}}));
    EXPECT_EQ(curves[1][1].y, 342);
    EXPECT_DOUBLE_EQ(render::CurveBow(60), 15);
    EXPECT_DOUBLE_EQ(render::CurveBow(10), 10.0 * 5 / 60 + 5);
}

TEST(GraphicPainters, HairpinsLinesAndEllipse)
{
    render::RecordingTarget t;
    render::DrawCrescendo(t, 10, 50, 60, 56, render::Rgb(1, 2, 3), 2, 4);
    render::DrawDecrescendo(t, 10, 50, 60, 56, render::Rgb(1, 2, 3), 2, 4);
    t.DrawStyle = render::DrawStyleSolid;
    render::DrawLineShape(t, SymLine, 0, 0, 40, 0, 0, 1);
    render::DrawLineShape(t, SymCircle, 100, 100, 100, 103, 0, 1);
    render::DrawLineShape(t, SymSolidLine, 1, 2, 3, 4, 0, 1);
    render::DrawLineShape(t, 508, 1, 2, 3, 4, 0, 1);
    const auto &c = t.Calls();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(std::tuple(c[0].x1, c[0].y1, c[0].x2, c[0].y2), std::tuple(10.f, 50.f, 60.f, 56.f));
    EXPECT_EQ(std::tuple(c[1].x1, c[1].y1, c[1].x2, c[1].y2), std::tuple(10.f, 50.f, 60.f, 44.f));
    EXPECT_EQ(c[1].colour, render::Rgb(1, 2, 3));
    EXPECT_EQ(c[1].state.DrawWidth, 2);
    EXPECT_EQ(std::tuple(c[3].x1, c[3].y1, c[3].x2, c[3].y2), std::tuple(10.f, 62.f, 60.f, 56.f));
    // The dotted style is set on the target drawn on, and given back.
    EXPECT_EQ(c[4].state.DrawStyle, render::DrawStyleDot);
    EXPECT_EQ(t.DrawStyle, render::DrawStyleSolid);
    // Anchors on one x: radius 1, aspect 3.
    EXPECT_EQ(c[5].op, DrawCall::Op::Circle);
    EXPECT_FLOAT_EQ(c[5].radius, 1);
    EXPECT_FLOAT_EQ(c[5].aspect, 3);
    EXPECT_EQ(c[5].state.FillStyle, render::FillStyleTransparent);
    EXPECT_EQ(c[6].state.DrawStyle, render::DrawStyleSolid);
    EXPECT_EQ(t.DrawWidth, 1);
}

TEST(GraphicPainters, HairpinsDraggedStraightAcrossStillOpen)
{
    // Anchors at one height, or closer than the least mouth: two lines from
    // the point to a mouth of at least that half-height either side.
    const struct
    {
        float y2;
        float mouthY;
    } cases[] = {{50, 54}, {52, 54}, {47, 46}};
    for (const auto &c : cases) {
        render::RecordingTarget t;
        render::DrawCrescendo(t, 10, 50, 60, c.y2, 0, 1, 4);
        render::DrawDecrescendo(t, 10, c.y2 + 20, 60, 70, 0, 1, 4);
        const auto &l = t.Calls();
        ASSERT_EQ(l.size(), 4u);
        // Crescendo: both from the point (10, 50) to x 60, 4 or more apart either side.
        EXPECT_EQ(std::tuple(l[0].x1, l[0].y1, l[1].x1, l[1].y1), std::tuple(10.f, 50.f, 10.f, 50.f)) << c.y2;
        EXPECT_EQ(std::tuple(l[0].x2, l[0].y2, l[1].x2, l[1].y2),
                  std::tuple(60.f, c.mouthY, 60.f, 100 - c.mouthY))
            << c.y2;
        // Decrescendo: mouth at x 10 around y 70, both to the point (60, 70).
        EXPECT_EQ(std::tuple(l[2].x2, l[2].y2, l[3].x2, l[3].y2), std::tuple(60.f, 70.f, 60.f, 70.f)) << c.y2;
        EXPECT_EQ(std::tuple(l[2].y1, l[3].y1), std::tuple(c.mouthY + 20, 120 - c.mouthY)) << c.y2;
    }
}

TEST(GraphicElements, PlacedOnThePageSelectedInRedOnePixelWiderOnThePrinter)
{
    symtest::SymbolPage p;
    p.Layout();
    ScoreGraphic g;
    g.Code = SymCrescendo;
    g.Staff1 = g.Staff2 = 1;
    g.Measure1 = g.Measure2 = 1;
    g.X1 = 0.5f;
    g.X2 = 3.0f;
    g.Y1 = 1;
    g.Y2 = 2;
    g.Param1 = render::Rgb(0, 0, 200);
    g.Param2 = 1;
    const int32_t e = p.AddGraphic(g);
    p.Render();
    auto lines = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].colour, render::Rgb(0, 0, 200));
    EXPECT_EQ(lines[0].state.DrawWidth, 1);
    EXPECT_GT(lines[0].x2, lines[0].x1);
    EXPECT_FLOAT_EQ(lines[1].y2, 2 * lines[0].y1 - lines[0].y2);

    p.score().ScoreData[std::size_t(e)].Mark = 2;
    p.Render(1, render::RenderMode::Printer);
    lines = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].colour, render::SelectedColor);
    EXPECT_EQ(lines[0].state.DrawWidth, 2);
    EXPECT_TRUE(p.window.PendingRenderMessages.empty());

    // Both anchors on one step: the mouth opens one step either side of the point.
    p.score().GraphicData.back().Y2 = 1;
    p.Render();
    lines = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::tuple(lines[0].x1, lines[0].y1), std::tuple(lines[1].x1, lines[1].y1));
    EXPECT_FLOAT_EQ(lines[0].y2 - lines[0].y1, float(p.view().StepHeight));
    EXPECT_FLOAT_EQ(lines[1].y2 - lines[1].y1, -float(p.view().StepHeight));
}

// A page picture drawn smaller (a line taller than its sheet) has fewer
// pixels than canvas units: a slur's curve, placed in device pixels, must
// shrink with it and stay over its notes.
TEST(GraphicElements, CurvesOfAPageDrawnSmallerStayWhereTheirAnchorsAre)
{
    symtest::SymbolPage p;
    p.Layout();
    ScoreGraphic g;
    g.Code = SymSlur;
    g.Staff1 = g.Staff2 = 1;
    g.Measure1 = g.Measure2 = 1;
    g.X1 = 10;
    g.X2 = 100;
    g.Y1 = g.Y2 = -12;
    g.Param2 = 1;
    p.AddGraphic(g);
    p.Render();
    const auto atSize = Curves(p.target);
    ASSERT_FALSE(atSize.empty());
    p.target.SetDeviceScale(0.5, 0.5);
    p.Render();
    const auto smaller = Curves(p.target);
    ASSERT_EQ(smaller.size(), atSize.size());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(smaller[0][i].x, atSize[0][i].x * 0.5, 1.0) << i;
        EXPECT_NEAR(smaller[0][i].y, atSize[0][i].y * 0.5, 1.0) << i;
    }
}

TEST(GraphicElements, UnplacedGraphicIsSkippedAndItsMessageShownAfterThePaintOnce)
{
    symtest::SymbolPage p(1, 2);
    p.Layout();
    ScoreGraphic g;
    g.Code = SymSlur;
    g.Staff1 = g.Staff2 = 1;
    g.Measure1 = 1;
    g.Measure2 = 1;
    g.X1 = 1;
    g.X2 = 2;
    p.AddGraphic(g);
    // A second graphic that lies on no page (both anchors in a measure beyond the score).
    g.Measure1 = g.Measure2 = 2;
    const int32_t bad = p.AddGraphic(g);
    p.score().GraphicData[std::size_t(p.score().ScoreData[std::size_t(bad)].GraphicIndex)].Measure1 = 40;
    p.score().GraphicData[std::size_t(p.score().ScoreData[std::size_t(bad)].GraphicIndex)].Measure2 = 40;

    platform::MsgRecorder boxes;
    p.Render();
    p.Render(1, render::RenderMode::Printer);
    EXPECT_TRUE(boxes.boxes().isEmpty());                 // never from inside the paint
    EXPECT_EQ(Curves(p.target).size(), 4u);               // the placed slur only
    ASSERT_EQ(p.window.PendingRenderMessages.size(), 2u); // once per graphic and render
    EXPECT_EQ(p.window.PendingRenderMessages[0].Text,
              "그래픽 데이터에 오류가 있습니다\r\n나중에 점검해보시기 바랍니다");
    EXPECT_EQ(p.window.PendingRenderMessages[0].Title, "확인");
}

// Slanted and curved strokes are smoothed on page images (the screen canvas
// and the JPEG pages): along a gently rising wedge leg, slur, tie or line
// the edge pixels take grey values between paper and ink, where an
// unsmoothed line only steps from row to row. Level lines stay crisp.
TEST(GraphicPainters, SlantedAndCurvedStrokesAreSmoothedOnImages)
{
    const struct
    {
        const char *name;
        std::function<void(render::RenderTarget &)> draw;
        bool smooth;
    } cases[] = {
        {"crescendo", [](render::RenderTarget &t) { render::DrawCrescendo(t, 20, 50, 180, 63, 0, 1, 4); },
         true},
        {"decrescendo", [](render::RenderTarget &t) { render::DrawDecrescendo(t, 20, 37, 180, 50, 0, 1, 4); },
         true},
        {"slur", [](render::RenderTarget &t) { render::DrawSlur(t, 20, 60, 180, 60, 0, 1, 1, 1); }, true},
        {"tie", [](render::RenderTarget &t) { render::DrawTie(t, 20, 40, 180, 40, 0, 1, 1, 1); }, true},
        {"solid line",
         [](render::RenderTarget &t) { render::DrawLineShape(t, SymSolidLine, 20, 40, 180, 57, 0, 1); },
         true},
        {"dotted line",
         [](render::RenderTarget &t) { render::DrawLineShape(t, SymLine, 20, 40, 180, 57, 0, 1); }, true},
        {"level line",
         [](render::RenderTarget &t) { render::DrawLineShape(t, SymSolidLine, 20, 50, 180, 50, 0, 1); },
         false},
    };
    for (const auto &c : cases) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            render::PainterTarget target(image);
            c.draw(target);
        }
        int ink = 0, grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 30; x < 170; ++x) {
                const int g = qGray(image.pixel(x, y));
                ink += g < 250 ? 1 : 0;
                grey += g >= 40 && g < 215 ? 1 : 0;
            }
        ASSERT_GT(ink, 40) << c.name;
        if (c.smooth)
            EXPECT_GT(grey, ink / 4) << c.name;
        else
            EXPECT_EQ(grey, 0) << c.name;
    }
}

namespace {

// One staff of twelve measures of four columns: six to a line from x 128 to
// the line's end at 896; a canvas 200 high holds one line a page. A tie from
// the last note of line 1 (measure 6) to the first of line 2, and a crescendo
// from measure 5 to measure 8, over the same break.
struct BrokenGraphics : symtest::SymbolPage
{
    explicit BrokenGraphics(int canvasHeight = 1311) : SymbolPage(1, 12)
    {
        view().CanvasHeight = canvasHeight;
        Layout();
        AddNote(1, 6, 3.3f, -4, SymNoteQuarter, 67);
        AddNote(1, 7, 0.5f, -4, SymNoteQuarter, 67);
        AddGraphic(Graphic(SymTie, 6, 3.45f * 32, -2, 7, 0.6f * 32, -2));
        AddGraphic(Graphic(SymCrescendo, 5, 16, 3, 8, 96, 4.5f));
    }

    static ScoreGraphic Graphic(int code, int16_t m1, float x1, float y1, int16_t m2, float x2, float y2)
    {
        ScoreGraphic g;
        g.Code = code;
        g.Staff1 = g.Staff2 = 1;
        g.Measure1 = m1;
        g.Measure2 = m2;
        g.X1 = x1;
        g.Y1 = y1;
        g.X2 = x2;
        g.Y2 = y2;
        g.Param2 = 1;
        return g;
    }
};

// The openings (half the distance between a hairpin's two lines) at the
// start and at the end of a piece drawn as two lines.
std::pair<float, float> Openings(const DrawCall &a, const DrawCall &b)
{
    return {std::fabs(a.y1 - b.y1) / 2, std::fabs(a.y2 - b.y2) / 2};
}

} // namespace

// A tie over a line break is drawn on both lines, the first piece ending at
// the end of its line and the second starting at the next line's start; a
// hairpin is split the same way, both pieces as open at the break, each
// opening by half its mouth. Nothing runs off the page.
TEST(GraphicElements, ATieAndAHairpinOverALineBreakAreDrawnOnBothLines)
{
    BrokenGraphics p;
    p.Render();
    const auto curves = Curves(p.target);
    ASSERT_EQ(curves.size(), 8u); // two pieces, each painted four times
    for (const auto &curve : curves)
        for (const DevicePoint &pt : curve)
            EXPECT_TRUE(pt.x >= 0 && pt.x <= 896) << pt.x;
    EXPECT_EQ(curves[0][0].x, 128 + 5 * 128 + 110); // anchor 1: 3.45 columns into measure 6
    EXPECT_EQ(curves[0][3].x, 896);
    EXPECT_EQ(curves[4][0].x, 128);
    EXPECT_EQ(curves[4][3].x, 147);                  // anchor 2: 0.6 columns into measure 7
    EXPECT_GT(curves[4][0].y, curves[0][3].y + 100); // a line lower

    const auto lines = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(lines.size(), 4u);
    const auto [start1, end1] = Openings(lines[0], lines[1]);
    const auto [start2, end2] = Openings(lines[2], lines[3]);
    EXPECT_FLOAT_EQ(lines[0].x1, 128 + 4 * 128 + 16);
    EXPECT_FLOAT_EQ(lines[0].x2, 896);
    EXPECT_FLOAT_EQ(lines[2].x1, 128);
    EXPECT_FLOAT_EQ(lines[2].x2, 128 + 128 + 96);
    EXPECT_FLOAT_EQ(start1, 0);      // the crescendo opens from its point
    EXPECT_FLOAT_EQ(end2, 1.5f * 4); // to its full mouth
    EXPECT_NEAR(end1, end2 / 2, 1e-3);
    EXPECT_NEAR(start2, end1, 1e-3);
    // The second piece stands on the next line at the same height.
    EXPECT_NEAR(lines[2].y1 + lines[3].y1, 2 * lines[0].y1 + 112 * 2, 1e-3);
}

// A tie held over into a bar that opens with a key change inside the line
// (with or without a start repeat after the header) stops at the bar line
// and goes on after the header, as over a line break, rather than running
// through its clef, key and time signature. Into a bar with no key change it
// stays one piece.
TEST(GraphicElements, ATieIntoABarOpeningWithAKeyChangeGoesOnAfterTheHeader)
{
    const struct
    {
        const char *name;
        bool keyChange;
        bool startRepeat;
    } cases[] = {{"key change", true, false},
                 {"key change and start repeat", true, true},
                 {"no change", false, false}};
    for (const auto &c : cases) {
        symtest::SymbolPage p(1, 12);
        if (c.keyChange) {
            p.AddNote(1, 3, 0.0f, 0, SymTranspose, 2); // the key tool's element, which the header draws
            for (int m = 3; m <= 12; ++m)
                p.fs.SetKey(1, m, 2);
        }
        if (c.startRepeat)
            p.score().MeasureData[3].BarType = layout::kMarkStartRepeat;
        p.AddNote(1, 2, 3.3f, -4, SymNoteQuarter, 67);
        p.AddNote(1, 3, 0.5f, -4, SymNoteQuarter, 67);
        p.AddGraphic(BrokenGraphics::Graphic(SymTie, 2, 3.45f * 32, -2, 3, 0.6f * 32, -2));
        p.Layout();
        ASSERT_EQ(p.view().PageData[1].LineFirstMeasure[1], 1) << c.name;
        ASSERT_GE(p.view().PageData[1].LineMeasureCount[1], 4) << c.name;
        p.Render();
        const double left = layout::MeasureLeftX(p.score(), p.view(), 1, 1, 3);
        const double content = layout::MeasureContentX(p.score(), p.view(), 1, 1, 3);

        const auto curves = Curves(p.target);
        if (!c.keyChange) {
            ASSERT_EQ(curves.size(), 4u) << c.name; // one piece, painted four times
            EXPECT_NEAR(curves[0].back().x, content + 0.6 * 32, 1) << c.name;
            continue;
        }
        ASSERT_EQ(curves.size(), 8u) << c.name;
        EXPECT_NEAR(curves[0].back().x, left, 1) << c.name << ": the first piece ends at the bar line";
        EXPECT_NEAR(curves[4].back().x, content + 0.6 * 32, 1) << c.name << ": the second at the note";

        render::RecordingTarget frame(float(p.view().CanvasWidth), float(p.view().CanvasHeight));
        render::DrawPageFrame(p.score(), p.view(), render::kRenderScreen, frame, 1);
        double headerLeft = 1e9, headerRight = 0;
        for (const test::GlyphInk &g :
             test::InkOf(frame, {SymClefTreble, SymSharp, SymNatural, SymDigit4, SymRepeatBarB}))
            if (g.Ink.left() >= left - 1 && g.Ink.left() < content) {
                headerLeft = std::min(headerLeft, g.Ink.left());
                headerRight = std::max(headerRight, g.Ink.right());
            }
        ASSERT_LT(headerLeft, headerRight) << c.name;
        for (const auto &curve : curves)
            for (const DevicePoint &pt : curve)
                EXPECT_FALSE(pt.x > headerLeft && pt.x < headerRight)
                    << c.name << ": a tie point at " << pt.x;
    }
}

// Over a page break each page draws its piece: the first ends at its line's
// end, the second starts at its line's start, and a hairpin meets the break
// as open on both pages.
TEST(GraphicElements, ATieAndAHairpinOverAPageBreakAreDrawnOnBothPages)
{
    BrokenGraphics p(200);
    ASSERT_EQ(p.view().PageData[2].LineFirstMeasure[1], 7);
    p.Render(1);
    const auto curves1 = Curves(p.target);
    const auto lines1 = p.CallsOf(DrawCall::Op::Line);
    p.Render(2);
    const auto curves2 = Curves(p.target);
    const auto lines2 = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(curves1.size(), 4u);
    ASSERT_EQ(curves2.size(), 4u);
    EXPECT_EQ(curves1[0][3].x, 896);
    EXPECT_EQ(curves2[0][0].x, 128);
    EXPECT_EQ(curves2[0][3].x, 147);
    ASSERT_EQ(lines1.size(), 2u);
    ASSERT_EQ(lines2.size(), 2u);
    EXPECT_FLOAT_EQ(lines1[0].x2, 896);
    EXPECT_NEAR(lines2[0].x1, 128, 0.5);
    const float atBreak1 = Openings(lines1[0], lines1[1]).second;
    const float atBreak2 = Openings(lines2[0], lines2[1]).first;
    EXPECT_GT(atBreak1, 0);
    EXPECT_NEAR(atBreak1, atBreak2, 1e-3);
    EXPECT_FLOAT_EQ(Openings(lines2[0], lines2[1]).second, 1.5f * 4);
}

// A tie or slur curves away from the stems of the notes it joins when both
// have their stems the same way; over mixed stems, or notes without stems,
// a tie sags and a slur arches.
TEST(GraphicElements, TiesAndSlursCurveAwayFromTheirNotesStems)
{
    enum Note { Up, Down, Whole, Grace, None };
    const struct
    {
        int code;
        Note first, second;
        bool above;
    } cases[] = {
        {SymTie, Down, Down, true},    {SymTie, Up, Up, false},     {SymTie, Up, Down, false},
        {SymTie, Whole, Whole, false}, {SymTie, None, None, false}, {SymSlur, Up, Up, false},
        {SymSlur, Down, Down, true},   {SymSlur, Down, Up, true},   {SymSlur, Grace, Up, false},
        {SymSlur, Whole, Up, true},
    };
    for (const auto &c : cases) {
        symtest::SymbolPage p;
        p.Layout();
        int index = 0;
        for (const Note n : {c.first, c.second}) {
            const float x = index++ == 0 ? 0.5f : 2.5f;
            if (n == Up || n == Down)
                p.AddNote(1, 1, x, -8, SymNoteQuarter, 74, n == Down ? 1 : 0);
            else if (n == Whole)
                p.AddNote(1, 1, x, -8, SymNoteWhole, 74, 1);
            else if (n == Grace)
                p.AddNote(1, 1, x, -8, SymGraceEighth, 74, 1);
        }
        p.AddGraphic(BrokenGraphics::Graphic(c.code, 1, 0.6f * 32, -9, 1, 2.6f * 32, -9));
        p.Render();
        const auto curves = Curves(p.target);
        ASSERT_EQ(curves.size(), 4u);
        const bool above = curves[0][1].y < curves[0][0].y;
        EXPECT_EQ(above, c.above) << "code " << c.code << ", notes " << c.first << " " << c.second;
    }
}

// A slur from measure 2 to measure 20 and a crescendo from 3 to 21 pass
// through four lines of six measures: every line carries its piece, from
// after the header (128) to the line's end (896), and the crescendo opens
// evenly over all four pieces, a quarter of its mouth on each. On a canvas
// holding one line a page, the pages of the middle lines carry theirs too.
TEST(GraphicElements, ASlurAndAHairpinOverManyLinesAndPagesAreDrawnOnEveryLine)
{
    for (const int canvasHeight : {1311, 200}) {
        symtest::SymbolPage p(1, 24);
        p.view().CanvasHeight = canvasHeight;
        p.Layout();
        p.AddGraphic(BrokenGraphics::Graphic(SymSlur, 2, 16, -2, 20, 64, -2));
        p.AddGraphic(BrokenGraphics::Graphic(SymCrescendo, 3, 16, 3, 21, 64, 5));
        std::vector<std::vector<DevicePoint>> curves;
        std::vector<DrawCall> lines;
        for (int page = 1; page <= p.view().PageCount; ++page) {
            p.Render(page);
            for (const auto &c : Curves(p.target))
                curves.push_back(c);
            for (const DrawCall &c : p.CallsOf(DrawCall::Op::Line))
                lines.push_back(c);
        }
        ASSERT_EQ(curves.size(), 16u) << canvasHeight; // four pieces, each painted four times
        const int slurEnds[4][2] = {{128 + 128 + 16, 896}, {128, 896}, {128, 896}, {128, 128 + 128 + 64}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(curves[4 * k][0].x, slurEnds[k][0]) << canvasHeight << " piece " << k;
            EXPECT_EQ(curves[4 * k][3].x, slurEnds[k][1]) << canvasHeight << " piece " << k;
        }
        ASSERT_EQ(lines.size(), 8u) << canvasHeight;
        float lastEnd = 0;
        for (int k = 0; k < 4; ++k) {
            const auto [open1, open2] = Openings(lines[2 * k], lines[2 * k + 1]);
            EXPECT_NEAR(open1, lastEnd, 1e-3) << canvasHeight << " piece " << k;
            EXPECT_NEAR(open1, 2 * 4 * k / 4.0, 1e-3) << canvasHeight << " piece " << k;
            EXPECT_NEAR(open2, 2 * 4 * (k + 1) / 4.0, 1e-3) << canvasHeight << " piece " << k;
            EXPECT_FLOAT_EQ(lines[2 * k].x1, k == 0 ? 128 + 2 * 128 + 16 : 128);
            EXPECT_FLOAT_EQ(lines[2 * k].x2, k == 3 ? 128 + 2 * 128 + 64 : 896);
            lastEnd = open2;
        }
    }
}

// A hairpin dragged straight across over a line break, its first piece long
// and its continuation short or the other way round: the continuation goes
// on opening (crescendo) or closing (decrescendo) from the gap the first
// piece reached, each piece by half the mouth (one step either side), so
// that neither runs as two parallel lines.
TEST(GraphicElements, AHairpinContinuedOnTheNextLineGoesOnOpeningOrClosing)
{
    const struct
    {
        const char *name;
        int16_t m1;
        float x1;
        int16_t m2;
        float x2;
    } spans[] = {{"long first piece", 2, 16, 7, 48}, {"short first piece", 6, 100, 10, 64}};
    for (const auto &span : spans)
        for (const int code : {SymCrescendo, SymDecrescendo}) {
            const std::string label = std::string(span.name) + (code == SymCrescendo ? " <" : " >");
            symtest::SymbolPage p(1, 12);
            p.Layout();
            p.AddGraphic(BrokenGraphics::Graphic(code, span.m1, span.x1, 6, span.m2, span.x2, 6));
            p.Render();
            const auto lines = p.CallsOf(DrawCall::Op::Line);
            ASSERT_EQ(lines.size(), 4u) << label;
            const auto [start1, end1] = Openings(lines[0], lines[1]);
            const auto [start2, end2] = Openings(lines[2], lines[3]);
            const float mouth = 4; // one step either side
            EXPECT_NEAR(start2, end1, 1e-3) << label;
            EXPECT_NEAR(code == SymCrescendo ? start1 : end2, 0, 1e-3) << label;
            EXPECT_NEAR(code == SymCrescendo ? end2 : start1, mouth, 1e-3) << label;
            EXPECT_NEAR(std::fabs(end1 - start1), mouth / 2, 1e-3) << label;
            EXPECT_NEAR(std::fabs(end2 - start2), mouth / 2, 1e-3) << label;
        }
}

// A tie, slur or hairpin continued on a line that opens with a start repeat
// (in either slot) starts where the line's content does, clear of the sign,
// not at the line header's end under the sign.
TEST(GraphicElements, AGraphicContinuedOnALineOpeningWithARepeatStartsAfterTheSign)
{
    for (const bool secondSlot : {false, true}) {
        BrokenGraphics p;
        (secondSlot ? p.score().MeasureData[7].SecondBarType : p.score().MeasureData[7].BarType) =
            layout::kMarkStartRepeat;
        p.Layout();
        ASSERT_EQ(p.view().PageData[1].LineFirstMeasure[2], 7);
        render::RecordingTarget frame(916, 1311);
        render::DrawPageFrame(p.score(), p.view(), render::kRenderScreen, frame, 1);
        const std::vector<test::GlyphInk> signs = test::InkOf(frame, {SymRepeatBarB});
        ASSERT_FALSE(signs.empty());
        double signRight = 0;
        for (const test::GlyphInk &sign : signs)
            signRight = std::max(signRight, sign.Ink.right());
        ASSERT_LT(signRight, 200);

        p.Render();
        const auto curves = Curves(p.target);
        ASSERT_EQ(curves.size(), 8u) << secondSlot;
        EXPECT_GT(curves[4][0].x, signRight) << secondSlot; // the tie's piece on line 2
        const auto lines = p.CallsOf(DrawCall::Op::Line);
        ASSERT_EQ(lines.size(), 4u) << secondSlot;
        EXPECT_GT(lines[2].x1, signRight) << secondSlot; // the crescendo's
        EXPECT_LT(lines[2].x1, lines[2].x2) << secondSlot;
    }
}

// In tied chords the ties of the chord's upper half curve up and those of
// its lower half down, each tie belonging to the head its end lies on; the
// middle head of an odd count curves away from the stems as a single note's
// tie does.
TEST(GraphicElements, TiesOfAChordCurveAwayFromItsMiddle)
{
    const struct
    {
        const char *name;
        std::vector<int16_t> heads; // the note's own head first
        bool stemDown;
        int16_t tied;
        bool above;
    } cases[] = {
        {"top of three", {-4, -6, -8}, false, -8, true},
        {"bottom of three", {-4, -6, -8}, false, -4, false},
        {"middle of three, stems up", {-4, -6, -8}, false, -6, false},
        {"middle of three, stems down", {-8, -6, -4}, true, -6, true},
        {"bottom of three, stems down", {-8, -6, -4}, true, -4, false},
        {"second of four", {-2, -4, -6, -8}, false, -6, true},
        {"third of four", {-2, -4, -6, -8}, true, -4, false},
        {"single note, stem down", {-6}, true, -6, true},
    };
    for (const auto &c : cases) {
        symtest::SymbolPage p;
        p.Layout();
        for (const float x : {0.5f, 2.5f}) {
            const int32_t e = p.AddNote(1, 1, x, c.heads[0], SymNoteQuarter, 60, c.stemDown ? 1 : 0);
            for (std::size_t k = 1; k < c.heads.size(); ++k)
                p.NoteOf(e).ChordY[k - 1] = c.heads[k];
        }
        // The tie's ends lie a little right of and above the heads.
        p.AddGraphic(
            BrokenGraphics::Graphic(SymTie, 1, 0.7f * 32, c.tied - 0.5f, 1, 2.3f * 32, c.tied - 0.5f));
        p.Render();
        const auto curves = Curves(p.target);
        ASSERT_EQ(curves.size(), 4u) << c.name;
        const bool above = curves[0][1].y < curves[0][0].y;
        EXPECT_EQ(above, c.above) << c.name;
    }
}
