#include "layout/TieAnchors.h"

#include "layout/ChordHeads.h"
#include "layout/MeasureStart.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tavrino::layout {

namespace {

// A step is an eighth of a column at every zoom (layout/ScaleUnits.cpp).
constexpr double kStepsPerColumn = 8.0;

// Calls f(element, head, step, columns away) for each head of each note and
// grace note of the anchor's staff and measure, the columns counted from the
// middle of the head as the page draws it: a head beside the stem on the
// other side stands a head's width further on.
template <typename F>
void ForEachHeadNear(const model::Score &score, const GraphicAnchor &anchor, float xUnit, F f)
{
    if (!(xUnit > 0.0f) || score.ScoreData.size() < 2)
        return;
    // An end left of its measure's first place, over a header or by the bar
    // line, lies at that place, as a click there does: the curve drawn from
    // there reaches the note standing at it.
    double column = double(anchor.X) / double(xUnit);
    if (column < kContentClearance)
        column = std::max(column, FirstPlaceColumn(score, anchor.Measure));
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
        if (!n || !(model::IsNoteCode(n->Code) || model::IsGraceNoteCode(n->Code)))
            continue;
        const int32_t element = int32_t(it - score.ScoreData.begin());
        const bool up = HeadsStemUp(n->Code, StemDrawnUp(score, element));
        const ChordHeads heads = PlaceChordHeads(*n, up);
        const double width = double(HeadWidth(n->Code, 1.0f)) / kStepsPerColumn;
        for (int h = 0; h < heads.Count; ++h) {
            const double aside = heads.Displaced[std::size_t(h)] ? (up ? width : -width) : 0.0;
            const double middle = double(n->X) + aside + width / 2.0;
            const double step = h == 0 ? double(n->Y) : double(n->ChordY[std::size_t(h - 1)]);
            f(element, h, step, std::abs(column - middle));
        }
    }
}

// Of the heads within `reachColumns` across the anchor, the nearest in
// steps, then in columns, then the earlier element.
std::optional<AnchoredNote> NearestHead(const model::Score &score, const GraphicAnchor &anchor, float xUnit,
                                        double reachColumns)
{
    std::optional<AnchoredNote> best;
    double bestSteps = 0.0;
    double bestColumns = 0.0;
    ForEachHeadNear(score, anchor, xUnit, [&](int32_t element, int head, double step, double columns) {
        if (columns > reachColumns)
            return;
        const double steps = std::abs(double(anchor.Y) - step);
        if (best && (steps > bestSteps || (steps == bestSteps && columns >= bestColumns)))
            return;
        best = AnchoredNote{element, head, float(step)};
        bestSteps = steps;
        bestColumns = columns;
    });
    return best;
}

} // namespace

std::optional<AnchoredNote> NoteAtAnchor(const model::Score &score, const GraphicAnchor &anchor, float xUnit)
{
    return NearestHead(score, anchor, xUnit, kAnchorReachColumns);
}

namespace {

// The written key of a head: the note's own, or its chord note's.
int KeyOfHead(const model::Score &score, const AnchoredNote &at)
{
    const model::ScoreNote *n = model::NoteOf(score, score.ScoreData[std::size_t(at.Element)]);
    if (!n)
        return -1;
    return at.Head == 0 ? n->Key : n->ChordNote[std::size_t(at.Head - 1)].Key;
}

struct HeadUnder
{
    AnchoredNote At;
    int Key;
    double Steps;
    double Columns;
};

std::vector<HeadUnder> HeadsUnder(const model::Score &score, const GraphicAnchor &anchor, float xUnit)
{
    std::vector<HeadUnder> heads;
    ForEachHeadNear(score, anchor, xUnit, [&](int32_t element, int head, double step, double columns) {
        if (columns > kAnchorReachColumns)
            return;
        const AnchoredNote at{element, head, float(step)};
        heads.push_back({at, KeyOfHead(score, at), std::abs(double(anchor.Y) - step), columns});
    });
    return heads;
}

} // namespace

std::optional<std::pair<AnchoredNote, AnchoredNote>>
TiedHeads(const model::Score &score, const GraphicAnchor &first, const GraphicAnchor &second, float xUnit)
{
    const std::optional<AnchoredNote> from = NoteAtAnchor(score, first, xUnit);
    const std::optional<AnchoredNote> to = NoteAtAnchor(score, second, xUnit);
    if (!from || !to)
        return std::nullopt;
    if (KeyOfHead(score, *from) == KeyOfHead(score, *to))
        return std::pair{*from, *to};
    const std::vector<HeadUnder> under1 = HeadsUnder(score, first, xUnit);
    const std::vector<HeadUnder> under2 = HeadsUnder(score, second, xUnit);
    const HeadUnder *best1 = nullptr;
    const HeadUnder *best2 = nullptr;
    for (const HeadUnder &a : under1)
        for (const HeadUnder &b : under2) {
            if (a.Key != b.Key || a.At.Element == b.At.Element)
                continue;
            if (best1 && std::pair(a.Steps + b.Steps, a.Columns + b.Columns) >=
                             std::pair(best1->Steps + best2->Steps, best1->Columns + best2->Columns))
                continue;
            best1 = &a;
            best2 = &b;
        }
    if (best1)
        return std::pair{best1->At, best2->At};
    return std::pair{*from, *to};
}

std::optional<AnchoredNote> NoteNearAnchor(const model::Score &score, const GraphicAnchor &anchor,
                                           float xUnit)
{
    if (std::optional<AnchoredNote> on = NoteAtAnchor(score, anchor, xUnit))
        return on;
    double nearest = std::numeric_limits<double>::infinity();
    ForEachHeadNear(score, anchor, xUnit,
                    [&](int32_t, int, double, double columns) { nearest = std::min(nearest, columns); });
    return NearestHead(score, anchor, xUnit, nearest);
}

} // namespace tavrino::layout
