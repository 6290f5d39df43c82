/*
 * Tests the playback ordering code. WalkMeasurePlayOrder expands the bar and ending marks on each
 * measure into the order in which the measures are played, and reports the entry where playback
 * starts. CalcMeasureDurations gives the length of each measure. SetPlayOrderStartTimes then turns
 * a walked order plus those lengths into running start times, so the walk has to happen first.
 * CalcElementLimit finds how many score elements page play may reach.
 */
#include "playback/PlayOrder.h"

#include "playback/PlaybackFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::playback;
using ::testing::ElementsAreArray;

namespace {

// One mark for a test score: the measure number, the value written to its BarType, and its
// EndingPosition, which is 0 unless given.
struct Mark
{
    int Measure;
    uint8_t Bar;
    int16_t Ending = 0;
};

// Builds a single-staff score and writes each mark into MeasureData at the measure's own number.
// If two marks name the same measure, the later one wins.
model::Score MarkedScore(int measures, std::initializer_list<Mark> marks)
{
    model::Score score = test::MakeScore(1, measures);
    for (const Mark &k : marks) {
        score.MeasureData[std::size_t(k.Measure)].BarType = k.Bar;
        score.MeasureData[std::size_t(k.Measure)].EndingPosition = k.Ending;
    }
    return score;
}

// Lists the played measures from entry 1 through Count. Entry 0 is never read, so the order is
// compared without its unused slot or the end slot after Count.
std::vector<int> Measures(const MeasurePlayOrder &order)
{
    std::vector<int> out;
    for (int32_t i = 1; i <= order.Count; ++i)
        out.push_back(order.Entries[std::size_t(i)].Measure);
    return out;
}

// One table row: the error output names the row by Name, and Expected is the full played sequence
// for a score of MeasureCount measures.
struct WalkCase
{
    const char *Name;
    int MeasureCount;
    std::vector<Mark> Marks;
    std::vector<int> Expected;
};

} // namespace

TEST(MeasurePlayOrder, FollowsRepeatEndingAndJumpMarks)
{
    const WalkCase cases[] = {
        {"plain", 6, {}, {1, 2, 3, 4, 5, 6}},
        {"repeat", 6, {{2, 11}, {4, 10}}, {1, 2, 3, 4, 2, 3, 4, 5, 6}},
        {"repeat without start", 6, {{4, 10}}, {1, 2, 3, 4, 1, 2, 3, 4, 5, 6}},
        {"one-measure first ending", 6, {{2, 11}, {4, 12, 1}}, {1, 2, 3, 4, 2, 3, 5, 6}},
        {"two-measure first ending", 6, {{2, 11}, {4, 12, 0}, {5, 12, 2}}, {1, 2, 3, 4, 5, 2, 3, 6}},
        {"dal segno", 6, {{2, 18}, {5, 20}}, {1, 2, 3, 4, 5, 2, 3, 4, 5, 6}},
        {"dal segno without segno", 6, {{3, 20}}, {1, 2, 3, 1, 2, 3, 4, 5, 6}},
        {"da capo", 6, {{4, 22}}, {1, 2, 3, 4, 1, 2, 3, 4, 5, 6}},
        {"da capo re-arms a repeat",
         6,
         {{2, 11}, {3, 10}, {5, 22}},
         {1, 2, 3, 2, 3, 4, 5, 1, 2, 3, 2, 3, 4, 5, 6}},
        // To Coda and Fine act only on a pass after a D.C. or D.S. jump.
        {"to coda before any jump", 7, {{3, 23}, {6, 24}}, {1, 2, 3, 4, 5, 6, 7}},
        {"fine before any jump", 6, {{3, 19}}, {1, 2, 3, 4, 5, 6}},
        {"dal segno al coda", 7, {{2, 18}, {3, 23}, {5, 20}, {6, 24}}, {1, 2, 3, 4, 5, 2, 6, 7}},
        {"da capo al coda", 7, {{2, 23}, {4, 22}, {5, 24}}, {1, 2, 3, 4, 1, 5, 6, 7}},
        {"to coda without coda ends the play", 6, {{2, 23}, {4, 22}}, {1, 2, 3, 4, 1}},
        {"da capo al fine", 7, {{3, 19}, {5, 22}}, {1, 2, 3, 4, 5, 1, 2, 3}},
        {"dal segno al fine", 7, {{2, 18}, {4, 19}, {6, 20}}, {1, 2, 3, 4, 5, 6, 2, 3, 4}},
    };
    // Applies the marks inline, as MarkedScore does, and walks each case from measure 1.
    // StartEntry must then be 1, since measure 1 is always played first here.
    for (const WalkCase &c : cases) {
        model::Score score = test::MakeScore(1, c.MeasureCount);
        for (const Mark &k : c.Marks) {
            score.MeasureData[std::size_t(k.Measure)].BarType = k.Bar;
            score.MeasureData[std::size_t(k.Measure)].EndingPosition = k.Ending;
        }
        MeasurePlayOrder order;
        ASSERT_TRUE(WalkMeasurePlayOrder(score, 1, order).Ok()) << c.Name;
        EXPECT_THAT(Measures(order), ElementsAreArray(c.Expected)) << c.Name;
        EXPECT_EQ(order.StartEntry, 1) << c.Name;
    }
}

