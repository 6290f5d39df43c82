#pragma once

// What a pointer move over the page canvas decides: the measure-boundary
// hover and drag direction, the end of a boundary drag, and the rubber
// band's vertical auto-scroll. The window draws and scrolls; these say what.

#include "edit/ToolClick.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <string>

namespace tavrino::edit {

constexpr int16_t kDefaultPointer = 0;
constexpr int16_t kMovePointer = 99; // the hand tool and the boundary drag
constexpr float kNoBoundaryDrag = -999.0f;
constexpr const char *kBoundaryToolTip = "마디를 넓히거나 좁힐수 있습니다";

// The canvas pointer shape and its tooltip.
struct PointerShape
{
    int16_t MousePointer = kDefaultPointer;
    std::string ToolTip;
};

// The hover over the right barlines of the current line (CurrentPage,
// CurrentLine, CurrentStaff as the previous event left them): with the
// arrow, within 10 units of a barline and strictly between the outer lines
// of the current staff the move pointer and its tooltip show; with the left
// button held 3 units or more from the mouse-down the drag direction and
// measure are set, and a return to within 3 units clears them.
void TrackMeasureBoundary(const model::Score &score, const model::ScoreView &view, DragState &drag,
                          int16_t tool, int button, float x, float y, PointerShape &shape);

// The end of a boundary drag: the dragged measure one column wider
// (direction 1) or narrower (-1, never below 1). False when nothing changed.
bool ApplyBoundaryDrag(model::Score &score, const DragState &drag);

// One step of the rubber band's vertical auto-scroll.
struct BandScroll
{
    enum class Kind {
        None,   // the pointer is within the visible part
        Scroll, // scroll to Value, then draw the band
        Blocked // above the visible part at the top: no scroll and no band
    };
    Kind What = Kind::None;
    int Value = 0;
};

// visibleHeight: the frame's height less the horizontal bar; canvasTop: 0
// or negative while the canvas is scrolled down; y in canvas units.
BandScroll BandAutoScroll(float visibleHeight, float canvasTop, float y, int value, int maximum,
                          float stepHeight);

} // namespace tavrino::edit
