/*
 * Works out the canvas point that stands for one score element on a drawn page, for what chooses
 * elements there. DrawnPlaces keeps the score, view and page and fills two caches only when first
 * needed: the measure layout of one line, rebuilt whenever a different line is asked for, and the
 * ink rectangles the renderer reports for every element of the page. Of picks by element kind
 * among the middle of that ink, a header column and the element's stored column and step. The
 * column and step come from the line cache and from the staff band top.
 */
#include "edit/DrawnPlace.h"

#include "edit/PointerLocation.h"
#include "layout/LineHeaders.h"
#include "layout/MeasureStart.h"
#include "model/Clefs.h"
#include "model/SymbolCodes.h"
#include "render/ElementInk.h"
#include "render/MarkLift.h"
#include "render/NoteHeads.h"

#include <stdexcept>

namespace tavrino::edit {

namespace {

// Index 0 or below, or an index ItemAt does not resolve, throws instead of returning a record. Of
// then reports a broken reference rather than placing the element at nothing.
template <typename T> const T &DrawnRecordOf(const std::vector<T> &records, int32_t index)
{
    const T *r = index >= 1 ? model::ItemAt(records, index) : nullptr;
    if (!r)
        throw std::out_of_range("element names no record");
    return *r;
}

constexpr int16_t kTitleTextKind = -1; // a title text stands on the page, not in a measure
// The step Of gives key and clef points so that stepY puts them on the staff's middle line rather
// than at a stored step.
constexpr double kMiddleLineStep = -6.0;

CanvasPoint DrawnPoint(double x, double y)
{
    return {float(x), float(y)};
}

} // namespace

DrawnPlaces::DrawnPlaces(model::Score &score, model::ScoreView &view, int page)
    : score_(score), view_(view), page_(page)
{
}

const layout::LineOfMeasures &DrawnPlaces::Line(int line)
{
    // Only one line is cached. On the first call measures_ is empty, so it is built. A line
    // outside 1..kPageLineSlots-1, or a page that is missing, builds from first measure 0.
    if (!measures_ || line != line_) {
        const model::ScorePage *p = model::ItemAt(view_.PageData, page_);
        const int first =
            p && line >= 1 && line < model::kPageLineSlots ? p->LineFirstMeasure[std::size_t(line)] : 0;
        measures_.emplace(score_, view_, page_, first);
        line_ = line;
    }
    return *measures_;
}

const std::optional<QRectF> &DrawnPlaces::Ink(int32_t index)
{
    // A shared empty value, returned by reference for indexes that have no ink, so the caller's
    // reference stays valid.
    static const std::optional<QRectF> none;
    // The page is walked once. The vector is never refreshed, so later calls read the ink as it
    // stood at the first call.
    if (!inks_)
        inks_ = render::ScreenInkOfElements(score_, view_, page_);
    // Index 0 and any index past the walked vector get no ink.
    return index >= 1 && std::size_t(index) < inks_->size() ? (*inks_)[std::size_t(index)] : none;
}

std::optional<CanvasPoint> DrawnPlaces::Of(int32_t index, int line)
{
    // at throws std::out_of_range for an index past ScoreData, before any record is looked up.
    const model::ScoreElement &e = score_.ScoreData.at(std::size_t(index));
    const model::ScoreStaff *st = e.Staff >= 1 ? model::ItemAt(score_.StaffData, e.Staff) : nullptr;
    // An element without a staff record, or a measure marker, has no drawn point.
    if (!st || e.Kind == model::kKindMeasureMarker)
        return std::nullopt;
    const double unit = view_.XUnit;
    const double bandTop = StaffBandTop(score_, view_, page_, line, e.Staff);
    auto stepY = [&](double step) {
        // Step 0 sits SpaceAbove + 10 steps below the band top. With SpaceAbove 2, step 3 and
        // StepHeight 4 the y is bandTop + 60.
        return bandTop + (double(st->SpaceAbove) + 10.0 + step) * view_.StepHeight;
    };
    const layout::LineOfMeasures &measures = Line(line);
    // Where a stored column of the element's measure is drawn.
    auto column = [&](double x) { return measures.ColumnX(e.Measure, x); };
    const model::ScorePage *p = model::ItemAt(view_.PageData, page_);
    // True only when the element's measure is the first measure of this line on this page. In that
    // case a header drawn at the line start owns the element.
    const bool lineStart =
        p && line >= 1 && line < model::kPageLineSlots && p->LineFirstMeasure[std::size_t(line)] == e.Measure;
    auto inkMiddle = [&]() -> std::optional<CanvasPoint> {
        if (const std::optional<QRectF> &ink = Ink(index))
            return CanvasPoint{float(ink->center().x()), float(ink->center().y())};
        return std::nullopt;
    };
    switch (e.Kind) {
    case model::kKindNote: {
        const model::ScoreNote &n = DrawnRecordOf(score_.NoteData, e.NoteIndex);
        // A transpose code is drawn by a header when it opens the line or the key changes there.
        // Its x is the middle of the key columns: From 2, To 6 and unit 10 give header + 40.
        if (n.Code == model::SymTranspose && (lineStart || layout::ChangesKey(score_, e.Staff, e.Measure))) {
            const layout::HeaderColumns key = layout::HeaderKeyColumns(score_, e.Staff, e.Measure);
            const double header = lineStart ? measures.HeaderLeftX() : measures.LeftX(e.Measure);
            return DrawnPoint(header + (key.From + key.To) / 2.0 * unit, stepY(kMiddleLineStep));
        }
        // A clef prefers its ink. Without ink, a clef that opens the line stands halfway to the
        // key columns' start. Any other clef falls through to the stored place.
        if (model::ClefOfSymbolCode(n.Code)) {
            if (const std::optional<CanvasPoint> drawn = inkMiddle())
                return drawn;
            // Drawn by the line's header, in its clef's column.
            if (lineStart)
                return DrawnPoint(measures.HeaderLeftX() +
                                      layout::HeaderKeyColumns(score_, e.Staff, e.Measure).From / 2.0 * unit,
                                  stepY(kMiddleLineStep));
        }
        // A whole or half rest is drawn on its line, not at its stored step.
        if (render::RestLine(n.Code, n.Y, view_))
            if (const std::optional<CanvasPoint> drawn = inkMiddle())
                return drawn;
        return DrawnPoint(column(e.X), stepY(n.Y));
    }
    case model::kKindSymbol: {
        const model::ScoreSymbol &s = DrawnRecordOf(score_.SymbolData, e.SymbolIndex);
        // A chord symbol and a fermata stand where they were raised.
        if (s.Code == model::SymChord || render::ClearsTheNotesUnder(s.Code))
            if (const std::optional<CanvasPoint> drawn = inkMiddle())
                return drawn;
        return DrawnPoint(column(e.X), stepY(s.Y));
    }
    case model::kKindText: {
        const model::ScoreText &t = DrawnRecordOf(score_.StringData, e.TextIndex);
        // Title texts stand at page positions, so their ink is not used and the stored column and
        // step are used instead.
        if (t.Kind != kTitleTextKind)
            if (const std::optional<CanvasPoint> drawn = inkMiddle())
                return drawn;
        return DrawnPoint(column(e.X), stepY(t.Y));
    }
    case model::kKindGraphic: {
        const model::ScoreGraphic &g = DrawnRecordOf(score_.GraphicData, e.GraphicIndex);
        // X1 is held in canvas units and is divided by unit to get a column. When unit is zero or
        // negative, the measure's content x is used, which avoids the division.
        return DrawnPoint(unit > 0.0 ? column(double(g.X1) / unit) : measures.ContentX(e.Measure),
                          stepY(g.Y1));
    }
    default:
        // Other kinds have no drawn point.
        return std::nullopt;
    }
}

} // namespace tavrino::edit
