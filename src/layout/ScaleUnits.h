#pragma once

// The canvas of a score window and the scale units every position is
// expressed in. Everything here is computed; the score window only applies
// the sizes and scroll settings to its widgets.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <functional>
#include <optional>

class QPrinter;

namespace tavrino::layout {

// The page canvas is an A4 sheet less its margins (202 x 289 mm), enlarged
// by 1.2.
constexpr double kCanvasWidthMm = 202.0 * 1.2;
constexpr double kCanvasHeightMm = 289.0 * 1.2;
// Top gap of every page after the first, in canvas units, whatever the zoom.
constexpr float kLaterPageTopGap = 40.0f;
// A score window never becomes smaller than this (twips).
constexpr int kMinWindowWidthTwips = 9000;
constexpr int kMinWindowHeightTwips = 6000;

// Millimetres to whole pixels at the screen's logical resolution.
int32_t MillimetresToPixels(double mm, double logicalDpi);

// Sets ZoomFactor (0 counts as 1.0), the scale units from their bases,
// BottomMarginSteps and the canvas font size.
void SetScaleUnits(model::ScoreView &view, double zoom);

// Height of the title area (page 1), the top gap (later pages) or 0 (no
// page), in canvas units.
float PageTopArea(const model::ScoreView &view, int page);

// Where the first line of a page begins: under its top area and the room
// the flow keeps above it for what rises over it (layout/RiseRoom.h).
float PageLinesTop(const model::ScoreView &view, int page);

// Height in canvas units of a printed or exported page: the canvas, or the
// sheet it was set up as when it has grown to show a tall line.
int32_t OutputPageHeight(const model::ScoreView &view);

// The top area of the current page plus one line of all staves, rounded to
// whole pixels after each staff: the least canvas height that shows a line.
int32_t OneLineCanvasHeight(const model::Score &score, const model::ScoreView &view);

// Grows the canvas so that the top area of the current page and one line of
// staves fit; never shrinks it. Returns true when the canvas grew.
bool ResizeBgPic(const model::Score &score, model::ScoreView &view);

// What the printer offers once it has accepted A4 paper: its printable
// size in device pixels.
struct PrinterPage
{
    double ScaleWidth = 0.0;
    double ScaleHeight = 0.0;
};

// Sets up the printer for A4. nullopt when no printer accepts it.
using PrinterProbe = std::function<std::optional<PrinterPage>()>;

// The probe of the running system: a QPrinter (the PDF printer when no
// system printer exists) asked for A4.
std::optional<PrinterPage> ProbeSystemPrinter();

// The printable size of a printer's page; nullopt when it has none.
std::optional<PrinterPage> PrintablePage(const QPrinter &printer);

// Replaces the probe the canvas set-up uses (an empty function restores
// the system probe); returns the one it replaces. Tests inject failures.
PrinterProbe SetPrinterProbe(PrinterProbe probe);

// -1 when the printer accepted A4 at the last canvas set-up, 0 otherwise;
// shared by every score window. Printing refuses while it is 0.
int16_t PrinterAvailable();

// Runs the printer probe: sets PrinterAvailable and, on success, the
// window's print scale. On failure the print scale keeps its values.
void ProbePrinter(model::ScoreView &view);

// Runs the probe on `printer`, the one about to print, instead of the one
// the canvas set-up probed; the probe in place is kept.
void ProbePrinter(model::ScoreView &view, const QPrinter &printer);

// When the canvas set-up takes the printer probe.
enum class ProbeTime {
    Now,
    // When the window first prints (TakeLeftProbe), if the probe is the
    // system's: it loads the print support plugin, which showing a score
    // does not need. A probe set with SetPrinterProbe still runs at once.
    FirstPrint,
};

// The canvas set-up of a new score window: scale units, canvas size at the
// given logical resolution, growth to one line of staves, text defaults,
// the printer probe and the print scale. Sets CanvasReady.
void InitScoreCanvas(const model::Score &score, model::ScoreView &view, double zoom, double logicalDpi,
                     ProbeTime probeTime = ProbeTime::Now);

// Takes the probe a FirstPrint set-up left, with the canvas size of that
// set-up, so the print scale is the one the set-up would have given; does
// nothing when none was left.
void TakeLeftProbe(model::ScoreView &view);

// Left edge of the staff marker label so that it ends where the lines begin.
float StaffLabelLeft(const model::ScoreView &view, float labelWidth);

// Settings of one scroll bar.
struct ScrollSettings
{
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t Value = 0;
    int32_t SmallChange = 1;
    int32_t LargeChange = 1;

    bool operator==(const ScrollSettings &) const = default;
};

// The scroll bars right after the canvas set-up; bar lengths in pixels.
ScrollSettings InitialHScroll(const model::ScoreView &view, double hBarWidth);
ScrollSettings InitialVScroll(const model::ScoreView &view, double vBarHeight);

// The scroll bars whenever the frame is refitted: the horizontal value is
// kept, the vertical one returns to 1. Nothing while the canvas is not set
// up (nullopt).
std::optional<ScrollSettings> FrameHScroll(const model::ScoreView &view, double hBarWidth, int32_t hValue);
std::optional<ScrollSettings> FrameVScroll(const model::ScoreView &view, double vBarHeight);

struct PixelRect
{
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;

    bool operator==(const PixelRect &) const = default;
};

// Sizes of the score window the frame is fitted to.
struct WindowSizes
{
    int32_t WidthTwips = 0; // outer size of the window
    int32_t HeightTwips = 0;
    double ScaleWidth = 0; // inner size in pixels
    double ScaleHeight = 0;
    double StatusBarHeight = 0;
    double ToolBandHeight = 0;
    double HBarHeight = 0;
    double VBarWidth = 0;
};

// Where the frame, the two scroll bars and the corner button go.
struct FrameFit
{
    int32_t WidthTwips = 0; // the window's outer size, at least the minimum
    int32_t HeightTwips = 0;
    PixelRect Frame;
    PixelRect HBar;
    PixelRect VBar;
    PixelRect Corner;
    float ViewportHeight = 0;
};

// Fits the frame and the bars into the window; the frame has no border, so
// its inner and outer sizes agree.
FrameFit FitScoreFrame(const WindowSizes &window);

} // namespace tavrino::layout
