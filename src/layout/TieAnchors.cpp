#include "layout/TieAnchors.h"

#include "model/SymbolCodes.h"

#include <algorithm>
#include <cmath>

namespace tavrino::layout {

std::optional<AnchoredNote> NoteAtAnchor(const model::Score &score, const GraphicAnchor &anchor, float xUnit)
{
    if (!(xUnit > 0.0f) || score.ScoreData.size() < 2)
        return std::nullopt;
    const double column = double(anchor.X) / double(xUnit);
    // The measure's run of elements, by halving: ties are looked up one end
    // at a time over a whole score.
    const auto begin = score.ScoreData.begin() + 1;
    const auto first =
        std::lower_bound(begin, score.ScoreData.end(), anchor.Measure,
                         [](const model::ScoreElement &e, int16_t m) { return e.Measure < m; });
    const auto last = std::upper_bound(first, score.ScoreData.end(), anchor.Measure,
                                       [](int16_t m, const model::ScoreElement &e) { return m < e.Measure; });
    std::optional<AnchoredNote> best;
    double bestSteps = 0.0;
    double bestColumns = 0.0;
    for (auto it = first; it != last; ++it) {
        const model::ScoreElement &el = *it;
        if (el.Kind != model::kKindNote || el.Staff != anchor.Staff)
            continue;
        const model::ScoreNote *n = model::ItemAt(score.NoteData, el.NoteIndex);
        if (!n || !(model::IsNoteCode(n->Code) || model::IsGraceNoteCode(n->Code)))
            continue;
        const double columns = std::abs(column - double(n->X));
        if (columns > kAnchorReachColumns)
            continue;
        const int32_t element = int32_t(it - score.ScoreData.begin());
        auto consider = [&](int head, double step) {
            const double steps = std::abs(double(anchor.Y) - step);
            if (steps > kAnchorReachSteps)
                return;
            if (best && (steps > bestSteps || (steps == bestSteps && columns >= bestColumns)))
                return;
            best = AnchoredNote{element, head, float(step)};
            bestSteps = steps;
            bestColumns = columns;
        };
        consider(0, double(n->Y));
        for (int k = 0; k < model::kChordSlots && n->ChordY[std::size_t(k)] != model::kChordSlotEmpty; ++k)
            consider(k + 1, double(n->ChordY[std::size_t(k)]));
    }
    return best;
}

} // namespace tavrino::layout
