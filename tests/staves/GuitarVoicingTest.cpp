#include "staves/GuitarVoicing.h"

#include "render/MusicGlyphs.h"
#include "staves/AccompPattern.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace tavrino::staves;

TEST(GuitarVoicing, EveryVoicedChordHasOneRootAndThreeRisingChordTones)
{
    for (int chord = 0; chord < kChordCount; ++chord) {
        if (chord == 1 || chord == 13 || chord == 14)
            continue;
        const GuitarVoicing v = ChordVoicing(chord);
        int roots = 0, tones = 0, basses = 0, last = 0;
        for (int i = 0; i < 6; ++i) {
            const VoicingString &s = v.Strings[static_cast<std::size_t>(i)];
            EXPECT_GT(s.Pitch, last) << "chord " << chord << " string " << i + 1;
            last = s.Pitch;
            roots += s.Role == kRoleRootBass;
            tones += s.Role == kRoleChordTone;
            basses += s.Role == kRoleOtherBass;
        }
        EXPECT_EQ(roots, 1) << chord;
        EXPECT_EQ(tones, 3) << chord;
        EXPECT_LE(basses, 2) << chord;
        for (int i = 6; i < kVoicingEntries; ++i)
            EXPECT_EQ(v.Strings[static_cast<std::size_t>(i)].Role, kRoleChordTone);
    }
}

namespace {

// What a chord's name says: the pitch class of its root, and its tones in
// semitones above the root: the third the name asks for (minor after "m"),
// the fifth and, after "7", the minor seventh.
struct TonesOfName
{
    int Root = 0;
    std::set<int> Tones;
};

TonesOfName ChordOfName(const std::string &name)
{
    const int letterClass[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'G') << name;
    int root = letterClass[name[0] - 'A'];
    std::size_t at = 1;
    if (at < name.size() && (name[at] == '#' || name[at] == 'b'))
        root += name[at++] == '#' ? 1 : -1;
    const std::string quality = name.substr(at);
    EXPECT_TRUE(quality.empty() || quality == "7" || quality == "m" || quality == "m7") << name;
    TonesOfName chord{(root + 12) % 12, {0, quality.starts_with("m") ? 3 : 4, 7}};
    if (quality.ends_with("7"))
        chord.Tones.insert(10);
    return chord;
}

} // namespace

// Each voicing sounds the chord whose name the palette, the menus and the
// page give its index: the root, the third the name asks for (minor after
// "m"), the fifth and, after "7", the minor seventh, nothing else; a seventh
// chord may leave its fifth out, as C7 does. An index without a name has no
// voicing.
TEST(GuitarVoicing, EveryChordSoundsTheChordItsNameSays)
{
    const auto &names = tavrino::render::MusicGlyphs::ChordNames();
    for (int chord = 0; chord < kChordCount; ++chord) {
        const std::string name = names[static_cast<std::size_t>(chord)];
        const GuitarVoicing v = ChordVoicing(chord);
        if (name.empty()) {
            EXPECT_EQ(v.PickRole2(), kMissingPitch) << chord;
            continue;
        }
        const TonesOfName named = ChordOfName(name);
        std::set<int> want = named.Tones;
        std::set<int> heard;
        for (int i = 0; i < 6; ++i) {
            const VoicingString &s = v.Strings[static_cast<std::size_t>(i)];
            if (s.Role != kRoleMuted)
                heard.insert(((s.Pitch - named.Root) % 12 + 12) % 12);
        }
        if (want.contains(10) && !heard.contains(7))
            want.erase(7);
        EXPECT_EQ(heard, want) << chord << " " << name << " (semitones above the root)";
    }
}

