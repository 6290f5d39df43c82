/*
 * Turns a scanned symbol into the tool and tick length a click would use, and a scanned position
 * into that click's canvas point, from the measure's layout x and the staff's top y on the line.
 */
#include "edit/ScanReplay.h"

#include "edit/KeyboardEditing.h"
#include "layout/PageFlow.h"
#include "model/SymbolCodes.h"

namespace tavrino::edit {

namespace {

constexpr float kGlyphOffset = 8.0f;
constexpr float kReferenceSteps = 10.0f;
constexpr int16_t kWholeTicks = 480;

} // namespace

ScanTool ScanToolFor(int32_t kind, uint8_t dots, int16_t toolBefore)
{
    // The length halves with each kind after whole: a quarter (SymNoteWhole + 2) gives 480 >> 2 =
    // 120 ticks, and DottedLength then adds the dots.
    if (kind >= model::SymNoteWhole && kind <= model::SymNote32nd)
        return {int16_t(kind), int16_t(DottedLength(kWholeTicks >> (kind - model::SymNoteWhole), dots))};
    if (kind >= model::SymRestWhole && kind <= model::SymRest32nd)
        return {int16_t(kind), int16_t(DottedLength(kWholeTicks >> (kind - model::SymRestWhole), dots))};
    if (kind >= model::SymSharp && kind <= model::SymDoubleFlat)
        return {int16_t(kind), std::nullopt};
    return {toolBefore, std::nullopt};
}

CanvasPoint ScanClickPoint(const model::Score &score, const model::ScoreView &view, int16_t staff,
                           int16_t measure, uint8_t line, float xInMeasure, float xHundredths, float step)
{
    CanvasPoint p;
    const float x = xInMeasure + xHundredths / 100.0f;
    p.X = float(layout::CalcMeasureX(score, view, measure, x) + kGlyphOffset);
    const model::ScoreStaff *st = model::ItemAt(score.StaffData, staff);
    const float spaceAbove = st ? float(st->SpaceAbove) : 0.0f;
    const float *top = view.LineStaffY.Cell(line, staff);
    // A missing staff or an empty LineStaffY cell counts as 0. At step 10 the point lies
    // spaceAbove steps below the band's top.
    p.Y = (spaceAbove + kReferenceSteps - step) * view.StepHeight + (top ? *top : 0.0f);
    return p;
}

} // namespace tavrino::edit
