#include "model/PitchTables.h"

#include <array>

namespace tavrino::model {

namespace {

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
        gPitchToStaffPos[std::size_t(p)] = std::int16_t(35 - (7 * octave + step));
    }
}

void InitNaturalNoteTables()
{
    gStaffIndexToPitch.fill(0);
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
    return std::int16_t(PitchToStaffPos(pitch) + staffIndexBase - StaffIndexBaseTreble);
}

std::uint8_t StaffIndexToPitch(int index)
{
    if (index < 0 || index > StaffIndexLast)
        return 0;
    return gStaffIndexToPitch[std::size_t(index)];
}

} // namespace tavrino::model
