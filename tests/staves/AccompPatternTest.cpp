/*
 * Checks the accompaniment tables that MakeAccompaniment builds for a chord index and a pattern
 * index. Each test reads a pattern's steps, looking at their pitches, note codes, dots, beat
 * groups, lengths, strum offsets and articulation flags, and compares them with fixed values.
 * Chord 0 gives the voicing with root 60 used in most cases; chord 8 appears where its bass
 * differs. PatternName and PatternCaption are checked at the ends of the pattern range and just
 * past them. Pattern indexes outside the range give eight plain eighths at pitch 0.
 */
#include "staves/AccompPattern.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tavrino::staves;

namespace {

// Only the first NoteCount entries of Pitches belong to the step; copying them into a vector lets
// whole steps be compared.
std::vector<int> StepPitches(const AccompStep &s)
{
    return std::vector<int>(s.Pitches.begin(), s.Pitches.begin() + s.NoteCount);
}

} // namespace

TEST(AccompPattern, EveryPatternHasItsStepsWithRealPitches)
{
    // Steps of a pattern with chord 0's voicing: every declared step is
    // parsed, none left at the reset pitch 0, and the beats add up to whole
    // measures of 3/4 or 4/4 (or 2/4 for the short ones).
    for (int p = 0; p < kPatternCount; ++p) {
        const AccompPattern pat = MakeAccompaniment(0, p);
        ASSERT_GE(pat.StepCount, 3) << p;
        // Every pattern has between 3 and 14 steps.
        ASSERT_LE(pat.StepCount, 14) << p;
        double beats = 0;
        for (int k = 0; k < pat.StepCount; ++k) {
            const AccompStep &s = pat.Steps[static_cast<std::size_t>(k)];
            ASSERT_GE(s.NoteCount, 1) << p << ":" << k;
            ASSERT_LE(s.NoteCount, 5) << p << ":" << k;
            for (int j = 0; j < s.NoteCount; ++j)
                EXPECT_GE(s.Pitches[static_cast<std::size_t>(j)], 60) << p << ":" << k;
            const bool triplet = s.BeatGroup >= kTripletGroupBase;
            // The step's value in quarter beats: code 22 is 1, 23 is 0.5, 24 is 0.25 and any other
            // 0.125. A dotted eighth is 0.5 × 1.5 = 0.75, and a triplet eighth is 0.5 × 2/3 = 1/3.
            double v = s.NoteCode == 22 ? 1.0 : s.NoteCode == 23 ? 0.5 : s.NoteCode == 24 ? 0.25 : 0.125;
            if (s.Flag)
                v *= 1.5;
            if (triplet)
                v = v * 2 / 3;
            beats += v;
        }
        EXPECT_TRUE(beats == 3.0 || beats == 4.0) << "pattern " << p << " beats " << beats;
        // Every pattern in range has a non-empty name.
        EXPECT_FALSE(PatternName(p).empty());
    }
    EXPECT_EQ(PatternName(0), "슬로우고고");
    EXPECT_EQ(PatternName(37), "트롯트(앞)");
    // Index 42 lies past the last named pattern and gives an empty name.
    EXPECT_EQ(PatternName(42), "");
    // Both option dialogs number the patterns from 1.
    EXPECT_EQ(PatternCaption(0), "1. 슬로우고고");
    // A caption puts the 1-based number before the name, so index 41 is shown as 42.
    EXPECT_EQ(PatternCaption(41), "42. 폴카");
    EXPECT_EQ(PatternCaption(-1), "");
}

