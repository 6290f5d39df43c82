#pragma once

// The 42 accompaniment rhythm patterns: short lists of steps, each one note
// value with one note or a chord of notes picked from a guitar voicing, with
// articulation, strum offsets and a beat-group number (1..99 a beamed group,
// 100 and more a triplet group; neighbouring steps with one number form a
// group).

#include "staves/GuitarVoicing.h"

#include <array>
#include <cstdint>
#include <string>

namespace tavrino::staves {

constexpr int kPatternCount = 42;
constexpr int kMaxAccompSteps = 21;
constexpr int kStepNotes = 7;
// Beat groups from this number on are triplets.
constexpr uint8_t kTripletGroupBase = 100;

struct AccompStep
{
    int32_t NoteCode = 23; // 22 quarter, 23 eighth, 24 16th, 25 32nd
    uint8_t Flag = 0;      // 1 = dotted
    std::array<uint8_t, kStepNotes> Pitches{};
    // Sounding length of the step's main note in quarter beats; 0 = the note value.
    std::array<float, kStepNotes> Lengths{};
    std::array<int16_t, kStepNotes> StrumOffsets{}; // ticks
    uint8_t NoteCount = 1;
    uint8_t AccentFlag = 0;
    uint8_t StaccatoFlag = 0;
    uint8_t TenutoFlag = 0;
    uint8_t BeatGroup = 0;
};

struct AccompPattern
{
    std::array<AccompStep, kMaxAccompSteps> Steps{};
    int StepCount = 8;
};

// The steps of a pattern with the pitches of a voicing: R the root bass, B1
// the first other bass, T1..T3 the chord tones low to high, except where the
// strings a pattern plays would leave out the chord's root, third or seventh:
// it then sounds each of them on the voicing's nearest string holding it, in
// place of a doubled note or the fifth. A pattern outside 0..41 gives eight
// plain eighth notes of pitch 0.
AccompPattern SetAccompPattern(int pattern, const GuitarVoicing &voicing);
// The steps of a pattern with the pitches of a chord's voicing.
AccompPattern MakeAccompaniment(int chord, int pattern);

// The pattern's caption in the option dialogs ("슬로우고고" ...); empty outside 0..41.
std::string PatternName(int pattern);
// How both option dialogs label a pattern: its number counted from 1, then
// its name ("1. 슬로우고고"); empty outside 0..41.
std::string PatternCaption(int pattern);

} // namespace tavrino::staves
