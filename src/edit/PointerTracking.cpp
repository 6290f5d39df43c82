/*
 * Decides what a pointer move over the canvas means for measure boundaries and for the rubber
 * band's scrolling, writing only into the DragState and PointerShape the caller passes.
 * TrackMeasureBoundary runs on each move. It reads the page, line and staff that the previous
 * event left in the view, and it sets DragState's BoundaryDirection and BoundaryMeasure.
 * ApplyBoundaryDrag later uses those two fields to widen or narrow one measure. BandAutoScroll
 * stands apart: it turns a pointer position outside the visible frame into a new scroll value.
 */
#include "edit/PointerTracking.h"

#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/PlacingRange.h"
#include "model/Rounding.h"

#include <algorithm>
#include <cmath>

namespace tavrino::edit {

void TrackMeasureBoundary(const model::Score &score, const model::ScoreView &view, DragState &drag,
                          int16_t tool, int button, float x, float y, PointerShape &shape)
{
    const model::ScorePage *p = model::ItemAt(view.PageData, view.CurrentPage);
    const int line = view.CurrentLine;
    if (!p || line < 1 || line >= model::kPageLineSlots)
        return;
    const model::ScoreStaff *st =
        view.CurrentStaff >= 1 ? model::ItemAt(score.StaffData, view.CurrentStaff) : nullptr;
    const int first = p->LineFirstMeasure[std::size_t(line)];
    const int last = first + p->LineMeasureCount[std::size_t(line)] - 1;
    const layout::LineOfMeasures measures(score, view, view.CurrentPage, first);
    // Measures are tried left to right, and the first barline within reach ends the call, so where
    // two 10-unit zones overlap the left measure wins.
    for (int m = first; m <= last; ++m) {
        // The bar line that closes the measure.
        const double b = measures.LeftX(m) + double(layout::DrawnMeasureWidth(score, view, m)) * view.XUnit;
        // This test runs only while no direction is set; once a drag has a direction the hover
        // test is skipped, and only the return-to-start check below can clear it.
        if (tool == -1 && drag.BoundaryDirection == 0 && b - 10 < x && x < b + 10) {
            double t = 0.0;
            // Without a current staff the lines cannot be placed, and the test below falls to the
            // else branch, which resets the pointer.
            if (st)
                t = StaffBandTop(score, view, view.CurrentPage, line, view.CurrentStaff) +
                    double(st->SpaceAbove) * view.StepHeight;
            // u is the bottom line, because the five lines span 8 steps below t.
            const double u = t + 8.0 * view.StepHeight;
            if (st && t < y && y < u) {
                if (shape.MousePointer != kMovePointer) {
                    shape.MousePointer = kMovePointer;
                    shape.ToolTip = kBoundaryToolTip;
                }
                if (button == 1) {
                    shape.MousePointer = kMovePointer;
                    // Example: with the mouse-down at x 200, a move to 203 sets direction 1, a
                    // move to 197 sets -1, and a move to 201 leaves the direction at 0 or resets
                    // it.
                    if (x - drag.DownX >= 3) {
                        drag.BoundaryDirection = 1;
                        drag.BoundaryMeasure = int16_t(m);
                    } else if (drag.DownX - x >= 3) {
                        drag.BoundaryDirection = -1;
                        drag.BoundaryMeasure = int16_t(m);
                    }
                    if (std::fabs(x - drag.DownX) < 3) {
                        drag.BoundaryDirection = 0;
                        drag.BoundaryMeasure = 0;
                    }
                }
            } else {
                drag.BoundaryDirection = 0;
                drag.BoundaryMeasure = 0;
                shape.MousePointer = kDefaultPointer;
                shape.ToolTip.clear();
            }
            return;
        }
        // This is reached for each measure whose barline is not near the pointer, so these resets
        // repeat with the same effect across the loop.
        if (drag.BoundaryDirection != 0) {
            if (std::fabs(x - drag.DownX) < 3) {
                drag.BoundaryDirection = 0;
                drag.BoundaryMeasure = 0;
                shape.ToolTip.clear();
            }
        } else if (shape.MousePointer != kDefaultPointer) {
            shape.MousePointer = kDefaultPointer;
            shape.ToolTip.clear();
        }
    }
}

bool ApplyBoundaryDrag(model::Score &score, const DragState &drag)
{
    model::ScoreMeasure *m =
        drag.BoundaryMeasure >= 1 ? model::ItemAt(score.MeasureData, drag.BoundaryMeasure) : nullptr;
    if (!m)
        return false;
    const float before = m->Width;
    // Direction 0 leaves the width untouched, and the call returns false.
    if (drag.BoundaryDirection == 1)
        m->Width = model::GrownWidth(before, 1.0f);
    else if (drag.BoundaryDirection == -1)
        m->Width = std::max(1.0f, before - 1.0f);
    return m->Width != before;
}

BandScroll BandAutoScroll(float visibleHeight, float canvasTop, float y, int value, int maximum,
                          float stepHeight)
{
    BandScroll r;
    // Below the visible frame the view scrolls down by two steps, no further than maximum.
    // Example: value 100, step height 5 and maximum 104 give 104.
    if (visibleHeight < canvasTop + y) {
        const double v = std::min(double(value) + 2.0 * stepHeight, double(maximum));
        r.What = BandScroll::Kind::Scroll;
        r.Value = model::RoundTo<int>(v);
    } else if (canvasTop + y < 0) {
        const double v = double(value) - 2.0 * stepHeight;
        // Example: value 6 with step height 5 gives -4, so the band is blocked instead of
        // scrolling past the top.
        if (v < 0) {
            r.What = BandScroll::Kind::Blocked;
        } else {
            r.What = BandScroll::Kind::Scroll;
            r.Value = model::RoundTo<int>(v);
        }
    }
    // A pointer inside the frame returns Kind::None with Value 0.
    return r;
}

} // namespace tavrino::edit
