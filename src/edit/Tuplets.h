#pragma once

// Tuplet groups of the selected notes. A group lives only in the note
// records: every member carries the group's id, kind and vertical extent,
// and the rightmost member the bracket flag. The tuplet and triplet
// commands and the automatic accompaniment (through the window's hook)
// call GroupTuplets.

#include "edit/EditResult.h"
#include "model/ElementOrder.h"
#include "model/RecordOps.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::edit {

enum class TupletKind : uint8_t { Tuplet = 0, Triplet = 1 };

// Most members one group may have; a larger selection is not grouped.
inline constexpr int kMaxTupletMembers = 15;

// An id no note of the score uses (model::NextTupletId).
using model::NextTupletId;

// The written length in ticks of a note or rest value 20..26 / 41..47
// with its dots (a quarter 120, a dotted eighth 90); 0 for other codes.
uint16_t WrittenTicks(int code, uint8_t dots);

// When a selected note belongs to a group, takes every group it belongs
// to apart (flags and brackets cleared, triplet members back to their
// written lengths); the selection stays. Otherwise groups the selected
// notes of one staff and measure (the first met in list order; a triplet
// also takes rests): a triplet needs exactly three members, a tuplet two
// to kMaxTupletMembers. Triplet members get two thirds of their plain
// written length, chord notes included. Grouping always ends with the
// selection cleared, whether a group was made or not.
EditResult GroupTuplets(model::Score &score, model::ScoreView &view, TupletKind kind);

// GroupTuplets for a caller that knows where its selection lies and which
// ids are free: only the elements of `selected` are looked at (nothing out
// of them is selected), and a new group takes nextId, which then moves on
// (NextTupletId where nothing else has made a group since). So a run that
// groups many notes one group after the other, the accompaniment of a long
// score, does not walk the score for each.
EditResult GroupTupletsWithin(model::Score &score, model::ScoreView &view, TupletKind kind,
                              model::ElementRun selected, int32_t &nextId);

} // namespace tavrino::edit
