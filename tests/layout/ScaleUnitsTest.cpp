#include "layout/ScaleUnits.h"

#include "FlowFixture.h"

#include <gtest/gtest.h>
#include <optional>

using namespace tavrino::layout;
using flowtest::FlowScore;

namespace {

// Puts a probe in place for one test and the previous one back afterwards.
class ProbeScope
{
public:
    explicit ProbeScope(PrinterProbe probe) : previous_(SetPrinterProbe(std::move(probe))) {}
    ~ProbeScope() { SetPrinterProbe(std::move(previous_)); }

private:
    PrinterProbe previous_;
};

PrinterProbe Failing()
{
    return [] { return std::optional<PrinterPage>(); };
}

PrinterProbe Accepting(double w, double h)
{
    return [w, h] { return std::optional<PrinterPage>(PrinterPage{w, h}); };
}

} // namespace

TEST(ScaleUnits, ZoomZeroGivesTheUnitsOfZoomOne)
{
    for (double zoom : {0.0, 1.0}) {
        tavrino::model::ScoreView v;
        SetScaleUnits(v, zoom);
        EXPECT_EQ(v.ZoomFactor, 1.0);
        EXPECT_EQ(v.XUnit, 32.0f);
        EXPECT_EQ(v.StepHeight, 4.0f);
        EXPECT_EQ(v.LeftMargin, 2.0f);
        EXPECT_EQ(v.TitleAreaSteps, 4.0f);
        EXPECT_EQ(v.TopOffset, 0.0f);
        EXPECT_EQ(v.BottomMarginSteps, 9.0f);
        EXPECT_EQ(v.CanvasFontSize, 24);
    }
    tavrino::model::ScoreView v;
    SetScaleUnits(v, 0.9);
    EXPECT_EQ(v.XUnit, static_cast<float>(32.0 * 0.9));
    EXPECT_EQ(v.CanvasFontSize, 21); // 21.6 truncated
    EXPECT_EQ(v.BottomMarginSteps, 9.0f);
}

TEST(ScaleUnits, CanvasIsTheEnlargedSheetAtTheScreensResolution)
{
    EXPECT_EQ(MillimetresToPixels(kCanvasWidthMm, 96), 916);
    EXPECT_EQ(MillimetresToPixels(kCanvasHeightMm, 96), 1311);
    EXPECT_EQ(MillimetresToPixels(kCanvasWidthMm, 192), 1832);

    ProbeScope scope(Failing());
    FlowScore f(2, 1);
    f.view.CanvasReady = 0;
    InitScoreCanvas(f.score, f.view, 1.0, 96);
    EXPECT_EQ(f.view.CanvasReady, -1);
    EXPECT_EQ(f.view.CanvasWidth, 916);
    EXPECT_EQ(f.view.CanvasHeight, 1311);
    EXPECT_EQ(f.view.GraphicPenWidth, 1);
    EXPECT_EQ(f.view.ScrollSlack, 10);
    EXPECT_EQ(f.view.TextFontName, "바탕체");
    EXPECT_EQ(f.view.TextFontSize, 10.0f);
    EXPECT_EQ(f.view.TextFontColor, 0);
    EXPECT_EQ(f.view.TextFontBold, -1);
    EXPECT_EQ(StaffLabelLeft(f.view, 40), 24.0f);
}

TEST(ScaleUnits, CanvasGrowsUntilOneLineOfStavesFits)
{
    ProbeScope scope(Failing());
    // Five staves of 40 steps above and below: 16 + 5 x 88 x 4 = 1776.
    FlowScore tall(5, 1, 4.0f, 0, 0, 40, 40);
    InitScoreCanvas(tall.score, tall.view, 1.0, 96);
    EXPECT_EQ(tall.view.CanvasHeight, 1776);
    EXPECT_EQ(tall.view.CanvasWidth, 916);

    // Later pages have a top gap of 40, not the title area.
    tall.view.CurrentPage = 2;
    EXPECT_EQ(OneLineCanvasHeight(tall.score, tall.view), 40 + 1760);
    EXPECT_TRUE(ResizeBgPic(tall.score, tall.view));
    EXPECT_EQ(tall.view.CanvasHeight, 1800);

    // A score that fits leaves the canvas; it never shrinks.
    FlowScore small(2, 1);
    InitScoreCanvas(small.score, small.view, 1.0, 96);
    EXPECT_EQ(small.view.CanvasHeight, 1311);
    EXPECT_FALSE(ResizeBgPic(small.score, small.view));

    // Fractional steps round after each staff: 16 x 1.3 = 20.8 -> 21, then
    // 28 x 1.3 = 36.4 + 21 = 57.4 -> 57, then 93.4 -> 93 (94 unrounded).
    small.view.StepHeight = 1.3f;
    small.view.TitleAreaSteps = 16.0f;
    small.view.CurrentPage = 1;
    EXPECT_EQ(OneLineCanvasHeight(small.score, small.view), 93);
}

TEST(ScaleUnits, PrinterProbeSetsTheSharedFlagAndThePrintScale)
{
    FlowScore f(1, 1);
    {
        ProbeScope scope(Accepting(916 * 5, 1311 * 4));
        InitScoreCanvas(f.score, f.view, 1.0, 96);
        EXPECT_EQ(PrinterAvailable(), -1);
        EXPECT_EQ(f.view.PrintScaleX, 5.0f);
        EXPECT_EQ(f.view.PrintScaleY, 4.0f);
    }
    {
        // No printer: the flag drops and the print scale stays.
        ProbeScope scope(Failing());
        InitScoreCanvas(f.score, f.view, 1.0, 96);
        EXPECT_EQ(PrinterAvailable(), 0);
        EXPECT_EQ(f.view.PrintScaleX, 5.0f);
        EXPECT_EQ(f.view.PrintScaleY, 4.0f);
    }
    // A fresh window without a printer keeps 0.
    FlowScore g(1, 1);
    ProbeScope scope(Failing());
    InitScoreCanvas(g.score, g.view, 1.0, 96);
    EXPECT_EQ(g.view.PrintScaleX, 0.0f);
}

