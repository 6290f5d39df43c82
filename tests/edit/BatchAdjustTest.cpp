/*
 * Tests the batch adjustments of a score: raising accented notes' velocity, resetting a staff's
 * velocity, rescaling note lengths by an option index, and setting start timings by an option
 * index with the random draws passed in. Each test builds a small score with the shared fixtures,
 * edits its note records, runs one adjustment, then checks the main note, its chord slots and
 * whether the result reports a change. The confirmation texts shown before a batch are checked as
 * strings. A last test runs every adjustment through the edit runner to show that one undo brings
 * the score back record for record.
 */
#include "edit/BatchAdjust.h"

#include "common/ScoreFixtures.h"
#include "edit/EditScope.h"
#include "model/UndoSnapshot.h"

#include <gtest/gtest.h>
#include <map>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// Gives a note `count` chord notes of velocity, length and timing of their own.
void MakeChord(ScoreNote &n, int count)
{
    for (int k = 0; k < count; ++k) {
        n.ChordY[std::size_t(k)] = int16_t(-2 * (k + 1));
        n.ChordNote[std::size_t(k)] = {uint8_t(62 + k), 70, 90, 3, 0};
    }
}

// Draws that repeat a fixed list.
std::function<double()> Draws(std::vector<double> values)
{
    // The index lives in a shared pointer, so copies of the returned function keep one position;
    // past the end of the list the modulo starts it again, so Draws({0.5}) always yields 0.5.
    auto i = std::make_shared<std::size_t>(0);
    return [values, i] { return values[(*i)++ % values.size()]; };
}

} // namespace

TEST(AccentBatch, RaisesAccentedNotesByThirtyPercentOfTheStaffVelocity)
{
    struct Case
    {
        uint8_t staffVelocity;
        uint8_t expected;
    };
    // The expected values fit 1.3 times the staff velocity capped at 127: 50 gives 65, and 100
    // gives 130, held at 127; with staff velocity 0 they fit 1.3 times the note's own 80, that is
    // 104.
    for (const Case c : {Case{0, 104}, Case{100, 127}, Case{50, 65}}) {
        Score score = test::MakeScore(1, 1);
        score.StaffData[1].Velocity = c.staffVelocity;
        const int32_t accented = test::AppendNote(score, 1, 1, 0.5f);
        const int32_t plain = test::AppendNote(score, 1, 1, 1.5f);
        test::NoteAt(score, accented).Accent = 1;
        test::NoteAt(score, accented).Velocity = 80;
        MakeChord(test::NoteAt(score, accented), 2);
        test::NoteAt(score, plain).Velocity = 80;
        EXPECT_TRUE(edit::AccentBatch(score).Changed);
        const ScoreNote &n = test::NoteAt(score, accented);
        EXPECT_EQ(n.Velocity, c.expected) << int(c.staffVelocity);
        // Every slot of the chord array is checked, the two filled by MakeChord and the unused
        // ones alike.
        for (const ChordNoteRec &k : n.ChordNote)
            EXPECT_EQ(k.Velocity, c.expected) << "every chord slot";
        EXPECT_EQ(test::NoteAt(score, plain).Velocity, 80);
    }
}

TEST(StaffVelocityReset, NotesTakeTheVelocityAndRestsAreWeightedByTheBeat)
{
    Score score = test::MakeScore(2, 3);
    const int32_t note = test::AppendNote(score, 1, 1, 0.5f);
    MakeChord(test::NoteAt(score, note), 1);
    const int32_t grace = test::AppendNote(score, 1, 1, 1.5f, SymGraceEighth);
    const int32_t r1 = test::AppendNote(score, 1, 2, 0.5f, SymRestQuarter);
    const int32_t r2 = test::AppendNote(score, 1, 2, 1.5f, SymRestEighth);
    const int32_t r3 = test::AppendNote(score, 1, 2, 2.0f, SymRestEighth);
    const int32_t other = test::AppendNote(score, 2, 2, 0.5f);
    test::NoteAt(score, other).Velocity = 33;

    // Notes and grace notes take 100 along with their chord slots; in 4/4 the rests at 0.5, 1.5
    // and 2.0 get 110, 100 and 90.
    EXPECT_TRUE(edit::ResetStaffVelocity(score, 1, 1, 100).Changed);
    EXPECT_EQ(test::NoteAt(score, note).Velocity, 100);
    EXPECT_EQ(test::NoteAt(score, note).ChordNote[6].Velocity, 100);
    EXPECT_EQ(test::NoteAt(score, grace).Velocity, 100);
    EXPECT_EQ(test::NoteAt(score, r1).Velocity, 110);
    EXPECT_EQ(test::NoteAt(score, r2).Velocity, 100);
    EXPECT_EQ(test::NoteAt(score, r3).Velocity, 90);
    EXPECT_EQ(test::NoteAt(score, other).Velocity, 33) << "other staves keep theirs";

    // In 5/4 every counted element after the first of its measure is weak.
    score.FileInfo.TimeNumerator = 5;
    // With the numerator changed to 5 the middle rest falls from 100 to 90, while the first keeps
    // 110.
    edit::ResetStaffVelocity(score, 1, 1, 100);
    EXPECT_EQ(test::NoteAt(score, r1).Velocity, 110);
    EXPECT_EQ(test::NoteAt(score, r2).Velocity, 90);
    EXPECT_EQ(test::NoteAt(score, r3).Velocity, 90);
}

