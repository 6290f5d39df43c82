/*
 * Maps pointer coordinates to places in the score. Staff bands (SpaceAbove + 8 + SpaceBelow steps)
 * stack into lines and lines stack down the page, with the room the page flow keeps added through
 * BandDrop. StaffBandHolding finds the line and staff under a y, and LocatePointer adds the
 * measure. MouseDownLocate writes the hit into the view and the drag state, and ComputeClickValues
 * then snaps a click on that current staff and measure into places for a new symbol.
 * FindClefsAtPosition and ClickKey turn a click's step into a pitch through the clef in force.
 */
#include "edit/PointerLocation.h"

#include "layout/ContentSpread.h"
#include "layout/MeasureStart.h"
#include "layout/PageFlow.h"
#include "layout/RiseRoom.h"
#include "layout/ScaleUnits.h"
#include "model/ClefInForce.h"
#include "model/Clefs.h"
#include "model/PitchTables.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tavrino::edit {

using model::RoundHalfEven;

namespace {

// Staves the location walks: the counted ones that have a record.
int StaffCount(const model::Score &score)
{
    // Capping the count at the array's upper bound keeps every StaffData[s] with s from 1 to the
    // count within the records; a negative count gives 0.
    return std::clamp<int>(score.StaffDataCount, 0, model::UpperBound(score.StaffData));
}

const model::ScoreStaff &StaffOrThrow(const model::Score &score, int staff)
{
    // Throws std::out_of_range for a staff below 1 or one with no record; ComputeClickValues and
    // ClickKey let it pass to their callers.
    if (staff < 1)
        throw std::out_of_range("staff number out of range");
    const model::ScoreStaff *st = model::ItemAt(score.StaffData, staff);
    if (!st)
        throw std::out_of_range("staff number out of range");
    return *st;
}

} // namespace

float BandHeight(const model::ScoreStaff &staff, float stepHeight)
{
    // For example, SpaceAbove 6 and SpaceBelow 4 with a step height of 5 give (6 + 8 + 4) * 5 =
    // 90.
    return float((double(staff.SpaceAbove) + 8.0 + double(staff.SpaceBelow)) * stepHeight);
}

float LineHeight(const model::Score &score, const model::ScoreView &view)
{
    // The sum of every counted staff's band: the height of one line without any room the flow
    // keeps.
    double h = 0.0;
    const int staves = StaffCount(score);
    for (int s = 1; s <= staves; ++s)
        h += BandHeight(score.StaffData[std::size_t(s)], view.StepHeight);
    return float(h);
}

float PageTop(const model::ScoreView &view, int page)
{
    return layout::PageLinesTop(view, page);
}

float StaffBandTop(const model::Score &score, const model::ScoreView &view, int page, int line, int staff)
{
    // Lines stand LineHeight apart below the page's top area; the bands of the staves above are
    // added, all of them for a staff past the count, and then this band's BandDrop.
    double y = double(layout::PageTopArea(view, page)) + double(line - 1) * LineHeight(score, view);
    const int above = std::min(staff - 1, StaffCount(score));
    for (int s = 1; s <= above; ++s)
        y += BandHeight(score.StaffData[std::size_t(s)], view.StepHeight);
    return float(y + layout::BandDrop(view, page, line, staff));
}

std::optional<StaffBandAt> StaffBandHolding(const model::Score &score, const model::ScoreView &view, int page,
                                            double y)
{
    const model::ScorePage *p = model::ItemAt(view.PageData, page);
    const int staves = StaffCount(score);
    if (!p || staves < 1)
        return std::nullopt;
    // At most kPageLineSlots - 1 lines are walked, however many the page records.
    const int lines = std::min<int>(p->LineCount, model::kPageLineSlots - 1);
    const double step = view.StepHeight;
    auto staffOf = [&](int s) -> const model::ScoreStaff & { return score.StaffData[std::size_t(s)]; };
    int32_t dropBefore = 0;
    for (int line = 1; line <= lines; ++line) {
        // Where the line's bands stand with no room kept; each adds its own.
        double fixedTop = StaffBandTop(score, view, page, line, 1) - layout::BandDrop(view, page, line, 1);
        for (int s = 1; s <= staves; ++s) {
            const int32_t drop = layout::BandDrop(view, page, line, s);
            const double top = fixedTop + drop;
            const double band = BandHeight(staffOf(s), step);
            // From the middle of the gap above to the middle of the gap below;
            // the room the flow keeps above a band for what rises over its
            // staff belongs to that staff.
            double from = top, to = top + band;
            const bool first = line == 1 && s == 1;
            const bool last = line == lines && s == staves;
            if (!first) {
                // For a line's first staff, the band above is the previous line's last staff;
                // below a line's last staff comes the next line's first.
                const model::ScoreStaff &above = staffOf(s == 1 ? staves : s - 1);
                // The growth of the drop since the previous band is counted in this staff's range,
                // and the bound moves by half the difference of the two spaces. For example,
                // SpaceAbove 6, the staff above's SpaceBelow 4, step 5 and no change in drop give
                // from = top + 5.
                from = top - (drop - dropBefore) +
                       (double(staffOf(s).SpaceAbove) - double(above.SpaceBelow)) * step / 2.0;
            }
            if (!last) {
                const model::ScoreStaff &below = staffOf(s == staves ? 1 : s + 1);
                to = top + band + (double(below.SpaceAbove) - double(staffOf(s).SpaceBelow)) * step / 2.0;
            }
            // Bands are tried from the top down, so a y on a shared bound goes to the upper band.
            if (y >= from && y <= to)
                return StaffBandAt{uint8_t(line), int16_t(s), float(top), to};
            fixedTop += band;
            dropBefore = drop;
        }
    }
    return std::nullopt;
}

