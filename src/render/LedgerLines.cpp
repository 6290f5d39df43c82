#include "render/LedgerLines.h"

#include "layout/ScaleUnits.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/PageExtent.h"
#include "render/PageWalk.h"

#include <cstdint>

namespace tavrino::render {

using model::RoundHalfEven;

namespace {

const model::ScoreStaff *StaffAt(const model::Score &score, int s)
{
    return model::ItemAt(score.StaffData, s);
}

// Step sum of one staff's region, as a 16-bit sum.
int16_t RegionSteps(const model::ScoreStaff &st)
{
    return model::Saturate<int16_t>(int(st.SpaceAbove) + 8 + int(st.SpaceBelow));
}

int32_t RoundToInt(double v)
{
    return model::RoundTo<int32_t>(v);
}

// Ledger lines between the staff and a head `distance` canvas units beyond
// the outer line: one for every line the head sits on or beyond, none past
// it. The distance is taken to the nearest step first, as the pointer's
// preview places its head.
int LedgerCount(double distance, double step)
{
    const double steps = RoundHalfEven(RoundHalfEven(distance) / step);
    return steps < 2 ? 0 : int(steps) / 2;
}

void PrintLedger(RenderTarget &target, float x, double yBeforeOffset, float wider)
{
    const model::SymbolMetrics &row = model::SymbolTable(model::SymLedgerLine);
    target.CurrentX = x + row.OffsetX;
    target.CurrentY = float(yBeforeOffset + row.OffsetY);
    PrintGlyphChar(target, row.GlyphChar);
    if (wider > 0.0f) {
        target.CurrentX = x + wider + row.OffsetX;
        target.CurrentY = float(yBeforeOffset + row.OffsetY);
        PrintGlyphChar(target, row.GlyphChar);
    }
}

} // namespace

void DrawLedgerLines(RenderTarget &target, const model::Score &score, const model::ScoreView &view, int page,
                     int line, int staff, float x, float y, float wider)
{
    const int count = score.StaffDataCount;
    if (page < 1 || line < 1 || staff < 1 || staff > count || count >= int(score.StaffData.size()))
        return;
    const Colour saved = target.ForeColor;
    target.ForeColor = Rgb(0, 0, 0);
    const float step = view.StepHeight;

    double top = layout::PageLinesTop(view, page);
    if (line > 1) {
        float lineHeight = 0;
        for (int s = 1; s <= count; ++s)
            lineHeight += float(RegionSteps(*StaffAt(score, s))) * step;
        for (int l = 1; l < line; ++l)
            top += lineHeight;
    }
    const int32_t lineTop = RoundToInt(top);

    // One walk down the regions of staves 1..staff. A band above a staff,
    // from half the previous staff's space below down to the top line, takes
    // the head at once; a band below a staff, from the bottom line down to the
    // staff's space below and half the next staff's space above (twice the
    // space below the last), only when no band above matches further down.
    int32_t regionTop = lineTop;
    bool below = false;
    float belowLine = 0;
    for (int i = 1; i <= staff; ++i) {
        const model::ScoreStaff &st = *StaffAt(score, i);
        const model::ScoreStaff &before = *StaffAt(score, i - 1);
        const float bandStart = float(regionTop) - float(before.SpaceBelow) / 2.0f * step;
        const float topLine = float(regionTop) + float(st.SpaceAbove) * step;
        if (bandStart <= y && y <= topLine) {
            const int n = LedgerCount(topLine - y, step);
            const IndexRange on =
                ClipIndices(1, n, topLine - 2.0 * step - 8.0 * step, -2.0 * step, PageExtentY(target, view));
            for (long long k = on.First; k <= on.Last; ++k)
                PrintLedger(target, x, (topLine - 2.0 * step - 2.0 * step * k) - 8.0 * step, wider);
            target.ForeColor = saved;
            return;
        }
        if (!below) {
            const float half = i + 1 <= count ? float(StaffAt(score, i + 1)->SpaceAbove) / 2.0f : 0.0f;
            const float bottomLine = float(regionTop) + float(int(st.SpaceAbove) + 8) * step;
            const int m = i == count ? 2 : 1;
            const float bandEnd =
                float(regionTop) + (float(m * st.SpaceBelow + 8 + st.SpaceAbove) + half) * step;
            below = bottomLine <= y && y <= bandEnd;
            belowLine = bottomLine;
        }
        regionTop = RoundToInt(regionTop + double(RegionSteps(st)) * step);
    }
    if (below) {
        const int n = LedgerCount(y - belowLine, step);
        const IndexRange on =
            ClipIndices(1, n, belowLine - 10.0 * step, 2.0 * step, PageExtentY(target, view));
        for (long long k = on.First; k <= on.Last; ++k)
            PrintLedger(target, x, (belowLine + 2.0 * step * k) - 10.0 * step, wider);
    }
    target.ForeColor = saved;
}

void DrawLedgerLineAt(RenderTarget &target, const model::ScoreView &view, float x, double lineY)
{
    const Extent page = PageExtentY(target, view);
    if (!(lineY >= page.Low && lineY <= page.High))
        return;
    const Colour saved = target.ForeColor;
    target.ForeColor = Rgb(0, 0, 0);
    PrintLedger(target, x, lineY - 10.0 * view.StepHeight, 0.0f);
    target.ForeColor = saved;
}

} // namespace tavrino::render
