#include "edit/RectangleSelection.h"

#include "edit/DrawnPlace.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/Rounding.h"

#include <algorithm>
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
};

// The (line, staff) band of the page holding canvas y, as a click finds it.
std::optional<BandAt> FindBand(const model::Score &score, const model::ScoreView &view, int page,
                               const model::ScorePage & /*p*/, double y)
{
    if (const std::optional<StaffBandAt> band = StaffBandHolding(score, view, page, y))
        return BandAt{band->Line, band->Staff};
    return std::nullopt;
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

    const int lineFirst = p->LineFirstMeasure[std::size_t(line)];
    const int lineLast = lineFirst + p->LineMeasureCount[std::size_t(line)] - 1;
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
    int first = measureHolding(left);
    if (first == 0)
        first = lineFirst;
    // A right edge past the line's end, off the writing area, takes the
    // line to its end.
    int last = measureHolding(std::min(right, lineEnd));
    if (last == 0 && openBottom)
        last = lineLast;

    DrawnPlaces drawn(score, view, page);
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
        if (!at || at->X < left || at->X > right || at->Y < top || at->Y > bottom)
            continue;
        score.ScoreData[std::size_t(i)].Mark = model::kMarkSelected;
        if (count < INT16_MAX)
            ++count;
    }
    return count;
}

} // namespace tavrino::edit