bool InsideWritingArea(const model::Score &score, const model::ScoreView &view, const CanvasArea &canvas,
                       int page, float x, float y)
{
    const model::ScorePage *p = model::ItemAt(view.PageData, page);
    const int lines = p ? p->LineCount : 0;
    const double top = PageTop(view, page);
    // Left edge at LeftMargin XUnits; right edge TopOffset XUnits inside the canvas width.
    if (x < double(view.LeftMargin) * view.XUnit || y < top)
        return false;
    if (x > canvas.ScaleWidth - double(view.TopOffset) * view.XUnit)
        return false;
    // How tall the page's lines stand, the room kept between them included.
    const double linesHeight = double(lines) * LineHeight(score, view) +
                               layout::BandDrop(view, page, lines, StaffCount(score)) -
                               layout::BandDrop(view, page, 1, 1);
    return y <= canvas.ScaleHeight - (top - linesHeight);
}

bool InsideInsertArea(const model::ScoreView &view, const CanvasArea &canvas, int page, float x, float y)
{
    if (x < double(view.LeftMargin) * view.XUnit || y < PageTop(view, page))
        return false;
    if (x > canvas.ScaleWidth - double(view.TopOffset) * view.XUnit)
        return false;
    // Unlike the writing area, the bottom edge is BottomMarginSteps step heights above the canvas
    // bottom, whatever lines the page holds.
    return y <= canvas.ScaleHeight - double(view.BottomMarginSteps) * view.StepHeight;
}

bool PastLineEnd(const model::Score &score, const model::ScoreView &view, int page, float x, float y)
{
    const model::ScorePage *p = model::ItemAt(view.PageData, page);
    const std::optional<StaffBandAt> band = p ? StaffBandHolding(score, view, page, y) : std::nullopt;
    if (!band)
        return false;
    // A line with no measures gives last < first and so false.
    const int first = p->LineFirstMeasure[std::size_t(band->Line)];
    const int last = first + p->LineMeasureCount[std::size_t(band->Line)] - 1;
    return last >= first && x > layout::LineRightX(score, view, first, last);
}

std::optional<PointerHit> LocatePointer(const model::Score &score, const model::ScoreView &view,
                                        const CanvasArea & /*canvas*/, int page, int /*headerStaff*/, float x,
                                        float y)
{
    const model::ScorePage *p = model::ItemAt(view.PageData, page);
    const std::optional<StaffBandAt> band = StaffBandHolding(score, view, page, y);
    if (!p || !band)
        return std::nullopt;
    const int first = p->LineFirstMeasure[std::size_t(band->Line)];
    const int last = first + p->LineMeasureCount[std::size_t(band->Line)] - 1;
    // Each line from its own header, as the page draws it.
    const layout::LineOfMeasures measures(score, view, page, first);
    // The first measure whose span holds x wins.
    for (int m = first; m <= last; ++m) {
        double left = measures.LeftX(m);
        // The white after the line's header belongs to its first measure.
        if (m == first && x < left)
            left = measures.FirstReachX();
        if (x >= left && x <= measures.RightX(m, last))
            return PointerHit{band->Line, band->Staff, int16_t(m), band->BandTop};
    }
    return std::nullopt;
}

