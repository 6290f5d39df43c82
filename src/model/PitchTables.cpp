/*
 * Fills two tables, pitch to treble-clef step and diatonic index to natural pitch, and answers
 * range-checked lookups of them and of key-signature alterations. BuildPitchStaffTable and
 * InitNaturalNoteTables must run before the lookups; until then the zeroed arrays make every
 * lookup give 0.
 */
#include "model/PitchTables.h"

#include <algorithm>
#include <array>

namespace tavrino::model {

namespace {

// Pitch classes in the order the key signatures add them.
constexpr std::array<int, 7> kSharpOrder{5, 0, 7, 2, 9, 4, 11};
// The flats are the sharps' order reversed: B, E, A, D, G, C, F.
constexpr std::array<int, 7> kFlatOrder{11, 4, 9, 2, 7, 0, 5};

std::array<std::int16_t, PitchCount> gPitchToStaffPos{};
std::array<std::uint8_t, StaffIndexLast + 1> gStaffIndexToPitch{};

// Diatonic step of each pitch class; a sharp takes the step of the natural below.
constexpr std::array<int, 12> kStepOfPitchClass = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
// Semitones above C of the seven naturals.
constexpr std::array<int, 7> kNaturalSemitones = {0, 2, 4, 5, 7, 9, 11};

constexpr int kLowestNaturalIndex = 15; // pitch 0
constexpr int kNaturalCount = 75;       // 0, 2, 4 ... 125, 127

} // namespace

void BuildPitchStaffTable()
{
    for (int p = 0; p < PitchCount; ++p) {
        const int octave = p / 12;
        const int step = kStepOfPitchClass[std::size_t(p % 12)];
        // Pitch 60 has octave 5 and step 0, giving 35 - 35 = 0. Pitch 127 has octave 10 and step
        // 4, giving -39. Pitch 61 gets step 0, the same place as 60.
        gPitchToStaffPos[std::size_t(p)] = std::int16_t(35 - (7 * octave + step));
    }
}

void InitNaturalNoteTables()
{
    gStaffIndexToPitch.fill(0);
    // For k = 35 (five octaves, C) the pitch is 60, stored at index 50; k = 74 gives 127 at index
    // 89.
    for (int k = 0; k < kNaturalCount; ++k)
        gStaffIndexToPitch[std::size_t(kLowestNaturalIndex + k)] =
            std::uint8_t(12 * (k / 7) + kNaturalSemitones[std::size_t(k % 7)]);
}

std::int16_t PitchToStaffPos(int pitch)
{
    if (pitch < 0 || pitch >= PitchCount)
        return 0;
    return gPitchToStaffPos[std::size_t(pitch)];
}

std::int16_t PitchToStaffPos(int pitch, int staffIndexBase)
{
    if (pitch < 0 || pitch >= PitchCount)
        return 0;
    // A bass base of 38 puts pitch 60 at 0 + 38 - 50 = -12, and StaffIndexToPitch(38 + 12) gives
    // 60 back.
    return std::int16_t(PitchToStaffPos(pitch) + staffIndexBase - StaffIndexBaseTreble);
}

std::uint8_t StaffIndexToPitch(int index)
{
    if (index < 0 || index > StaffIndexLast)
        return 0;
    return gStaffIndexToPitch[std::size_t(index)];
}

int KeySignatureAlteration(int keySignature, int pitchClass)
{
    if (keySignature < 1 || keySignature > kMaxKeySignature)
        return 0;
    const bool sharps = keySignature <= kMaxSharps;
    // Key signature 9 is two flats, so count = 2 and it alters only pitch classes 11 and 4, each
    // by -1.
    const int count = sharps ? keySignature : keySignature - kMaxSharps;
    const auto &order = sharps ? kSharpOrder : kFlatOrder;
    const auto end = order.begin() + count;
    if (std::find(order.begin(), end, pitchClass) == end)
        return 0;
    return sharps ? 1 : -1;
}

} // namespace tavrino::model
