/*
 * Maps a stored column to where it is drawn through the measure's NameSpread, and back. The spread
 * is a list of points At, with the rooms Inner, Least and Tail asked at each. At each point the
 * content moves right by the extra that ExtraAt blends from those rooms. Between points the extra
 * is interpolated linearly, and before the first point or after the last it stays constant.
 * StoredColumn retraces DrawnColumn's segments in drawn coordinates.
 */
#include "layout/ContentSpread.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavrino::layout {

namespace {

const model::NameSpread *SpreadOf(const model::ScoreView &view, int measure)
{
    // Measure 0, measures out of range and spreads whose arrays differ in length have no spread,
    // so callers draw the content as stored.
    if (measure < 1 || std::size_t(measure) >= view.NameSpreads.size())
        return nullptr;
    const model::NameSpread &s = view.NameSpreads[std::size_t(measure)];
    if (s.At.empty() || s.Inner.size() != s.At.size() || s.Least.size() != s.At.size() ||
        s.Tail.size() != s.At.size())
        return nullptr;
    return &s;
}

// The extra columns the content stands right at point k, as the flow took
// the spread.
double ExtraAt(const model::NameSpread &s, std::size_t k)
{
    // Blend picks between the least and the full room: Least 1, Inner 3 and Blend 0.5 give 2,
    // Share 0.5 makes that 1, and a taken Tail of 0.25 makes 1.25.
    const double own = double(s.Least[k]) + double(s.Blend) * (double(s.Inner[k]) - double(s.Least[k]));
    return double(s.Share) * own + (s.TailTaken ? double(s.Tail[k]) : 0.0);
}

} // namespace

double DrawnColumn(const model::ScoreView &view, int measure, double x)
{
    const model::NameSpread *s = SpreadOf(view, measure);
    if (!s || !std::isfinite(x))
        return x;
    const std::size_t n = s->At.size();
    if (x <= s->At[0])
        return x + ExtraAt(*s, 0);
    for (std::size_t k = 1; k < n; ++k)
        if (x <= s->At[k]) {
            // Points at 2 and 4 with extras 0.5 and 1.5 draw x = 3 at 3 + 0.5 + 0.5 = 4.
            const double a = s->At[k - 1], b = s->At[k];
            const double ea = ExtraAt(*s, k - 1), eb = ExtraAt(*s, k);
            // Coinciding points take the later point's extra rather than divide by zero.
            const double t = b > a ? (x - a) / (b - a) : 1.0;
            return x + ea + (eb - ea) * t;
        }
    return x + ExtraAt(*s, n - 1);
}

double StoredColumn(const model::ScoreView &view, int measure, double drawn)
{
    const model::NameSpread *s = SpreadOf(view, measure);
    if (!s || !std::isfinite(drawn))
        return drawn;
    const std::size_t n = s->At.size();
    if (drawn <= s->At[0] + ExtraAt(*s, 0))
        return drawn - ExtraAt(*s, 0);
    for (std::size_t k = 1; k < n; ++k) {
        const double a = s->At[k - 1], b = s->At[k];
        // In the example above, drawn 4 lies between 2.5 and 5.5 and maps back to 3.
        const double da = a + ExtraAt(*s, k - 1), db = b + ExtraAt(*s, k);
        if (drawn <= db)
            return db > da ? a + (b - a) * (drawn - da) / (db - da) : b;
    }
    return drawn - ExtraAt(*s, n - 1);
}

double SpreadRoom(const model::ScoreView &view, int measure)
{
    const model::NameSpread *s = SpreadOf(view, measure);
    // The last point's extra is how much wider the whole measure is drawn.
    return s ? ExtraAt(*s, s->At.size() - 1) : 0.0;
}

double InnerRoom(const model::NameSpread &spread)
{
    // The last entry is the room at the measure's end; an empty spread asks none.
    return spread.Inner.empty() ? 0.0 : double(spread.Inner.back());
}

double LeastRoom(const model::NameSpread &spread)
{
    return spread.Least.empty() ? 0.0 : double(spread.Least.back());
}

double TailRoom(const model::NameSpread &spread)
{
    return spread.Tail.empty() ? 0.0 : double(spread.Tail.back());
}

double NamesRightLimit(const model::ScoreView &view)
{
    return double(view.CanvasWidth) - 2.0 * view.StepHeight;
}

} // namespace tavrino::layout
