#pragma once

// Painters of the two-anchor graphics (hairpins, slurs, ties, lines and
// ellipses), and the walk step that places a graphic on its page. The
// painters are also used for the ghost of a graphic being dragged out.

#include "layout/GraphicGeometry.h"
#include "render/PageWalk.h"

#include <array>
#include <cstdint>

namespace tavrino::render {

// Text and title of the message for a graphic that cannot be placed on its page.
extern const char *const GraphicDataErrorText;
extern const char *const GraphicDataErrorTitle;

// The four points of the last curve painted, in device pixels.
using BezierPointArray = std::array<DevicePoint, 4>;

// The side of its anchors a tie or slur bows to.
enum class CurveSide { Below, Above };

// A tie or slur: one cubic curve bowing to `side` of its anchors, painted
// four times with its middle thickened by one canvas unit toward its chord.
// scaleX and scaleY turn canvas units into the target's device pixels; points
// are rounded halves to even. ForeColor is left at the colour; DrawWidth is
// restored. A slur arches above (DrawSlur), a tie sags below (DrawTie), unless
// the notes' stems say otherwise (GraphicCurveSide).
BezierPointArray DrawCurve(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour,
                           uint8_t width, float scaleX, float scaleY, CurveSide side);
BezierPointArray DrawSlur(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour,
                          uint8_t width, float scaleX, float scaleY);
BezierPointArray DrawTie(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour,
                         uint8_t width, float scaleX, float scaleY);

// The side a tie or slur of the score bows to. A tie of a chord's head
// curves away from the chord's middle: up for a head of its upper half, down
// for one of its lower half (the head its first end lies on, else its
// second's). Otherwise, and for the middle head of an odd count: away from
// the stems when the notes at both its ends have their stems the same way (a
// tie of stem-down notes arches, a slur over stem-up notes sags), else a tie
// below and a slur above. The note at an end is the note (or grace note) of the anchor's staff
// and measure nearest the anchor, at most a column from it; a whole note has
// no stem to curve away from.
CurveSide GraphicCurveSide(const model::Score &score, const model::ScoreView &view, int code,
                           const layout::GraphicAnchor &anchor1, const layout::GraphicAnchor &anchor2);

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

// One piece of a hairpin broken over a line or page break, from x1 to x2
// around the height `centre` of its point: it opens as the whole hairpin does
// over its share of the whole length, from `from` to `to` (0 at the first
// anchor, 1 at the second), to the half-height `mouth` at its widest, so
// pieces meet every break equally open.
void DrawHairpinPiece(RenderTarget &target, bool crescendo, float x1, float x2, float centre, float mouth,
                      double from, double to, Colour colour, uint8_t width);

// 505 dotted line, 506 ellipse centred at (x1, y1) through the second anchor's
// distances, 507 solid line; other codes draw nothing. The dotted style is set
// on the target drawn on (also the printer) and restored.
void DrawLineShape(RenderTarget &target, int code, float x1, float y1, float x2, float y2, Colour colour,
                   uint8_t width);

// The sag of a tie or rise of a slur for anchors a canvas units apart.
double CurveBow(double a);

// Walk step of a graphic element: places the graphic on the page and paints
// what of it the page holds, a piece on every line it passes through.
// A graphic that cannot be placed is skipped and its message collected for
// the window.
void DrawGraphicElement(PageWalk &walk, const model::ScoreElement &element);

} // namespace tavrino::render