// The repeat-sign tool keeps the repeat end already on a measure in BarType
// and stores a first ending closing there in SecondBarType.
TEST(MeasurePlayOrder, FirstEndingOnTheRepeatEndIsPlayedOnlyOnTheFirstPass)
{
    // Endings are written on top of a fixed nine-measure layout, so each row lists only the ending
    // marks.
    struct Case
    {
        const char *Name;
        std::vector<Mark> Endings; // SecondBarType 12 with this EndingPosition
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {"one-measure first ending", {{8, 12, 1}}, {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 9}},
        {"two-measure first ending", {{7, 12, 0}, {8, 12, 2}}, {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 9}},
        // Not the closing measure of an ending: the repeat end as before.
        {"inner ending measure", {{8, 12, 100}}, {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9}},
        {"ending start", {{8, 12, 0}}, {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9}},
    };
    for (const Case &c : cases) {
        // The same base marks for every case: measures 5, 8 and 9 get BarType 11, 10 and 13.
        model::Score score = MarkedScore(9, {{5, 11}, {8, 10}, {9, 13}});
        for (const Mark &k : c.Endings) {
            model::ScoreMeasure &m = score.MeasureData[std::size_t(k.Measure)];
            (m.BarType >= 10 ? m.SecondBarType : m.BarType) = k.Bar;
            m.EndingPosition = k.Ending;
        }
        MeasurePlayOrder order;
        ASSERT_TRUE(WalkMeasurePlayOrder(score, 1, order).Ok()) << c.Name;
        EXPECT_THAT(Measures(order), ElementsAreArray(c.Expected)) << c.Name;
    }

    // A da capo after it does not re-arm the passed ending, as with BarType 12.
    model::Score capo = MarkedScore(10, {{5, 11}, {8, 10}, {10, 22}});
    capo.MeasureData[8].SecondBarType = 12;
    capo.MeasureData[8].EndingPosition = 1;
    MeasurePlayOrder order;
    ASSERT_TRUE(WalkMeasurePlayOrder(capo, 1, order).Ok());
    EXPECT_THAT(Measures(order),
                ElementsAreArray({1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 9, 10, 1, 2, 3, 4, 5, 6, 7, 9, 10}));
}