TEST(NoteLengthBatch, StaccatoTakesThePlainLengthAndTenutoTheWrittenValueTimesTheFactor)
{
    Score score = test::MakeScore(1, 1);
    const int32_t staccato = test::AppendNote(score, 1, 1, 0.5f, SymNoteQuarter);
    test::NoteAt(score, staccato).Dots = 1; // dots are not considered
    test::NoteAt(score, staccato).Duration = 180;
    test::NoteAt(score, staccato).Staccato = 1;
    MakeChord(test::NoteAt(score, staccato), 3);
    const int32_t plain = test::AppendNote(score, 1, 1, 2.5f, SymNoteEighth);

    const edit::LengthFactors factors;
    // Index 0 handles staccato: the dotted quarter's 180 becomes 60, half of 120 with the dot
    // ignored, matching the 50 percent in the question text; its chord slots get 60 too.
    EXPECT_TRUE(edit::NoteLengthBatch(score, 0, factors).Changed);
    EXPECT_EQ(test::NoteAt(score, staccato).Duration, 60);
    EXPECT_EQ(test::NoteAt(score, staccato).ChordNote[5].Duration, 60);

    // Tenuto: 1.1 x the value as written, dots and triplets counted.
    struct Tenuto
    {
        int Code;
        uint8_t Dots;
        uint8_t Tuplet;
        uint16_t Expected;
    };
    // Tenuto values fit 1.1 times a written length with the quarter at 120: eighth 60 gives 66,
    // dotted half 360 gives 396, double-dotted quarter 210 gives 231, and flag 2 takes two thirds,
    // so the whole's 480 gives 320 and then 352.
    const Tenuto tenutos[] = {
        {SymNoteEighth, 0, 0, 66}, {SymNoteHalf, 1, 0, 396},    {SymNoteQuarter, 2, 0, 231},
        {SymNoteEighth, 0, 2, 44}, {SymNoteQuarter, 1, 2, 88},  {SymNoteWhole, 0, 2, 352},
        {SymNote32nd, 0, 2, 11},   {SymNoteQuarter, 1, 1, 198},
    };
    std::vector<int32_t> elements;
    for (const Tenuto &t : tenutos) {
        elements.push_back(test::AppendNote(score, 1, 1, 3.0f, t.Code));
        ScoreNote &n = test::NoteAt(score, elements.back());
        n.Dots = t.Dots;
        n.TupletFlag = t.Tuplet;
        n.Tenuto = 1;
    }
    EXPECT_TRUE(edit::NoteLengthBatch(score, 1, factors).Changed);
    for (std::size_t k = 0; k < elements.size(); ++k)
        EXPECT_EQ(test::NoteAt(score, elements[k]).Duration, tenutos[k].Expected) << k;
    // The plain eighth has no tenuto and keeps its 120.
    EXPECT_EQ(test::NoteAt(score, plain).Duration, 120);
    // Once every tenuto note holds its target, a rerun reports no change; index 7 matches no
    // adjustment and changes nothing.
    EXPECT_FALSE(edit::NoteLengthBatch(score, 1, factors).Changed) << "a second run changes nothing";
    EXPECT_FALSE(edit::NoteLengthBatch(score, 7, factors).Changed);
}