int16_t DragStepOf(const model::ScoreStaff &staff, float bandTop, float stepHeight, float snappedY)
{
    const double step = RoundHalfEven(
        (double(snappedY) - bandTop - (double(staff.SpaceAbove) + 10.0) * stepHeight) / stepHeight);
    // Same origin and clamp as the step in PlanGhost.
    return int16_t(std::clamp(step, -49.0, 50.0));
}

bool MouseDownLocate(const model::Score &score, model::ScoreView &view, DragState &drag,
                     const CanvasArea &canvas, bool moveShown, float x, float y)
{
    // -999 stands for no boundary when no move is shown.
    drag.BoundaryX = moveShown ? x : -999.0f;
    // Down and band origin are written before the area test, so they change even when false is
    // returned.
    drag.DownX = drag.BandOriginX = x;
    drag.DownY = drag.BandOriginY = y;
    if (!InsideWritingArea(score, view, canvas, view.CurrentPage, x, y))
        return false;
    // With the pointer in the area but over no measure, the result stays true with StartMeasure 0,
    // StartXInMeasure -1 and CurrentMeasure -1.
    drag.StartMeasure = 0;
    drag.StartXInMeasure = -1.0f;
    const int headerStaff = view.CurrentStaff;
    view.CurrentMeasure = -1;
    const auto hit = LocatePointer(score, view, canvas, view.CurrentPage, headerStaff, x, y);
    if (!hit)
        return true;
    view.CurrentStaff = drag.StartStaff = hit->Staff;
    view.CurrentMeasure = drag.StartMeasure = hit->Measure;
    view.CurrentLine = hit->Line;
    // Canvas units from the measure's position, measured in stored content.
    drag.StartXInMeasure = layout::StoredCanvasX(score, view, hit->Measure, x) -
                           layout::CalcMeasurePos(score, view, hit->Measure);
    const float snapY = float(RoundHalfEven(y / double(view.StepHeight)) * view.StepHeight);
    drag.StartStep =
        DragStepOf(score.StaffData[std::size_t(hit->Staff)], hit->BandTop, view.StepHeight, snapY);
    return true;
}

float CursorTagX(const model::ScoreView &view, float x, double measureX)
{
    const double quarter = 0.25 * view.XUnit;
    // Snaps to a quarter XUnit, then takes off the glyph offset and the measure's x, giving
    // XUnits. With XUnit 20, x 103 snaps to 105; with measureX 40 the result is (105 -
    // kGlyphLeftOfPointer - 40) / 20.
    return float((RoundHalfEven(x / quarter) * quarter - kGlyphLeftOfPointer - measureX) / view.XUnit);
}

ClickOutcome ComputeClickValues(const model::Score &score, const model::ScoreView &view, int16_t tool,
                                float x, float y, std::optional<float> scanX, ToolClick &click)
{
    const model::ScoreStaff &st = StaffOrThrow(score, view.CurrentStaff);
    const double unit = view.XUnit;
    const double stepHeight = view.StepHeight;
    const double bandTop = StaffBandTop(score, view, view.CurrentPage, view.CurrentLine, view.CurrentStaff);
    click.X = x;
    click.Y = y;
    const double measureX = layout::CalcMeasurePos(score, view, view.CurrentMeasure);
    // In a measure whose content is spread under its names the click is
    // taken back to where it stands in the stored content, and the places it
    // gives are drawn where that stored place is.
    const bool spread = layout::SpreadRoom(view, view.CurrentMeasure) > 0.0;
    x = layout::StoredCanvasX(score, view, view.CurrentMeasure, x, kGlyphLeftOfPointer);
    click.Step = int(RoundHalfEven((y - bandTop - (double(st.SpaceAbove) + 10.0) * stepHeight) / stepHeight));
    // Only steps from -62 to 38 pass; otherwise X, Y and Step are already written and the rest of
    // click is left as it was.
    if (38 - click.Step < 0 || 38 - click.Step > 100)
        return ClickOutcome::StepOutOfRange;

    // SnapX uses the quarter-XUnit grid and FineSnapX the eighth-XUnit grid, each for its own pair
    // of glyph and in-measure values.
    click.SnapX = float(RoundHalfEven(x / (0.25 * unit)) * 0.25 * unit);
    click.FineSnapX = float(RoundHalfEven(x / (0.125 * unit)) * 0.125 * unit);
    // A negative tool adds no symbol-table offset, here or for GlyphY.
    const double offsetX = tool >= 0 ? model::SymbolTable(tool).OffsetX : 0;
    click.GlyphX = float(click.SnapX + offsetX - kGlyphLeftOfPointer);
    click.FineGlyphX = float(click.FineSnapX + offsetX - kGlyphLeftOfPointer);
    // Left of the measure's first place: that place, as if the click stood
    // that much further right.
    const double firstX = measureX + layout::FirstPlaceColumn(score, view.CurrentMeasure) * unit;
    // A glyph left of the first place moves to firstX and its snap moves by the same amount, so
    // snap and glyph keep their difference; inMeasure is in XUnits from the measure's x.
    auto keepFromFirstPlace = [&](float &snap, float &glyph, float &inMeasure) {
        inMeasure = float((glyph - measureX) / unit);
        if (glyph >= firstX)
            return;
        snap = float(snap + (firstX - glyph));
        glyph = float(firstX);
        inMeasure = float((firstX - measureX) / unit);
    };
    keepFromFirstPlace(click.SnapX, click.GlyphX, click.InsertX);
    keepFromFirstPlace(click.FineSnapX, click.FineGlyphX, click.FineX);
    click.SnapY = float(RoundHalfEven(y / stepHeight) * stepHeight);
    // A scan position replaces only InsertX; FineX and CursorX keep the click's own values.
    if (scanX)
        click.InsertX = *scanX;
    // Taken before the spread shift below, so the cursor tag stays in stored content.
    click.CursorX = CursorTagX(view, click.SnapX, measureX);
    if (spread)
        for (auto [snap, glyph] :
             {std::pair{&click.SnapX, &click.GlyphX}, {&click.FineSnapX, &click.FineGlyphX}}) {
            const double moved =
                layout::CalcMeasureX(score, view, view.CurrentMeasure, (*glyph - measureX) / unit) - *glyph;
            *snap = float(*snap + moved);
            *glyph = float(*glyph + moved);
        }
    click.GlyphY = float(click.SnapY + (tool >= 0 ? model::SymbolTable(tool).OffsetY : 0) - 40.0);
    return ClickOutcome::Ok;
}

