#pragma once

// Which way a note's stem points and where the heads of a note or chord
// stand beside it: decided once for the engraving (render/NoteHeads.h draws
// them) and for the room a measure gives its first chord
// (layout/MeasureStart.h). The small questions are inline: the symbols ask
// them for every note.

#include "model/Records.h"
#include "model/Score.h"
#include "model/SymbolCodes.h"

#include <array>
#include <cstdint>

namespace tavrino::layout {

// The music font's head widths in staff steps (two to a staff space): the
// filled and the open head, and the wider whole-note head.
inline constexpr float kHeadWidthSteps = 2.36f;
inline constexpr float kWholeHeadWidthSteps = 3.376f;

// The heads of a note and its chord members by staff position: slot 0 is the
// note's own head, slot k + 1 chord member k, read up to the first empty slot.
struct ChordHeads
{
    int Count = 0;
    std::array<int16_t, 1 + model::kChordSlots> Pos{};
    // Beside the stem on the other side: a head a step (or none) from a head
    // on the normal side. Runs of steps alternate from the head farthest from
    // the stem's tip, which stays on the normal side.
    std::array<bool, 1 + model::kChordSlots> Displaced{};

    bool AnyDisplaced() const;
};

// The indices 0 .. count - 1 of a chord's heads in the order `before` gives,
// heads that compare equal as they stand (a few heads: sorted in place, with
// nothing allocated, as every chord and dotted note asks for it).
template <typename Before> std::array<int, 1 + model::kChordSlots> HeadOrder(int count, Before before)
{
    std::array<int, 1 + model::kChordSlots> order{};
    for (int i = 0; i < count; ++i) {
        int j = i;
        for (; j > 0 && before(i, order[std::size_t(j - 1)]); --j)
            order[std::size_t(j)] = order[std::size_t(j - 1)];
        order[std::size_t(j)] = i;
    }
    return order;
}

// A rest of a tuplet group, printed on its own with its rest glyph (every
// rest of a triplet or tuplet): it carries no stem and never decides the
// group's stem direction.
inline bool IsPrintedTupletRest(const model::ScoreNote &note)
{
    return note.TupletFlag != 0 && model::IsRestCode(note.Code);
}

// Whether the stem of the note of element `element` is drawn up. A note or
// chord on its own follows its StemDown (0 up). The members of a tuplet group
// follow the first member drawn in their staff and measure, its printed rests
// aside: StemDown 1 turns the group's stems down, any other value up.
bool StemDrawnUp(const model::Score &score, int32_t element);

// stemUp: the stem stands on the heads' right and displaced heads go right
// of it; otherwise left. A whole note has no stem and counts as stem up.
ChordHeads PlaceChordHeads(const model::ScoreNote &note, bool stemUp);

// Whether the heads of a note of this code are laid out as for a stem up.
inline bool HeadsStemUp(int code, bool stemUp)
{
    return stemUp || code == model::SymNoteWhole;
}

// Width of one head of a note of this code, in canvas units.
inline float HeadWidth(int code, float stepHeight)
{
    return (code == model::SymNoteWhole ? kWholeHeadWidthSteps : kHeadWidthSteps) * stepHeight;
}

// Where the heads of the note (or rest) of element `element` put their ink
// across, in columns from its X at every zoom: from the note's X a head's
// width on, and a head further right where a head stands beside an up stem
// (left beside a down one). A rest is reckoned a head wide. Nothing for an
// element that is no note record.
struct HeadColumns
{
    double Left = 0.0;
    double Right = 0.0;
};
HeadColumns HeadsAcross(const model::Score &score, int32_t element);

} // namespace tavrino::layout
