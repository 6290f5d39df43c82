/*
 * Checks BuildPerformance end to end through the fixture helpers: a score is made with MakeScore
 * and Add, built against a one-page view, and the resulting PerformBuild inspected for start
 * times, Skip marks, velocities and total play time. Export mode keeps events in build order while
 * Play orders them by time, and both modes mark the same overlapping note. Each failing build must
 * return an error code with a message and leave the score's records, the output list and its
 * TotalPlayTime as they were.
 */
#include "playback/PerformBuild.h"

#include "playback/PlaybackFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::playback;
using ::testing::ElementsAre;

TEST(PerformBuild, PlaybackIsInTimeOrderAndTheExportBuildInBuildOrderWithTheSameMarks)
{
    // Two staves, one measure; the float argument of Add places a note that many beats into its
    // measure, 500 ms a beat here, so staff 1's second half note starts at 1000 and staff 2's
    // second quarter at 500.
    model::Score score = test::MakeScore(2, 1);
    test::Add(score, 1, 1, model::SymNoteHalf, 60);
    test::Add(score, 1, 1, model::SymNoteHalf, 60, 2.0f);
    test::Add(score, 2, 1, model::SymNoteQuarter, 60);
    test::Add(score, 2, 1, model::SymNoteQuarter, 60, 1.0f);
    const model::ScoreView view = test::OnePageView(1);

    const PerformBuild exported = test::Build(score, view, 1, PlayMode::Export);
    // Export keeps build order, staff 1's two events before staff 2's; Play merges both staves by
    // start time.
    EXPECT_THAT(test::StartTimes(exported), ElementsAre(0, 1000, 0, 500));
    const PerformBuild played = test::Build(score, view, 1, PlayMode::Play);
    EXPECT_THAT(test::StartTimes(played), ElementsAre(0, 0, 500, 1000));

    // A same-key note at 500 ms on the staff whose note still sounds is
    // dropped; the one on the other staff is kept.
    model::Score overlap = test::MakeScore(2, 1);
    // Duration 240 makes the first note sound from 0 to 1000 ms, so the same-key note at beat 1
    // (500 ms) starts while it still sounds.
    test::Add(overlap, 1, 1, model::SymNoteQuarter, 60).Duration = 240;
    test::Add(overlap, 1, 1, model::SymNoteQuarter, 60, 1.0f);
    // The rest fills staff 2's first beat, so its note also starts at 500 ms, on a staff where
    // nothing sounds.
    test::Add(overlap, 2, 1, model::SymRestQuarter);
    test::Add(overlap, 2, 1, model::SymNoteQuarter, 60, 1.0f);
    for (PlayMode mode : {PlayMode::Export, PlayMode::Play}) {
        const PerformBuild b = test::Build(overlap, view, 1, mode);
        int at500 = 0;
        for (std::size_t i = 1; i < b.PerformData.size(); ++i) {
            const PerformEvent &e = b.PerformData[i];
            at500 += e.StartTime == 500;
            EXPECT_EQ(e.Skip, e.StartTime == 500 && e.Staff == 1 ? -1 : 0) << "event " << i;
        }
        // Both notes at 500 are still in the list: a dropped note is marked through Skip, not
        // removed.
        EXPECT_EQ(at500, 2);
    }
}

TEST(PerformBuild, RestsKeepVelocityZeroAfterASuccessfulBuild)
{
    model::Score score = test::MakeScore(1, 1);
    test::Add(score, 1, 1, model::SymRestHalf).Velocity = 80;
    test::Add(score, 1, 1, model::SymGraceRestEighth).Velocity = 80;
    test::Add(score, 1, 1, model::SymNoteHalf).Velocity = 80;
    const PerformBuild b = test::Build(score, test::OnePageView(1));
    // A successful build writes into the score itself: the half rest's stored Velocity of 80 is
    // reset, and its event carries 0 as well.
    EXPECT_EQ(score.NoteData[1].Velocity, 0);
    EXPECT_EQ(score.NoteData[2].Velocity, 80); // grace rests keep theirs
    EXPECT_EQ(score.NoteData[3].Velocity, 80);
    EXPECT_EQ(b.PerformData[1].Velocity, 0);
}

