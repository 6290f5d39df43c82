/*
 * Tests RebuildStaffMeasureData, which fills the score's staff-by-measure grid from the staff
 * records and then applies key-signature changes found among the score's elements. Each test
 * builds a four-staff score whose staves 2 and 3 form a piano pair. It then appends SymTranspose
 * elements carrying new keys, rebuilds the grid, and reads back the KeySignature of chosen cells
 * through Key.
 */
#include "model/StaffMeasureGrid.h"

#include "common/ScoreFixtures.h"
#include "model/SymbolCodes.h"

#include <gtest/gtest.h>

using namespace tavrino::model;
using namespace tavrino::test;

namespace {

// A single staff (1), a piano pair (2 upper, 3 lower) and another single (4).
Score PianoScore(int measures)
{
    // Every staff starts in key 2, so any other value read back must come from a change element.
    Score score = MakeScore(4, measures);
    for (int s = 1; s <= 4; ++s)
        score.StaffData[std::size_t(s)].KeySignature = 2;
    // StaffKind 2 with parts 1 and 2 marks staves 2 and 3 as the upper and lower staff of one
    // pair.
    score.StaffData[2].StaffKind = 2;
    score.StaffData[2].Part = 1;
    score.StaffData[3].StaffKind = 2;
    score.StaffData[3].Part = 2;
    score.StaffData[3].Clef = -2;
    return score;
}

void AddKeyChange(Score &score, int16_t staff, int16_t measure, uint8_t key)
{
    // Only the appended element matters here; its index is not needed.
    const int32_t e = AppendNote(score, staff, measure, 0.5f, SymTranspose, key);
    (void)e;
}

uint8_t Key(const Score &score, int staff, int measure)
{
    return score.StaffMeasureData.At(staff, measure).KeySignature;
}

} // namespace

TEST(StaffMeasureGrid, WithoutKeyChangesEveryCellIsItsStaff)
{
    Score score = PianoScore(6);
    ScoreStaff &st = score.StaffData[3];
    st.Program = 33;
    st.OctaveShift = -1;
    st.Volume = 90;
    st.Pan = 10;
    st.Velocity = 70;
    st.TimeNumerator = 3;
    st.TimeDenominator = 8;
    // A one-measure grid holding a stale key shows that the rebuild resizes to the score's six
    // measures and overwrites old cells rather than keeping them.
    score.StaffMeasureData.Reset(1); // stale grid of the wrong size
    score.StaffMeasureData.At(1, 1).KeySignature = 9;

    RebuildStaffMeasureData(score);
    EXPECT_EQ(score.StaffMeasureData.MeasureUpperBound(), 6);
    EXPECT_TRUE(score.CountsMatchArrays());
    StaffMeasureState expected;
    expected.StaffKind = 2;
    expected.Part = 2;
    expected.Program = 33;
    expected.Clef = -2;
    expected.OctaveShift = -1;
    expected.KeySignature = 2;
    expected.TimeNumerator = 3;
    expected.TimeDenominator = 8;
    expected.Volume = 90;
    expected.Pan = 10;
    expected.Velocity = 70;
    // Measures 0 to 6 inclusive are checked, so measure 0 is a real row. Rows 0 and 5 lie outside
    // staves 1 to 4 and read as default states.
    for (int m = 0; m <= 6; ++m) {
        EXPECT_EQ(score.StaffMeasureData.At(3, m), expected) << m;
        EXPECT_EQ(Key(score, 1, m), 2);
        EXPECT_EQ(score.StaffMeasureData.At(0, m), StaffMeasureState{});
        EXPECT_EQ(score.StaffMeasureData.At(5, m), StaffMeasureState{});
    }
}

TEST(StaffMeasureGrid, ChangeOnEitherStaffOfAPairSetsBoth)
{
    for (int16_t staff : {int16_t(2), int16_t(3)}) {
        Score score = PianoScore(8);
        AddKeyChange(score, staff, 5, 11);
        RebuildStaffMeasureData(score);
        for (int m = 0; m <= 8; ++m) {
            // The key switches from 2 to 11 at measure 5 on both pair staves, whichever of the two
            // holds the element.
            const uint8_t expected = m >= 5 ? 11 : 2;
            EXPECT_EQ(Key(score, 2, m), expected) << "staff " << staff << " measure " << m;
            EXPECT_EQ(Key(score, 3, m), expected) << "staff " << staff << " measure " << m;
            EXPECT_EQ(Key(score, 1, m), 2);
            EXPECT_EQ(Key(score, 4, m), 2);
        }
    }
}

TEST(StaffMeasureGrid, LaterChangeOverridesFromItsOwnMeasure)
{
    Score score = PianoScore(9);
    AddKeyChange(score, 1, 3, 1);
    AddKeyChange(score, 1, 7, 9);
    AddKeyChange(score, 4, 4, 5);
    // Of the two changes at measure 4, the second appended one, key 6, leaves staff 4 in key 6
    // from measure 4 on.
    AddKeyChange(score, 4, 4, 6); // same measure: the later element wins
    RebuildStaffMeasureData(score);
    for (int m = 0; m <= 9; ++m) {
        EXPECT_EQ(Key(score, 1, m), m < 3 ? 2 : m < 7 ? 1 : 9) << m;
        EXPECT_EQ(Key(score, 4, m), m < 4 ? 2 : 6) << m;
        EXPECT_EQ(Key(score, 2, m), 2);
    }
}

TEST(StaffMeasureGrid, ListOrderDecidesWhenTheListIsOutOfMeasureOrder)
{
    // A change of measure 3 that comes after one of measure 6 in the list
    // overrides it everywhere from measure 3 on.
    Score score = PianoScore(8);
    AddKeyChange(score, 1, 6, 4);
    // Measure 6 would give key 4, yet key 10 reaches every measure from 3 on, so key 4 is never
    // seen.
    AddKeyChange(score, 1, 3, 10);
    RebuildStaffMeasureData(score);
    for (int m = 0; m <= 8; ++m)
        EXPECT_EQ(Key(score, 1, m), m < 3 ? 2 : 10) << m;
}

TEST(StaffMeasureGrid, StrayKeyChangesAreIgnoredSafely)
{
    Score score = PianoScore(3);
    AddKeyChange(score, 99, 1, 7); // staff outside the grid
    AddKeyChange(score, 1, 40, 7); // measure beyond the last
    // With the change at measure 40 dropped, this one reaches staff 1 from measure 0 and gives key
    // 5 everywhere.
    AddKeyChange(score, 1, -2, 5); // before measure 0: from measure 0 on
    const int32_t bad = AppendNote(score, 4, 1, 0.0f, SymTranspose, 8);
    score.ScoreData[std::size_t(bad)].NoteIndex = 500; // record missing
    AppendNote(score, 4, 1, 0.0f, SymNoteQuarter, 9);  // not a key change
    // Part 3 matches neither pair staff, so the change appended to staff 2 below leaves key 2 in
    // place.
    score.StaffData[2].Part = 3;                       // a pair staff of neither part
    AddKeyChange(score, 2, 2, 12);
    RebuildStaffMeasureData(score);
    for (int m = 0; m <= 3; ++m) {
        EXPECT_EQ(Key(score, 1, m), 5) << m;
        EXPECT_EQ(Key(score, 2, m), 2) << m;
        EXPECT_EQ(Key(score, 4, m), 2) << m;
    }
}