TEST(ScaleUnits, SystemProbeAcceptsA4EvenWithoutAPrinter)
{
    // The PDF printer stands in when the system has none.
    const std::optional<PrinterPage> page = ProbeSystemPrinter();
    ASSERT_TRUE(page.has_value());
    EXPECT_GT(page->ScaleWidth, 0);
    EXPECT_GT(page->ScaleHeight, page->ScaleWidth);

    FlowScore f(1, 1);
    ProbeScope scope(PrinterProbe{});
    InitScoreCanvas(f.score, f.view, 1.0, 96);
    EXPECT_EQ(PrinterAvailable(), -1);
    EXPECT_GT(f.view.PrintScaleX, 0.0f);
}

// A window that leaves the system probe for its first print gets, then, the
// print scale and flag the probe at set-up would have given, though its
// canvas has grown since; a probe set for it still runs at once.
TEST(ScaleUnits, AProbeLeftForTheFirstPrintGivesTheSetUpsPrintScale)
{
    FlowScore now(1, 1);
    InitScoreCanvas(now.score, now.view, 1.0, 96);
    ASSERT_GT(now.view.PrintScaleX, 0.0f);

    FlowScore later(1, 1);
    InitScoreCanvas(later.score, later.view, 1.0, 96, ProbeTime::FirstPrint);
    EXPECT_EQ(later.view.PrintScaleX, 0.0f);
    EXPECT_EQ(later.view.PrintScaleY, 0.0f);
    EXPECT_EQ(later.view.CanvasWidth, now.view.CanvasWidth);
    later.view.CanvasHeight += 500;
    {
        // Meanwhile another window found no printer.
        ProbeScope scope(Failing());
        FlowScore other(1, 1);
        InitScoreCanvas(other.score, other.view, 1.0, 96, ProbeTime::FirstPrint);
        EXPECT_EQ(PrinterAvailable(), 0);
    }
    TakeLeftProbe(later.view);
    EXPECT_EQ(PrinterAvailable(), -1);
    EXPECT_EQ(later.view.PrintScaleX, now.view.PrintScaleX);
    EXPECT_EQ(later.view.PrintScaleY, now.view.PrintScaleY);

    // Taken once: a later failing probe does not run again.
    ProbeScope scope(Failing());
    TakeLeftProbe(later.view);
    EXPECT_EQ(PrinterAvailable(), -1);
}

TEST(ScaleUnits, ScrollBarsCoverTheCanvasWithSlack)
{
    tavrino::model::ScoreView v;
    v.CanvasReady = -1;
    v.CanvasWidth = 916;
    v.CanvasHeight = 1311;
    EXPECT_EQ(InitialHScroll(v, 600), (ScrollSettings{1, 326, 1, 32, 458}));
    EXPECT_EQ(InitialVScroll(v, 500), (ScrollSettings{0, 821, 0, 1, 82}));
    EXPECT_EQ(FrameHScroll(v, 600, 77), (ScrollSettings{0, 326, 77, 32, 458}));
    EXPECT_EQ(FrameVScroll(v, 500), (ScrollSettings{1, 821, 1, 4, 82}));

    // A canvas smaller than the visible area scrolls by the slack alone,
    // and the page step is 1, never 0.
    EXPECT_EQ(InitialVScroll(v, 2000), (ScrollSettings{0, 10, 0, 1, 1}));
    EXPECT_EQ(FrameVScroll(v, 2000)->LargeChange, 1);

    // Units too small for a whole pixel still step by one.
    SetScaleUnits(v, 0.01);
    v.CanvasWidth = 1;
    EXPECT_EQ(FrameHScroll(v, 600, 0)->SmallChange, 1);
    EXPECT_EQ(FrameHScroll(v, 600, 0)->LargeChange, 1);
    EXPECT_EQ(FrameVScroll(v, 600)->SmallChange, 1);

    // Before the canvas set-up the frame is not fitted.
    v.CanvasReady = 0;
    EXPECT_FALSE(FrameHScroll(v, 600, 0).has_value());
    EXPECT_FALSE(FrameVScroll(v, 600).has_value());
}

TEST(ScaleUnits, FrameFillsTheWindowBetweenToolBandAndStatusBar)
{
    WindowSizes w;
    w.WidthTwips = 8000;
    w.HeightTwips = 7000;
    w.ScaleWidth = 800;
    w.ScaleHeight = 600;
    w.StatusBarHeight = 20;
    w.ToolBandHeight = 30;
    w.HBarHeight = 16;
    w.VBarWidth = 17;
    const FrameFit fit = FitScoreFrame(w);
    EXPECT_EQ(fit.WidthTwips, 9000);
    EXPECT_EQ(fit.HeightTwips, 7000);
    EXPECT_EQ(fit.Frame, (PixelRect{0, 0, 800, 550}));
    EXPECT_EQ(fit.HBar, (PixelRect{0, 534, 783, 16}));
    EXPECT_EQ(fit.VBar, (PixelRect{783, 0, 17, 534}));
    EXPECT_EQ(fit.Corner, (PixelRect{783, 534, 17, 16}));
    EXPECT_EQ(fit.ViewportHeight, 554.0f);

    w.HeightTwips = 100;
    EXPECT_EQ(FitScoreFrame(w).HeightTwips, 6000);
}
