/*
 * Turns a zoom factor and a screen resolution into the view's scale units, canvas size, scroll bar
 * settings and frame geometry, and probes the printer for the print scale. InitScoreCanvas drives
 * the set-up in order: SetScaleUnits, the canvas size from millimetres, growth to one line through
 * ResizeBgPic, then the probe through ProbeFor, either at once or left for TakeLeftProbe. The
 * probe in use and the printer-available flag are function-local statics shared by every view. The
 * scroll and frame functions only compute settings for the window to apply.
 */
#include "layout/ScaleUnits.h"

#include "layout/RiseRoom.h"
#include "model/Rounding.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tavrino::layout {

using model::RoundTo;

namespace {

// The replaceable probe; while it is an empty function, ProbeFor runs the system probe instead.
PrinterProbe &CurrentProbe()
{
    static PrinterProbe probe;
    return probe;
}

// -1 after a probe returned a page, 0 before any probe and after a failed one.
int16_t &PrinterAvailableFlag()
{
    static int16_t flag = 0;
    return flag;
}

// A scroll step of 0 would leave the bar's arrows and page clicks without
// effect, so every step is at least 1.
int32_t AtLeastOne(int32_t v)
{
    return v < 1 ? 1 : v;
}

} // namespace

int32_t MillimetresToPixels(double mm, double logicalDpi)
{
    // 25.4 mm to the inch: 242.4 mm at 96 dpi is 242.4 * 96 / 25.4 ≈ 916.16, giving 916 pixels.
    return RoundTo<int32_t>(mm * logicalDpi / 25.4);
}

void SetScaleUnits(model::ScoreView &view, double zoom)
{
    // A zoom of 0 would make every scale unit 0, so it is taken as 1.0.
    view.ZoomFactor = zoom == 0.0 ? 1.0 : zoom;
    const double z = view.ZoomFactor;
    // Truncated before rounding: zoom 1.5 gives 36, zoom 1.1 gives trunc(26.4) = 26.
    view.CanvasFontSize = RoundTo<int32_t>(std::trunc(24.0 * z));
    // Bases in order for XUnit, StepHeight, LeftMargin, TitleAreaSteps and TopOffset, each
    // multiplied by the zoom: at zoom 1 a column is 32 and a step 4, eight steps a column;
    // TopOffset stays 0 at any zoom and BottomMarginSteps is not scaled.
    view.BaseMetrics = {32.0f, 4.0f, 2.0f, 4.0f, 0.0f};
    view.XUnit = static_cast<float>(view.BaseMetrics[0] * z);
    view.StepHeight = static_cast<float>(view.BaseMetrics[1] * z);
    view.LeftMargin = static_cast<float>(view.BaseMetrics[2] * z);
    view.TitleAreaSteps = static_cast<float>(view.BaseMetrics[3] * z);
    view.TopOffset = static_cast<float>(view.BaseMetrics[4] * z);
    view.BottomMarginSteps = 9.0f;
}

float PageTopArea(const model::ScoreView &view, int page)
{
    // Both factors carry the zoom, so the title area grows with its square: 4 * 4 = 16 at zoom 1,
    // 8 * 8 = 64 at zoom 2.
    if (page == 1)
        return view.TitleAreaSteps * view.StepHeight;
    if (page > 1)
        return kLaterPageTopGap;
    // Page 0 or below stands for no page.
    return 0.0f;
}

float PageLinesTop(const model::ScoreView &view, int page)
{
    // The room kept above the first band of the page; where BandDrop is 0 this equals PageTopArea.
    return static_cast<float>(double(PageTopArea(view, page)) + BandDrop(view, page, 1, 1));
}

int32_t OutputPageHeight(const model::ScoreView &view)
{
    // PageHeight holds the height the set-up gave the canvas, and ResizeBgPic only grows
    // CanvasHeight.
    return std::min(view.CanvasHeight, view.PageHeight);
}

int32_t OneLineCanvasHeight(const model::Score &score, const model::ScoreView &view)
{
    int32_t top = RoundTo<int32_t>(PageTopArea(view, view.CurrentPage));
    // Staves count from 1; the smaller bound keeps a count larger than the array from leading the
    // loop past it.
    const int last = std::min<int>(score.StaffDataCount, model::UpperBound(score.StaffData));
    for (int s = 1; s <= last; ++s) {
        const auto &staff = score.StaffData[static_cast<std::size_t>(s)];
        // A band is SpaceAbove plus SpaceBelow plus 8 steps for the staff: 2 + 3 + 8 = 13 steps at
        // StepHeight 4 is 52, passed through float and rounded into the running total.
        const double band = (double(staff.SpaceAbove) + staff.SpaceBelow + 8) * view.StepHeight;
        top = RoundTo<int32_t>(double(static_cast<float>(band)) + top);
    }
    return top;
}