// What the accompaniment plays of a voicing sounds the chord's name: every
// pattern, whichever strings it plays, sounds the root, the third and (of a
// seventh chord) the seventh the name says, the fifth where it will, and no
// other tone, each on a string of the voicing in its octave.
TEST(GuitarVoicing, ThePatternsSoundEveryToneTheChordsNameSays)
{
    const auto &names = tavrino::render::MusicGlyphs::ChordNames();
    for (int chord = 0; chord < kChordCount; ++chord) {
        const std::string name = names[static_cast<std::size_t>(chord)];
        if (name.empty())
            continue;
        const TonesOfName named = ChordOfName(name);
        const GuitarVoicing v = ChordVoicing(chord);
        std::set<int> strings;
        for (int i = 0; i < 6; ++i)
            if (v.Strings[static_cast<std::size_t>(i)].Role != kRoleMuted)
                strings.insert(v.Strings[static_cast<std::size_t>(i)].Pitch);
        for (int pattern = 0; pattern < kPatternCount; ++pattern) {
            const AccompPattern steps = MakeAccompaniment(chord, pattern);
            std::set<int> pitches, heard;
            for (int k = 0; k < steps.StepCount; ++k)
                for (int j = 0; j < steps.Steps[std::size_t(k)].NoteCount; ++j) {
                    const int pitch = steps.Steps[std::size_t(k)].Pitches[std::size_t(j)];
                    pitches.insert(pitch);
                    heard.insert(((pitch - named.Root) % 12 + 12) % 12);
                }
            const std::string where = name + " (" + std::to_string(chord) + "), pattern " +
                                      std::to_string(pattern) + " (semitones above the root)";
            EXPECT_TRUE(std::includes(strings.begin(), strings.end(), pitches.begin(), pitches.end()))
                << where;
            std::set<int> want = named.Tones;
            if (!heard.contains(7))
                want.erase(7);
            EXPECT_EQ(heard, want) << where;
        }
    }
}

TEST(GuitarVoicing, PickersFollowRolesAndFallBack)
{
    struct Case
    {
        int chord;
        int root, tone1, tone2, tone3, bass1, bass2;
    };
    const Case cases[] = {
        {0, 60, 67, 72, 76, 64, 60},  // a single other bass: the second falls back to the root
        {8, 62, 69, 74, 78, 62, 62},  // no other bass at all
        {26, 54, 70, 76, 78, 61, 64}, // root on the lowest string
        {49, 58, 68, 74, 77, 53, 65}, {13, 84, 0, 0, 0, 84, 84}, // no voicing: reset entries
        {50, 84, 0, 0, 0, 84, 84},    {-1, 84, 0, 0, 0, 84, 84},
    };
    for (const Case &c : cases) {
        const GuitarVoicing v = ChordVoicing(c.chord);
        EXPECT_EQ(v.PickRole2(), c.root) << c.chord;
        EXPECT_EQ(v.PickRole3(1), c.tone1) << c.chord;
        EXPECT_EQ(v.PickRole3(2), c.tone2) << c.chord;
        EXPECT_EQ(v.PickRole3(3), c.tone3) << c.chord;
        EXPECT_EQ(v.PickRole1(1), c.bass1) << c.chord;
        EXPECT_EQ(v.PickRole1(2), c.bass2) << c.chord;
        EXPECT_EQ(v.PickRole3(0), kMissingPitch);
    }
}

TEST(GuitarVoicing, FourthChordToneIsMissingOnTableVoicings)
{
    // Entries 6..20 are reset chord tones of pitch 0, so the scan finds a
    // fourth "chord tone" there: pitch 0, not the missing-pitch 84.
    EXPECT_EQ(ChordVoicing(0).PickRole3(4), 0);
    EXPECT_EQ(ChordVoicing(0).PickRole3(19), kMissingPitch);
}

TEST(PitchNames, SharpAndFlatNamesWithOctave)
{
    struct Case
    {
        int pitch;
        const char *sharp, *flat;
    };
    const Case cases[] = {{0, "C0", "C0"},    {60, "C5", "C5"},    {61, "C#5", "Db5"},
                          {70, "A#5", "Bb5"}, {127, "G10", "G10"}, {-1, " 0", " 0"}};
    for (const Case &c : cases) {
        EXPECT_EQ(PitchNameSharp(c.pitch), c.sharp) << c.pitch;
        EXPECT_EQ(PitchNameFlat(c.pitch), c.flat) << c.pitch;
    }
}