TEST(MeasurePlayOrder, StartEntryIsTheFirstPassOfTheStartMeasure)
{
    // Starting at measure 3 does not shorten the order. The walk still begins at measure 1, and
    // only StartEntry moves.
    const model::Score score = MarkedScore(6, {{2, 11}, {4, 10}});
    MeasurePlayOrder order;
    ASSERT_TRUE(WalkMeasurePlayOrder(score, 3, order).Ok());
    EXPECT_THAT(Measures(order), ElementsAreArray({1, 2, 3, 4, 2, 3, 4, 5, 6}));
    // Entry 3 is the first of the two passes through measure 3; the later pass is entry 6.
    EXPECT_EQ(order.StartEntry, 3);

    // A measure the jump to the coda passes over after the da capo is never
    // reached: 1 2 (da capo) 1 3 (to coda) 5.
    const model::Score jump = MarkedScore(6, {{2, 22}, {3, 23}, {5, 24}});
    // The same order object is reused. The walk rewrites its entries and StartEntry.
    ASSERT_TRUE(WalkMeasurePlayOrder(jump, 4, order).Ok());
    EXPECT_THAT(Measures(order), ElementsAreArray({1, 2, 1, 2, 5, 6}));
    // Measure 4 never appears in the played sequence, so StartEntry is 0, meaning no entry.
    EXPECT_EQ(order.StartEntry, 0);
}

TEST(MeasurePlayOrder, LeavesTheMeasureRecordsAlone)
{
    model::Score score = MarkedScore(6, {{2, 11}, {3, 10}, {5, 22}});
    // A nonzero byte in the record must survive the walk unchanged.
    score.MeasureData[2].KeyChange = 3; // the layout's own use of the byte
    const std::vector<model::ScoreMeasure> before = score.MeasureData;
    MeasurePlayOrder order;
    ASSERT_TRUE(WalkMeasurePlayOrder(score, 1, order).Ok());
    // Every field of every measure record must compare equal after the walk.
    EXPECT_EQ(score.MeasureData, before);
    // A second walk gives the same order: no count is left behind.
    const std::vector<int> first = Measures(order);
    ASSERT_TRUE(WalkMeasurePlayOrder(score, 1, order).Ok());
    EXPECT_EQ(Measures(order), first);
}

TEST(MeasurePlayOrder, RefusesACountBeyond255AndAnOverlongOrder)
{
    // A da capo on a passed first ending in measure 1 would count it past 255.
    model::Score score = MarkedScore(3, {{1, 12, 0}, {3, 22}});
    MeasurePlayOrder order;
    // A failed walk reports both the kind of error and the measure where it stopped.
    const PlayOrderResult r = WalkMeasurePlayOrder(score, 1, order);
    EXPECT_EQ(r.Error, PlayOrderError::CounterOverflow);
    EXPECT_EQ(r.Measure, 1);

    // 6,000 measures played twice.
    model::Score longScore = MarkedScore(6000, {{6000, 10}});
    EXPECT_EQ(WalkMeasurePlayOrder(longScore, 1, order).Error, PlayOrderError::TooLong);
}

