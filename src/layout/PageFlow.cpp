#include "layout/PageFlow.h"

#include "layout/ContentSpread.h"
#include "layout/LineHeaders.h"
#include "layout/MeasureStart.h"
#include "layout/PageStrip.h"
#include "layout/RiseRoom.h"
#include "layout/ScaleUnits.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tavrino::layout {

using model::ScorePage;

namespace {

const ScorePage *PageAt(const model::ScoreView &view, int page)
{
    if (page < 1 || page > view.PageCount)
        return nullptr;
    return model::ItemAt(view.PageData, page);
}

// Lines of a page that can be read: its LineCount within the line arrays.
int LinesOf(const ScorePage &p)
{
    return std::min<int>(p.LineCount, model::kPageLineSlots - 1);
}

bool LineHolds(const ScorePage &p, int k, int measure)
{
    const int first = p.LineFirstMeasure[static_cast<std::size_t>(k)];
    return first <= measure && measure <= first + p.LineMeasureCount[static_cast<std::size_t>(k)] - 1;
}

bool PageHolds(const ScorePage &p, int measure)
{
    const int first = p.LineFirstMeasure[1];
    return first <= measure && measure <= first + p.MeasureCount - 1;
}

float MeasureWidth(const model::Score &score, int measure)
{
    const model::ScoreMeasure *m = model::ItemAt(score.MeasureData, measure);
    return m ? m->Width : 0.0f;
}

int StaffCount(const model::Score &score)
{
    return std::min<int>(score.StaffDataCount, model::UpperBound(score.StaffData));
}

// Lines a page may take in the flow: what fits, within the line rows.
int FlowCapacity(const model::Score &score, const model::ScoreView &view, int page)
{
    return std::min<int>(CalcLinesPerPage(score, view, page), kMaxLinesPerPage);
}

} // namespace

int16_t HeaderWidthAt(const model::Score &score, int staff, int firstMeasure)
{
    // A staff or measure outside the grid reads as no key signature.
    const model::StaffMeasureState *cell = score.GridCell(staff, firstMeasure);
    return HeaderWidthAtMeasure(score, staff, firstMeasure, cell ? cell->KeySignature : 0);
}

int16_t SystemHeaderWidthAt(const model::Score &score, int firstMeasure)
{
    int16_t width = HeaderWidthAt(score, 1, firstMeasure);
    const int staves = StaffCount(score);
    for (int s = 2; s <= staves; ++s)
        width = std::max(width, HeaderWidthAt(score, s, firstMeasure));
    return width;
}

int16_t CalcLinesPerPage(const model::Score &score, const model::ScoreView &view, int page)
{
    const double title = PageTopArea(view, page);
    double lineHeight = 0.0;
    const int staves = StaffCount(score);
    for (int s = 1; s <= staves; ++s) {
        const auto &st = score.StaffData[static_cast<std::size_t>(s)];
        lineHeight += (double(st.SpaceAbove) + st.SpaceBelow + 8) * view.StepHeight;
    }
    if (!(lineHeight > 0.0))
        return 0;
    const double count = std::trunc((double(view.CanvasHeight) - title - 9.0 * view.StepHeight) / lineHeight);
    if (!std::isfinite(count) || count > std::numeric_limits<int16_t>::max())
        return 0;
    return count < 0 ? int16_t(0) : static_cast<int16_t>(count);
}

int32_t WholeColumns(double span, double xUnit)
{
    if (!(xUnit > 0.0))
        return 0;
    const double c = std::trunc(span / xUnit);
    if (!std::isfinite(c))
        return 0;
    return static_cast<int32_t>(std::clamp(c, -2147483648.0, 2147483647.0));
}

int32_t RemainingColumns(const model::ScoreView &view, int32_t lineColumns)
{
    const double u = view.XUnit;
    return WholeColumns(double(view.CanvasWidth) - u * lineColumns - u * view.TopOffset, u);
}

