#pragma once

// The bytes of a Standard MIDI File of a performance: format 1, one track,
// 60 ticks per quarter note. The track opens with fixed time signature (2/4),
// key signature (one sharp, major) and tempo (120 per minute) events 240
// ticks in, then every staff's program, pan and volume, then the events in
// export order. Each event lies on the tick (one tick = 1/120 s) nearest its
// start, halves to even, and its delta is the ticks from the event written
// before it, so rounding errors never add up.

#include "model/Records.h"
#include "playback/PerformEvent.h"

#include <cstdint>
#include <vector>

namespace tavrino::playback {

inline constexpr uint16_t kMidiFileDivision = 60;
// ms to ticks at the file's tempo of 120 and 60 ticks per quarter note.
inline constexpr double kTicksPerMs = 0.12;

// Appends v as a variable-length quantity (7 bits a byte, most significant
// first, the continuation bit on all but the last); v is kept to the 28 bits
// a MIDI file allows.
void Value2Bytes(uint32_t v, std::vector<uint8_t> &out);

// The whole file for the staves 1..upper bound of `staves` and the built
// events 1..n of `events` (skipped ones already removed). `events` gets the
// note-off copies appended (SortPerformData). What no MIDI byte can carry is
// left out or kept in range, so the file is always valid: events whose
// sounding key (or controller number) lies outside 0..127, and codes other
// than notes, grace notes and controllers, are left out without moving the
// time base; channels keep their low four bits; velocities, values and
// programs above 127 are written as 127. A note-on whose staff last had
// another program comes after a Program Change, which takes its delta.
// `notesLeftOut`, when given, receives how many notes (built events, not
// their note-offs) were left out for a key outside 0..127.
std::vector<uint8_t> EncodeMidiFile(const std::vector<model::ScoreStaff> &staves, PerformList &events,
                                    int *notesLeftOut = nullptr);

} // namespace tavrino::playback
