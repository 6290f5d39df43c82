#pragma once

// Members of tuplet groups (notes sharing a TupletId): drawn as beamed
// groups with common stems, beams and, for triplets, a bracket.

#include "render/PageWalk.h"

namespace tavrino::render {

// The walk hands every kind-1 element whose TupletFlag is set here, before
// anything of it is drawn. The first member met opens its group; members of
// other groups are passed over (ElementIndex moves on, the element stays
// unfinished) and drawn after the walk goes back to the group's first member.
// Rests are printed with their own glyph; every other member gets the head
// of its value (and chord heads), a stem reaching the group's beam line (none
// for a whole note), articulations on the head side and the beam to the next
// member. The group
// closes (RestartPending) on its last member, and the member ends with
// DrawTupletBracket.
void DrawTupletMember(PageWalk &walk, const model::ScoreElement &element, const model::ScoreNote &note);

} // namespace tavrino::render