double LineEndX(const model::ScoreView &view, int32_t lineColumns)
{
    const double u = view.XUnit;
    return u * lineColumns + u * RemainingColumns(view, lineColumns);
}

int16_t CalcLineHeaderWidth(const model::Score &score, const model::ScoreView &view, int page, int /*staff*/,
                            int measure)
{
    int first = 1;
    if (const ScorePage *p = PageAt(view, page)) {
        const int lines = LinesOf(*p);
        for (int k = 1; k <= lines; ++k)
            if (LineHolds(*p, k, measure)) {
                first = p->LineFirstMeasure[static_cast<std::size_t>(k)];
                break;
            }
    }
    return SystemHeaderWidthAt(score, first);
}

int16_t MeasureContentShift(const model::ScoreView &view, int measure)
{
    return measure >= 1 && std::size_t(measure) < view.ContentShift.size()
               ? view.ContentShift[std::size_t(measure)]
               : int16_t(0);
}

float DrawnMeasureWidth(const model::Score &score, const model::ScoreView &view, int measure)
{
    return float(double(MeasureWidth(score, measure)) + MeasureContentShift(view, measure) +
                 SpreadRoom(view, measure));
}

namespace {

// The columns `columns` of measure `from` of a line and the drawn widths of
// `from` up to `to`, added as they are.
double AddMeasureWidths(const model::Score &score, const model::ScoreView &view, double columns, int from,
                        int to)
{
    for (int j = from; j < to; ++j)
        columns += double(DrawnMeasureWidth(score, view, j));
    return columns;
}

} // namespace

double MeasureColumnsInLine(const model::Score &score, const model::ScoreView &view, int lineFirst,
                            int measure)
{
    return AddMeasureWidths(score, view, 0.0, lineFirst, measure);
}

int32_t LineColumnsThrough(const model::Score &score, const model::ScoreView &view, int lineFirst,
                           int measure)
{
    return model::RoundTo<int32_t>(MeasureColumnsInLine(score, view, lineFirst, measure) +
                                   double(DrawnMeasureWidth(score, view, measure)));
}

double LineRightX(const model::Score &score, const model::ScoreView &view, int lineFirst, int lineLast)
{
    return LineEndX(view, lineLast >= lineFirst ? LineColumnsThrough(score, view, lineFirst, lineLast) : 0);
}

LineOfMeasures::LineOfMeasures(const model::Score &score, const model::ScoreView &view, int page,
                               int lineFirst)
    : score_(score), view_(view), first_(lineFirst),
      start_(double(CalcLineHeaderWidth(score, view, page, 1, lineFirst)) + view.LeftMargin),
      reached_(lineFirst)
{
}

double LineOfMeasures::LeftX(int measure) const
{
    if (measure < reached_) {
        reached_ = first_;
        columns_ = 0.0;
    }
    columns_ = AddMeasureWidths(score_, view_, columns_, reached_, measure);
    reached_ = std::max(reached_, measure);
    return (start_ + columns_) * view_.XUnit;
}

double LineOfMeasures::ContentX(int measure) const
{
    return LeftX(measure) + double(MeasureContentShift(view_, measure)) * view_.XUnit;
}

double LineOfMeasures::ColumnX(int measure, double column) const
{
    return ContentX(measure) + DrawnColumn(view_, measure, column) * view_.XUnit;
}

double LineOfMeasures::RightX(int measure, int lineLast) const
{
    if (measure >= lineLast)
        return LineRightX(score_, view_, first_, lineLast);
    return LeftX(measure) + double(DrawnMeasureWidth(score_, view_, measure)) * view_.XUnit;
}

double LineOfMeasures::HeaderLeftX() const
{
    return double(view_.LeftMargin) * view_.XUnit;
}

double LineOfMeasures::FirstReachX() const
{
    return std::min(LeftX(first_), HeaderLeftX() + HeaderInkRight(score_, first_, true) * view_.XUnit);
}

