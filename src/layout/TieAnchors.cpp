#include "layout/TieAnchors.h"

#include "model/SymbolCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrino::layout {

namespace {

// Calls f(element, note, columns away) for each note and grace note of the
// anchor's staff and measure.
template <typename F>
void ForEachNoteNear(const model::Score &score, const GraphicAnchor &anchor, float xUnit, F f)
{
    if (!(xUnit > 0.0f) || score.ScoreData.size() < 2)
        return;
    const double column = double(anchor.X) / double(xUnit);
    // The measure's run of elements, by halving: ties are looked up one end
    // at a time over a whole score.
    const auto begin = score.ScoreData.begin() + 1;
    const auto first =
        std::lower_bound(begin, score.ScoreData.end(), anchor.Measure,
                         [](const model::ScoreElement &e, int16_t m) { return e.Measure < m; });
    const auto last = std::upper_bound(first, score.ScoreData.end(), anchor.Measure,
                                       [](int16_t m, const model::ScoreElement &e) { return m < e.Measure; });
    for (auto it = first; it != last; ++it) {
        const model::ScoreElement &el = *it;
        if (el.Kind != model::kKindNote || el.Staff != anchor.Staff)
            continue;
        const model::ScoreNote *n = model::ItemAt(score.NoteData, el.NoteIndex);
        if (n && (model::IsNoteCode(n->Code) || model::IsGraceNoteCode(n->Code)))
            f(int32_t(it - score.ScoreData.begin()), *n, std::abs(column - double(n->X)));
    }
}

// Of the heads of the notes within `reachColumns` across the anchor, the
// nearest in steps, then in columns, then the earlier element.
std::optional<AnchoredNote> NearestHead(const model::Score &score, const GraphicAnchor &anchor, float xUnit,
                                        double reachColumns)
{
    std::optional<AnchoredNote> best;
    double bestSteps = 0.0;
    double bestColumns = 0.0;
    ForEachNoteNear(score, anchor, xUnit, [&](int32_t element, const model::ScoreNote &n, double columns) {
        if (columns > reachColumns)
            return;
        auto consider = [&](int head, double step) {
            const double steps = std::abs(double(anchor.Y) - step);
            if (best && (steps > bestSteps || (steps == bestSteps && columns >= bestColumns)))
                return;
            best = AnchoredNote{element, head, float(step)};
            bestSteps = steps;
            bestColumns = columns;
        };
        consider(0, double(n.Y));
        for (int k = 0; k < model::kChordSlots && n.ChordY[std::size_t(k)] != model::kChordSlotEmpty; ++k)
            consider(k + 1, double(n.ChordY[std::size_t(k)]));
    });
    return best;
}

} // namespace

std::optional<AnchoredNote> NoteAtAnchor(const model::Score &score, const GraphicAnchor &anchor, float xUnit)
{
    return NearestHead(score, anchor, xUnit, kAnchorReachColumns);
}

std::optional<AnchoredNote> NoteNearAnchor(const model::Score &score, const GraphicAnchor &anchor,
                                           float xUnit)
{
    if (std::optional<AnchoredNote> on = NoteAtAnchor(score, anchor, xUnit))
        return on;
    double nearest = std::numeric_limits<double>::infinity();
    ForEachNoteNear(score, anchor, xUnit, [&](int32_t, const model::ScoreNote &, double columns) {
        nearest = std::min(nearest, columns);
    });
    return NearestHead(score, anchor, xUnit, nearest);
}

} // namespace tavrino::layout
