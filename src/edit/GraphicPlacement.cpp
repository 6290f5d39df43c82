/*
 * Turns a drag with a graphic tool into a stored graphic. PlaceGraphic checks the recorded
 * mouse-down anchor and the drag size, then puts the two anchors in order. It asks the layout
 * whether any part of the graphic falls on the current page, then appends a GraphicData record and
 * a placed element that holds the record's index. The record has to exist before the element that
 * points to it, and the measure is sorted only after the element is appended.
 */
#include "edit/GraphicPlacement.h"

#include "edit/NoteEntry.h"
#include "edit/PlacedElement.h"
#include "edit/WrittenPitch.h"
#include "layout/GraphicGeometry.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"

#include <cmath>
#include <utility>

namespace tavrino::edit {

namespace {

constexpr int kFirstGraphic = 501;
constexpr int kLastGraphic = 550;
// For any graphic other than a hairpin, a drag counts only when it goes beyond this on at least
// one axis; a drag within it on both axes is treated as a plain click.
constexpr float kMinDrag = 4.0f;
// A hairpin tests only dx, so it needs this much sideways travel however far it goes up or down.
constexpr float kMinHairpinDrag = 10.0f;
constexpr int32_t kBlack = 0;

bool IsHairpin(int code)
{
    return code == model::SymCrescendo || code == model::SymDecrescendo;
}

} // namespace

bool IsGraphicTool(int code)
{
    return code >= kFirstGraphic && code <= kLastGraphic;
}

// Refuses when the list already reaches kMaxUpperBound; otherwise the list's upper bound after the
// push is returned as the new record's index.
int32_t AddGraphicData(model::Score &score, int32_t code, int16_t staff1, int16_t measure1, float x1,
                       float y1, int16_t staff2, int16_t measure2, float x2, float y2, int32_t colour,
                       int32_t width)
{
    if (model::UpperBound(score.GraphicData) >= model::kMaxUpperBound)
        return 0;
    model::ScoreGraphic g;
    g.Code = code;
    g.Staff1 = staff1;
    g.Measure1 = measure1;
    g.X1 = x1;
    g.Y1 = y1;
    g.Staff2 = staff2;
    g.Measure2 = measure2;
    g.X2 = x2;
    g.Y2 = y2;
    // Param1 carries the colour and Param2 the line width.
    g.Param1 = colour;
    g.Param2 = width;
    score.GraphicData.push_back(g);
    return model::UpperBound(score.GraphicData);
}

EditResult PlaceGraphic(model::Score &score, model::ScoreView &view, const ToolClick &click)
{
    EditResult result;
    const DragState &d = click.Drag;
    if (!IsGraphicTool(click.Tool) || !ClickInScore(score, click))
        return result;
    // A value of -1 in the stored start x or in the down coordinates means no mouse-down was
    // recorded; the start measure and staff must also be existing ones.
    if (d.StartXInMeasure == -1.0f || d.StartMeasure < 1 || d.StartMeasure > score.MeasureCount ||
        d.StartStaff < 1 || d.StartStaff > score.StaffDataCount || d.DownX == -1.0f || d.DownY == -1.0f)
        return result;
    const float dx = std::fabs(click.X - d.DownX);
    const float dy = std::fabs(click.Y - d.DownY);
    // Example: a crescendo dragged 8 units right and 30 down is refused here, even though its dy
    // would pass the general test below.
    if (IsHairpin(click.Tool) && dx < kMinHairpinDrag)
        return result;
    if (dx <= kMinDrag && dy <= kMinDrag)
        return result;

    layout::GraphicAnchor a{d.StartStaff, d.StartMeasure, d.StartXInMeasure, d.StartStep};
    // The release end is turned into the same kind of measure-relative stored x as the start
    // anchor: the stored canvas x minus the measure's position.
    layout::GraphicAnchor b{click.Staff, click.Measure,
                            layout::StoredCanvasX(score, view, click.Measure, click.X) -
                                layout::CalcMeasurePos(score, view, click.Measure),
                            float(click.Step)};
    // A drag from right to left: the whole anchors change places, staves
    // included, so a cross-staff graphic keeps each end on its own staff.
    if (a.Measure > b.Measure || (a.Measure == b.Measure && a.X > b.X))
        std::swap(a, b);
    layout::GraphicSegment first;
    layout::GraphicSegment second;
    const int16_t parts = layout::CalcGraphicSegments(layout::kGraphicWriteBack, score, view,
                                                      view.CurrentPage, a, b, first, second);
    // A first segment that starts at 0,0 counts as unplaced, the same as kGraphicOffPage.
    if (parts == layout::kGraphicOffPage || (first.X1 == 0.0f && first.Y1 == 0.0f)) {
        result.Message = kGraphicOffPageMessage;
        return result;
    }
    // This is checked before AddGraphicData, so a full element list never leaves behind a graphic
    // record that no element points to.
    if (ElementListFull(score))
        return result;
    const int32_t graphic = AddGraphicData(score, click.Tool, a.Staff, a.Measure, a.X, a.Y, b.Staff,
                                           b.Measure, b.X, b.Y, kBlack, view.GraphicPenWidth);
    if (graphic == 0)
        return result;
    // The element takes the click's InsertX as its own position, while the record keeps both
    // anchors.
    AppendPlacedElement(score, model::kKindGraphic, a.Staff, a.Measure, click.InsertX, graphic);
    // Sorting after the append moves the new element into its ordered place among the measure's
    // elements.
    model::SortMeasureElements(score, a.Measure);
    // A tie into a measure of another key: the tied note keeps what it holds.
    KeepTiedPitch(score, view, graphic);
    result.Changed = true;
    return result;
}

} // namespace tavrino::edit