double MeasureRightX(const model::Score &score, const model::ScoreView &view, int page, int lineFirst,
                     int lineLast, int measure)
{
    return LineOfMeasures(score, view, page, lineFirst).RightX(measure, lineLast);
}

double MeasureLeftX(const model::Score &score, const model::ScoreView &view, int page, int lineFirst,
                    int measure)
{
    return LineOfMeasures(score, view, page, lineFirst).LeftX(measure);
}

double MeasureContentX(const model::Score &score, const model::ScoreView &view, int page, int lineFirst,
                       int measure)
{
    return LineOfMeasures(score, view, page, lineFirst).ContentX(measure);
}

float CalcMeasurePos(const model::Score &score, const model::ScoreView &view, int measure)
{
    if (const ScorePage *p = PageAt(view, view.CurrentPage)) {
        const int lines = LinesOf(*p);
        for (int k = 1; k <= lines; ++k)
            if (LineHolds(*p, k, measure))
                return static_cast<float>(MeasureContentX(score, view, view.CurrentPage,
                                                          p->LineFirstMeasure[static_cast<std::size_t>(k)],
                                                          measure));
    }
    return static_cast<float>(
        (double(CalcLineHeaderWidth(score, view, view.CurrentPage, 1, measure)) + view.LeftMargin) *
        view.XUnit);
}

double CalcMeasureX(const model::Score &score, const model::ScoreView &view, int measure, double column)
{
    return double(CalcMeasurePos(score, view, measure)) + DrawnColumn(view, measure, column) * view.XUnit;
}

double StoredColumnAt(const model::Score &score, const model::ScoreView &view, int measure, double x)
{
    if (!(view.XUnit > 0.0f))
        return 0.0;
    return StoredColumn(view, measure, (x - double(CalcMeasurePos(score, view, measure))) / view.XUnit);
}

float StoredCanvasX(const model::Score &score, const model::ScoreView &view, int measure, float x, float pen)
{
    if (!(SpreadRoom(view, measure) > 0.0))
        return x;
    return static_cast<float>(double(CalcMeasurePos(score, view, measure)) +
                              StoredColumnAt(score, view, measure, double(x) - pen) * view.XUnit + pen);
}

void CalcStaffY(const model::Score &score, model::ScoreView &view)
{
    view.StaffY.fill(0.0f);
    const int staves = std::min(StaffCount(score), model::kStaffYSlots - 1);
    int32_t y = 0;
    for (int s = 1; s <= staves; ++s) {
        view.StaffY[static_cast<std::size_t>(s)] = static_cast<float>(y);
        const auto &st = score.StaffData[static_cast<std::size_t>(s)];
        const float band = static_cast<float>((double(st.SpaceBelow) + 8 + st.SpaceAbove) * view.StepHeight);
        y = model::RoundTo<int32_t>(double(band) + y);
    }
}

int PageLinesDrawn(const model::Score &score, const model::ScoreView &view, int page)
{
    int n = CalcLinesPerPage(score, view, page);
    // Every line the flow put on the page gets its rows, even on a canvas
    // too low for one line, so no page reads the rows of another.
    if (const ScorePage *p = PageAt(view, page))
        n = std::max(n, LinesOf(*p));
    return std::min(n, model::kLineStaffYLines - 1);
}

double PageFitScale(const model::Score &score, const model::ScoreView &view, int page)
{
    const ScorePage *p = PageAt(view, page);
    if (!p)
        return 1.0;
    double lineHeight = 0.0;
    const int staves = StaffCount(score);
    for (int s = 1; s <= staves; ++s) {
        const auto &st = score.StaffData[static_cast<std::size_t>(s)];
        lineHeight += (double(st.SpaceAbove) + st.SpaceBelow + 8) * view.StepHeight;
    }
    // The same strip at the foot as CalcLinesPerPage keeps free.
    const double needed = double(PageTopArea(view, page)) + LinesOf(*p) * lineHeight +
                          BandDrop(view, page, LinesOf(*p), StaffCount(score)) + 9.0 * view.StepHeight;
    const double sheet = OutputPageHeight(view);
    if (!(needed > sheet) || !(sheet > 0.0))
        return 1.0;
    return sheet / needed;
}

