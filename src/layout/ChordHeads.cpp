#include "layout/ChordHeads.h"

#include "model/ElementOrder.h"
#include "model/Rounding.h"

#include <algorithm>
#include <cstdlib>

namespace tavrino::layout {

using namespace model;

bool ChordHeads::AnyDisplaced() const
{
    return std::any_of(Displaced.begin(), Displaced.begin() + Count, [](bool d) { return d; });
}

bool StemDrawnUp(const Score &score, int32_t element)
{
    const ScoreElement *e = element >= 1 ? ItemAt(score.ScoreData, element) : nullptr;
    const ScoreNote *note = e ? NoteOf(score, *e) : nullptr;
    if (!note)
        return true;
    if (note->TupletFlag == 0)
        return note->StemDown == 0;
    // The page walk opens the group afresh on each staff and in each measure
    // (at its marker), so the group's first member there leads.
    const ScoreNote *lead = note;
    for (int32_t i = element - 1; i >= 1; --i) {
        const ScoreElement &before = score.ScoreData[std::size_t(i)];
        if (before.Measure != e->Measure || before.Staff != e->Staff || before.Kind == kKindMeasureMarker)
            break;
        const ScoreNote *n = NoteOf(score, before);
        if (n && n->TupletFlag != 0 && n->TupletId == note->TupletId && !IsPrintedTupletRest(*n))
            lead = n;
    }
    return lead->StemDown != 1;
}

ChordHeads PlaceChordHeads(const ScoreNote &note, bool stemUp)
{
    ChordHeads heads;
    heads.Pos[0] = RoundTo<int16_t>(note.Y);
    heads.Count = 1;
    for (int16_t pos : note.ChordY) {
        if (pos == kChordSlotEmpty)
            break;
        heads.Pos[std::size_t(heads.Count++)] = pos;
    }
    if (heads.Count == 1)
        return heads;
    // From the head farthest from the stem's tip towards it: the lowest head
    // with the stem up, the highest with the stem down.
    const std::array<int, 1 + kChordSlots> order = HeadOrder(heads.Count, [&](int a, int b) {
        return stemUp ? heads.Pos[std::size_t(a)] > heads.Pos[std::size_t(b)]
                      : heads.Pos[std::size_t(a)] < heads.Pos[std::size_t(b)];
    });
    for (int i = 1; i < heads.Count; ++i) {
        const std::size_t here = std::size_t(order[std::size_t(i)]);
        const std::size_t before = std::size_t(order[std::size_t(i - 1)]);
        heads.Displaced[here] =
            !heads.Displaced[before] && std::abs(int(heads.Pos[here]) - int(heads.Pos[before])) <= 1;
    }
    return heads;
}

HeadColumns HeadsAcross(const Score &score, int32_t element)
{
    // A step is an eighth of a column at every zoom (layout/ScaleUnits.cpp).
    constexpr double kStepsPerColumn = 8.0;
    const ScoreElement *e = element >= 1 ? ItemAt(score.ScoreData, element) : nullptr;
    const ScoreNote *note = e ? NoteOf(score, *e) : nullptr;
    if (!note)
        return {};
    const double width = double(HeadWidth(note->Code, 1.0f)) / kStepsPerColumn;
    HeadColumns across{0.0, width};
    if (note->ChordY[0] == kChordSlotEmpty)
        return across;
    const bool up = HeadsStemUp(note->Code, StemDrawnUp(score, element));
    if (PlaceChordHeads(*note, up).AnyDisplaced())
        (up ? across.Right : across.Left) += up ? width : -width;
    return across;
}

} // namespace tavrino::layout