// Chords accompanied on staff 3 before any melody is written on staff 1:
// each measure lasts as long as its fullest staff, so the accompaniment keeps
// its rhythm instead of sounding (or being cut) at the measure's start.
TEST(PerformBuild, EmptyTopStaffMeasuresLastAsLongAsTheirFullestStaff)
{
    // Three staves, two measures: staff 3 holds eight eighths (2 s), staff 2 one half note (1 s),
    // staff 1 nothing.
    model::Score score = test::MakeScore(3, 2);
    for (int16_t m = 1; m <= 2; ++m) {
        for (int k = 0; k < 8; ++k)
            test::Add(score, 3, m, model::SymNoteEighth, 60, float(k));
        test::Add(score, 2, m, model::SymNoteHalf, 48); // shorter than staff 3
    }
    const model::ScoreView view = test::OnePageView(2);
    const PerformBuild b = test::Build(score, view, 1, PlayMode::Play);
    std::vector<int32_t> accompaniment;
    for (std::size_t i = 1; i < b.PerformData.size(); ++i)
        if (b.PerformData[i].Staff == 3)
            accompaniment.push_back(b.PerformData[i].StartTime);
    ASSERT_EQ(accompaniment.size(), 16u);
    for (std::size_t k = 0; k < 16; ++k)
        EXPECT_EQ(accompaniment[k], int32_t(k) * 250) << k;
    // Each measure lasts staff 3's 2 s rather than staff 2's 1 s, so the sixteen eighths run from
    // 0 to 3750 ms and the total is 4.0 s.
    EXPECT_DOUBLE_EQ(b.TotalPlayTime, 4.0);
}

TEST(PerformBuild, PagePlayStopsAtTheEndOfTheCurrentPage)
{
    model::Score score = test::QuarterScore(1, 4);
    model::ScoreView view = test::OnePageView(2);
    // OnePageView(2) puts measures 1 and 2 on page 1; page play from measure 1 yields their eight
    // quarters after entry 0, hence nine entries.
    const PerformBuild page = test::Build(score, view, 1, PlayMode::PagePlay);
    EXPECT_EQ(page.PerformData.size(), 9u);
    EXPECT_EQ(page.PerformData.back().Measure, 2);
    // The measures after the page still stand in the order, lasting 0 s.
    EXPECT_DOUBLE_EQ(page.TotalPlayTime, 4.0);
}

TEST(PerformBuild, FailuresSayWhyAndChangeNothing)
{
    // Start is the measure play begins at, Spoil damages a fresh score in one way, and Error is
    // the code the build must report for it.
    struct FailCase
    {
        const char *Name;
        int16_t Start;
        void (*Spoil)(model::Score &);
        PerformBuildError Error;
    };
    const FailCase cases[] = {
        {"start passed over by a jump", 4,
         [](model::Score &s) {
             s.MeasureData[2].BarType = 22;
             s.MeasureData[3].BarType = 23;
             s.MeasureData[5].BarType = 24;
         },
         PerformBuildError::StartMeasureNotPlayed},
        {"start beyond the score", 7, [](model::Score &) {}, PerformBuildError::StartMeasureNotPlayed},
        {"tempo 0 everywhere", 1, [](model::Score &s) { s.FileInfo.Tempo = 0; }, PerformBuildError::BadTempo},
        {"negative measure tempo", 1, [](model::Score &s) { s.MeasureData[2].Tempo = -60; },
         PerformBuildError::BadTempo},
        {"time signature over 0", 1, [](model::Score &s) { s.StaffData[1].TimeDenominator = 0; },
         PerformBuildError::BadTimeSignature},
        {"counter overflow", 1,
         [](model::Score &s) {
             s.MeasureData[1].BarType = 12;
             s.MeasureData[3].BarType = 22;
         },
         PerformBuildError::RepeatCountOverflow},
    };
    for (const FailCase &c : cases) {
        // The rest with Velocity 80 in measure 5 is what a successful build would zero, so
        // comparing with the copy shows that a failed build wrote nothing.
        model::Score score = test::QuarterScore(1, 5);
        test::Add(score, 1, 5, model::SymRestQuarter).Velocity = 80;
        c.Spoil(score);
        const model::Score before = score;
        PerformBuild out;
        // A sentinel: a failed build must leave TotalPlayTime as it found it, and PerformData at
        // its single entry 0.
        out.TotalPlayTime = 99.0;
        const PerformBuildResult r =
            BuildPerformance(score, test::OnePageView(5), PlayMode::Play, c.Start, out);
        EXPECT_EQ(r.Error, c.Error) << c.Name;
        EXPECT_FALSE(r.Message.empty()) << c.Name;
        test::ExpectSameRecords(score, before);
        EXPECT_EQ(out.PerformData.size(), 1u) << c.Name;
        EXPECT_EQ(out.TotalPlayTime, 99.0) << c.Name;
    }
}