void CalcLineStaffY(const model::Score &score, model::ScoreView &view, int page)
{
    float y = PageTopArea(view, page);
    const int n = PageLinesDrawn(score, view, page);
    const int staves = std::min(StaffCount(score), model::kStaffYSlots - 1);
    for (int k = 1; k <= n; ++k)
        for (int s = 1; s <= staves; ++s) {
            *view.LineStaffY.Cell(k, s) = static_cast<float>(double(y) + BandDrop(view, page, k, s));
            const auto &st = score.StaffData[static_cast<std::size_t>(s)];
            y = static_cast<float>(double(y) + (double(st.SpaceBelow) + 8 + st.SpaceAbove) * view.StepHeight);
        }
}

int16_t FindMeasurePage(const model::ScoreView &view, int measure)
{
    const int last = std::min<int>(view.PageCount, model::UpperBound(view.PageData));
    for (int p = 1; p <= last; ++p)
        if (PageHolds(view.PageData[static_cast<std::size_t>(p)], measure))
            return static_cast<int16_t>(p);
    return 0;
}

PageLine FindMeasurePageLine(const model::ScoreView &view, int measure)
{
    const int16_t page = FindMeasurePage(view, measure);
    if (page == 0)
        return {};
    const ScorePage &p = view.PageData[static_cast<std::size_t>(page)];
    const int lines = LinesOf(p);
    for (int k = 1; k <= lines; ++k)
        if (LineHolds(p, k, measure))
            return {page, static_cast<int16_t>(k)};
    return {page, 0};
}

int LineOfMeasureOnPage(const model::ScoreView &view, int page, int measure)
{
    const ScorePage *p = PageAt(view, page);
    if (!p)
        return 0;
    const int lines = LinesOf(*p);
    const int last = p->LineFirstMeasure[1] + p->MeasureCount - 1;
    for (int k = 1; k <= lines; ++k) {
        const int first = p->LineFirstMeasure[static_cast<std::size_t>(k)];
        const int end = k < lines ? p->LineFirstMeasure[static_cast<std::size_t>(k + 1)] - 1 : last;
        if (first <= measure && measure <= end)
            return k;
    }
    return 0;
}

