#include "layout/GraphicGeometry.h"

#include "layout/PageFlow.h"
#include "model/Rounding.h"

#include <utility>

namespace tavrino::layout {

namespace {

// Positions on the lines of one page for one staff.
class PageLines
{
public:
    PageLines(const model::Score &score, const model::ScoreView &view, int page)
        : score_(score), view_(view), page_(page), data_(view.PageData[static_cast<std::size_t>(page)])
    {
    }

    int FirstMeasure() const { return data_.LineFirstMeasure[1]; }
    int LastMeasure() const { return data_.LineFirstMeasure[1] + data_.MeasureCount - 1; }
    int LineOf(int measure) const { return LineOfMeasureOnPage(view_, page_, measure); }
    int FirstOfLine(int line) const { return data_.LineFirstMeasure[static_cast<std::size_t>(line)]; }

    float LineStart(int line, int staff) const
    {
        return static_cast<float>(
            (double(CalcLineHeaderWidth(score_, view_, page_, staff, FirstOfLine(line))) + view_.LeftMargin) *
            view_.XUnit);
    }

    float MeasureStart(int line, int staff, int measure) const
    {
        float x = LineStart(line, staff);
        for (int k = FirstOfLine(line); k < measure; ++k)
            x = static_cast<float>(double(x) + double(Width(k)) * view_.XUnit);
        return x;
    }

    // Anchors lie in the measure's content, which a shortfall moves right.
    float AnchorX(int line, int staff, int measure, float x) const
    {
        return static_cast<float>(double(MeasureStart(line, staff, measure)) +
                                  double(MeasureHeaderShortfall(view_, measure)) * view_.XUnit + x);
    }

    // Where the line's staff lines and closing bar end, as the page frame
    // lays the line's measures.
    float LineEnd(int line) const
    {
        const int first = FirstOfLine(line);
        const int count = data_.LineMeasureCount[static_cast<std::size_t>(line)];
        int32_t columns = 0;
        for (int k = first; k < first + count; ++k)
            columns = model::RoundTo<int32_t>(double(columns) + Width(k));
        return static_cast<float>(LineEndX(view_, columns));
    }

    float Height(int line, int staff, float y) const
    {
        const model::ScoreStaff *st = model::ItemAt(score_.StaffData, staff);
        const int16_t reference = static_cast<int16_t>((st ? st->SpaceAbove : 0) + 10);
        const float *top = view_.LineStaffY.Cell(line, staff);
        return static_cast<float>(double(top ? *top : 0.0f) + (double(reference) + y) * view_.StepHeight);
    }

