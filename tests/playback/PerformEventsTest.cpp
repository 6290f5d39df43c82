/*
 * Checks how a build turns score elements into timed PerformEvents: note values, dots, tuplets,
 * length percentages, start-timing offsets, grace notes, chord notes, controllers, transposition,
 * keys outside the MIDI range and repeats. Every build goes through Built, in Export mode, so
 * events stay in build order and each index can be matched to the element that made it. Start
 * times are in ms and Length in 1/240 s, so a quarter in these scores lasts 500 ms and 120 units.
 */
#include "playback/PerformEvents.h"

#include "playback/PlaybackFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::playback;
using ::testing::ElementsAre;

namespace {

// Events in the order they were built.
PerformBuild Built(model::Score &score, int16_t start = 1)
{
    // The view spans UpperBound(MeasureData) measures, which puts every measure of the score on
    // page 1.
    return test::Build(score, test::OnePageView(model::UpperBound(score.MeasureData)), start,
                       PlayMode::Export);
}

} // namespace

TEST(PerformEvents, QuartersAtTempo120FollowEachOtherByHalfASecond)
{
    model::Score score = test::QuarterScore(1, 2);
    // Measure 2 at tempo 60 doubles each quarter to 1000 ms and its Length to 240 units: measure 1
    // ends at 2000, measure 2 at 6000, hence 6.0 s.
    score.MeasureData[2].Tempo = 60;
    const PerformBuild b = Built(score);
    EXPECT_THAT(test::StartTimes(b), ElementsAre(0, 500, 1000, 1500, 2000, 3000, 4000, 5000));
    EXPECT_DOUBLE_EQ(b.PerformData[1].Length, 120.0);
    EXPECT_DOUBLE_EQ(b.PerformData[5].Length, 240.0);
    EXPECT_EQ(b.PerformData[5].Measure, 2);
    EXPECT_EQ(b.PerformData[5].Page, 1);
    // Element 5 is measure 2's first quarter, the fifth note element added to the score.
    EXPECT_EQ(b.PerformData[5].ElementIndex, 5);
    EXPECT_DOUBLE_EQ(b.TotalPlayTime, 6.0);
}

TEST(PerformEvents, ValuesDotsTripletsAndLengthChangesMoveTheClock)
{
    model::Score score = test::MakeScore(1, 2);
    // At 500 ms a quarter, one dot gives 1.5 × 500 = 750, two dots 1.75 × 500 = 875, a triplet
    // eighth 250 × 2/3 ≈ 166.7 and a triplet 32nd 62.5 × 2/3 ≈ 41.7.
    test::Add(score, 1, 1, model::SymNoteQuarter).Dots = 1;      // 0.75 s
    test::Add(score, 1, 1, model::SymNoteQuarter).Dots = 2;      // 0.875 s
    test::Add(score, 1, 1, model::SymNoteEighth).TupletFlag = 2; // 1/6 s
    test::Add(score, 1, 1, model::SymNote32nd).TupletFlag = 2;   // 1/24 s
    // LengthPercent -4 takes 4% off both the Length (120 × 0.96 = 115.2) and the step to the next
    // element (500 × 0.96 = 480), so the next quarter starts at 1833.3 + 480 ≈ 2313.
    test::Add(score, 1, 1, model::SymNoteQuarter).LengthPercent = -4;
    test::Add(score, 1, 1, model::SymNoteQuarter);
    // A dotted whole lasts six beats.
    test::Add(score, 1, 2, model::SymNoteWhole).Dots = 1;
    test::Add(score, 1, 2, model::SymNoteQuarter);
    const PerformBuild b = Built(score);
    // Starts are rounded to whole ms (1791.7 to 1792, 1833.3 to 1833); measure 1's content
    // overruns four beats, so measure 2 starts where it ends, at 2813.
    EXPECT_THAT(test::StartTimes(b), ElementsAre(0, 750, 1625, 1792, 1833, 2313, 2813, 5813));
    EXPECT_DOUBLE_EQ(b.PerformData[5].Length, 115.2);
    // Measure 1's 2.8133 s plus measure 2's dotted whole and quarter, 3 + 0.5 s.
    EXPECT_NEAR(b.TotalPlayTime, 2.8133333 + 3.5, 1e-6);
}