namespace {

// A line of measures as the flow cuts the score: where it begins and how
// many measures it holds.
struct FlowLine
{
    int First = 0;
    int Count = 0;
};

// What of their names' room measures first..last, on one line of
// `columns` columns, take where each takes alike (model::NameSpread's
// Blend and Share): all of it where it fits, else less white between their
// names, else a share of the least white; none where the line does not hold
// them as stored. `shift`: the content shift of `last`, the others' as the
// flow noted them.
struct LineTake
{
    double Blend = 1.0;
    double Share = 1.0;
};
std::optional<LineTake> LineBlend(const model::Score &score, const model::ScoreView &view, int first,
                                  int last, int16_t shift, double columns)
{
    double fixed = 0.0, least = 0.0, more = 0.0;
    for (int k = first; k <= last; ++k) {
        const model::NameSpread &s = view.NameSpreads[std::size_t(k)];
        fixed += double(score.MeasureData[std::size_t(k)].Width) +
                 (k < last ? view.ContentShift[std::size_t(k)] : shift) +
                 (k < last && s.TailTaken ? TailRoom(s) : 0.0);
        least += LeastRoom(s);
        more += InnerRoom(s) - LeastRoom(s);
    }
    if (fixed > columns + 1e-9)
        return std::nullopt;
    const double room = std::max(columns - 1e-3 - fixed, 0.0);
    if (room < least)
        return LineTake{0.0, room / least};
    return LineTake{more > 0.0 ? std::min((room - least) / more, 1.0) : 1.0, 1.0};
}

// Cuts the score into lines against the canvas' width, measure by measure,
// and notes each measure's content shift and what it takes of the spread its
// chord names ask (ScoreView::NameSpreads). A measure opens a new line where
// it does not fit on the one begun, where the names over it would pass the
// page's edge as the line's last measure, or where that line holds the most
// a line may; a line's measures never depend on the page it stands on. The
// names' spread never takes a measure past its line: a measure opening a
// line takes of it what the line holds, and the score's last measure, rather
// than stand alone, stays on its line where that holds it as stored, the
// names of the line's measures taking what room is left. The room for the
// next measure's first names is taken only where that measure follows on
// the line.
std::vector<FlowLine> CutLines(model::Score &score, model::ScoreView &view)
{
    const double xUnit = view.XUnit;
    auto lineStart = [&](int m) {
        return static_cast<float>((double(SystemHeaderWidthAt(score, m)) + view.LeftMargin) * xUnit);
    };
    const float right = static_cast<float>(double(view.CanvasWidth) - double(view.TopOffset) * xUnit);
    const double namesLimit = NamesRightLimit(view);
    // Where the staff lines of every line end (LineEndX).
    const double staffEnd = LineEndX(view, 0);
    std::vector<FlowLine> lines{{1, 0}};
    float x = lineStart(1);
    // Whether a measure of the line begun is drawn wider for names: its
    // measures then end by the staff's end, whatever fraction of a column
    // the room leaves them at.
    bool spreadLine = false;
    const int lastMeasure = std::min<int>(score.MeasureCount, model::UpperBound(score.MeasureData));
    const std::vector<StoredMeasureStart> starts = StoredMeasureStarts(score, view, lastMeasure);
    view.ContentShift.assign(std::size_t(std::max(lastMeasure, 0)) + 1, 0);
    view.NameSpreads.resize(std::size_t(std::max(lastMeasure, 0)) + 1);
    auto spreadOf = [&](int m) -> model::NameSpread & { return view.NameSpreads[std::size_t(m)]; };
    for (int m = 1; m <= lastMeasure; ++m) {
        const auto &measure = score.MeasureData[static_cast<std::size_t>(m)];
        const int lineCount = lines.back().Count;
        const StoredMeasureStart &start = starts[std::size_t(m)];
        model::NameSpread &spread = spreadOf(m);
        const double inner = InnerRoom(spread);
        // Whether the measure fits is asked as it would stand on this line: at
        // its start while the line is empty, else inside it.
        int16_t shift = ContentShiftAt(score, m, lineCount == 0, start);
        auto endsAt = [&](double room) {
            return static_cast<float>(double(x) + (double(measure.Width) + shift + room + 0.25) * xUnit);
        };
        // A measure wider than a line by its stored width opens a new line
        // even from an empty one; its names' room never does. On a line
        // with such room it ends by the staff's end.
        auto fits = [&](double room) {
            return endsAt(room) < right &&
                   (!(room > 0.0 || spreadLine) ||
                    double(x) + (double(measure.Width) + shift + room) * xUnit <= staffEnd);
        };
        bool opens = lineCount > 0
                         ? !fits(inner) || double(x) + (shift + double(spread.Reach)) * xUnit > namesLimit
                         : !fits(0.0);
        // The score's last measure stays on the line begun where the line
        // holds it as stored: on a line of its own it would stand alone,
        // drawn on to the staff's end, its beats crowded at its start. It
        // takes what room is left after the measures before it, or where
        // there is none, they all take alike what the line holds.
        std::optional<LineTake> kept;
        if (opens && lineCount > 0 && lineCount < kMaxMeasuresPerLine && m == lastMeasure) {
            if (fits(0.0))
                opens = false;
            else
                kept = LineBlend(score, view, lines.back().First, m, shift,
                                 std::min((double(right) - lineStart(lines.back().First)) / xUnit - 0.25,
                                          (staffEnd - lineStart(lines.back().First)) / xUnit));
        }
        if (kept) {
            opens = false;
            x = lineStart(lines.back().First);
            for (int k = lines.back().First; k < m; ++k) {
                spreadOf(k).Blend = static_cast<float>(kept->Blend);
                spreadOf(k).Share = static_cast<float>(kept->Share);
                x = static_cast<float>(
                    double(x) +
                    (double(score.MeasureData[std::size_t(k)].Width) + view.ContentShift[std::size_t(k)]) *
                        xUnit +
                    SpreadRoom(view, k) * xUnit);
            }
        }
        if (opens || lineCount >= kMaxMeasuresPerLine) {
            if (lineCount > 0)
                spreadOf(m - 1).TailTaken = false;
            lines.push_back({m, 0});
            x = lineStart(m);
            shift = ContentShiftAt(score, m, true, start);
            spreadLine = false;
        }
        view.ContentShift[std::size_t(m)] = shift;
        // What of the names' room the line holds: all of it, or where the
        // line is shorter, less white between the names (Blend), and only
        // where not even the least white fits, a share of that.
        spread.Blend = kept ? static_cast<float>(kept->Blend) : 1.0f;
        spread.Share = kept ? static_cast<float>(kept->Share) : 1.0f;
        if (inner > 0.0 && !kept) {
            const double room = std::min((double(right) - x) / xUnit - 0.25, (staffEnd - x) / xUnit) -
                                double(measure.Width) - shift - 1e-3;
            if (room < inner) {
                const double held = std::max(std::floor(room / kSpreadStep) * kSpreadStep, 0.0);
                const double least = std::min(LeastRoom(spread), inner);
                if (held >= least)
                    spread.Blend = static_cast<float>(std::clamp((held - least) / (inner - least), 0.0, 1.0));
                else {
                    spread.Blend = 0.0f;
                    spread.Share = static_cast<float>(std::clamp(held / least, 0.0, 1.0));
                }
            }
        }
        spread.TailTaken = m < lastMeasure && TailRoom(spread) > 0.0;
        x = static_cast<float>(double(x) + (double(measure.Width) + shift) * xUnit +
                               SpreadRoom(view, m) * xUnit);
        spreadLine = spreadLine || SpreadRoom(view, m) > 0.0;
        ++lines.back().Count;
    }
    return lines;
}

// Puts lines from..from + count - 1 on the page.
void SetPageLines(ScorePage &page, const std::vector<FlowLine> &lines, std::size_t from, int count)
{
    page = ScorePage{};
    page.LineCount = static_cast<uint8_t>(count);
    int measures = 0;
    for (int k = 1; k <= count; ++k) {
        const FlowLine &line = lines[from + std::size_t(k - 1)];
        page.LineFirstMeasure[std::size_t(k)] = static_cast<int16_t>(line.First);
        page.LineMeasureCount[std::size_t(k)] =
            static_cast<uint8_t>(std::min(line.Count, kMaxMeasuresPerLine));
        measures += line.Count;
    }
    page.MeasureCount = model::Saturate<int16_t>(measures);
}

} // namespace

