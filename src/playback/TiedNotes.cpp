#include "playback/TiedNotes.h"

#include "layout/TieAnchors.h"
#include "model/SymbolCodes.h"
#include "playback/MidiExportOrder.h"

#include <algorithm>
#include <unordered_map>

namespace tavrino::playback {

namespace {

std::optional<NoteHead> TiedNoteAt(const model::Score &score, const layout::AnchoredNote &found)
{
    const model::ScoreElement &el = score.ScoreData[std::size_t(found.Element)];
    const model::ScoreNote *n = model::ItemAt(score.NoteData, el.NoteIndex);
    if (!n || !model::IsNoteCode(n->Code))
        return std::nullopt;
    return NoteHead{found.Element, found.Head};
}

// Whether the play order runs from entry a to entry b measure by measure,
// with no jump between.
bool RunsOn(const MeasurePlayOrder &order, int32_t a, int32_t b)
{
    if (b < a)
        return false;
    for (int32_t j = a; j < b; ++j)
        if (order.Entries[std::size_t(j + 1)].Measure != order.Entries[std::size_t(j)].Measure + 1)
            return false;
    return true;
}

} // namespace

std::vector<std::pair<NoteHead, NoteHead>> FindTiedHeads(const model::Score &score,
                                                         const model::ScoreView &view, int32_t elementLimit)
{
    std::vector<std::pair<NoteHead, NoteHead>> ties;
    // Most scores have no tie: their elements are not walked at all.
    if (score.GraphicData.size() < 2 ||
        std::none_of(score.GraphicData.begin() + 1, score.GraphicData.end(),
                     [](const model::ScoreGraphic &g) { return g.Code == model::SymTie; }))
        return ties;
    const int32_t limit = std::min(elementLimit, model::UpperBound(score.ScoreData));
    for (int32_t i = 1; i <= limit; ++i) {
        const model::ScoreElement &el = score.ScoreData[std::size_t(i)];
        if (el.Kind != model::kKindGraphic)
            continue;
        const model::ScoreGraphic *g = model::ItemAt(score.GraphicData, el.GraphicIndex);
        if (!g || g->Code != model::SymTie)
            continue;
        // Both ends on the tie's own staff, where the page draws them.
        const auto heads = layout::TiedHeads(score, {g->Staff1, g->Measure1, g->X1, g->Y1},
                                             {g->Staff1, g->Measure2, g->X2, g->Y2}, view.XUnit);
        if (!heads)
            continue;
        const auto first = TiedNoteAt(score, heads->first);
        const auto second = TiedNoteAt(score, heads->second);
        if (first && second && first->Element != second->Element)
            ties.emplace_back(*first, *second);
    }
    std::sort(ties.begin(), ties.end());
    return ties;
}

void JoinTiedNotes(const std::vector<std::pair<NoteHead, NoteHead>> &ties, const MeasurePlayOrder &order,
                   const std::vector<int32_t> &entryOf, PerformList &events)
{
    const int32_t n = model::UpperBound(events);
    if (ties.empty() || n < 2 || entryOf.size() < events.size())
        return;
    // The head each event sounds, as the build makes them one element at a
    // time: its own head, a controller of its own, then the chord notes.
    std::vector<int> head(std::size_t(n) + 1, -1);
    for (int32_t i = 1, k = 0; i <= n; ++i) {
        const PerformEvent &e = events[std::size_t(i)];
        const bool sameNote = i > 1 && events[std::size_t(i - 1)].ElementIndex == e.ElementIndex &&
                              entryOf[std::size_t(i - 1)] == entryOf[std::size_t(i)];
        k = sameNote ? k : 0;
        if (e.Code == model::SymController)
            continue;
        head[std::size_t(i)] = k++;
    }
    // The next note or grace note of the same staff: of its staff position's
    // key, whatever its alteration (the next bar drops the accidental of a
    // note tied into it), and of the key it sounds (a tie between two
    // spellings of one pitch).
    std::vector<int32_t> nextWritten(std::size_t(n) + 1, 0);
    std::vector<int32_t> nextSounding(std::size_t(n) + 1, 0);
    std::unordered_map<int64_t, int32_t> followingWritten;
    std::unordered_map<int64_t, int32_t> followingSounding;
    for (int32_t i = n; i >= 1; --i) {
        const PerformEvent &e = events[std::size_t(i)];
        if (!(model::IsNoteCode(e.Code) || model::IsGraceNoteCode(e.Code)))
            continue;
        int32_t &w = followingWritten[int64_t(e.Staff) << 32 | uint32_t(e.Key)];
        nextWritten[std::size_t(i)] = w;
        w = i;
        int32_t &s = followingSounding[int64_t(e.Staff) << 32 | uint32_t(SoundingKey(e))];
        nextSounding[std::size_t(i)] = s;
        s = i;
    }
    // Each joined note's first note, where the chain sounds from.
    std::vector<int32_t> chainStart(std::size_t(n) + 1, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const PerformEvent &a = events[std::size_t(i)];
        if (!model::IsNoteCode(a.Code) || head[std::size_t(i)] < 0)
            continue;
        const NoteHead from{a.ElementIndex, head[std::size_t(i)]};
        const auto tie = std::lower_bound(ties.begin(), ties.end(), from,
                                          [](const auto &t, const NoteHead &h) { return t.first < h; });
        if (tie == ties.end() || tie->first != from)
            continue;
        const auto joins = [&](int32_t j) {
            if (j == 0)
                return false;
            const PerformEvent &b = events[std::size_t(j)];
            return model::IsNoteCode(b.Code) && b.ElementIndex == tie->second.Element &&
                   head[std::size_t(j)] == tie->second.Head &&
                   RunsOn(order, entryOf[std::size_t(i)], entryOf[std::size_t(j)]);
        };
        int32_t j = nextWritten[std::size_t(i)];
        if (!joins(j))
            j = nextSounding[std::size_t(i)];
        if (!joins(j))
            continue;
        PerformEvent &b = events[std::size_t(j)];
        const int32_t root = chainStart[std::size_t(i)] != 0 ? chainStart[std::size_t(i)] : i;
        PerformEvent &r = events[std::size_t(root)];
        // The chain ends on the millisecond the last note would have ended
        // on; half a millisecond more, so that cutting the fraction off the
        // length again (NoteOffTime) lands on that millisecond, not before.
        const double held = double(NoteOffTime(b)) - r.StartTime + 0.5;
        r.Length = std::max(r.Length, held * 240.0 / 1000.0);
        b.Skip = -1;
        chainStart[std::size_t(j)] = root;
    }
}

} // namespace tavrino::playback