TEST(PerformEvents, StartTimingOffsetsAndTheStartOfPlay)
{
    model::Score score = test::QuarterScore(1, 3);
    // StartTiming counts in 1/240 s: -4 moves element 2 from 500 to 483.3 ms, stored as 483, and
    // -24 would put element 1 at -100 ms.
    score.NoteData[2].StartTiming = -4;
    score.NoteData[1].StartTiming = -24;
    const PerformBuild b = Built(score);
    EXPECT_EQ(b.PerformData[1].StartTime, 0); // -100 ms is stored as 0
    EXPECT_EQ(b.PerformData[2].StartTime, 483);

    // The entry before the start is the time origin: measure 2 begins at
    // the length of measure 1.
    const PerformBuild from2 = Built(score, 2);
    // Entry 0 plus the eight quarters of measures 2 and 3; measure 1 yields no event.
    ASSERT_EQ(from2.PerformData.size(), 9u);
    EXPECT_EQ(from2.PerformData[1].StartTime, 2000);
    EXPECT_EQ(from2.PerformData[1].Measure, 2);
}

TEST(PerformEvents, GraceNotesLeadTheirMainNote)
{
    model::Score score = test::MakeScore(1, 3);
    for (int q = 0; q < 4; ++q)
        test::Add(score, 1, 1, model::SymNoteQuarter, 60, float(q));
    // The two graces before measure 2's quarter at 2000 lead it at 1750 and 1875, 125 ms apart,
    // inside measure 1's time.
    test::Add(score, 1, 2, model::SymGraceEighth, 62);
    test::Add(score, 1, 2, model::SymGraceEighth, 64);
    test::Add(score, 1, 2, model::SymNoteQuarter, 60);
    test::Add(score, 1, 3, model::SymNoteQuarter, 60);
    test::Add(score, 1, 3, model::SymGraceEighth, 62); // nothing follows it
    // The grace after measure 3's quarter still yields an event, at 2812 ms, 312 ms after the
    // quarter at 2500.
    const PerformBuild b = Built(score);
    // The run of two leads the quarter by a quarter second and ends on it.
    EXPECT_THAT(test::StartTimes(b), ElementsAre(0, 500, 1000, 1500, 1750, 1875, 2000, 2500, 2812));
}

TEST(PerformEvents, ChordNotesControllersAndTransposition)
{
    model::Score score = test::MakeScore(1, 1);
    // Transposition 12 and PitchShift -1 turn key 60 into 71; StartTiming 24 is 100 ms, so the
    // note and the controller made from its CtrlNumber 7 and CtrlValue 100 both go at 600.
    score.StaffData[1].Transposition = 12;
    test::Add(score, 1, 1, model::SymNoteQuarter);
    model::ScoreNote &n = test::Add(score, 1, 1, model::SymNoteQuarter, 60, 1.0f);
    n.StartTiming = 24;
    n.PitchShift = -1;
    n.CtrlNumber = 7;
    n.CtrlValue = 100;
    // Slots 0 and 1 are set and slot 2 is left empty, so slot 3 after it yields nothing, just as
    // hidden's slot 1 yields nothing with its slot 0 empty.
    n.ChordY[0] = n.ChordY[1] = 4;
    // A chord note reads back as key, velocity, Length, offset and alteration: 64 + 12 - 1 = 75,
    // and the offset -12 (50 ms) puts it at 500 - 50 = 450 rather than at the note's 600.
    n.ChordNote[0] = {64, 90, 240, -12, 1};
    n.ChordNote[1] = {67, 80, 60, 0, 0};
    n.ChordNote[3] = {70, 80, 60, 0, 0}; // behind an empty slot: not played
    model::ScoreNote &hidden = test::Add(score, 1, 1, model::SymNoteQuarter, 60, 2.0f);
    hidden.ChordY[1] = 4;
    hidden.ChordNote[1] = {72, 80, 120, 0, 0};
    model::ScoreNote &c = test::Add(score, 1, 1, model::SymController, 64, 3.0f);
    c.Velocity = 127;

    const PerformBuild b = Built(score);
    // Entry 0, the first quarter, the note and its controller, two chord notes, hidden's main note
    // and the controller element: eight.
    ASSERT_EQ(b.PerformData.size(), 8u);
    const PerformEvent &note = b.PerformData[2];
    EXPECT_EQ(note.Key, 71);
    EXPECT_EQ(note.StartTime, 600);
    const PerformEvent &ctrl = b.PerformData[3];
    EXPECT_EQ(ctrl.Code, model::SymController);
    EXPECT_EQ(ctrl.Key, 7);
    EXPECT_EQ(ctrl.Velocity, 100);
    EXPECT_EQ(ctrl.StartTime, 600);
    // The chord note's own offset replaces the note's.
    const PerformEvent &chord0 = b.PerformData[4];
    EXPECT_EQ(chord0.Key, 75);
    EXPECT_EQ(chord0.Velocity, 90);
    EXPECT_EQ(chord0.Alter, 1);
    EXPECT_EQ(chord0.StartTime, 450);
    EXPECT_DOUBLE_EQ(chord0.Length, 240.0);
    EXPECT_DOUBLE_EQ(chord0.ChordOffset, -12.0);
    EXPECT_EQ(b.PerformData[5].StartTime, 500);
    EXPECT_EQ(b.PerformData[6].StartTime, 1000); // no chord notes behind slot 0
    EXPECT_EQ(b.PerformData[7].Key, 64);         // a controller is not transposed
    EXPECT_EQ(b.PerformData[7].StartTime, 1500);
}