TEST(NoteLengthBatch, OnePercentSteps)
{
    struct Case
    {
        int16_t index;
        uint16_t before;
        uint16_t after;
    };
    // Index 2 takes 1 percent off and 3 adds it: 200 gives 198 and 202, 15 moves by less than one
    // unit and stays, and 65535 at the top of the 16-bit field stays.
    for (const Case c :
         {Case{2, 15, 15}, Case{3, 15, 15}, Case{2, 200, 198}, Case{3, 200, 202}, Case{3, 65535, 65535}}) {
        Score score = test::MakeScore(1, 1);
        const int32_t e = test::AppendNote(score, 1, 1, 0.5f);
        test::NoteAt(score, e).Duration = c.before;
        test::NoteAt(score, e).ChordNote[6].Duration = c.before;
        edit::NoteLengthBatch(score, c.index, {});
        EXPECT_EQ(test::NoteAt(score, e).Duration, c.after) << c.index << " " << c.before;
        EXPECT_EQ(test::NoteAt(score, e).ChordNote[6].Duration, c.after);
    }
}

TEST(StartTimingBatch, ZeroStaggeredAndRandom)
{
    Score score = test::MakeScore(1, 1);
    const int32_t three = test::AppendNote(score, 1, 1, 0.5f);
    MakeChord(test::NoteAt(score, three), 3);
    const int32_t five = test::AppendNote(score, 1, 1, 1.5f);
    MakeChord(test::NoteAt(score, five), 5);
    const int32_t accomp = test::AppendNote(score, 1, 1, 2.5f);
    MakeChord(test::NoteAt(score, accomp), 2);
    test::NoteAt(score, accomp).Origin = 7;
    test::NoteAt(score, accomp).StartTiming = 9;

    // Index 2 staggers a three-note chord: the note starts at -4 and its slots at 0, 4 and 8; a
    // five-note chord and the accompaniment note with Origin 7 keep their timings.
    edit::StartTimingBatch(score, 2, Draws({0.5}));
    const ScoreNote &t = test::NoteAt(score, three);
    EXPECT_EQ(t.StartTiming, -4);
    EXPECT_EQ(t.ChordNote[0].StartTiming, 0);
    EXPECT_EQ(t.ChordNote[1].StartTiming, 4);
    EXPECT_EQ(t.ChordNote[2].StartTiming, 8);
    EXPECT_EQ(test::NoteAt(score, five).StartTiming, 0) << "five chord notes are left alone";
    EXPECT_EQ(test::NoteAt(score, five).ChordNote[4].StartTiming, 3);
    EXPECT_EQ(test::NoteAt(score, accomp).StartTiming, 9);

    // Random: nearest(r * 8) - 4, accompaniment untouched.
    edit::StartTimingBatch(score, 0, Draws({0.0, 0.999, 0.5, 0.3}));
    EXPECT_EQ(test::NoteAt(score, three).StartTiming, -4);
    EXPECT_EQ(test::NoteAt(score, three).ChordNote[0].StartTiming, 4);
    EXPECT_EQ(test::NoteAt(score, three).ChordNote[1].StartTiming, 0);
    EXPECT_EQ(test::NoteAt(score, three).ChordNote[2].StartTiming, -2);
    EXPECT_EQ(test::NoteAt(score, accomp).StartTiming, 9);

    // Zero resets every record, accompaniment included.
    EXPECT_TRUE(edit::StartTimingBatch(score, 1, Draws({0.5})).Changed);
    for (std::size_t i = 1; i < score.NoteData.size(); ++i) {
        EXPECT_EQ(score.NoteData[i].StartTiming, 0);
        EXPECT_EQ(score.NoteData[i].ChordNote[6].StartTiming, 0);
    }
    // With every timing already 0, a second zero run reports no change.
    EXPECT_FALSE(edit::StartTimingBatch(score, 1, Draws({0.5})).Changed);
}

TEST(StartTimingBatch, RandomTimingsSpanMinusFourToFourWithHalfAsManyEnds)
{
    Score score = test::MakeScore(1, 1);
    for (int i = 0; i < 4000; ++i)
        test::AppendNote(score, 1, 1, 0.5f + float(i % 4));
    edit::StartTimingBatch(score, 0, edit::ClockSeededRandom(12345));
    std::map<int, int> counts;
    for (std::size_t i = 1; i < score.NoteData.size(); ++i)
        ++counts[score.NoteData[i].StartTiming];
    // Rounding r * 8 gives the ends -4 and 4 intervals of 1/16 each against 1/8 for the inner
    // values, so 4000 draws give about 250 at each end and 500 at 0.
    ASSERT_EQ(counts.size(), 9u);
    EXPECT_EQ(counts.begin()->first, -4);
    EXPECT_EQ(counts.rbegin()->first, 4);
    EXPECT_NEAR(counts[-4], 250, 80);
    EXPECT_NEAR(counts[0], 500, 100);
}

