#include "edit/RectangleSelection.h"

#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/Rounding.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tavrino::edit {

namespace {

struct BandAt
{
    int Line = 0;
    int Staff = 0;
};

// The (line, staff) band of the page holding canvas y, as a click finds it.
std::optional<BandAt> FindBand(const model::Score &score, const model::ScoreView &view, int page,
                               const model::ScorePage & /*p*/, double y)
{
    if (const std::optional<StaffBandAt> band = StaffBandHolding(score, view, page, y))
        return BandAt{band->Line, band->Staff};
    return std::nullopt;
}

template <typename T> const T &RecordOf(const std::vector<T> &records, int32_t index)
{
    const T *r = index >= 1 ? model::ItemAt(records, index) : nullptr;
    if (!r)
        throw std::out_of_range("element names no record");
    return *r;
}

// Staff step (y) of an element, and its x offset from the measure start in
// canvas units.
struct ElementPlace
{
    double Step = 0.0;
    double X = 0.0;
};

std::optional<ElementPlace> PlaceOf(const model::Score &score, const model::ScoreElement &e, double unit)
{
    switch (e.Kind) {
    case model::kKindSymbol:
        return ElementPlace{RecordOf(score.SymbolData, e.SymbolIndex).Y, e.X * unit};
    case model::kKindNote:
        return ElementPlace{RecordOf(score.NoteData, e.NoteIndex).Y, e.X * unit};
    case model::kKindText:
        return ElementPlace{RecordOf(score.StringData, e.TextIndex).Y, e.X * unit};
    case model::kKindGraphic: {
        const model::ScoreGraphic &g = RecordOf(score.GraphicData, e.GraphicIndex);
        return ElementPlace{g.Y1, g.X1};
    }
    default:
        return std::nullopt;
    }
}

double WidthOf(const model::Score &score, const model::ScoreView &view, int measure)
{
    return layout::DrawnMeasureWidth(score, view, measure);
}

} // namespace

int16_t SelectInRectangle(model::Score &score, model::ScoreView &view, int16_t page, float x1, float y1,
                          float x2, float y2)
{
    const double left = std::min(x1, x2);
    const double right = std::max(x1, x2);
    const double top = std::min(y1, y2);
    double bottom = std::max(y1, y2);
    if (!(right - left <= 15 && bottom - top <= 15))
        model::ClearCopyMarks(score, view);
    if (right - left < 1 || bottom - top < 1)
        return 0;
    model::UnselectAll(score, view);
    score.StaffDataCount = model::Saturate<int16_t>(model::UpperBound(score.StaffData));

    const model::ScorePage *p = model::ItemAt(view.PageData, page);
    if (!p)
        return 0;
    // A top edge above the page's first line (where a text printed above
    // the staff stands) takes the first staff band.
    const double firstBandTop = StaffBandTop(score, view, page, 1, 1);
    auto topBand = FindBand(score, view, page, *p, top);
    if (!topBand && top < firstBandTop && p->LineCount >= 1 && score.StaffDataCount >= 1)
        topBand = BandAt{1, 1};
    if (!topBand)
        return 0;
    const int line = topBand->Line;
    const int staff = topBand->Staff;
    const auto bottomBand = FindBand(score, view, page, *p, bottom);
    const bool openBottom = bottom >= firstBandTop && (!bottomBand || bottomBand->Staff != staff);
    if (openBottom)
        bottom = 9999;

    const double unit = view.XUnit;
    const int lineFirst = p->LineFirstMeasure[std::size_t(line)];
    const int lineLast = lineFirst + p->LineMeasureCount[std::size_t(line)] - 1;
    // Left edge of each measure of the line on the canvas.
    const layout::LineOfMeasures measures(score, view, page, lineFirst);
    std::vector<double> starts;
    for (int m = lineFirst; m <= lineLast; ++m)
        starts.push_back(measures.LeftX(m));
    // The line's last measure is drawn on to the line's end.
    const double lineEnd = measures.RightX(lineLast, lineLast);
    auto measureHolding = [&](double edge) -> int {
        for (int m = lineFirst; m <= lineLast; ++m) {
            const double s = starts[std::size_t(m - lineFirst)];
            if (s <= edge && edge <= (m == lineLast ? lineEnd : s + WidthOf(score, view, m) * unit))
                return m;
        }
        return 0;
    };
    int first = measureHolding(left);
    if (first == 0)
        first = lineFirst;
    // A right edge past the line's end, off the writing area, takes the
    // line to its end.
    int last = measureHolding(std::min(right, lineEnd));
    if (last == 0 && openBottom)
        last = lineLast;

    const model::ScoreStaff &st = score.StaffData[std::size_t(staff)];
    const double bandTop = StaffBandTop(score, view, page, line, staff);
    int16_t count = 0;
    const int elements = model::UpperBound(score.ScoreData);
    for (int i = 1; i <= elements; ++i) {
        model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure < first)
            continue;
        if (e.Measure > last)
            break;
        if (e.Staff != staff || e.Kind == model::kKindMeasureMarker)
            continue;
        const auto place = PlaceOf(score, e, unit);
        if (!place)
            continue;
        const double content = starts[std::size_t(e.Measure - lineFirst)] +
                               double(layout::MeasureContentShift(view, e.Measure)) * unit;
        const double ex = content + place->X;
        if (ex < left || ex > right)
            continue;
        const double ey = bandTop + (double(st.SpaceAbove) + 10.0 + place->Step) * view.StepHeight;
        if (ey < top || ey > bottom)
            continue;
        e.Mark = model::kMarkSelected;
        if (count < INT16_MAX)
            ++count;
    }
    return count;
}

} // namespace tavrino::edit