TEST(PerformEvents, PlacesThatAddNoTimeAndElementsThatYieldNothing)
{
    model::Score score = test::MakeScore(2, 1);
    // Staff 1's eight elements yield six events: the SortPriority note and the next at 0, the 64th
    // at 500, the three placed quarters at 500, 1000 and 1500; the PlayFlag -1 note and the
    // appended symbol yield none.
    test::Add(score, 1, 1, model::SymNoteQuarter, 64).SortPriority = 1;
    test::Add(score, 1, 1, model::SymNoteQuarter, 60);
    test::Add(score, 1, 1, model::SymNote64th, 62); // yields, moves nothing
    test::Add(score, 1, 1, model::SymNoteQuarter, 60).PlayFlag = -1;
    test::AppendSymbol(score, 1, 1, 1.0f);
    for (int q = 0; q < 3; ++q)
        test::Add(score, 1, 1, model::SymNoteQuarter, 60, float(q + 1));
    // Staff 2 overfills the measure, which lasts as long as it: all six
    // sound.
    for (int q = 0; q < 6; ++q)
        test::Add(score, 2, 1, model::SymNoteQuarter, 50, float(q));
    const PerformBuild b = Built(score);
    EXPECT_THAT(test::StartTimes(b), ElementsAre(0, 0, 500, 500, 1000, 1500, 0, 500, 1000, 1500, 2000, 2500));
}

TEST(PerformEvents, KeysOutsideTheMidiRangeAreKeptButMarkedUnsendable)
{
    model::Score score = test::MakeScore(1, 1);
    score.StaffData[1].Transposition = 12;
    // 132 is above the MIDI key range 0..127 yet the event keeps it; the next one's Alter -10
    // makes it sound at 122, so it can be sent.
    test::Add(score, 1, 1, model::SymNoteQuarter, 120);
    test::Add(score, 1, 1, model::SymNoteQuarter, 120).Alter = -10;
    model::ScoreNote &chord = test::Add(score, 1, 1, model::SymNoteQuarter, 60);
    chord.ChordY[0] = 4;
    chord.ChordNote[0] = {250, 90, 120, 0, 0};
    // Key 0 plus transposition 12 and shift -13 sounds at -1, below the range.
    test::Add(score, 1, 1, model::SymNoteQuarter, 0).PitchShift = -13;
    const PerformBuild b = Built(score);
    ASSERT_EQ(b.PerformData.size(), 6u);
    EXPECT_EQ(b.PerformData[1].Key, 132);
    EXPECT_FALSE(HasMidiKey(b.PerformData[1]));
    EXPECT_TRUE(HasMidiKey(b.PerformData[2])); // sounds at 122
    EXPECT_TRUE(HasMidiKey(b.PerformData[3]));
    EXPECT_EQ(b.PerformData[4].Key, 262);
    EXPECT_FALSE(HasMidiKey(b.PerformData[4]));
    EXPECT_EQ(SoundingKey(b.PerformData[5]), -1);
    EXPECT_FALSE(HasMidiKey(b.PerformData[5]));
}

TEST(PerformEvents, RepeatedMeasuresSoundAgainFromTheirEntrysStart)
{
    model::Score score = test::MakeScore(1, 3);
    for (int m = 1; m <= 3; ++m)
        test::Add(score, 1, int16_t(m), model::SymNoteWhole, uint8_t(59 + m));
    // With these bar types measures 2 and 3 play twice, in the order 1, 2, 3, 2, 3; whole notes of
    // 2000 ms put the second pass of measure 2 at 6000.
    score.MeasureData[2].BarType = 11;
    score.MeasureData[3].BarType = 10;
    // A first-element index left over from before an edit does not move a
    // measure's elements.
    score.MeasureData[3].FirstElement = 1;
    const PerformBuild b = Built(score);
    EXPECT_THAT(test::StartTimes(b), ElementsAre(0, 2000, 4000, 6000, 8000));
    std::vector<int> measures;
    for (std::size_t i = 1; i < b.PerformData.size(); ++i)
        measures.push_back(b.PerformData[i].Measure);
    EXPECT_THAT(measures, ElementsAre(1, 2, 3, 2, 3));
}
