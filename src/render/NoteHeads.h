#pragma once

// Where the heads of a note or chord stand beside the stem, which glyph a
// head without its stem prints, the stem pieces that carry a stem past the
// glyphs' own and where a flag hangs at a stem's tip. Shared by single
// notes, chords, tuplet members and their augmentation dots.

#include "model/Records.h"
#include "render/PageWalk.h"

#include <array>
#include <cstdint>

namespace tavrino::render {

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

// stemUp: the stem stands on the heads' right and displaced heads go right
// of it; otherwise left. A whole note has no stem and counts as stem up.
ChordHeads PlaceChordHeads(const model::ScoreNote &note, bool stemUp);

// Whether the heads of a note of this code are laid out as for a stem up.
bool HeadsStemUp(int code, bool stemUp);

// Width of one head of a note of this code, in canvas units.
float HeadWidth(int code, float stepHeight);

// How much wider than a filled head the head of a note of this code is (a
// whole note's), in canvas units: its ledger lines reach that much further.
float HeadWiderThanFilled(int code, float stepHeight);

// The head printed on its own for a note of this code: the whole-note head,
// the open head of a half note, the filled head of shorter values.
int HeadRow(int code);

// Staff position (in the notes' Y steps) of the middle line of a staff.
double MiddleLinePosition(const model::ScoreView &view);

// Where the stems of a beamed group end 7 steps short of the beam: at the
// group's highest head with stems up, its lowest with stems down, moved on
// to 7 steps beyond the middle line when the group lies beyond the staff, so
// every stem reaches at least the middle line as a single note's does and the
// beam lengthens all the group's stems alike.
double GroupBeamPosition(const model::ScoreNote &member, bool up, const model::ScoreView &view);

// A chord's stem between its outermost heads, top and bottom (staff
// positions): the stems of the heads' glyphs reach 7 steps each and two
// pieces bridge a chord of 8 steps or more; a chord of 16 steps or more gets
// a piece for every 7 steps between, so its stem has no gap.
void BridgeChordStem(PageWalk &walk, int staff, float x, bool up, int top, int bottom);

// Stem pieces at x from `reach`, where the stems already printed end, out to
// `tip` (staff positions; each piece spans 7 steps from its anchor towards
// the tip). Nothing when the stem already reaches the tip.
void LengthenStem(PageWalk &walk, int staff, float x, bool up, double reach, double tip);

// The flag of a note of this code (eighth to 64th) at the end of a stem whose
// tip is at staff position `tip`, on the stem's right.
void PrintFlag(PageWalk &walk, int staff, float x, int code, bool up, double tip);

// Steps a flagged stem-down chord's stem reaches beyond the plain 7 below its
// lowest head: a down flag of two or more hooks reaches up past the end of a
// plain stem and would touch that head, so the stem grows by a staff space.
double ChordDownFlagClearance(int code);

} // namespace tavrino::render