TEST(AccompPattern, SlowGoGoOnCMajor)
{
    const AccompPattern pat = MakeAccompaniment(0, 0);
    // Slow go-go has eight eighth-note steps, four in beat group 1 and four in group 2.
    ASSERT_EQ(pat.StepCount, 8);
    const std::vector<std::vector<int>> pitches = {{60}, {67}, {72, 76}, {72}, {60}, {67}, {72, 76}, {67}};
    const int groups[] = {1, 1, 1, 1, 2, 2, 2, 2};
    for (int k = 0; k < 8; ++k) {
        const AccompStep &s = pat.Steps[static_cast<std::size_t>(k)];
        EXPECT_EQ(StepPitches(s), pitches[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(s.NoteCode, 23);
        EXPECT_EQ(s.BeatGroup, groups[k]);
        // Only the first step of each group, the root bass at 60, carries a length of 2.0; the
        // rest carry 0.
        EXPECT_FLOAT_EQ(s.Lengths[0], (k == 0 || k == 4) ? 2.0f : 0.0f);
        EXPECT_EQ(s.StrumOffsets[0], 0);
    }
}

TEST(AccompPattern, ChordStepsStrum)
{
    struct Case
    {
        int pattern, step;
        std::vector<int> pitches;
        std::vector<int> offsets;
    };
    // Each case lists, in order, the pitches of one step and the tick offset of each pitch. Fuller
    // chords spread further, to -7..7 for five notes; the last two cases strike all at once.
    const Case cases[] = {
        {17, 1, {67, 72, 76}, {-5, 0, 5}},
        {6, 3, {60, 76, 72, 67}, {-5, -1, 2, 5}},
        {25, 1, {60, 64, 67, 72, 76}, {-7, -4, -1, 3, 7}},
        {4, 0, {60, 72, 76}, {0, 0, 0}}, // R+T2+T3 sounds together
        {3, 0, {60, 76}, {0, 0}},
    };
    for (const Case &c : cases) {
        const AccompPattern pat = MakeAccompaniment(0, c.pattern);
        const AccompStep &s = pat.Steps[static_cast<std::size_t>(c.step)];
        EXPECT_EQ(StepPitches(s), c.pitches) << c.pattern;
        // As with the pitches, only the first NoteCount offsets are compared.
        EXPECT_EQ(std::vector<int>(s.StrumOffsets.begin(), s.StrumOffsets.begin() + s.NoteCount), c.offsets)
            << c.pattern;
    }
}

TEST(AccompPattern, ArticulationDotsAndGroupsFromTheTable)
{
    const AccompPattern p17 = MakeAccompaniment(0, 17);
    EXPECT_EQ(p17.StepCount, 3);
    EXPECT_EQ(p17.Steps[0].NoteCode, 22);
    EXPECT_EQ(p17.Steps[0].AccentFlag, 1);
    EXPECT_EQ(p17.Steps[1].AccentFlag, 0);

    const AccompPattern p22 = MakeAccompaniment(0, 22);
    EXPECT_EQ(p22.Steps[0].Flag, 1);
    EXPECT_EQ(p22.Steps[1].NoteCode, 24);
    EXPECT_EQ(p22.Steps[4].AccentFlag + p22.Steps[4].StaccatoFlag, 2);
    EXPECT_EQ(MakeAccompaniment(0, 36).Steps[4].TenutoFlag, 1);

    // In patterns 8 to 10 the twelve steps fall into groups of three: steps 0 to 2 are in group
    // 100, 3 to 5 in 101, up to 103.
    for (int p = 8; p <= 10; ++p) {
        const AccompPattern pat = MakeAccompaniment(0, p);
        EXPECT_EQ(pat.StepCount, 12);
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(pat.Steps[static_cast<std::size_t>(k)].BeatGroup, 100 + k / 3);
    }
    // Pattern 5 takes the first other bass, or the root bass where there is none.
    EXPECT_EQ(MakeAccompaniment(0, 5).Steps[1].Pitches[0], 64);
    // Chord 8 has no other bass, so pattern 5 falls back to its root bass, 62.
    EXPECT_EQ(MakeAccompaniment(8, 5).Steps[1].Pitches[0], 62);
    // The same step of two neighbouring patterns, with one pitch in the first and two in the
    // second.
    EXPECT_EQ(StepPitches(MakeAccompaniment(0, 15).Steps[2]), (std::vector<int>{72}));
    EXPECT_EQ(StepPitches(MakeAccompaniment(0, 14).Steps[2]), (std::vector<int>{72, 76}));
}

TEST(AccompPattern, UnknownPatternIsEightPlainEighths)
{
    // A negative index, and 42, which PatternName leaves empty above.
    for (int p : {-1, 42}) {
        const AccompPattern pat = MakeAccompaniment(0, p);
        EXPECT_EQ(pat.StepCount, 8);
        // Every slot of Steps is checked, not only the first StepCount, so the array holds no
        // leftover data.
        for (const AccompStep &s : pat.Steps) {
            EXPECT_EQ(s.NoteCode, 23);
            EXPECT_EQ(s.Pitches[0], 0);
            EXPECT_EQ(s.BeatGroup, 0);
        }
    }
}
