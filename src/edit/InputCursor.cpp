/*
 * Places the insertion cursor and keeps it tied to its measure. SetInputCursor writes the cursor
 * corner, its tag, the staff marker and the frame geometry into the view. PlaceInMeasure finds the
 * page and line that hold the measure, recalculates the staff offsets and works out y before
 * calling SetInputCursor. The public functions give it either a fresh place, the place saved in
 * CursorColumns and CursorBandSteps, or the start of the current page. CursorHit only reads the
 * tag back and changes nothing.
 */
#include "edit/InputCursor.h"

#include "layout/PageFlow.h"
#include "layout/PageStrip.h"
#include "model/CursorTag.h"
#include "model/Rounding.h"

#include <algorithm>

namespace tavrino::edit {

void SetInputCursor(const model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                    float x, float y, float xInMeasure, uint8_t line)
{
    if (view.SuppressInputCursor == -1)
        return;
    view.CursorLeft = static_cast<float>(layout::CalcMeasureX(score, view, measure, x));
    view.CursorTop = y - view.StepHeight;
    view.CursorTag = model::MakeCursorTag(staff, measure, xInMeasure, line);
    view.CursorColumns = x;
    const model::ScoreStaff *st = model::ItemAt(score.StaffData, staff);
    // LineStaffY must already hold the current page's offsets; for a staff or line outside it, the
    // corner and tag are set but the marker and frame stay unchanged.
    const float *lineY = view.LineStaffY.Cell(line, staff);
    if (!st || !lineY)
        return;
    const double step = view.StepHeight;
    // A zero step height keeps the previous band steps instead of dividing by zero.
    if (step > 0)
        view.CursorBandSteps = float((double(view.CursorTop) - *lineY) / step);
    // Example: SpaceAbove 3, StepHeight 4 and line y 100 give a marker top of (3+2)*4+100+1 = 121.
    view.StaffPosTop = float((st->SpaceAbove + 2) * step + *lineY + 1.0);
    view.StaffShapeTop = *lineY;
    // Example: SpaceAbove 3 and SpaceBelow 2 with StepHeight 4 give a frame height of (3+8+2)*4 =
    // 52.
    view.StaffShapeHeight = float((double(st->SpaceAbove) + 8 + st->SpaceBelow) * step);
    view.StaffShapeLeft = float((layout::CalcLineHeaderWidth(score, view, view.CurrentPage, staff, measure) +
                                 double(view.LeftMargin)) *
                                view.XUnit);
    // A canvas narrower than the line header leaves an empty frame.
    view.StaffShapeWidth = std::max(
        0.0f, float(view.CanvasWidth - double(view.StaffShapeLeft) - double(view.TopOffset) * view.XUnit));
}

namespace {

// What PlaceInMeasure reports back, so that FollowInputCursor can update the current location
// after a page turn.
struct Placed
{
    bool PageTurned = false;
    uint8_t Line = 0;
};

// The cursor x columns into the measure on the line of the current page
// that holds it, the page holding it shown first when turnPage; its top
// bandSteps below the staff band's top, or on the staff's top line.
Placed PlaceInMeasure(const model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                      float x, float xInMeasure, uint8_t line, std::optional<float> bandSteps, bool turnPage)
{
    if (view.SuppressInputCursor == -1)
        return {};
    const int16_t shown = view.CurrentPage;
    // Only a measure found on a line (Line > 0) of another page turns the page; otherwise the
    // shown page stays.
    if (turnPage)
        if (const layout::PageLine at = layout::FindMeasurePageLine(view, measure);
            at.Page != shown && at.Line > 0)
            layout::TurnToPage(view, at.Page);
    // The measure's line on the page now shown replaces the caller's line; when the measure is not
    // on that page, the caller's line stays.
    if (const int found = layout::LineOfMeasureOnPage(view, view.CurrentPage, measure); found > 0)
        line = model::Saturate<uint8_t>(found);
    // Both offset tables are recalculated before LineStaffY is read, since a turned page or a new
    // flow leaves the old values stale.
    layout::CalcStaffY(score, view);
    layout::CalcLineStaffY(score, view, view.CurrentPage);
    float y = 0.0f;
    if (const float *lineY = view.LineStaffY.Cell(line, staff))
        y = *lineY;
    // SetInputCursor subtracts one StepHeight and saves the steps from the band top, so adding one
    // step here gives back the same top. Example: bandSteps 2 and StepHeight 4 put y at lineY +
    // 12, the top at lineY + 8, and the saved steps at 2 again.
    if (bandSteps)
        y += (*bandSteps + 1.0f) * view.StepHeight;
    else if (const model::ScoreStaff *st = model::ItemAt(score.StaffData, staff))
        y += st->SpaceAbove * view.StepHeight;
    SetInputCursor(score, view, staff, measure, x, y, xInMeasure, line);
    return {view.CurrentPage != shown, line};
}

} // namespace

bool PlaceInputCursor(const model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                      float x, float xInMeasure, uint8_t line)
{
    return PlaceInMeasure(score, view, staff, measure, x, xInMeasure, line, std::nullopt, true).PageTurned;
}

std::optional<bool> FollowInputCursor(const model::Score &score, model::ScoreView &view, bool turnPage)
{
    if (view.SuppressInputCursor == -1)
        return std::nullopt;
    const model::CursorTagFields tag = model::ParseCursorTag(view.CursorTag);
    // Without a well-formed tag there is no measure to follow.
    if (!tag.WellFormed)
        return std::nullopt;
    const int16_t staff = model::RoundTo<int16_t>(tag.Staff);
    const int16_t measure = model::RoundTo<int16_t>(tag.Measure);
    // A measure on no line gives nothing; without turnPage, so does a measure on another page, so
    // this function never turns a page unasked.
    if (const layout::PageLine at = layout::FindMeasurePageLine(view, measure);
        at.Line < 1 || (!turnPage && at.Page != view.CurrentPage))
        return std::nullopt;
    // CursorColumns and CursorBandSteps, saved by the last SetInputCursor, restore the cursor's
    // place inside the measure, and the tag's x keeps its stored position.
    const Placed placed = PlaceInMeasure(score, view, staff, measure, view.CursorColumns, float(tag.X),
                                         model::Saturate<uint8_t>(model::RoundTo<int32_t>(tag.Line)),
                                         view.CursorBandSteps, turnPage);
    if (placed.PageTurned) {
        // The last location was on the page left behind.
        view.CurrentStaff = staff;
        view.CurrentMeasure = measure;
        view.CurrentLine = placed.Line;
    }
    return placed.PageTurned;
}

void PlaceInputCursorOnPage(const model::Score &score, model::ScoreView &view)
{
    int16_t measure = view.CurrentMeasure;
    if (const model::ScorePage *page = model::ItemAt(view.PageData, view.CurrentPage);
        page && page->LineFirstMeasure[1] > 0)
        measure = page->LineFirstMeasure[1];
    view.CurrentMeasure = measure;
    view.CurrentLine = 1;
    const int16_t staff = view.CurrentStaff >= 1 ? view.CurrentStaff : int16_t(1);
    // turnPage is false because the measure was taken from the page already shown.
    PlaceInMeasure(score, view, staff, measure, 0.5f, 0.5f, 1, std::nullopt, false);
}

std::optional<PointerHit> CursorHit(const model::Score &score, const model::ScoreView &view)
{
    const model::CursorTagFields tag = model::ParseCursorTag(view.CursorTag);
    if (!tag.WellFormed)
        return std::nullopt;
    const int staff = model::RoundTo<int32_t>(tag.Staff);
    const int measure = model::RoundTo<int32_t>(tag.Measure);
    // The staff must fall within both the declared staff count and the stored staff list.
    if (staff < 1 || staff > std::min<int>(score.StaffDataCount, model::UpperBound(score.StaffData)))
        return std::nullopt;
    const int line = layout::LineOfMeasureOnPage(view, view.CurrentPage, measure);
    // The measure must lie on a line of the current page, not merely exist in the score.
    if (line < 1 || measure > score.MeasureCount)
        return std::nullopt;
    return PointerHit{uint8_t(line), int16_t(staff), int16_t(measure),
                      StaffBandTop(score, view, view.CurrentPage, line, staff)};
}

} // namespace tavrino::edit
