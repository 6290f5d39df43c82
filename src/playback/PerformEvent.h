#pragma once

// One timed MIDI event of a performance, as the event build makes it and the
// play loop and the MIDI file writer read it. It lives only in memory.

#include "model/SymbolCodes.h"

#include <cstdint>
#include <vector>

namespace tavrino::playback {

// Milliseconds per 1/240 s, the unit of Length.
inline constexpr double kMsPerLengthUnit = 4.16666666666667;

struct PerformEvent
{
    int32_t StartTime = 0; // ms after the build's time origin, never negative
    uint8_t Channel = 0;   // the element's staff's channel
    // Note events: the key without the alteration (staff transposition and
    // pitch shift included), which may lie outside any MIDI range; controller
    // events: the controller number.
    int32_t Key = 0;
    uint8_t Velocity = 0;     // controller value for controller events
    double Length = 0.0;      // sounding length in 1/240 s
    double ChordOffset = 0.0; // chord-note events: their own offset x tempo factor
    int32_t ElementIndex = 0; // the ScoreData element that produced the event
    int32_t Code = 0;         // the note record's code, 150 for a note's own controller
    int16_t Alter = 0;        // semitones, added to Key when sent (not for code 150)
    float X = 0.0f;
    int16_t Done = 0; // -1 once the play loop has handled the event
    int16_t Measure = 0;
    int16_t Page = 0; // 0 when no page holds the measure
    uint8_t Staff = 0;
    uint8_t Program = 0;
    int16_t Skip = 0; // -1: dropped by the overlap rule

    bool operator==(const PerformEvent &) const = default;
};

// PerformData: entry 0 is a spare all-zero record, the events are 1..n. Its
// indexes are 32-bit: a large score has far more than 32,767 events once
// the MIDI writer adds its note-offs.
using PerformList = std::vector<PerformEvent>;

// The key the event sounds at: Key + Alter, or the controller number alone
// for code 150.
inline int32_t SoundingKey(const PerformEvent &e)
{
    return e.Code == model::SymController ? e.Key : e.Key + e.Alter;
}

// A sounding key outside 0..127 is no MIDI data byte: such an event is left
// out when sent and when written, and playback goes on.
inline bool HasMidiKey(const PerformEvent &e)
{
    const int32_t k = SoundingKey(e);
    return k >= 0 && k <= 127;
}

} // namespace tavrino::playback
