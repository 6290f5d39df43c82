#include "edit/RectangleSelection.h"

#include "edit/DrawnPlace.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/Rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tavrino::edit {

namespace {

struct BandAt
{
    int Line = 0;
    int Staff = 0;
    double Bottom = 0.0; // where the band below begins
};

// The (line, staff) band of the page holding canvas y, as a click finds it.
std::optional<BandAt> FindBand(const model::Score &score, const model::ScoreView &view, int page, double y)
{
    if (const std::optional<StaffBandAt> band = StaffBandHolding(score, view, page, y))
        return BandAt{band->Line, band->Staff, band->Bottom};
    return std::nullopt;
}

// The box's edges, in canvas units, top above bottom.
struct Box
{
    double Left, Right, Top, Bottom;
};

// Marks what the page draws inside the box in one band: the elements of
// the staff in the line's measures the box's edges reach. When the bottom
// edge lies in another staff the box has no lower limit in this one and
// reaches to the line's end.
int16_t SelectInBand(model::Score &score, model::ScoreView &view, int page, const model::ScorePage &p,
                     DrawnPlaces &drawn, const BandAt &band, Box box, double firstBandTop)
{
    const int line = band.Line;
    const int staff = band.Staff;
    const auto bottomBand = FindBand(score, view, page, box.Bottom);
    const bool openBottom = box.Bottom >= firstBandTop && (!bottomBand || bottomBand->Staff != staff);
    if (openBottom)
        box.Bottom = 9999;

    const int lineFirst = p.LineFirstMeasure[std::size_t(line)];
    const int lineLast = lineFirst + p.LineMeasureCount[std::size_t(line)] - 1;
    // Left edge of each measure of the line on the canvas; the line's header
    // belongs to its first measure, whose key change and opening clef it
    // draws.
    const layout::LineOfMeasures measures(score, view, page, lineFirst);
    std::vector<std::pair<double, double>> spans;
    for (int m = lineFirst; m <= lineLast; ++m)
        spans.emplace_back(m == lineFirst ? measures.HeaderLeftX() : measures.LeftX(m),
                           measures.RightX(m, lineLast));
    // The line's last measure is drawn on to the line's end.
    const double lineEnd = measures.RightX(lineLast, lineLast);
    auto measureHolding = [&](double edge) -> int {
        for (int m = lineFirst; m <= lineLast; ++m)
            if (const auto [from, to] = spans[std::size_t(m - lineFirst)]; from <= edge && edge <= to)
                return m;
        return 0;
    };
    int first = measureHolding(box.Left);
    if (first == 0)
        first = lineFirst;
    // A right edge past the line's end, off the writing area, takes the
    // line to its end.
    int last = measureHolding(std::min(box.Right, lineEnd));
    if (last == 0 && openBottom)
        last = lineLast;

    int16_t count = 0;
    const int elements = model::UpperBound(score.ScoreData);
    for (int i = 1; i <= elements; ++i) {
        const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure < first)
            continue;
        if (e.Measure > last)
            break;
        if (e.Staff != staff || e.Kind == model::kKindMeasureMarker)
            continue;
        // Where the page draws it.
        const std::optional<CanvasPoint> at = drawn.Of(i, line);
        if (!at || at->X < box.Left || at->X > box.Right || at->Y < box.Top || at->Y > box.Bottom)
            continue;
        score.ScoreData[std::size_t(i)].Mark = model::kMarkSelected;
        if (count < INT16_MAX)
            ++count;
    }
    return count;
}

} // namespace

int16_t SelectInRectangle(model::Score &score, model::ScoreView &view, int16_t page, float x1, float y1,
                          float x2, float y2)
{
    const Box box{std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
    if (!(box.Right - box.Left <= 15 && box.Bottom - box.Top <= 15))
        model::ClearCopyMarks(score, view);
    if (box.Right - box.Left < 1 || box.Bottom - box.Top < 1)
        return 0;
    model::UnselectAll(score, view);
    score.StaffDataCount = model::Saturate<int16_t>(model::UpperBound(score.StaffData));

    const model::ScorePage *p = model::ItemAt(view.PageData, page);
    if (!p)
        return 0;
    // A top edge above the page's first line (where a text printed above
    // the staff stands) takes the first staff band.
    const double firstBandTop = StaffBandTop(score, view, page, 1, 1);
    auto band = FindBand(score, view, page, box.Top);
    if (!band && box.Top < firstBandTop && p->LineCount >= 1 && score.StaffDataCount >= 1)
        band = FindBand(score, view, page, firstBandTop);
    // The box takes what is drawn inside it in the band of its top edge;
    // where nothing is drawn inside it there (its top in the white over a
    // line's chord names, which the band above owns), in the next band it
    // reaches down into that has something.
    DrawnPlaces drawn(score, view, page);
    while (band) {
        if (const int16_t count = SelectInBand(score, view, page, *p, drawn, *band, box, firstBandTop))
            return count;
        if (band->Bottom >= box.Bottom)
            break;
        band = FindBand(score, view, page, std::nextafter(band->Bottom, box.Bottom));
    }
    return 0;
}

} // namespace tavrino::edit
