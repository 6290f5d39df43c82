/*
 * Checks the two pitch tables that BuildPitchStaffTable and InitNaturalNoteTables fill.
 * PitchToStaffPos maps a pitch from 0 to 127 to a staff step, and StaffIndexToPitch maps a staff
 * index back to a natural pitch. The clef base constants link them: a base minus a position gives
 * the index that reads back.
 */
#include "model/PitchTables.h"

#include <climits>
#include <gtest/gtest.h>

using namespace tavrino::model;

namespace {

class PitchTablesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        BuildPitchStaffTable();
        InitNaturalNoteTables();
    }
};

} // namespace

TEST_F(PitchTablesTest, PitchesStandOnTrebleStaffSteps)
{
    const struct
    {
        int pitch;
        int pos;
    } cases[] = {
        {0, 35},  {59, 1},  {60, 0},  {61, 0},  {62, -1},  {64, -2},
        {65, -3}, {66, -3}, {71, -6}, {72, -7}, {77, -10}, {127, -39},
    };
    // Middle C, pitch 60, sits at 0, and each natural step up lowers the position by one. A sharp
    // shares the step of the natural below it, so 61 stays at 0 and 66 shares -3 with 65.
    for (const auto &c : cases)
        EXPECT_EQ(PitchToStaffPos(c.pitch), c.pos) << c.pitch;
}

TEST_F(PitchTablesTest, NaturalIndicesGiveWhiteKeys)
{
    const struct
    {
        int index;
        int pitch;
    } cases[] = {
        {15, 0},   {16, 2}, {21, 11}, {22, 12}, {50, 60}, {51, 62}, {88, 125},
        {89, 127}, {0, 0},  {7, 0},   {14, 0},  {90, 0},  {98, 0},  {100, 0},
    };
    // Index 15 is pitch 0 and each further index adds one natural, so 50 is middle C. Indices
    // below 15, and from 90 up to 100, read 0.
    for (const auto &c : cases)
        EXPECT_EQ(StaffIndexToPitch(c.index), c.pitch) << c.index;
}

TEST_F(PitchTablesTest, OutOfRangeReadsGiveZero)
{
    // Reads outside either table give 0 instead of failing.
    for (int i : {-1, 128, 1000, INT_MIN, INT_MAX})
        EXPECT_EQ(PitchToStaffPos(i), 0) << i;
    for (int i : {-1, 101, INT_MIN, INT_MAX})
        EXPECT_EQ(StaffIndexToPitch(i), 0) << i;
}

TEST_F(PitchTablesTest, TrebleStaffPositionReadsBackAsTheNaturalPitch)
{
    // What the accompaniment places, the editor's treble-clef click reads back;
    // a sharp reads back as the natural below it.
    static const bool kIsNatural[12] = {true,  false, true,  false, true,  true,
                                        false, true,  false, true,  false, true};
    for (int p = 0; p < PitchCount; ++p) {
        // The treble base is index 50. Pitch 72 gives position -7, so index 57, which reads back
        // as 72. Pitch 61 gives position 0, so index 50, which reads back as 60.
        const int back = StaffIndexToPitch(StaffIndexBaseTreble - PitchToStaffPos(p));
        EXPECT_EQ(back, kIsNatural[p % 12] ? p : p - 1) << p;
    }
}

TEST_F(PitchTablesTest, ClefBasesPutMiddleCWhereTheClefSays)
{
    EXPECT_EQ(StaffIndexToPitch(StaffIndexBaseTreble - (-10)), 77); // treble top line: index 60
    EXPECT_EQ(StaffIndexToPitch(StaffIndexBaseBass - (-2)), 43);    // bass bottom line: index 40
    EXPECT_EQ(StaffIndexToPitch(StaffIndexBaseTreble - 0), 60);
    // All five clefs land middle C on index 50, from a different position under each base.
    EXPECT_EQ(StaffIndexToPitch(StaffIndexBaseBass - (-12)), 60);
    EXPECT_EQ(StaffIndexToPitch(StaffIndexBaseTenor - (-8)), 60);
    EXPECT_EQ(StaffIndexToPitch(StaffIndexBaseAlto - (-6)), 60);
    EXPECT_EQ(StaffIndexToPitch(StaffIndexBaseSoprano - (-2)), 60);
}

TEST_F(PitchTablesTest, StaffPositionUnderEachClefReadsBackAsTheNaturalPitch)
{
    // Generated notes on a staff of any clef read back, by that clef's click,
    // as the natural they were written on; a sharp as the natural below it.
    static const bool kIsNatural[12] = {true,  false, true,  false, true,  true,
                                        false, true,  false, true,  false, true};
    for (const int base : {StaffIndexBaseTreble, StaffIndexBaseBass, StaffIndexBaseTenor, StaffIndexBaseAlto,
                           StaffIndexBaseSoprano}) {
        for (int p = 0; p < PitchCount; ++p) {
            // The two-argument form measures the position from the given clef's base, so
            // subtracting it from that same base gives back the natural's index under any clef.
            const int back = StaffIndexToPitch(base - PitchToStaffPos(p, base));
            EXPECT_EQ(back, kIsNatural[p % 12] ? p : p - 1) << "base " << base << " pitch " << p;
        }
        EXPECT_EQ(PitchToStaffPos(-1, base), 0);
        EXPECT_EQ(PitchToStaffPos(128, base), 0);
    }
    EXPECT_EQ(PitchToStaffPos(43, StaffIndexBaseBass), -2) << "G on the bass staff's bottom line";
    EXPECT_EQ(PitchToStaffPos(60, StaffIndexBaseAlto), -6) << "middle C on the alto staff's middle line";
}

TEST(KeySignatures, AlterationOfEachPitchClass)
{
    // The result is +1 for a raised pitch class, -1 for a lowered one, and 0 for an unaltered one
    // or an unknown key number.
    EXPECT_EQ(KeySignatureAlteration(2, 0), 1);  // C in D major
    EXPECT_EQ(KeySignatureAlteration(2, 2), 0);  // D
    EXPECT_EQ(KeySignatureAlteration(9, 4), -1); // E in two flats
    EXPECT_EQ(KeySignatureAlteration(9, 9), 0);  // A
    EXPECT_EQ(KeySignatureAlteration(15, 5), 0); // no such key
}
