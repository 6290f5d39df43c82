/*
 * Turns each chord index into a six-string voicing and a named chord. A table row holds six
 * pitches and a role letter per string; ChordVoicing resets all entries, copies the row into the
 * first six and parses the row's name into a NamedChord (letter, sharp or flat, minor, seventh).
 * DegreeInChord then measures a pitch in semitones above that root. The pickers scan the entries
 * in order, lowest string first, counting those of one role. Pitch names join a class name from a
 * sharp or flat table to the octave pitch / 12.
 */
#include "staves/GuitarVoicing.h"

#include <string_view>

namespace tavrino::staves {

namespace {

// One row per chord index: pitch and role of strings 1..6, lowest first.
// x = muted, b = other bass, R = root bass, t = chord tone. Pitch 0 marks a
// chord without a voicing. Each row sounds the chord the palette names its
// index by (a chord may leave out its fifth), and the root bass with the
// three chord tones sound all of it: the strings most patterns play. A
// seventh another string already holds (E7, F#7, Ab7, ...) is played on the
// fifth string in place of the fifth or the doubled root.
struct VoicingRow
{
    // MIDI pitches of strings 1..6, lowest first.
    uint8_t Pitch[6];
    // Six role letters plus the terminator; an empty string marks an index without a voicing.
    char Role[7];
    const char *Name; // of the chord: root, then "m" for a minor third, "7" for the seventh
};

constexpr VoicingRow kVoicings[kChordCount] = {
    {{52, 60, 64, 67, 72, 76}, "xRbttt", "C"},    // 0
    {{0, 0, 0, 0, 0, 0}, "", ""},                 // 1
    {{52, 60, 64, 70, 72, 76}, "xRbttt", "C7"},   // 2
    {{55, 60, 67, 72, 75, 79}, "bRbttt", "Cm"},   // 3
    {{55, 60, 67, 70, 75, 79}, "bRbttt", "Cm7"},  // 4
    {{56, 61, 68, 71, 77, 80}, "bRbttt", "C#7"},  // 5
    {{56, 61, 68, 73, 76, 80}, "bRbttt", "C#m"},  // 6
    {{56, 61, 68, 71, 76, 80}, "bRbttt", "C#m7"}, // 7
    {{52, 57, 62, 69, 74, 78}, "xxRttt", "D"},    // 8
    {{52, 57, 62, 69, 72, 78}, "xxRttt", "D7"},   // 9
    {{52, 57, 62, 69, 74, 77}, "xxRttt", "Dm"},   // 10
    {{52, 57, 62, 69, 72, 77}, "xxRttt", "Dm7"},  // 11
    {{56, 61, 68, 73, 77, 80}, "bRbttt", "Db"},   // 12
    {{0, 0, 0, 0, 0, 0}, "", ""},                 // 13
    {{0, 0, 0, 0, 0, 0}, "", ""},                 // 14
    {{52, 59, 64, 68, 71, 76}, "bRbttt", "E"},    // 15
    {{52, 59, 62, 68, 74, 76}, "bRbttt", "E7"},   // 16
    {{52, 59, 64, 67, 71, 76}, "bRbttt", "Em"},   // 17
    {{52, 59, 62, 67, 74, 76}, "bRbttt", "Em7"},  // 18
    {{58, 63, 70, 75, 79, 82}, "bRbttt", "Eb"},   // 19
    {{58, 63, 70, 75, 78, 82}, "bRbttt", "Ebm"},  // 20
    {{58, 63, 70, 73, 79, 82}, "bRbttt", "Eb7"},  // 21
    {{53, 60, 65, 69, 72, 77}, "bRbttt", "F"},    // 22
    {{52, 57, 65, 69, 72, 75}, "xxRttt", "F7"},   // 23
    {{53, 60, 65, 68, 72, 77}, "bRbttt", "Fm"},   // 24
    {{54, 59, 65, 72, 75, 80}, "xxRttt", "Fm7"},  // 25
    {{54, 61, 64, 70, 76, 78}, "Rbbttt", "F#7"},  // 26
    {{54, 61, 66, 69, 73, 78}, "Rbbttt", "F#m"},  // 27
    {{54, 61, 64, 69, 73, 78}, "xxRttt", "F#m7"}, // 28
    {{55, 59, 62, 67, 71, 79}, "Rbbttt", "G"},    // 29
    {{55, 59, 62, 67, 71, 77}, "Rbbttt", "G7"},   // 30
    {{55, 62, 67, 70, 74, 79}, "Rbbttt", "Gm"},   // 31
    {{55, 58, 62, 67, 70, 77}, "Rbbttt", "Gm7"},  // 32
    {{56, 63, 68, 72, 75, 80}, "Rbbttt", "G#"},   // 33
    {{56, 63, 68, 71, 75, 80}, "Rbbttt", "G#m"},  // 34
    {{56, 63, 66, 71, 78, 80}, "Rbbttt", "G#m7"}, // 35
    {{52, 57, 64, 69, 73, 76}, "xRbttt", "A"},    // 36
    {{52, 57, 64, 67, 73, 76}, "xRbttt", "A7"},   // 37
    {{52, 57, 64, 69, 72, 76}, "xRbttt", "Am"},   // 38
    {{52, 57, 64, 67, 72, 76}, "xRbttt", "Am7"},  // 39
    {{56, 63, 68, 72, 75, 80}, "Rbbttt", "Ab"},   // 40
    {{56, 63, 66, 72, 78, 80}, "Rbbttt", "Ab7"},  // 41
    {{56, 63, 66, 71, 78, 80}, "Rbbttt", "Abm7"}, // 42
    {{54, 59, 66, 71, 75, 78}, "xRbttt", "B"},    // 43
    {{52, 59, 63, 69, 75, 78}, "xRbttt", "B7"},   // 44
    {{54, 59, 66, 71, 74, 78}, "xRbttt", "Bm"},   // 45
    {{54, 59, 66, 69, 74, 78}, "xRbttt", "Bm7"},  // 46
    {{53, 58, 65, 70, 74, 77}, "bRbttt", "Bb"},   // 47
    {{53, 58, 65, 70, 73, 77}, "bRbttt", "Bbm"},  // 48
    {{53, 58, 65, 68, 74, 77}, "bRbttt", "Bb7"},  // 49
};

// 'x' and any letter not listed give kRoleMuted.
int16_t RoleOf(char c)
{
    switch (c) {
    case 'b':
        return kRoleOtherBass;
    case 'R':
        return kRoleRootBass;
    case 't':
        return kRoleChordTone;
    default:
        return kRoleMuted;
    }
}

// Pitch of the n-th entry with this role, or -1.
int FindNth(const GuitarVoicing &v, int16_t role, int n)
{
    // An n of zero or less matches nothing, so the caller's fallback applies.
    if (n <= 0)
        return -1;
    int count = 0;
    // The scan covers every entry of Strings in order, so n counts matches from the lowest string
    // up.
    for (const VoicingString &s : v.Strings)
        if (s.Role == role && ++count == n)
            return s.Pitch;
    return -1;
}

std::string PitchName(int pitch, const char *const names[12])
{
    // A negative pitch gives a negative class and a blank name; for 61 the class is 1 and the
    // octave is 61 / 12 = 5, so the sharp table gives "C#5".
    const int cls = pitch % 12;
    const std::string name = cls < 0 ? std::string(" ") : std::string(names[cls]);
    return name + std::to_string(pitch / 12);
}

} // namespace

int NamedChord::RootClass() const
{
    // Semitones of the natural letters C..B; Alter shifts them and the added 12 keeps a flat on C
    // non-negative. For Bb, letter 6 gives 11, and (11 - 1 + 12) % 12 = 10.
    constexpr std::array<int, 7> kLetterClass{0, 2, 4, 5, 7, 9, 11};
    return (kLetterClass[static_cast<std::size_t>(Letter % 7)] + Alter + 12) % 12;
}

std::optional<NamedChord> ChordOfIndex(int chord)
{
    if (chord < 0 || chord >= kChordCount)
        return std::nullopt;
    const std::string_view name = kVoicings[chord].Name;
    // Rows 1, 13 and 14 have an empty name, so they give no chord.
    if (name.empty() || name[0] < 'A' || name[0] > 'G')
        return std::nullopt;
    NamedChord named;
    // Maps 'C'..'G' to 0..4 and 'A', 'B' to 5, 6; for 'A', (65 - 67 + 7) % 7 = 5.
    named.Letter = (name[0] - 'C' + 7) % 7;
    std::size_t at = 1;
    // Only the character right after the letter is read as an alteration, so in "Bbm" the 'b' is a
    // flat and the "m" that follows marks the chord minor.
    if (at < name.size() && (name[at] == '#' || name[at] == 'b'))
        named.Alter = name[at++] == '#' ? 1 : -1;
    // "m" must come right after the root and its alteration; "Cm7" is then both minor and a
    // seventh.
    named.Minor = name.substr(at).starts_with("m");
    named.Seventh = name.ends_with("7");
    return named;
}

ChordDegree DegreeInChord(const NamedChord &chord, int pitch)
{
    // The double modulo keeps the interval in 0..11 for pitches below the root class: 63 in C
    // minor gives 3, a third.
    const int above = ((pitch - chord.RootClass()) % 12 + 12) % 12;
    if (above == 0)
        return ChordDegree::Root;
    if (above == (chord.Minor ? 3 : 4))
        return ChordDegree::Third;
    if (above == 7)
        return ChordDegree::Fifth;
    // Ten semitones count as a seventh only when the chord has one; otherwise they give None.
    if (chord.Seventh && above == 10)
        return ChordDegree::Seventh;
    return ChordDegree::None;
}

int16_t GuitarVoicing::PickRole2() const
{
    const int p = FindNth(*this, kRoleRootBass, 1);
    return static_cast<int16_t>(p < 0 ? kMissingPitch : p);
}

int16_t GuitarVoicing::PickRole3(int n) const
{
    const int p = FindNth(*this, kRoleChordTone, n);
    return static_cast<int16_t>(p < 0 ? kMissingPitch : p);
}

int16_t GuitarVoicing::PickRole1(int n) const
{
    const int p = FindNth(*this, kRoleOtherBass, n);
    // With no other bass left, the root bass is returned, and 84 when that is also absent.
    return p < 0 ? PickRole2() : static_cast<int16_t>(p);
}

GuitarVoicing ChordVoicing(int chord)
{
    GuitarVoicing v;
    // Every entry is reset before the index checks, so unvoiced and out-of-range indexes return
    // chord tones of pitch 0 and no Chord.
    for (VoicingString &s : v.Strings)
        s = {kRoleChordTone, 0};
    if (chord < 0 || chord >= kChordCount)
        return v;
    const VoicingRow &row = kVoicings[chord];
    if (row.Role[0] == '\0')
        return v;
    for (int i = 0; i < 6; ++i)
        v.Strings[static_cast<std::size_t>(i)] = {RoleOf(row.Role[i]), row.Pitch[i]};
    // Chord is set only after a row with roles was copied.
    v.Chord = ChordOfIndex(chord);
    return v;
}

std::string PitchNameSharp(int pitch)
{
    static const char *const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return PitchName(pitch, kNames);
}

std::string PitchNameFlat(int pitch)
{
    // The same classes spelled with flats, so 61 gives "Db5".
    static const char *const kNames[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    return PitchName(pitch, kNames);
}

} // namespace tavrino::staves
