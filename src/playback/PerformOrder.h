#pragma once

// The two passes over the built events: the overlap rule, which drops a note
// that starts while an earlier note of its staff and key still sounds, and
// the time order that playback needs.

#include "playback/PerformEvent.h"

namespace tavrino::playback {

// How far the overlap rule looks: the events built right after a note.
inline constexpr int32_t kOverlapWindow = 200;

// Marks Skip -1 on every note (codes 20..26, chord notes included) of staff
// 1..staffCount that starts, by a tenth of its own length, before an earlier
// note or grace note of the same staff and sounding key (Key with its
// alteration: a C sharp written on a C's position is another key) has ended,
// among the
// kOverlapWindow events built after that earlier note. The earlier note
// keeps its length; grace notes, rests and controller events are never
// dropped, and events already marked take no part.
void ApplyNoteOverlapRule(PerformList &events, int staffCount);

// Puts the events in time order run by run: a run ends where the measure
// number rises above the measure that opened it, so a repeated section is
// ordered together with the measure before the jump, and no event moves
// across a run boundary. Equal start times keep the order of their indexes
// read as text (10 before 9), as the play loop has always sent them.
void OrderPerformDataByTime(PerformList &events);

} // namespace tavrino::playback
