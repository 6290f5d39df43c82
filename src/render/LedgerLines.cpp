#include "render/LedgerLines.h"

#include "layout/ChordHeads.h"
#include "layout/RiseRoom.h"
#include "layout/ScaleUnits.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/MusicGlyphs.h"
#include "render/PageExtent.h"
#include "render/PageWalk.h"

#include <QRectF>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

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

// The gap kept between the ledger lines of heads side by side, in steps.
constexpr double kLedgerGapSteps = 1.0;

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

// A ledger line at canvas height lineY of a head at x (`wider` than a
// filled one), reaching no further than the heads beside it allow.
void PrintLedgerBeside(RenderTarget &target, const model::ScoreView &view, float x, double lineY, float wider,
                       bool above, const LedgerNeighbours *beside)
{
    const double yBeforeOffset = lineY - 10.0 * view.StepHeight;
    const model::SymbolMetrics &row = model::SymbolTable(model::SymLedgerLine);
    const std::optional<QRectF> ink = beside ? beside->LedgerInk() : std::nullopt;
    if (!ink) {
        PrintLedger(target, x, yBeforeOffset, wider);
        return;
    }
    const double k = target.FontSizeUnits() / MusicGlyphs::DesignEm;
    const double gx = double(x) + row.OffsetX, gy = yBeforeOffset + row.OffsetY;
    const double inkLeft = gx + ink->left() * k, inkRight = gx + ink->right() * k + wider;
    const double head = double(layout::kHeadWidthSteps) * view.StepHeight + wider;
    const auto [left, right] = beside->Reach(x, x + head, lineY, above);
    if (left <= inkLeft && right >= inkRight) {
        PrintLedger(target, x, yBeforeOffset, wider);
        return;
    }
    target.Line(float(std::max(left, inkLeft)), float(gy + ink->top() * k), float(std::min(right, inkRight)),
                float(gy + ink->bottom() * k), Rgb(0, 0, 0), LineShape::GlyphBox);
}

} // namespace

LedgerNeighbours::LedgerNeighbours(Gather gather, double step) : gather_(std::move(gather)), step_(step) {}

const std::optional<QRectF> &LedgerNeighbours::LedgerInk() const
{
    if (!inkKnown_) {
        inkKnown_ = true;
        ink_ = MusicGlyphs::Instance().InkBox(
            model::GlyphUnit(model::SymbolTable(model::SymLedgerLine).GlyphChar));
    }
    return ink_;
}

std::pair<double, double> LedgerNeighbours::Reach(double left, double right, double lineY, bool above) const
{
    if (!gathered_) {
        gathered_ = true;
        if (gather_)
            heads_ = gather_();
        std::sort(heads_.begin(), heads_.end(),
                  [](const LedgerHead &a, const LedgerHead &b) { return a.Left < b.Left; });
        for (const LedgerHead &h : heads_)
            widest_ = std::max(widest_, h.Right - h.Left);
    }
    const double gap = kLedgerGapSteps * step_;
    // A head has a line at lineY when it stands on it or beyond it.
    auto hasLine = [&](const LedgerHead &h) {
        return above ? h.Top <= lineY + 0.5 * step_ : h.Bottom >= lineY - 0.5 * step_;
    };
    // Only heads within a few head widths can come near the line.
    const double near = 4.0 * (right - left) + widest_ + gap;
    double leftNeighbour = -std::numeric_limits<double>::infinity();
    double rightNeighbour = std::numeric_limits<double>::infinity();
    auto from = std::lower_bound(heads_.begin(), heads_.end(), left - near - widest_,
                                 [](const LedgerHead &h, double v) { return h.Left < v; });
    for (auto it = from; it != heads_.end() && it->Left <= right + near; ++it) {
        if (!hasLine(*it))
            continue;
        if (it->Right <= left + 1e-6)
            leftNeighbour = std::max(leftNeighbour, it->Right);
        else if (it->Left >= right - 1e-6)
            rightNeighbour = std::min(rightNeighbour, it->Left);
    }
    // Halfway between the heads, half the gap short, never inside the head.
    const double reachLeft = std::min(left, (leftNeighbour + left) / 2.0 + gap / 2.0);
    const double reachRight = std::max(right, (right + rightNeighbour) / 2.0 - gap / 2.0);
    return {reachLeft, reachRight};
}

void DrawLedgerLines(RenderTarget &target, const model::Score &score, const model::ScoreView &view, int page,
                     int line, int staff, float x, float y, float wider, const LedgerNeighbours *beside)
{
    const int count = score.StaffDataCount;
    if (page < 1 || line < 1 || staff < 1 || staff > count || count >= int(score.StaffData.size()))
        return;
    const Colour saved = target.ForeColor;
    target.ForeColor = Rgb(0, 0, 0);
    const float step = view.StepHeight;

    double top = layout::PageTopArea(view, page);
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
    // The band above the head's own staff reaches up to the bottom line of
    // the staff above it (of the line before's last staff): a head written
    // anywhere between the two takes its ledger lines from its own staff, so
    // that it reads in its own clef and the staves move apart for it as for
    // all of their ink. Each staff stands lower by the room the flow keeps
    // above it.
    int32_t regionTop = lineTop;
    int32_t dropBefore = line > 1 ? layout::BandDrop(view, page, line - 1, count) : 0;
    bool below = false;
    float belowLine = 0;
    for (int i = 1; i <= staff; ++i) {
        const model::ScoreStaff &st = *StaffAt(score, i);
        const int upper = i > 1 ? i - 1 : line > 1 ? count : 0;
        const model::ScoreStaff &before = *StaffAt(score, i == staff ? upper : i - 1);
        const float reach = i == staff && upper > 0 ? 1.0f : 0.5f;
        const int32_t drop = layout::BandDrop(view, page, line, i);
        const float bandStart = float(regionTop + dropBefore) - float(before.SpaceBelow) * reach * step;
        const float topLine = float(regionTop + drop) + float(st.SpaceAbove) * step;
        if (bandStart <= y && y <= topLine) {
            const int n = LedgerCount(topLine - y, step);
            const IndexRange on =
                ClipIndices(1, n, topLine - 2.0 * step - 8.0 * step, -2.0 * step, PageExtentY(target, view));
            for (long long k = on.First; k <= on.Last; ++k)
                PrintLedgerBeside(target, view, x, topLine - 2.0 * step * k, wider, true, beside);
            target.ForeColor = saved;
            return;
        }
        if (!below) {
            const float half = i + 1 <= count ? float(StaffAt(score, i + 1)->SpaceAbove) / 2.0f : 0.0f;
            const float bottomLine = float(regionTop + drop) + float(int(st.SpaceAbove) + 8) * step;
            const int m = i == count ? 2 : 1;
            const float bandEnd =
                float(regionTop + drop) + (float(m * st.SpaceBelow + 8 + st.SpaceAbove) + half) * step;
            below = bottomLine <= y && y <= bandEnd;
            belowLine = bottomLine;
        }
        regionTop = RoundToInt(regionTop + double(RegionSteps(st)) * step);
        dropBefore = drop;
    }
    if (below) {
        const int n = LedgerCount(y - belowLine, step);
        const IndexRange on =
            ClipIndices(1, n, belowLine - 10.0 * step, 2.0 * step, PageExtentY(target, view));
        for (long long k = on.First; k <= on.Last; ++k)
            PrintLedgerBeside(target, view, x, belowLine + 2.0 * step * k, wider, false, beside);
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
