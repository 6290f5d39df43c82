#include "layout/RiseRoom.h"

#include "layout/ScaleUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrino::layout {

namespace {

const model::PageRoom *RoomOf(const model::ScoreView &view, int page)
{
    return page >= 1 ? model::ItemAt(view.PageRooms, page) : nullptr;
}

int StavesOfScore(const model::Score &score)
{
    return std::clamp<int>(std::min<int>(score.StaffDataCount, model::UpperBound(score.StaffData)), 0,
                           model::kStaffYSlots - 1);
}

bool OverlapX(const InkBox &a, const InkBox &b)
{
    return a.Right >= b.Left && a.Left <= b.Right;
}

// The ink under a band (its Low boxes), found by the span of what stands
// over the band below: kept by their left edges, the few boxes that span
// much of the line (its staff lines) apart, so that a page of many notes
// is fitted without trying every pair of boxes.
class LowInk
{
public:
    explicit LowInk(const std::vector<InkBox> &low)
    {
        for (const InkBox &b : low)
            (b.Right - b.Left > kNarrow ? wide_ : narrow_).push_back(b);
        std::sort(narrow_.begin(), narrow_.end(),
                  [](const InkBox &a, const InkBox &b) { return a.Left < b.Left; });
        for (const InkBox &b : narrow_)
            widest_ = std::max(widest_, b.Right - b.Left);
    }

    // Calls f for each box that shares some x with left..right.
    template <typename F> void Beside(double left, double right, F f) const
    {
        for (const InkBox &b : wide_)
            if (b.Right >= left && b.Left <= right)
                f(b);
        auto it = std::lower_bound(narrow_.begin(), narrow_.end(), left - widest_,
                                   [](const InkBox &b, double x) { return b.Left < x; });
        for (; it != narrow_.end() && it->Left <= right; ++it)
            if (it->Right >= left)
                f(*it);
    }

private:
    static constexpr double kNarrow = 64.0;
    std::vector<InkBox> narrow_, wide_;
    double widest_ = 0.0;
};

// Whole canvas units, up from what is needed (a need within rounding of a
// whole unit takes that unit).
int32_t UnitsUp(double need)
{
    if (!(need > 0.0))
        return 0;
    return static_cast<int32_t>(
        std::min(std::ceil(need - 1e-9), double(std::numeric_limits<int32_t>::max())));
}

} // namespace

int32_t BandDrop(const model::ScoreView &view, int page, int line, int staff)
{
    const model::PageRoom *room = RoomOf(view, page);
    if (!room || room->Drop.empty() || room->Staves < 1 || line < 1 || staff < 1)
        return 0;
    // Past the lines the room was kept for, every band keeps the last's.
    const std::size_t at = std::min(std::size_t(line - 1) * std::size_t(room->Staves) +
                                        std::size_t(std::min(staff, room->Staves) - 1),
                                    room->Drop.size() - 1);
    return room->Drop[at];
}

int32_t LineReachAbove(const model::ScoreView &view, int page, int line)
{
    const model::PageRoom *room = RoomOf(view, page);
    if (!room || line < 1 || std::size_t(line) > room->Reach.size())
        return 0;
    return room->Reach[std::size_t(line - 1)];
}

