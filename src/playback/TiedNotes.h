#pragma once

// Ties in the performance: a tie joins a note to the next note of its staff
// position or of its pitch, and the two sound as one, at the first's pitch.
// The score stores a tie only as a graphic whose ends lie near two note
// heads, so the heads are found by the anchors.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "playback/PerformEvent.h"
#include "playback/PlayOrder.h"

#include <cstdint>
#include <vector>

namespace tavrino::playback {

// One head of a note: its element and 0 for the note's own head, k >= 1 for
// its chord note in slot k - 1.
struct NoteHead
{
    int32_t Element = 0;
    int Head = 0;

    auto operator<=>(const NoteHead &) const = default;
};

// The heads a tie (code 504) of elements 1..elementLimit joins, in the order
// of the first head: both ends on notes (codes 20..26) of the tie's staff,
// the second after the first. Other graphics, and ties with an end on no
// note, join nothing.
std::vector<std::pair<NoteHead, NoteHead>> FindTiedHeads(const model::Score &score,
                                                         const model::ScoreView &view, int32_t elementLimit);

// Joins tied notes among the built events 1..n (in the order they were
// built; entryOf[i] is event i's entry of `order`, heads as the build makes
// them: the note's own event, its controller, then its chord notes). Where
// the tie's second head is the next note of the same staff after its first
// head on the same staff position (the same Key, whatever its Alter), or the
// next of the same sounding key (a C sharp tied to a D flat), reached with
// no jump of the play order between them, the first sounds on to the
// second's end at its own pitch and the second is marked Skip -1: a note
// tied over a bar line keeps the accidental the next bar no longer shows.
// Chains join into their first note. A first head whose next note of its
// key is another (a second ending after a tie into the first) keeps its own
// length and the other is struck.
void JoinTiedNotes(const std::vector<std::pair<NoteHead, NoteHead>> &ties, const MeasurePlayOrder &order,
                   const std::vector<int32_t> &entryOf, PerformList &events);

} // namespace tavrino::playback
