#include "edit/InputCursor.h"

#include "layout/PageFlow.h"
#include "model/CursorTag.h"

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
}

} // namespace tavrino::edit
