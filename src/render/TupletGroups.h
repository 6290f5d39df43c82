#pragma once

// Members of tuplet groups (notes sharing a TupletId): drawn as beamed
// groups with common stems, beams and, for triplets, a bracket.

#include "render/PageWalk.h"

namespace tavrino::render {

// The walk hands every kind-1 element whose TupletFlag is set here, before
// anything of it is drawn (no ledger lines, no note colour step). Beamed
// groups are not drawn yet: the member is only finished, so the walk goes on.
// When groups are drawn, this opens the group, passes members of other groups
// over, prints triplet rests and draws stems, heads and beams, setting
// RestartPending when the group closes and ending with DrawTupletBracket.
void DrawTupletMember(PageWalk &walk, const model::ScoreElement &element, const model::ScoreNote &note);

} // namespace tavrino::render
