#pragma once

// Painters of the two-anchor graphics (hairpins, slurs, ties, lines and
// ellipses), and the walk step that places a graphic on its page. The
// painters are also used for the ghost of a graphic being dragged out.

#include "render/PageWalk.h"

#include <array>
#include <cstdint>

namespace tavrino::render {

// Text and title of the message for a graphic that cannot be placed on its page.
extern const char *const GraphicDataErrorText;
extern const char *const GraphicDataErrorTitle;

// The four points of the last curve painted, in device pixels.
using BezierPointArray = std::array<DevicePoint, 4>;

// Slur (arching above the anchors) and tie (sagging below): one cubic curve
// painted four times with its middle thickened by one canvas unit. scaleX and
// scaleY turn canvas units into the target's device pixels; points are rounded
// halves to even. ForeColor is left at the colour; DrawWidth is restored.
BezierPointArray DrawSlur(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour,
                          uint8_t width, float scaleX, float scaleY);
BezierPointArray DrawTie(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour,
                         uint8_t width, float scaleX, float scaleY);

// Hairpins: crescendo opens from (x1, y1) to a mouth of half-height |y2 - y1|
// at x2; decrescendo has its mouth at x1 and its point at (x2, y2). The
// half-height is at least minMouth (canvas units), so anchors at one height
// still give an open hairpin.
void DrawCrescendo(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour, uint8_t width,
                   float minMouth);
void DrawDecrescendo(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour,
                     uint8_t width, float minMouth);
// The least half-height of a hairpin's mouth in a window: one staff step.
float HairpinMinMouth(const model::ScoreView &view);

// 505 dotted line, 506 ellipse centred at (x1, y1) through the second anchor's
// distances, 507 solid line; other codes draw nothing. The dotted style is set
// on the target drawn on (also the printer) and restored.
void DrawLineShape(RenderTarget &target, int code, float x1, float y1, float x2, float y2, Colour colour,
                   uint8_t width);

// The sag of a tie or rise of a slur for anchors a canvas units apart.
double CurveBow(double a);

// Walk step of a graphic element: places the graphic on the page and paints
// its first segment. A graphic that cannot be placed is skipped and its
// message collected for the window.
void DrawGraphicElement(PageWalk &walk, const model::ScoreElement &element);

} // namespace tavrino::render