PageFit FitRisingLines(const model::Score &score, const model::ScoreView &view, int page, int lines,
                       const PageReach &reach)
{
    PageFit fit;
    fit.Lines = std::max(lines, 1);
    const int staves = StavesOfScore(score);
    const double step = view.StepHeight;
    // What stands over a band keeps a staff space of white from the ink of
    // the staff or line above it, so that it reads as its own band's; under
    // the page's top edge and the title's texts half a step will do.
    const double space = 2.0 * step;
    const double edge = 0.5 * step;
    double lineHeight = 0.0;
    for (int s = 1; s <= staves; ++s) {
        const model::ScoreStaff &st = score.StaffData[std::size_t(s)];
        lineHeight += (double(st.SpaceAbove) + st.SpaceBelow + 8) * step;
    }
    if (staves < 1 || !(lineHeight > 0.0) || lines < 1)
        return fit;
    const double top = PageTopArea(view, page);
    const double free = double(view.CanvasHeight) - top - 9.0 * step;
    // As CalcLinesPerPage counts, with the room kept so far taken off.
    auto fits = [&](int count, int32_t room) { return std::trunc((free - room) / lineHeight) >= count; };
    // The first line may move down by what the page leaves under it.
    const int32_t firstSlack = static_cast<int32_t>(std::max(std::floor(free - lineHeight), 0.0));

    auto staffOf = [&](int line, int s) -> const StaffReach * {
        if (line < 1 || std::size_t(line) > reach.Lines.size())
            return nullptr;
        const LineReach &l = reach.Lines[std::size_t(line - 1)];
        return std::size_t(s) <= l.Staves.size() && s >= 1 ? &l.Staves[std::size_t(s - 1)] : nullptr;
    };
    std::vector<LowInk> lows;
    lows.reserve(std::size_t(lines) * std::size_t(staves));
    for (int line = 1; line <= lines; ++line)
        for (int s = 1; s <= staves; ++s)
            lows.emplace_back(staffOf(line, s) ? staffOf(line, s)->Low : std::vector<InkBox>{});
    auto lowOf = [&](int line, int s) -> const LowInk & {
        return lows[std::size_t(line - 1) * std::size_t(staves) + std::size_t(s - 1)];
    };
    model::PageRoom room;
    room.Staves = staves;
    room.Drop.assign(std::size_t(lines) * std::size_t(staves), 0);
    room.Reach.assign(std::size_t(lines), 0);
    auto dropAt = [&](int line, int s) -> int32_t & {
        return room.Drop[std::size_t(line - 1) * std::size_t(staves) + std::size_t(s - 1)];
    };
    int32_t kept = 0; // the room above the band being fitted
    int held = 0;
    for (int line = 1; line <= lines; ++line) {
        int32_t lineRoom = kept;
        for (int s = 1; s <= staves; ++s) {
            double need = 0.0;
            const StaffReach *here = staffOf(line, s);
            if (here && line == 1 && s == 1) {
                // Under the page's top edge, and under the title's texts.
                for (const InkBox &over : here->Over) {
                    const double overTop = over.Top + lineRoom;
                    need = std::max(need, edge - overTop);
                    for (const InkBox &title : reach.Title)
                        if (OverlapX(title, over) && title.Top < over.Bottom)
                            need = std::max(need, title.Bottom + edge - overTop);
                }
            } else if (here) {
                // Under the staves above in the line, or the whole line
                // before: what rises over the staff clears all of their ink,
                // the staff's own ink all but what joins them to it, wherever
                // the two come within a staff space side by side.
                const int aboveLine = s > 1 ? line : line - 1;
                const int lastAbove = s > 1 ? s - 1 : staves;
                auto clear = [&](const InkBox &box, bool rises) {
                    const double boxTop = box.Top + lineRoom;
                    for (int a = 1; a <= lastAbove; ++a)
                        lowOf(aboveLine, a)
                            .Beside(box.Left - space, box.Right + space, [&](const InkBox &low) {
                                if (rises || !low.Joins)
                                    need = std::max(need, low.Bottom + dropAt(aboveLine, a) + space - boxTop);
                            });
                };
                for (const InkBox &over : here->Over)
                    clear(over, true);
                for (const InkBox &high : here->High)
                    if (!high.Joins)
                        clear(high, false);
            }
            int32_t drop = UnitsUp(need);
            if (line == 1)
                drop = std::min(drop, std::max(firstSlack - lineRoom, 0));
            lineRoom += drop;
            dropAt(line, s) = lineRoom;
        }
        // The room kept never takes a line's ink off the page's foot.
        double lowest = 0.0, lowestKept = 0.0;
        for (int s = 1; s <= staves; ++s)
            if (const StaffReach *here = staffOf(line, s))
                for (const InkBox &low : here->Low) {
                    lowest = std::max(lowest, low.Bottom);
                    lowestKept = std::max(lowestKept, low.Bottom + dropAt(line, s));
                }
        const bool inkFits = lowestKept <= std::max(double(view.CanvasHeight), lowest);
        if (line > 1 && (!fits(line, lineRoom) || !inkFits))
            break;
        kept = lineRoom;
        held = line;
        // How far what rises over the line reaches above its first band.
        const float *fixedTop = view.LineStaffY.Cell(line, 1);
        const double bandTop = (fixedTop ? *fixedTop : 0.0) + double(dropAt(line, 1));
        double highest = bandTop;
        for (int s = 1; s <= staves; ++s)
            if (const StaffReach *here = staffOf(line, s))
                for (const InkBox &over : here->Over)
                    highest = std::min(highest, over.Top + dropAt(line, s));
        room.Reach[std::size_t(line - 1)] = UnitsUp(bandTop - highest);
    }
    fit.Lines = std::max(held, 1);
    room.Drop.resize(std::size_t(fit.Lines) * std::size_t(staves));
    room.Reach.resize(std::size_t(fit.Lines));
    auto none = [](const std::vector<int32_t> &v) {
        return std::all_of(v.begin(), v.end(), [](int32_t x) { return x == 0; });
    };
    if (none(room.Drop))
        room.Drop.clear();
    if (none(room.Reach))
        room.Reach.clear();
    if (!room.Drop.empty() || !room.Reach.empty())
        fit.Room = std::move(room);
    return fit;
}

} // namespace tavrino::layout
