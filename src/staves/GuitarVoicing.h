#pragma once

// Six-string guitar voicings of the 50 chord indexes (seven chords per root:
// C at 0 and 2..7, D 8..14, E 15..21, F 22..28, G 29..35, A 36..42, B 43..49)
// and the pickers through which the rhythm patterns name a voicing's notes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrino::staves {

// What a string of the voicing plays.
enum VoicingRole : int16_t {
    kRoleMuted = 0,
    kRoleOtherBass = 1,
    kRoleRootBass = 2,
    kRoleChordTone = 3,
};

struct VoicingString
{
    int16_t Role = kRoleMuted;
    uint8_t Pitch = 0; // MIDI pitch, 60 = middle C
};

// The chord a chord index names, as the palette and the page name it: its
// root, a note name (0 = C, 1 = D .. 6 = B) with the alteration written
// after it, whether its third is minor and whether it adds the minor
// seventh.
struct NamedChord
{
    int Letter = 0;
    int Alter = 0;
    bool Minor = false;
    bool Seventh = false;

    int RootClass() const; // 0 = C .. 11 = B
};

// The chord of an index; none for 1, 13, 14 and those outside 0..49.
std::optional<NamedChord> ChordOfIndex(int chord);

// What a pitch is in a chord, by its semitones above the root.
enum class ChordDegree : uint8_t { None, Root, Third, Fifth, Seventh };
ChordDegree DegreeInChord(const NamedChord &chord, int pitch);

// Entries 0..5 are the strings from the lowest up; 6..20 are never given a
// voicing and keep the reset values (chord tone, pitch 0), which the pickers
// still scan.
constexpr int kVoicingEntries = 21;
constexpr int kChordCount = 50;
// What a picker returns when the voicing has no such note.
constexpr int16_t kMissingPitch = 84;

struct GuitarVoicing
{
    std::array<VoicingString, kVoicingEntries> Strings{};
    // The chord the strings sound; none without a voicing.
    std::optional<NamedChord> Chord;

    // The root bass; 84 when there is none.
    int16_t PickRole2() const;
    // The n-th chord tone (n from 1, low to high); 84 when fewer exist.
    int16_t PickRole3(int n) const;
    // The n-th other bass; the root bass when fewer exist.
    int16_t PickRole1(int n) const;
};

// The voicing of a chord index. Indexes 1, 13, 14 and those outside 0..49
// have none: every entry is then a chord tone of pitch 0.
GuitarVoicing ChordVoicing(int chord);

// "C5" for 60, "C#5" / "Db5" for 61: the pitch class and the octave p / 12.
std::string PitchNameSharp(int pitch);
std::string PitchNameFlat(int pitch);

} // namespace tavrino::staves
