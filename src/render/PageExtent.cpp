#include "render/PageExtent.h"

#include <algorithm>
#include <cmath>

namespace tavrino::render {

namespace {

// Farther than any piece's ink reaches from where it is printed (a ledger
// line's print position lies 89 units above it, a stem piece's 90).
constexpr double kInkReach = 256.0;

Extent AroundPage(double size)
{
    return {-kInkReach, size + kInkReach};
}

// An index as a long long, kept well inside its range (a NaN gives 0).
long long IndexOf(double v)
{
    constexpr double kLimit = 1e15;
    if (std::isnan(v))
        return 0;
    return static_cast<long long>(std::clamp(v, -kLimit, kLimit));
}

} // namespace

Extent PageExtentY(const RenderTarget &target, const model::ScoreView &view)
{
    return AroundPage(
        std::max({double(target.ScaleHeight()), double(view.PageHeight), double(view.CanvasHeight)}));
}

Extent PageExtentX(const RenderTarget &target, const model::ScoreView &view)
{
    return AroundPage(std::max(double(target.ScaleWidth()), double(view.CanvasWidth)));
}

IndexRange IndicesWithin(double from, double stride, Extent within)
{
    if (!(stride != 0.0) || !std::isfinite(from) || !std::isfinite(stride))
        return {};
    // from + j * stride within [Low, High].
    double a = (within.Low - from) / stride;
    double b = (within.High - from) / stride;
    if (a > b)
        std::swap(a, b);
    return {IndexOf(std::ceil(a)), IndexOf(std::floor(b))};
}

IndexRange ClipIndices(long long first, long long last, double from, double stride, Extent within)
{
    const IndexRange in = IndicesWithin(from, stride, within);
    return {std::max(first, in.First), std::min(last, in.Last)};
}

} // namespace tavrino::render