    float Width(int measure) const { return DrawnMeasureWidth(score_, view_, measure); }

private:
    const model::Score &score_;
    const model::ScoreView &view_;
    int page_;
    const model::ScorePage &data_;
};

// Staff of the first element filed in the measure; `fallback` when the
// measure has no such element or it names no staff.
int FirstElementStaff(const model::Score &score, int measure, int fallback)
{
    const model::ScoreMeasure *m = model::ItemAt(score.MeasureData, measure);
    if (!m)
        return fallback;
    const model::ScoreElement *e = model::ItemAt(score.ScoreData, m->FirstElement);
    if (!e || m->FirstElement < 1 || e->Staff < 1 || e->Staff > score.StaffDataCount)
        return fallback;
    return e->Staff;
}

} // namespace

int16_t CalcGraphicSegments(int16_t mode, const model::Score &score, model::ScoreView &view, int page,
                            GraphicAnchor &anchor1, GraphicAnchor &anchor2, GraphicSegment &first,
                            GraphicSegment &second)
{
    GraphicAnchor a = anchor1;
    GraphicAnchor b = anchor2;
    // Order the anchors; the staves stay with their arguments.
    if (a.Measure > b.Measure) {
        std::swap(a.Measure, b.Measure);
        std::swap(a.X, b.X);
        std::swap(a.Y, b.Y);
    } else if (a.Measure == b.Measure && a.X > b.X) {
        std::swap(a.X, b.X);
    }
    if (mode == kGraphicWriteBack) {
        anchor1 = {anchor1.Staff, a.Measure, a.X, a.Y};
        anchor2 = {anchor2.Staff, b.Measure, b.X, b.Y};
    }

    if (page < 1 || page > view.PageCount || page >= static_cast<int>(view.PageData.size()))
        return kGraphicOffPage;
    CalcLineStaffY(score, view, page);
    const PageLines lines(score, view, page);
    int s = a.Staff;
    const int firstMeasure = lines.FirstMeasure();
    const int lastMeasure = lines.LastMeasure();

    if (a.Measure < firstMeasure) {
        // Starts on an earlier page: drawn from the start of anchor 2's line
        // at anchor 2's height.
        const int l = lines.LineOf(b.Measure);
        if (l == 0)
            return kGraphicOffPage;
        a.Measure = static_cast<int16_t>(lines.FirstOfLine(l));
        a.X = 0.25f;
        a.Y = b.Y;
        const int l1 = lines.LineOf(a.Measure);
        if (l1 == 0)
            return kGraphicOffPage;
        s = FirstElementStaff(score, a.Measure, s);
        first = {lines.AnchorX(l1, s, a.Measure, a.X), lines.Height(l1, s, a.Y),
                 lines.AnchorX(l1, s, b.Measure, b.X), lines.Height(l1, s, b.Y)};
        return kGraphicOneSegment;
    }
    if (a.Measure > lastMeasure)
        return kGraphicOffPage;

    const int l1 = lines.LineOf(a.Measure);
    if (l1 == 0)
        return kGraphicOffPage;
    const int l2 = lines.LineOf(b.Measure);
    const float sx1 = lines.AnchorX(l1, s, a.Measure, a.X);
    const float sy1 = lines.Height(l1, s, a.Y);
    if (l2 == 0 && b.Measure > lastMeasure) {
        // Ends on a later page: on to the end of anchor 1's line.
        first = {sx1, sy1, lines.LineEnd(l1), lines.Height(l1, s, b.Y)};
        return kGraphicOneSegment;
    }
    if (l2 == 0)
        return kGraphicOffPage;

    if (l1 == l2) {
        first = {sx1, sy1, lines.AnchorX(l1, s, b.Measure, b.X), lines.Height(l1, s, b.Y)};
        return kGraphicOneSegment;
    }
    // Over a line break: to the end of anchor 1's line, and on anchor 2's
    // line from its start.
    first = {sx1, sy1, lines.LineEnd(l1), sy1};
    second = {lines.LineStart(l2, s), lines.Height(l2, s, a.Y), lines.AnchorX(l2, s, b.Measure, b.X),
              lines.Height(l2, s, b.Y)};
    return kGraphicTwoSegments;
}

std::optional<double> GraphicBreakShare(const model::Score &score, const model::ScoreView &view,
                                        const GraphicAnchor &anchor1, const GraphicAnchor &anchor2)
{
    // Ordered as CalcGraphicSegments orders them; both ends in anchor 1's staff.
    const int staff = anchor1.Staff;
    GraphicAnchor a = anchor1;
    GraphicAnchor b = anchor2;
    if (a.Measure > b.Measure || (a.Measure == b.Measure && a.X > b.X))
        std::swap(a, b);
    const int page1 = FindMeasurePage(view, a.Measure);
    const int page2 = FindMeasurePage(view, b.Measure);
    if (page1 == 0 || page2 == 0)
        return std::nullopt;
    const int line1 = LineOfMeasureOnPage(view, page1, a.Measure);
    const int line2 = LineOfMeasureOnPage(view, page2, b.Measure);
    if (line1 == 0 || line2 == 0 || (page1 == page2 && line1 == line2))
        return std::nullopt;
    const PageLines lines1(score, view, page1);
    const PageLines lines2(score, view, page2);
    const double before =
        std::max(0.0, double(lines1.LineEnd(line1)) - lines1.AnchorX(line1, staff, a.Measure, a.X));
    const double after =
        std::max(0.0, double(lines2.AnchorX(line2, staff, b.Measure, b.X)) - lines2.LineStart(line2, staff));
    if (!(before + after > 0.0))
        return std::nullopt;
    return before / (before + after);
}

} // namespace tavrino::layout