bool LayoutPages(model::Score &score, model::ScoreView &view, RiseMeasure *rises)
{
    const std::vector<FlowLine> lines = CutLines(score, view);
    auto &pages = view.PageData;
    pages.assign(2, ScorePage{});
    view.PageRooms.clear();
    // Capacity without rises depends only on whether a page is the first one.
    const int firstCapacity = std::max(FlowCapacity(score, view, 1), 1);
    const int laterCapacity = std::max(FlowCapacity(score, view, 2), 1);
    std::size_t next = 0;
    int page = 1;
    for (;;) {
        view.PageCount = static_cast<int16_t>(page);
        int count = static_cast<int>(std::min<std::size_t>(
            std::size_t(page == 1 ? firstCapacity : laterCapacity), lines.size() - next));
        ScorePage &p = pages[static_cast<std::size_t>(page)];
        SetPageLines(p, lines, next, count);
        // What rises over the page's lines may take room between them: the
        // page then holds the lines that still fit.
        if (rises)
            if (const std::optional<PageReach> reach = rises->Measure(score, view, page)) {
                PageFit fit = FitRisingLines(score, view, page, count, *reach);
                if (fit.Lines != count) {
                    count = fit.Lines;
                    SetPageLines(pages[static_cast<std::size_t>(page)], lines, next, count);
                }
                if (!fit.Room.Drop.empty() || !fit.Room.Reach.empty()) {
                    view.PageRooms.resize(std::size_t(page) + 1);
                    view.PageRooms[std::size_t(page)] = std::move(fit.Room);
                }
            }
        next += std::size_t(count);
        if (next >= lines.size())
            break;
        if (page >= std::numeric_limits<int16_t>::max()) {
            // With no page left to open the measures stay on the last line.
            ScorePage &last = pages[static_cast<std::size_t>(page)];
            auto &lastCount = last.LineMeasureCount[std::size_t(last.LineCount)];
            int measures = last.MeasureCount;
            for (; next < lines.size(); ++next) {
                lastCount =
                    static_cast<uint8_t>(std::min(lastCount + lines[next].Count, kMaxMeasuresPerLine));
                measures += lines[next].Count;
            }
            last.MeasureCount = model::Saturate<int16_t>(measures);
            break;
        }
        ++page;
        pages.push_back(ScorePage{});
    }
    // Every measure's page and line, as the pages hold them.
    for (int pg = 1; pg <= view.PageCount; ++pg) {
        const ScorePage &p = pages[static_cast<std::size_t>(pg)];
        const int first = p.LineFirstMeasure[1];
        const int last = std::min<int>(first + p.MeasureCount - 1, model::UpperBound(score.MeasureData));
        int line = 1;
        for (int m = std::max(first, 1); m <= last; ++m) {
            while (line < p.LineCount && m >= p.LineFirstMeasure[std::size_t(line + 1)] &&
                   p.LineMeasureCount[std::size_t(line + 1)] > 0)
                ++line;
            model::ScoreMeasure &measure = score.MeasureData[static_cast<std::size_t>(m)];
            measure.PageNo = static_cast<uint8_t>(std::min(pg, kMaxPageStamp));
            measure.LineNo = static_cast<uint8_t>(std::min(line, kMaxLineStamp));
        }
    }

    // A layout with fewer pages must not leave the view on a page that is
    // gone: PageData ends at PageCount.
    const int16_t oldPage = view.CurrentPage;
    const int16_t oldFirst = view.FirstPageButton;
    view.CurrentPage = std::clamp<int16_t>(view.CurrentPage, 1, view.PageCount);
    view.FirstPageButton = std::clamp<int16_t>(view.FirstPageButton, 1, view.PageCount);
    if (view.CurrentPage < view.FirstPageButton ||
        view.CurrentPage > view.FirstPageButton + model::kPageButtons - 1)
        if (view.CurrentPage != oldPage)
            view.FirstPageButton = view.CurrentPage;
    RefreshPageButtons(view);
    if (view.CurrentPage != oldPage || view.FirstPageButton != oldFirst) {
        const int button = view.CurrentPage - view.FirstPageButton + 1;
        view.PageStrip.CheckedButton = (button >= 1 && button <= model::kPageButtons) ? button : 1;
    }

    model::ResetToSpare(view.HeaderObj);
    model::ResetToSpare(view.HeaderSym);
    return view.CurrentPage != oldPage;
}

} // namespace tavrino::layout