bool ResizeBgPic(const model::Score &score, model::ScoreView &view)
{
    const int32_t top = OneLineCanvasHeight(score, view);
    if (view.CanvasHeight < top) {
        view.CanvasHeight = top;
        return true;
    }
    return false;
}

std::optional<PrinterPage> ProbeSystemPrinter()
{
    // With no system printer listed, PDF output still lets a page size be set and its printable
    // area measured.
    QPrinter printer(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat);
    // A printer that refuses A4 counts as no printer.
    if (!printer.setPageSize(QPageSize(QPageSize::A4)))
        return std::nullopt;
    return PrintablePage(printer);
}

std::optional<PrinterPage> PrintablePage(const QPrinter &printer)
{
    // The printable area inside the page margins, in device pixels at the printer's resolution.
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    if (area.isEmpty())
        return std::nullopt;
    return PrinterPage{double(area.width()), double(area.height())};
}

PrinterProbe SetPrinterProbe(PrinterProbe probe)
{
    // The previous probe is handed back so the caller can put it back.
    return std::exchange(CurrentProbe(), std::move(probe));
}

int16_t PrinterAvailable()
{
    return PrinterAvailableFlag();
}

namespace {
void ProbeFor(model::ScoreView &view, int32_t canvasWidth, int32_t canvasHeight)
{
    const PrinterProbe &probe = CurrentProbe();
    const std::optional<PrinterPage> page = probe ? probe() : ProbeSystemPrinter();
    if (!page) {
        PrinterAvailableFlag() = 0;
        return;
    }
    // A page was found: from here PrinterAvailable reports -1 to every window.
    PrinterAvailableFlag() = -1;
    // A canvas of no size has no scale to compare with: keep the old one.
    if (canvasWidth > 0)
        view.PrintScaleX = static_cast<float>(page->ScaleWidth / canvasWidth);
    if (canvasHeight > 0)
        view.PrintScaleY = static_cast<float>(page->ScaleHeight / canvasHeight);
}
} // namespace

void ProbePrinter(model::ScoreView &view)
{
    ProbeFor(view, view.CanvasWidth, view.CanvasHeight);
}

void TakeLeftProbe(model::ScoreView &view)
{
    if (!view.ProbeLeft)
        return;
    view.ProbeLeft = false;
    // The canvas size stored at set-up, not the current one, so later canvas growth does not
    // change the scale.
    ProbeFor(view, view.ProbeCanvasWidth, view.ProbeCanvasHeight);
}

void ProbePrinter(model::ScoreView &view, const QPrinter &printer)
{
    // The lambda holds the printer by reference, so it is used only within this call and the kept
    // probe goes back before returning.
    PrinterProbe kept = SetPrinterProbe([&printer] { return PrintablePage(printer); });
    ProbePrinter(view);
    SetPrinterProbe(std::move(kept));
}

void InitScoreCanvas(const model::Score &score, model::ScoreView &view, double zoom, double logicalDpi,
                     ProbeTime probeTime)
{
    SetScaleUnits(view, zoom);
    // Marks the canvas as set up; FrameHScroll and FrameVScroll return nothing while this is 0.
    view.CanvasReady = -1;
    view.GraphicPenWidth = 1;
    view.ScrollSlack = 10;
    view.CanvasWidth = MillimetresToPixels(kCanvasWidthMm, logicalDpi);
    view.CanvasHeight = MillimetresToPixels(kCanvasHeightMm, logicalDpi);
    // The sheet's height, recorded before ResizeBgPic may grow the canvas; OutputPageHeight takes
    // the smaller of the two.
    view.PageHeight = view.CanvasHeight;
    ResizeBgPic(score, view);
    view.TextFontName = "바탕체";
    view.TextFontSize = 10.0f;
    view.TextFontColor = 0;
    view.TextFontBold = -1;
    // The print scale compares with the final canvas size.
    view.ProbeLeft = probeTime == ProbeTime::FirstPrint && !CurrentProbe();
    // The canvas size is kept for TakeLeftProbe; an injected probe never waits, since ProbeLeft
    // needs an empty one.
    if (view.ProbeLeft) {
        view.ProbeCanvasWidth = view.CanvasWidth;
        view.ProbeCanvasHeight = view.CanvasHeight;
    } else {
        ProbePrinter(view);
    }
}

