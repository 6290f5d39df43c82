#include "edit/InputCursor.h"

#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/Rounding.h"

#include <algorithm>

namespace tavrino::edit {

void SetInputCursor(const model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                    float x, float y, float xInMeasure, uint8_t line)
{
    if (view.SuppressInputCursor == -1)
        return;
    view.CursorLeft =
        static_cast<float>(double(layout::CalcMeasurePos(score, view, measure)) + double(x) * view.XUnit);
    view.CursorTop = y - view.StepHeight;
    view.CursorTag = model::MakeCursorTag(staff, measure, xInMeasure, line);
    const model::ScoreStaff *st = model::ItemAt(score.StaffData, staff);
    const float *lineY = view.LineStaffY.Cell(line, staff);
    if (!st || !lineY)
        return;
    const double step = view.StepHeight;
    view.StaffPosTop = float((st->SpaceAbove + 2) * step + *lineY + 1.0);
    view.StaffShapeTop = *lineY;
    view.StaffShapeHeight = float((double(st->SpaceAbove) + 8 + st->SpaceBelow) * step);
    view.StaffShapeLeft = float((layout::CalcLineHeaderWidth(score, view, view.CurrentPage, staff, measure) +
                                 double(view.LeftMargin)) *
                                view.XUnit);
    // A canvas narrower than the line header leaves an empty frame.
    view.StaffShapeWidth = std::max(
        0.0f, float(view.CanvasWidth - double(view.StaffShapeLeft) - double(view.TopOffset) * view.XUnit));
}

void PlaceInputCursor(const model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure,
                      float x, float xInMeasure, uint8_t line)
{
    if (const int found = layout::LineOfMeasureOnPage(view, view.CurrentPage, measure); found > 0)
        line = model::Saturate<uint8_t>(found);
    layout::CalcLineStaffY(score, view, view.CurrentPage);
    float y = 0.0f;
    if (const model::ScoreStaff *st = model::ItemAt(score.StaffData, staff))
        y = st->SpaceAbove * view.StepHeight;
    if (const float *lineY = view.LineStaffY.Cell(line, staff))
        y += *lineY;
    SetInputCursor(score, view, staff, measure, x, y, xInMeasure, line);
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
    PlaceInputCursor(score, view, staff, measure, 0.5f, 0.5f, 1);
}

} // namespace tavrino::edit
