/*
 * Works out what a symbol tool shows at the pointer and what a click has just entered. PlanGhost
 * snaps the pointer as a click would, returns Unchanged when the glyph would stand at the position
 * kept in the drag state, and otherwise chooses by tool code among glyphs, a text box, a key
 * label, a graphic or a bare erase. PlanEnteredGlyph takes the values a click already worked out
 * and gives the glyph and its dots. Both read the symbol table's offsets and the view's XUnit and
 * StepHeight.
 */
#include "edit/PointerGhost.h"

#include "edit/PointerLocation.h"
#include "layout/ContentSpread.h"
#include "layout/PageFlow.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/NoteHeads.h"

#include <algorithm>
#include <iterator>

namespace tavrino::edit {

using model::RoundHalfEven;

namespace {

int32_t GlyphOf(int code)
{
    return model::SymbolTable(code).GlyphChar;
}

// x offset (in XUnit) and glyph code of the repeat-sign ghost by the dialog's choice.
struct RepeatGhost
{
    float Units;
    int Code;
};
// Indexed by RepeatChoice; an entry whose Code is 0 draws no ghost, and Units is multiplied by
// XUnit for the glyph's x shift.
constexpr RepeatGhost kRepeatGhosts[] = {
    {0.5f, 69},  {-0.5f, 70}, {0.0f, 74}, {0.0f, 75}, {0, 0},     {0, 0},      {0, 0},      {0, 0},
    {-1.0f, 78}, {1.0f, 82},  {1.0f, 76}, {0.0f, 81}, {1.0f, 77}, {-1.0f, 84}, {-1.0f, 85},
};

} // namespace

HintCorner KeyChangeHintCorner(float x, float y)
{
    return {x - 50.0f, y + 10.0f};
}

GhostPlan PlanGhost(const model::Score &score, const model::ScoreView &view, const GhostTools &tools,
                    const DragState &drag, float x, float y)
{
    GhostPlan plan;
    const int tool = tools.Tool;
    const double unit = view.XUnit;
    const double stepHeight = view.StepHeight;
    const model::SymbolMetrics &row = model::SymbolTable(tool);
    // Snapped as a click there places (ComputeClickValues): in the measure's
    // stored content, drawn where that place is drawn.
    const int measure = view.CurrentMeasure;
    // Snaps the stored-content x to quarters of XUnit: with XUnit 20 the grid is 5, so a stored x
    // of 103 gives 20.6, rounds to 21 and becomes 105.
    double sx =
        RoundHalfEven(layout::StoredCanvasX(score, view, measure, x, kGlyphLeftOfPointer) / (0.25 * unit)) *
        0.25 * unit;
    // In a spread measure, sx moves by the distance between the glyph's stored place and where
    // CalcMeasureX draws it, so the ghost lands where the symbol will be drawn.
    if (layout::SpreadRoom(view, measure) > 0.0) {
        const double measureX = layout::CalcMeasurePos(score, view, measure);
        const double glyph = sx + row.OffsetX - kGlyphLeftOfPointer;
        sx += layout::CalcMeasureX(score, view, measure, (glyph - measureX) / unit) - glyph;
    }
    const double sy = RoundHalfEven(y / stepHeight) * stepHeight;
    plan.GlyphX = float(sx + row.OffsetX - kGlyphLeftOfPointer);
    plan.GlyphY = float(sy + row.OffsetY - 40.0);
    // Past this check the previous ghost is always erased, even when nothing new is drawn.
    if (plan.GlyphX == drag.DownX && plan.GlyphY == drag.DownY)
        return plan;
    plan.What = GhostPlan::Kind::Erase;

    const model::ScoreStaff *st =
        view.CurrentStaff >= 1 ? model::ItemAt(score.StaffData, view.CurrentStaff) : nullptr;
    if (!st)
        return plan;
    const double bandTop = StaffBandTop(score, view, view.CurrentPage, view.CurrentLine, view.CurrentStaff);
    // Step 0 lies SpaceAbove + 10 steps below the band top. For example, bandTop 100, SpaceAbove
    // 6, stepHeight 4 and sy 140 give (140 - 100 - 64) / 4 = -6; the result is clamped to -49..50.
    const double step =
        std::clamp(RoundHalfEven((sy - bandTop - (double(st->SpaceAbove) + 10.0) * stepHeight) / stepHeight),
                   -49.0, 50.0);
    plan.Step = int(step);
    // Steps above 38 only erase, the same limit ComputeClickValues rejects.
    if (step > 38)
        return plan;

    // Each pushed glyph switches the plan to Glyphs, so a branch that pushes none leaves it at
    // Erase.
    auto glyph = [&](int32_t ch, double gx, double gy) {
        plan.What = GhostPlan::Kind::Glyphs;
        plan.Glyphs.push_back({ch, float(gx), float(gy)});
    };
    // Symbols above the staff: drawn 10 units lower than the note tools.
    if (tool == model::SymTextTool) {
        plan.What = GhostPlan::Kind::TextBox;
        plan.BoxX = float(sx);
        plan.BoxY = float(sy);
        return plan;
    }
    if (tool == model::SymDynamics) {
        glyph(tools.DynamicsGlyph, row.OffsetX + sx - 8, row.OffsetY + sy - 30);
        return plan;
    }
    if (tool == 202) {
        glyph(GlyphOf(tool), row.OffsetX + sx - 8, row.OffsetY + sy - 30);
        return plan;
    }
    if (model::InCodeRange(tool, 203, 498)) {
        glyph(GlyphOf(tool), row.OffsetX + sx, row.OffsetY + sy - 30);
        return plan;
    }
    if (tool == model::SymChord) {
        glyph(GlyphOf(tool) + tools.Variant, row.OffsetX + sx - 8, row.OffsetY + sy - 30);
        return plan;
    }

    const bool rest = model::IsRestCode(tool) || model::IsGraceRestCode(tool);
    // Ledger lines are off for rests, transposition, controller, repeat, both clefs, codes
    // 200..499 and every code from 501 up.
    plan.LedgerLines = !(rest || tool == model::SymTranspose || tool == model::SymController ||
                         tool == model::SymRepeatTool || tool == model::SymClefTreble ||
                         tool == model::SymClefBass || model::InCodeRange(tool, 200, 499) || tool >= 501);
    // Graphic tools return before RemembersPosition is set; the shell draws them from the
    // mouse-down anchor.
    if (model::InCodeRange(tool, 501, 550)) {
        plan.What = GhostPlan::Kind::Graphic;
        return plan;
    }
    plan.RemembersPosition = true;
    const double gx = plan.GlyphX;
    const double gy = plan.GlyphY;
    bool dots = false;
    // With StemDown 1 the note codes 21..26 show the glyph of code + 10, their stem-down form.
    if (model::InCodeRange(tool, 21, 26) && tools.StemDown == 1) {
        glyph(GlyphOf(tool + 10), gx, gy);
        dots = true;
    } else if (tool == model::SymTranspose) {
        plan.What = GhostPlan::Kind::KeyLabel;
        const HintCorner corner = KeyChangeHintCorner(x, y);
        plan.BoxX = corner.X;
        plan.BoxY = corner.Y;
    } else if (tool == model::SymController) {
        glyph(GlyphOf(tool), gx, gy);
    } else if (tool == model::SymRepeatTool) {
        // A choice outside the table draws nothing and leaves the plan at Erase.
        if (tools.RepeatChoice >= 0 && tools.RepeatChoice < int(std::size(kRepeatGhosts))) {
            const RepeatGhost &r = kRepeatGhosts[tools.RepeatChoice];
            if (r.Code != 0)
                glyph(GlyphOf(r.Code), gx + r.Units * unit, gy);
        }
    } else if (tool == model::SymClefTreble || tool == model::SymClefBass) {
        // Clefs use sy + OffsetY, without the 40 taken off GlyphY.
        glyph(GlyphOf(tool), gx, row.OffsetY + sy);
    } else if (rest) {
        // Where the rest will stand: on its line, with that line's ledger
        // line where it lies outside the staff.
        glyph(GlyphOf(tool), gx, gy + render::RestDrop(tool, step, view) * stepHeight);
        // RestLine gives the staff line the rest sits on; a ledger glyph is added only when that
        // line lies outside the staff.
        const std::optional<double> line = render::RestLine(tool, step, view);
        if (line && render::LineOutsideStaff(*line, view)) {
            const model::SymbolMetrics &ledger = model::SymbolTable(model::SymLedgerLine);
            glyph(ledger.GlyphChar, gx + ledger.OffsetX,
                  sy + (*line - step - 10.0) * stepHeight + ledger.OffsetY);
        }
        dots = true;
    } else if (tool >= 0) {
        glyph(GlyphOf(tool), gx, gy);
        dots = true;
    }
    // The first dot sits 0.4 XUnit right of the glyph and half a step above the snapped y; double
    // dots add one more, half a step further right than 0.5 XUnit.
    if (dots && tools.DotMode >= 1) {
        plan.DotRadius = float(0.3 * stepHeight);
        const float dotY = float(sy - 0.5 * stepHeight);
        plan.Dots.push_back({0, float(gx + 0.4 * unit), dotY});
        if (tools.DotMode == 2)
            plan.Dots.push_back({0, float(gx + 0.5 * unit + 0.5 * stepHeight), dotY});
    }
    return plan;
}

// Takes its places from the ToolClick that ComputeClickValues filled, so the entered glyph stands
// where the ghost stood.
EnteredGlyph PlanEnteredGlyph(const model::ScoreView &view, const ToolClick &click, uint8_t stemDown,
                              uint8_t dotMode)
{
    EnteredGlyph out;
    const int code = click.Tool;
    const bool stemDownForm = stemDown == 1 && model::InCodeRange(code, 21, 26);
    // A rest as the page draws it, on its line.
    out.Glyph = {GlyphOf(stemDownForm ? code + 10 : code), click.GlyphX,
                 float(click.GlyphY + render::RestDrop(code, click.Step, view) * view.StepHeight)};
    // Dots only where the note record keeps them: notes, rests and their grace forms.
    const int dots = model::InCodeRange(code, 20, 47) || model::InCodeRange(code, 100, 127)
                         ? std::min<int>(dotMode, 2)
                         : 0;
    if (dots == 0)
        return out;
    const double unit = view.XUnit;
    const double stepHeight = view.StepHeight;
    const double x0 = click.GlyphX;
    const float dotY = float(click.SnapY - 0.5 * stepHeight);
    out.DotRadius = float(0.3 * stepHeight);
    // The stem-down form sets its dots a little closer to the glyph: 0.4 and 0.5 XUnit against
    // 0.45 and 0.52.
    out.Dots.push_back({0, float(x0 + (stemDownForm ? 0.4 : 0.45) * unit), dotY});
    if (dots == 2)
        out.Dots.push_back({0, float(x0 + (stemDownForm ? 0.5 : 0.52) * unit + 0.5 * stepHeight), dotY});
    return out;
}

} // namespace tavrino::edit