TEST(BatchQuestions, TextsAndTheShortestPercent)
{
    // Whole percents print without decimals, and 0.333 prints as 33.3.
    EXPECT_EQ(edit::PercentText(1.1f), "110");
    EXPECT_EQ(edit::PercentText(0.5f), "50");
    EXPECT_EQ(edit::PercentText(0.333f), "33.3");
    const edit::LengthFactors f;
    EXPECT_EQ(edit::NoteLengthBatchQuestion(1, f),
              "지금 실행을 하시면 테누토 표시된 모음 음의 길이가 \r\n기준 음길이의110퍼센트로 조정됩니다\r\n"
              "계속하시겠습니까?");
    EXPECT_EQ(edit::NoteLengthBatchQuestion(0, f),
              "지금 실행을 하시면 스타카토 표시된 모음 음의 길이가 \r\n기준 음길이의50퍼센트로 조정됩니다\r\n"
              "계속하시겠습니까?");
    // The percent-step indices 2 and 3 have no question text.
    EXPECT_TRUE(edit::NoteLengthBatchQuestion(2, f).empty());
    EXPECT_TRUE(edit::NoteLengthBatchQuestion(3, f).empty());
    EXPECT_EQ(
        edit::AccentBatchQuestion(),
        "지금 실행을 하시면 악센트 표시음의 세기가 \r\n30퍼센트 세기로 일괄 조정됩니다\r\n계속하시겠습니까?");
    EXPECT_NE(edit::StartTimingBatchQuestion(5).find("4 에서 -4 사이로"), std::string::npos);
    EXPECT_NE(edit::StartTimingBatchQuestion(2).find("순차적으로 4씩"), std::string::npos);
    EXPECT_NE(edit::StartTimingBatchQuestion(1).find("\r\n0 으로 일괄 조정됩니다\r\n"), std::string::npos);
}

// Every adjustment run as an edit is one undo step that restores the score
// exactly, and marks the score modified.
TEST(BatchAdjust, EachAdjustmentIsUndoneExactly)
{
    const std::vector<std::pair<const char *, std::function<edit::EditResult(Score &)>>> ops = {
        {"accent", [](Score &s) { return edit::AccentBatch(s); }},
        {"timing random",
         [](Score &s) {
             return edit::StartTimingBatch(s, 0, Draws({0.9, 0.1}));
         }},
        {"timing zero", [](Score &s) { return edit::StartTimingBatch(s, 1, Draws({0.5})); }},
        {"timing chords", [](Score &s) { return edit::StartTimingBatch(s, 2, Draws({0.5})); }},
        {"staff velocity", [](Score &s) { return edit::ResetStaffVelocity(s, 1, 1, 60); }},
        {"staccato", [](Score &s) { return edit::NoteLengthBatch(s, 0, {}); }},
        {"tenuto", [](Score &s) { return edit::NoteLengthBatch(s, 1, {}); }},
        {"-1%", [](Score &s) { return edit::NoteLengthBatch(s, 2, {}); }},
        {"+1%", [](Score &s) { return edit::NoteLengthBatch(s, 3, {}); }},
    };
    for (const auto &[name, op] : ops) {
        Score score = test::MakeScore(1, 2);
        // The records are set so that each adjustment has something to change: an accented
        // staccato note with timing 2 and a chord, a tenuto eighth of 201, and a rest for the
        // staff velocity.
        const int32_t a = test::AppendNote(score, 1, 1, 0.5f);
        test::NoteAt(score, a).Accent = 1;
        test::NoteAt(score, a).Staccato = 1;
        test::NoteAt(score, a).StartTiming = 2;
        MakeChord(test::NoteAt(score, a), 2);
        const int32_t b = test::AppendNote(score, 1, 1, 1.5f, SymNoteEighth);
        test::NoteAt(score, b).Tenuto = 1;
        test::NoteAt(score, b).Duration = 201;
        test::AppendNote(score, 1, 2, 0.5f, SymRestQuarter);
        ScoreView view;
        UndoSnapshot snapshot;
        const Score before = score;
        // RunEdit wraps the adjustment so its change is recorded in the snapshot; each must report
        // a change, mark the score modified with -1, and be undone to match the copy taken before.
        const edit::EditOutcome o = edit::RunEdit(score, view, snapshot, nullptr, [&] { return op(score); });
        ASSERT_TRUE(o.Changed) << name;
        EXPECT_EQ(score.ScoreModified, -1) << name;
        ASSERT_TRUE(Undo(score, view, snapshot)) << name;
        test::ExpectSameRecords(score, before);
    }
}
