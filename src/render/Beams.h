#pragma once

// Beams of tuplet groups: after a member has been drawn, the beam from it to
// the next member of its group in the same staff and measure, printed as rows
// of short beam pieces (at most a quarter column apart, so that a beam joins
// its stems where they are drawn), and the decision that the group has ended. Each inner beam covers only the
// run of notes that need it; a note with no other note of its group to beam to keeps its flag.

#include "layout/ChordHeads.h"
#include "render/PageWalk.h"

namespace tavrino::render {

// The two forms of the member pass: after a member without chord notes, and
// after a chord member. They share the positions, the pieces and the rows of
// the inner beams, and differ in which notes count as members and how the
// last member and the group's end are found.
enum class BeamPass { Plain, AfterChord };

// A rest the group path prints on its own with its rest glyph: no beam ends
// on it and a beam across it runs on to the next note.
using layout::IsPrintedTupletRest;

// Canvas y at which beam row `row` (0 the outer beam) of a group member is
// printed, before its glyph's own offset: rows stack from the beam line
// towards the heads. staffTop is the y of the member's staff position 0.
float BeamRowY(const model::ScoreNote &member, bool up, const model::ScoreView &view, float staffTop,
               int row);

// Whether the member at `element` (an index into ScoreData) keeps its flag:
// a note of eighth value or shorter with no other such note of its group in
// its staff and measure to share a beam with (its group's rests print on
// their own). No beam leaves or reaches it.
bool KeepsFlag(PageWalk &walk, int32_t element);

// The member pass for the element at ElementIndex, just drawn: prints its
// beam pieces, renews GroupEndX, or ends the group (GroupClosedX, restart).
// The caller goes on with DrawTupletBracket.
void DrawMemberBeams(PageWalk &walk, BeamPass pass);

// Ends the open group without a beam from the walked element: stems and
// group id cleared, GroupClosedX := GroupEndX and the walk restarts at the
// group's first member. GroupStartX is kept.
void EndGroupWithoutBeam(PageWalk &walk);

} // namespace tavrino::render