float StaffLabelLeft(const model::ScoreView &view, float labelWidth)
{
    // At zoom 1 the lines begin at 2 * 32 = 64, so a label 20 wide starts at 44.
    return view.LeftMargin * view.XUnit - labelWidth;
}

ScrollSettings InitialHScroll(const model::ScoreView &view, double hBarWidth)
{
    ScrollSettings h;
    // Canvas width less the bar's length, not below 0; ScrollSlack lets the bar scroll that far
    // past it.
    const int32_t w = std::max<int32_t>(0, RoundTo<int32_t>(view.CanvasWidth - hBarWidth));
    h.Min = 1;
    h.Max = RoundTo<int16_t>(double(w) + view.ScrollSlack);
    h.Value = 1;
    h.SmallChange = AtLeastOne(RoundTo<int16_t>(view.XUnit));
    h.LargeChange = AtLeastOne(RoundTo<int32_t>(view.CanvasWidth / 2.0));
    return h;
}

ScrollSettings InitialVScroll(const model::ScoreView &view, double vBarHeight)
{
    ScrollSettings v;
    const int32_t h = std::max<int32_t>(0, RoundTo<int32_t>(view.CanvasHeight - vBarHeight));
    v.Min = 0;
    v.Max = RoundTo<int16_t>(double(h) + view.ScrollSlack);
    v.Value = 0;
    v.SmallChange = 1;
    // A page click moves a tenth of the range: a canvas 1300 high with a bar of 500 gives Max 810
    // and a step of 81.
    v.LargeChange = AtLeastOne(RoundTo<int32_t>(v.Max / 10.0));
    return v;
}

std::optional<ScrollSettings> FrameHScroll(const model::ScoreView &view, double hBarWidth, int32_t hValue)
{
    if (view.CanvasReady == 0)
        return std::nullopt;
    ScrollSettings h;
    const int32_t w = std::max<int32_t>(0, RoundTo<int32_t>(view.CanvasWidth - hBarWidth));
    h.Min = 0;
    h.Max = RoundTo<int16_t>(double(w) + view.ScrollSlack);
    // A value beyond the new range, as after the canvas narrowed, is pulled back to Max.
    h.Value = std::clamp(hValue, h.Min, h.Max);
    h.SmallChange = AtLeastOne(RoundTo<int16_t>(view.XUnit));
    h.LargeChange = AtLeastOne(RoundTo<int32_t>(view.CanvasWidth / 2.0));
    return h;
}

std::optional<ScrollSettings> FrameVScroll(const model::ScoreView &view, double vBarHeight)
{
    if (view.CanvasReady == 0)
        return std::nullopt;
    ScrollSettings v;
    const int32_t h = std::max<int32_t>(0, RoundTo<int32_t>(view.CanvasHeight - vBarHeight));
    v.Min = 1;
    v.Max = RoundTo<int16_t>(double(h) + view.ScrollSlack);
    v.Value = 1;
    v.SmallChange = AtLeastOne(RoundTo<int16_t>(view.StepHeight));
    v.LargeChange = AtLeastOne(RoundTo<int32_t>(v.Max / 10.0));
    return v;
}

FrameFit FitScoreFrame(const WindowSizes &window)
{
    FrameFit fit;
    // The window's outer size is raised to at least 9000 by 6000 twips.
    fit.WidthTwips = std::max(window.WidthTwips, kMinWindowWidthTwips);
    fit.HeightTwips = std::max(window.HeightTwips, kMinWindowHeightTwips);
    fit.Frame = {0, 0, window.ScaleWidth,
                 window.ScaleHeight - window.StatusBarHeight - window.ToolBandHeight};
    // The horizontal bar runs along the frame's bottom, stopping short of the vertical bar's
    // column; the vertical bar runs down the right edge, stopping above it.
    fit.HBar = {0, fit.Frame.Height - window.HBarHeight, fit.Frame.Width - window.VBarWidth,
                window.HBarHeight};
    fit.VBar = {fit.Frame.Width - window.VBarWidth, 0, window.VBarWidth,
                fit.Frame.Height - window.HBarHeight};
    // The corner button fills the square where the two bars meet.
    fit.Corner = {fit.HBar.Width, fit.VBar.Height, window.VBarWidth, window.HBarHeight};
    // The inner height less the tool band and the horizontal bar.
    fit.ViewportHeight = static_cast<float>(window.ScaleHeight - window.ToolBandHeight - window.HBarHeight);
    return fit;
}

} // namespace tavrino::layout
