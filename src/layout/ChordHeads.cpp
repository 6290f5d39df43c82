#include "layout/ChordHeads.h"

#include "model/Rounding.h"

#include <algorithm>
#include <cstdlib>

namespace tavrino::layout {

using namespace model;

bool ChordHeads::AnyDisplaced() const
{
    return std::any_of(Displaced.begin(), Displaced.begin() + Count, [](bool d) { return d; });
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

} // namespace tavrino::layout