TEST(MeasureDurations, LastAsLongAsTheLongestStaffAtTheirTempo)
{
    model::Score score = test::MakeScore(2, 6);
    score.MeasureData[2].Tempo = 60;
    // Measures 1 and 2 get four quarters on staff 1. At the default tempo, measure 1's four
    // quarters give 2.0.
    for (int m : {1, 2})
        for (int q = 0; q < 4; ++q)
            test::Add(score, 1, int16_t(m), model::SymNoteQuarter, 60, float(q));
    // Measure 2 is set by staff 2's dotted whole, six quarters, at tempo 60. That gives the
    // expected 6.0 instead of the shorter staff's time.
    test::Add(score, 2, 2, model::SymNoteWhole).Dots = 1; // longer than staff 1
    test::Add(score, 1, 3, model::SymNoteQuarter).LengthPercent = 50;
    // Grace notes and muted notes move no staff clock.
    test::Add(score, 2, 3, model::SymGraceWhole);
    test::Add(score, 2, 3, model::SymNoteWhole).PlayFlag = -1;
    // Six quarters at the default tempo give 3.0, the same 0.5 per quarter as in measure 1.
    test::Add(score, 1, 4, model::SymNoteWhole).Dots = 1; // 1.5 x 4 beats
    test::Add(score, 1, 5, model::SymNoteQuarter, 64, 0.0f).SortPriority = 1;
    // Two quarters at offset 0.0 overlap, so measure 5 lasts one quarter, 0.5, not two.
    test::Add(score, 1, 5, model::SymNoteQuarter, 60, 0.0f); // shares the place
    test::Add(score, 2, 6, model::SymNoteWhole);             // staff 2 only
    // The result is indexed by measure number, with index 1 for measure 1.
    const std::vector<double> d = CalcMeasureDurations(score, model::UpperBound(score.ScoreData));
    EXPECT_DOUBLE_EQ(d[1], 2.0);
    EXPECT_DOUBLE_EQ(d[2], 6.0);
    EXPECT_DOUBLE_EQ(d[3], 0.75);
    EXPECT_DOUBLE_EQ(d[4], 3.0);
    EXPECT_DOUBLE_EQ(d[5], 0.5);
    EXPECT_DOUBLE_EQ(d[6], 2.0) << "an empty top staff takes the other staff's length";

    model::Score waltz = test::MakeScore(1, 1);
    waltz.StaffData[1].TimeNumerator = 3;
    test::Add(waltz, 1, 1, model::SymRestWhole);
    // With a numerator of 3, the whole rest fills the bar: three quarters at 0.5 each give 1.5.
    EXPECT_DOUBLE_EQ(CalcMeasureDurations(waltz, 1)[1], 1.5);
}

TEST(MeasurePlayOrder, StartTimesSumTheDurationsWithTheEndInTheLastSlot)
{
    model::Score score = test::QuarterScore(1, 3);
    MeasurePlayOrder order;
    ASSERT_TRUE(WalkMeasurePlayOrder(score, 1, order).Ok());
    // Each of the three measures lasts 2.0, so the entries start at 0, 2 and 4. Slot Count+1 holds
    // the end time, 6.0.
    SetPlayOrderStartTimes(CalcMeasureDurations(score, model::UpperBound(score.ScoreData)), order);
    ASSERT_EQ(order.Count, 3);
    EXPECT_DOUBLE_EQ(order.Entries[1].StartTime, 0.0);
    EXPECT_DOUBLE_EQ(order.Entries[2].StartTime, 2.0);
    EXPECT_DOUBLE_EQ(order.Entries[3].StartTime, 4.0);
    EXPECT_DOUBLE_EQ(order.Entries[4].StartTime, 6.0);
    // The end slot carries measure 0, since it marks the end and not a played measure.
    EXPECT_EQ(order.Entries[4].Measure, 0);
    EXPECT_DOUBLE_EQ(order.TotalPlayTime, 6.0);
}

TEST(MeasurePlayOrder, PagePlayStopsTheElementsAtTheCurrentPage)
{
    model::Score score = test::QuarterScore(1, 4);
    // Page 2 copies page 1 but its first line starts at measure 3. With PageCount 2, page 1 covers
    // measures 1 and 2.
    model::ScoreView view = test::OnePageView(2);
    view.PageData.resize(3);
    view.PageData[2] = view.PageData[1];
    view.PageData[2].LineFirstMeasure[1] = 3;
    view.PageCount = 2;
    // Without page play the limit covers all four measures of the score, 16 elements.
    EXPECT_EQ(CalcElementLimit(score, view, false), 16);
    // With page play on page 1, the limit stops at the end of measure 2, 8 elements.
    EXPECT_EQ(CalcElementLimit(score, view, true), 8);
    view.CurrentPage = 2;
    // Moving to the last page lifts the limit back to the whole score.
    EXPECT_EQ(CalcElementLimit(score, view, true), 16);
}
