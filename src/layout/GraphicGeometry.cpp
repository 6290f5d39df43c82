#include "layout/GraphicGeometry.h"

#include "layout/MeasureStart.h"
#include "layout/PageFlow.h"

#include <algorithm>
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

    // Where a graphic continued from the line before starts: where the
    // line's content begins.
    float ContentStart(int line, int staff) const
    {
        return static_cast<float>(double(LineStart(line, staff)) +
                                  LineContentColumn(score_, FirstOfLine(line)) * view_.XUnit);
    }

    float MeasureLeft(int line, int measure) const
    {
        return static_cast<float>(MeasureLeftX(score_, view_, page_, FirstOfLine(line), measure));
    }

    // Anchors lie in the measure's content, which its content shift moves
    // and its names' spread spreads.
    float AnchorX(int line, int /*staff*/, int measure, float x) const
    {
        if (!(view_.XUnit > 0.0f))
            return static_cast<float>(MeasureContentX(score_, view_, page_, FirstOfLine(line), measure) + x);
        return static_cast<float>(LineOfMeasures(score_, view_, page_, FirstOfLine(line))
                                      .ColumnX(measure, double(x) / view_.XUnit));
    }

    // Where the line's staff lines and closing bar end, as the page frame
    // lays the line's measures.
    float LineEnd(int line) const
    {
        const int first = FirstOfLine(line);
        const int count = data_.LineMeasureCount[static_cast<std::size_t>(line)];
        const int32_t columns = count > 0 ? LineColumnsThrough(score_, view_, first, first + count - 1) : 0;
        return static_cast<float>(LineEndX(view_, columns));
    }

    float Height(int line, int staff, float y) const
    {
        const model::ScoreStaff *st = model::ItemAt(score_.StaffData, staff);
        const int16_t reference = static_cast<int16_t>((st ? st->SpaceAbove : 0) + 10);
        const float *top = view_.LineStaffY.Cell(line, staff);
        return static_cast<float>(double(top ? *top : 0.0f) + (double(reference) + y) * view_.StepHeight);
    }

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

// Puts the earlier anchor first; the staves stay with their arguments.
void OrderAnchors(GraphicAnchor &a, GraphicAnchor &b)
{
    if (a.Measure > b.Measure) {
        std::swap(a.Measure, b.Measure);
        std::swap(a.X, b.X);
        std::swap(a.Y, b.Y);
    } else if (a.Measure == b.Measure && a.X > b.X) {
        std::swap(a.X, b.X);
    }
}

} // namespace

int16_t CalcGraphicSegments(int16_t mode, const model::Score &score, model::ScoreView &view, int page,
                            GraphicAnchor &anchor1, GraphicAnchor &anchor2, GraphicSegment &first,
                            GraphicSegment &second)
{
    GraphicAnchor a = anchor1;
    GraphicAnchor b = anchor2;
    OrderAnchors(a, b);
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
    // line from where its content starts.
    first = {sx1, sy1, lines.LineEnd(l1), sy1};
    const float x2 = lines.AnchorX(l2, s, b.Measure, b.X);
    second = {std::min(lines.ContentStart(l2, s), x2), lines.Height(l2, s, a.Y), x2,
              lines.Height(l2, s, b.Y)};
    return kGraphicTwoSegments;
}

std::vector<GraphicPiece> CalcGraphicPieces(const model::Score &score, model::ScoreView &view, int page,
                                            const GraphicAnchor &anchor1, const GraphicAnchor &anchor2,
                                            bool breakAtKeyHeaders)
{
    GraphicAnchor a = anchor1;
    GraphicAnchor b = anchor2;
    OrderAnchors(a, b);
    std::vector<GraphicPiece> pieces;
    const int pages = std::min<int>(view.PageCount, static_cast<int>(view.PageData.size()) - 1);
    if (page < 1 || page > pages)
        return pieces;
    const int firstPage = FindMeasurePage(view, a.Measure);
    if (firstPage == 0 || firstPage > page)
        return pieces;
    const int endPage = FindMeasurePage(view, b.Measure);
    // Ending beyond the score: on to the last page.
    const int lastPage = endPage == 0 ? pages : endPage;
    if (page > lastPage)
        return pieces;

    // The extent of the graphic on every line it passes through, on every
    // page: each piece takes an equal share of the whole, so that a hairpin's
    // continuation still opens as much as its first piece did, however long
    // each is.
    struct Span
    {
        int Page, Line;
        float X1, X2;
        bool FromA, ToB;
    };
    std::vector<Span> spans;
    const int s = a.Staff;
    for (int p = firstPage; p <= lastPage; ++p) {
        const PageLines lines(score, view, p);
        const model::ScorePage &data = view.PageData[static_cast<std::size_t>(p)];
        const int lineCount = std::min<int>(data.LineCount, model::kPageLineSlots - 1);
        for (int l = 1; l <= lineCount; ++l) {
            const int first = lines.FirstOfLine(l);
            const int last = first + data.LineMeasureCount[static_cast<std::size_t>(l)] - 1;
            if (last < a.Measure || first > b.Measure)
                continue;
            const bool fromA = a.Measure >= first;
            const bool toB = b.Measure <= last;
            const float x2 = toB ? lines.AnchorX(l, s, b.Measure, b.X) : lines.LineEnd(l);
            // A piece never runs backwards from the line's content to an end
            // before it.
            float x1 = fromA ? lines.AnchorX(l, s, a.Measure, a.X) : std::min(lines.ContentStart(l, s), x2);
            bool from = fromA;
            // Past each key-change header inside the line between its ends.
            for (int m = std::max(a.Measure + 1, first + 1);
                 breakAtKeyHeaders && m <= std::min<int>(b.Measure, last); ++m) {
                const double column = KeyHeaderContentColumn(score, m);
                if (column <= 0.0)
                    continue;
                const float bar = lines.MeasureLeft(l, m);
                if (bar > x1) {
                    spans.push_back({p, l, x1, bar, from, false});
                    from = false;
                }
                x1 = std::max(x1, std::min(static_cast<float>(double(bar) + column * view.XUnit), x2));
            }
            // An end on the header itself leaves nothing after it.
            if (from || x1 < x2 || spans.empty() || spans.back().Page != p || spans.back().Line != l)
                spans.push_back({p, l, x1, x2, from, toB});
        }
    }
    CalcLineStaffY(score, view, page);
    const PageLines lines(score, view, page);
    const double shares = double(spans.size());
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const Span &sp = spans[k];
        if (sp.Page != page)
            continue;
        GraphicPiece piece;
        const float y1 = lines.Height(sp.Line, s, a.Y);
        piece.Segment = {sp.X1, y1, sp.X2, sp.ToB ? lines.Height(sp.Line, s, b.Y) : y1};
        piece.From = double(k) / shares;
        piece.To = double(k + 1) / shares;
        piece.FromAnchor1 = sp.FromA;
        piece.ToAnchor2 = sp.ToB;
        piece.Line = sp.Line;
        pieces.push_back(piece);
    }
    return pieces;
}

} // namespace tavrino::layout
