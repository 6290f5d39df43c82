/*
 * Detects ties whose two notes an edit has separated and removes them. BoundTies must run before
 * the edit: it records each tie graphic whose ends resolve to notes with nothing timed between
 * them. UntieSplitPairs runs afterwards. It skips any entry whose graphic no longer matches by
 * index, code, staff and measures, rechecks the rest, and deletes the split ones through the
 * selection-delete path, then restores the other elements' selection marks.
 */
#include "edit/TiedPairs.h"

#include "layout/TieAnchors.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/RecordOps.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

namespace tavrino::edit {

namespace {

// Where a note stands in the order of its staff: measure, then column.
struct NotePlace
{
    int16_t Measure = 0;
    float X = 0.0f;

    // Lexicographic: {3, 10.0} comes before {4, 0.5}.
    bool operator<(const NotePlace &o) const { return std::tie(Measure, X) < std::tie(o.Measure, o.X); }
};

std::optional<NotePlace> PlaceOf(const model::Score &score, const layout::AnchoredNote &on)
{
    const model::ScoreElement &e = score.ScoreData[std::size_t(on.Element)];
    // Empty when the element has no note record behind it.
    const model::ScoreNote *n = model::NoteOf(score, e);
    if (!n)
        return std::nullopt;
    return NotePlace{e.Measure, n->X};
}

bool TakesTime(int code)
{
    // Clefs, key changes and other note-record codes take no time, so they never split a tie.
    return model::IsNoteCode(code) || model::IsRestCode(code) || model::IsGraceNoteCode(code) ||
           model::IsGraceRestCode(code);
}

// Whether a note, grace note or rest of the staff stands strictly between
// the two places.
bool AnythingBetween(const model::Score &score, int16_t staff, NotePlace from, NotePlace to)
{
    // The ends may be given in either order.
    if (to < from)
        std::swap(from, to);
    const auto begin = score.ScoreData.begin() + 1;
    // Relies on the list from index 1 being sorted by measure: the search jumps to the first
    // element of from.Measure, and the loop stops after to.Measure.
    auto it = std::lower_bound(begin, score.ScoreData.end(), from.Measure,
                               [](const model::ScoreElement &e, int16_t m) { return e.Measure < m; });
    for (; it != score.ScoreData.end() && it->Measure <= to.Measure; ++it) {
        if (it->Kind != model::kKindNote || it->Staff != staff)
            continue;
        const model::ScoreNote *n = model::NoteOf(score, *it);
        // Strict comparisons on both sides exclude anything standing exactly at either tied note's
        // place.
        if (n && TakesTime(n->Code) && from < NotePlace{it->Measure, n->X} &&
            NotePlace{it->Measure, n->X} < to)
            return true;
    }
    return false;
}

// The two notes a tie joins, when both its ends lie on notes of its staff.
std::optional<std::pair<NotePlace, NotePlace>> TiedNotes(const model::Score &score,
                                                         const model::ScoreGraphic &g, float xUnit)
{
    // Both ends are looked up on Staff1, since a tie is resolved within one staff.
    const auto heads = layout::TiedHeads(score, {g.Staff1, g.Measure1, g.X1, g.Y1},
                                         {g.Staff1, g.Measure2, g.X2, g.Y2}, xUnit);
    if (!heads)
        return std::nullopt;
    const auto first = PlaceOf(score, heads->first);
    const auto second = PlaceOf(score, heads->second);
    if (!first || !second)
        return std::nullopt;
    return std::pair{*first, *second};
}

} // namespace

std::vector<BoundTie> BoundTies(const model::Score &score, float xUnit)
{
    std::vector<BoundTie> bound;
    for (std::size_t i = 1; i < score.GraphicData.size(); ++i) {
        const model::ScoreGraphic &g = score.GraphicData[i];
        if (g.Code != model::SymTie)
            continue;
        const auto notes = TiedNotes(score, g, xUnit);
        // A tie that already spans timed notes is never recorded, so this pass leaves it in place.
        if (notes && !AnythingBetween(score, g.Staff1, notes->first, notes->second))
            bound.push_back({int32_t(i), g.Staff1, g.Measure1, g.Measure2});
    }
    return bound;
}

bool UntieSplitPairs(model::Score &score, float xUnit, const std::vector<BoundTie> &bound)
{
    std::set<int32_t> split;
    for (const BoundTie &t : bound) {
        // The same tie, unless the edit renumbered the graphics.
        const model::ScoreGraphic *g = model::ItemAt(score.GraphicData, t.Graphic);
        // Any mismatch means the slot now holds a different graphic, so the entry is skipped
        // rather than acted on.
        if (!g || g->Code != model::SymTie || g->Staff1 != t.Staff || g->Measure1 != t.Measure1 ||
            g->Measure2 != t.Measure2)
            continue;
        const auto notes = TiedNotes(score, *g, xUnit);
        if (notes && AnythingBetween(score, g->Staff1, notes->first, notes->second))
            split.insert(t.Graphic);
    }
    if (split.empty())
        return false;
    // Removed as a selection is, the user's own marks kept.
    std::vector<uint8_t> marks;
    marks.reserve(score.ScoreData.size());
    // Each kept element's mark is saved in list order. Then only the split ties' elements are
    // marked selected and everything else is cleared, so the delete removes exactly those ties.
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        model::ScoreElement &e = score.ScoreData[i];
        const bool goes = e.Kind == model::kKindGraphic && split.count(e.GraphicIndex) != 0;
        if (!goes)
            marks.push_back(e.Mark);
        e.Mark = goes ? model::kMarkSelected : model::kMarkNone;
    }
    model::DeleteSelectedElements(score);
    // Restores the marks by position. With elements [A, T, B] and tie T split, marks holds {A, B};
    // after the delete leaves [A, B], each gets its own mark back.
    for (std::size_t i = 1; i < score.ScoreData.size() && i - 1 < marks.size(); ++i)
        score.ScoreData[i].Mark = marks[i - 1];
    return true;
}

} // namespace tavrino::edit