void FindClefsAtPosition(const model::Score &score, int16_t measure, int16_t staff, float x,
                         StaffClefTable &table)
{
    if (staff < 1 || staff >= int(table.size()))
        throw std::out_of_range("staff number out of range");
    // Every entry from index 1 on is reset, so afterwards only this staff's entry can hold a clef.
    std::fill(table.begin() + 1, table.end(), kNoClefFound);
    if (const std::optional<int16_t> clef = model::ClefElementInForce(score, staff, measure, x))
        table[std::size_t(staff)] = *clef;
}

int32_t NotePreviewColour(bool noteColourView, int tool, double velocity)
{
    // Returns 0 unless the note colour view is on and the tool lies from SymNoteWhole up to, but
    // not including, SymNote64th.
    if (!noteColourView || tool < model::SymNoteWhole || tool >= model::SymNote64th)
        return 0;
    // The red byte is always 0. Velocity 127 gives s = 0, green 64 and blue 0; velocity 0 gives s
    // = 254, green 255 after the clamp and blue 254.
    const double s = (127.0 - RoundHalfEven(velocity)) * 2.0;
    const int green = std::clamp(model::RoundTo<int>(s * 192.0 / 255.0 + 64.0), 0, 255);
    const int blue = std::clamp(model::RoundTo<int>(s), 0, 255);
    return (blue << 16) | (green << 8);
}

int ClickKey(const model::Score &score, int16_t staff, int16_t measure, float insertX, int step,
             StaffClefTable &table)
{
    const model::ScoreStaff &st = StaffOrThrow(score, staff);
    const model::StaffMeasureState &cell = score.StaffMeasureData.At(staff, measure);
    FindClefsAtPosition(score, measure, staff, insertX, table);
    const int16_t found = table[std::size_t(staff)];
    // The clef element in force at insertX if there is one, else the measure's attribute clef; a
    // clef with no staff-index base throws.
    const std::optional<int> offset =
        model::ClefStaffIndexBase(found != kNoClefFound ? found : model::AttributeClef(cell));
    if (!offset)
        throw std::out_of_range("unknown clef");
    // Higher steps give lower indexes; an index outside 0..StaffIndexLast throws instead of
    // reading past the pitch table.
    const int index = *offset - step;
    if (index < 0 || index > model::StaffIndexLast)
        throw std::out_of_range("staff position outside the pitch table");
    // Each OctaveShift adds 12, and the result is clamped to 1..127.
    const int key = int(model::StaffIndexToPitch(index)) + 12 * st.OctaveShift;
    return std::clamp(key, 1, 127);
}

} // namespace tavrino::edit
