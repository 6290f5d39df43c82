#include "layout/PageFlow.h"

#include "layout/LineHeaders.h"
#include "layout/MeasureStart.h"
#include "layout/PageStrip.h"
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

int16_t MeasureChordNameRoom(const model::ScoreView &view, int measure)
{
    return measure >= 1 && std::size_t(measure) < view.ChordNameRoom.size()
               ? view.ChordNameRoom[std::size_t(measure)]
               : int16_t(0);
}

float DrawnMeasureWidth(const model::Score &score, const model::ScoreView &view, int measure)
{
    return MeasureWidth(score, measure) +
           float(MeasureContentShift(view, measure) + MeasureChordNameRoom(view, measure));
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

double LineOfMeasures::RightX(int measure, int lineLast) const
{
    if (measure >= lineLast)
        return LineRightX(score_, view_, first_, lineLast);
    return LeftX(measure) + double(DrawnMeasureWidth(score_, view_, measure)) * view_.XUnit;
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
    const double needed = double(PageTopArea(view, page)) + LinesOf(*p) * lineHeight + 9.0 * view.StepHeight;
    const double sheet = OutputPageHeight(view);
    if (!(needed > sheet) || !(sheet > 0.0))
        return 1.0;
    return sheet / needed;
}

void CalcLineStaffY(const model::Score &score, model::ScoreView &view, int page)
{
    float y = PageLinesTop(view, page);
    const int n = PageLinesDrawn(score, view, page);
    const int staves = std::min(StaffCount(score), model::kStaffYSlots - 1);
    for (int k = 1; k <= n; ++k)
        for (int s = 1; s <= staves; ++s) {
            *view.LineStaffY.Cell(k, s) = y;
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

bool LayoutPages(model::Score &score, model::ScoreView &view)
{
    auto &pages = view.PageData;
    pages.assign(2, ScorePage{});
    pages[1].LineCount = 1;
    pages[1].LineFirstMeasure[1] = 1;
    int page = 1;
    int line = 1;
    view.PageCount = 1;

    const double xUnit = view.XUnit;
    auto lineStart = [&](int m) {
        return static_cast<float>((double(SystemHeaderWidthAt(score, m)) + view.LeftMargin) * xUnit);
    };
    // Capacity depends only on whether a page is the first one.
    const int firstCapacity = FlowCapacity(score, view, 1);
    const int laterCapacity = FlowCapacity(score, view, 2);
    const float right = static_cast<float>(double(view.CanvasWidth) - double(view.TopOffset) * xUnit);

    float x = lineStart(1);
    const int lastMeasure = std::min<int>(score.MeasureCount, model::UpperBound(score.MeasureData));
    const std::vector<StoredMeasureStart> starts = StoredMeasureStarts(score, view, lastMeasure);
    view.ContentShift.assign(std::size_t(std::max(lastMeasure, 0)) + 1, 0);
    for (int m = 1; m <= lastMeasure; ++m) {
        auto &measure = score.MeasureData[static_cast<std::size_t>(m)];
        const int lineCount =
            pages[static_cast<std::size_t>(page)].LineMeasureCount[static_cast<std::size_t>(line)];
        const StoredMeasureStart &start = starts[std::size_t(m)];
        // Whether the measure fits is asked as it would stand on this line: at
        // its start while the line is empty, else inside it.
        int16_t shift = ContentShiftAt(score, m, lineCount == 0, start);
        const int16_t room = MeasureChordNameRoom(view, m);
        const float t = static_cast<float>(double(x) + (double(measure.Width) + shift + room + 0.25) * xUnit);
        const bool lineFull = lineCount >= kMaxMeasuresPerLine;
        if (right <= t || lineFull) {
            const int capacity = page == 1 ? firstCapacity : laterCapacity;
            if (line + 1 <= capacity) {
                ++line;
                ScorePage &p = pages[static_cast<std::size_t>(page)];
                p.LineCount = static_cast<uint8_t>(line);
                p.LineFirstMeasure[static_cast<std::size_t>(line)] = static_cast<int16_t>(m);
                p.LineMeasureCount[static_cast<std::size_t>(line)] = 0;
                x = lineStart(m);
                shift = ContentShiftAt(score, m, true, start);
            } else if (page < std::numeric_limits<int16_t>::max()) {
                ++page;
                line = 1;
                view.PageCount = static_cast<int16_t>(page);
                ScorePage fresh;
                fresh.LineCount = 1;
                fresh.LineFirstMeasure[1] = static_cast<int16_t>(m);
                pages.push_back(fresh);
                x = lineStart(m);
                shift = ContentShiftAt(score, m, true, start);
            }
            // With no page left to open the measure stays on the last line.
        }
        measure.PageNo = static_cast<uint8_t>(std::min(page, kMaxPageStamp));
        measure.LineNo = static_cast<uint8_t>(std::min(line, kMaxLineStamp));
        view.ContentShift[std::size_t(m)] = shift;
        x = static_cast<float>(double(x) + (double(measure.Width) + shift + room) * xUnit);
        ScorePage &p = pages[static_cast<std::size_t>(page)];
        auto &count = p.LineMeasureCount[static_cast<std::size_t>(line)];
        if (count < kMaxMeasuresPerLine)
            ++count;
        ++p.MeasureCount;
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
