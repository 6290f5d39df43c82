#pragma once

#include <cstdint>

namespace tavrino::model {

// Vertical positions are counted in steps (one diatonic degree), growing
// downward; on a treble-clef staff middle C (60) stands at 0 and the five lines
// at -2 .. -10.

// Fills the treble-clef step position of every MIDI pitch 0..127. Called by
// InitSymbolTable.
void BuildPitchStaffTable();

// Fills the natural pitch of every diatonic index: index 15 is pitch 0, 50 is
// middle C, 89 is pitch 127, every other index 0.
void InitNaturalNoteTables();

// Treble-clef step position of a pitch: 35 for pitch 0 .. -39 for 127; a sharp
// stands on the step of the natural below it. A pitch outside 0..127 gives 0.
std::int16_t PitchToStaffPos(int pitch);

// Natural pitch of a diatonic index 0..100; an index outside that range gives 0,
// like the unused entries.
std::uint8_t StaffIndexToPitch(int index);

inline constexpr int PitchCount = 128;
inline constexpr int StaffIndexLast = 100;

// The editor reads StaffIndexToPitch(base - y) for a click at whole step y, with
// the base of the clef in effect at the click.
inline constexpr int StaffIndexBaseTreble = 50;
inline constexpr int StaffIndexBaseBass = 38;
inline constexpr int StaffIndexBaseTenor = 42;
inline constexpr int StaffIndexBaseAlto = 44;
inline constexpr int StaffIndexBaseSoprano = 48;

// Step position of a pitch on a staff read with the pitch-table base of its
// clef: the step y at which StaffIndexToPitch(staffIndexBase - y) gives the
// pitch, for a natural; a sharp stands on the step of the natural below it.
// A pitch outside 0..127 gives 0.
std::int16_t PitchToStaffPos(int pitch, int staffIndexBase);

// Key signatures as staves and grid cells number them: 0 none, 1..7 one to
// seven sharps, 8..14 one to seven flats.
inline constexpr int kMaxSharps = 7;
inline constexpr int kMaxKeySignature = 14;

// Alteration a key signature (any value outside 1..14 is none) gives a pitch
// class 0..11: +1, -1 or 0.
int KeySignatureAlteration(int keySignature, int pitchClass);

} // namespace tavrino::model
