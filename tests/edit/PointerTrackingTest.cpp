#include "edit/PointerTracking.h"

#include "CanvasFixture.h"
#include "model/PlacingRange.h"

#include <gtest/gtest.h>

using namespace tavrino;
using edit::BandScroll;
using edit::kDefaultPointer;
using edit::kMovePointer;

namespace {

// One staff, measures of 4 columns from x 128: measure 1's right barline at
// 256; staff 1's outer lines at 56 and 88.
struct Hover : canvastest::LaidOutPage
{
    Hover() : LaidOutPage(1, 12) {}
    edit::DragState drag;
    edit::PointerShape shape;
    void Move(float x, float y, int button = 0, int16_t tool = -1)
    {
        edit::TrackMeasureBoundary(score, view, drag, tool, button, x, y, shape);
    }
};

} // namespace

TEST(PointerTracking, BoundaryZoneIsTenUnitsEitherSideBetweenTheOuterLines)
{
    Hover f;
    f.Move(256 - 9.9f, 70);
    EXPECT_EQ(f.shape.MousePointer, kMovePointer);
    EXPECT_EQ(f.shape.ToolTip, edit::kBoundaryToolTip);
    f.Move(256 + 10, 70);
    EXPECT_EQ(f.shape.MousePointer, kDefaultPointer);
    EXPECT_EQ(f.shape.ToolTip, "");
    f.Move(256 + 9.9f, 70);
    EXPECT_EQ(f.shape.MousePointer, kMovePointer);
    f.Move(256, 56); // on the top line counts as outside the staff
    EXPECT_EQ(f.shape.MousePointer, kDefaultPointer);
    f.Move(256, 70, 0, 22); // a note tool shows no move pointer
    EXPECT_EQ(f.shape.MousePointer, kDefaultPointer);
}

TEST(PointerTracking, DragDirectionNeedsThreeUnits)
{
    Hover f;
    f.drag.DownX = 256;
    f.Move(258.9f, 70, 1);
    EXPECT_EQ(f.drag.BoundaryDirection, 0);
    f.Move(259, 70, 1);
    EXPECT_EQ(f.drag.BoundaryDirection, 1);
    EXPECT_EQ(f.drag.BoundaryMeasure, 1);
    f.Move(258, 70, 1); // back within 3 units
    EXPECT_EQ(f.drag.BoundaryDirection, 0);
    EXPECT_EQ(f.drag.BoundaryMeasure, 0);
    f.Move(250, 70, 1);
    EXPECT_EQ(f.drag.BoundaryDirection, -1);
    // While dragging, the pointer may leave the zone.
    f.Move(200, 70, 1);
    EXPECT_EQ(f.drag.BoundaryDirection, -1);
}

TEST(PointerTracking, BoundaryDragChangesOneWidthNeverBelowOne)
{
    Hover f;
    edit::DragState d;
    d.BoundaryMeasure = 2;
    d.BoundaryDirection = 1;
    EXPECT_TRUE(edit::ApplyBoundaryDrag(f.score, d));
    EXPECT_FLOAT_EQ(f.score.MeasureData[2].Width, 5.0f);
    EXPECT_FLOAT_EQ(f.score.MeasureData[3].Width, 4.0f);
    f.score.MeasureData[2].Width = 1.5f;
    d.BoundaryDirection = -1;
    EXPECT_TRUE(edit::ApplyBoundaryDrag(f.score, d));
    EXPECT_FLOAT_EQ(f.score.MeasureData[2].Width, 1.0f);
    EXPECT_FALSE(edit::ApplyBoundaryDrag(f.score, d));
    d.BoundaryMeasure = 99;
    EXPECT_FALSE(edit::ApplyBoundaryDrag(f.score, d));
    // No wider than a score file holds.
    d.BoundaryMeasure = 2;
    d.BoundaryDirection = 1;
    f.score.MeasureData[2].Width = model::kMaxPlacingNumber;
    EXPECT_FALSE(edit::ApplyBoundaryDrag(f.score, d));
    EXPECT_FLOAT_EQ(f.score.MeasureData[2].Width, model::kMaxPlacingNumber);
}

TEST(PointerTracking, BandScrollsTwoStepsAtTheEdges)
{
    // Below the visible part: two steps down, at most to the maximum.
    BandScroll s = edit::BandAutoScroll(500, -100, 610, 100, 300, 4);
    EXPECT_EQ(s.What, BandScroll::Kind::Scroll);
    EXPECT_EQ(s.Value, 108);
    EXPECT_EQ(edit::BandAutoScroll(500, -298, 800, 298, 300, 4).Value, 300);
    // Above: two steps up, but not past the top.
    s = edit::BandAutoScroll(500, -100, 90, 100, 300, 4);
    EXPECT_EQ(s.What, BandScroll::Kind::Scroll);
    EXPECT_EQ(s.Value, 92);
    EXPECT_EQ(edit::BandAutoScroll(500, -7, 5, 7, 300, 4).What, BandScroll::Kind::Blocked);
    EXPECT_EQ(edit::BandAutoScroll(500, -100, 300, 100, 300, 4).What, BandScroll::Kind::None);
}
