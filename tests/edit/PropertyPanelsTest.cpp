/*
 * Checks the edit-panel helpers by feeding them typed box text and reading back what they store
 * and show. Box checks turn out-of-range or unreadable text into a corrected text and, where the
 * box has one, a spin value. A note panel is opened with MakePanelTarget, filled from the score
 * with FillNotePanel, edited as text and written back with ApplyNotePanel, whose result says
 * whether the score changed. The measure panel, the score tempo box, the controller panel and the
 * reference lists are covered the same way, including the cases where nothing may be written.
 */
#include "edit/PropertyPanels.h"

#include "common/ScoreFixtures.h"
#include "edit/ReferenceLists.h"
#include "model/InstrumentNames.h"

#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::edit;
using namespace tavrino::model;

namespace {

} // namespace

TEST(NotePanelChecks, BoxesReplaceOutOfRangeValues)
{
    // Each case pairs a check with the typed text, the text the box must show afterwards and its
    // spin value; the byte check has no spin, so it expects nullopt.
    struct Case
    {
        BoxCheck (*check)(const std::string &);
        std::string typed;
        std::string text;
        std::optional<int> spin;
    };
    // Worked limits: duration "2" rises to 4 and "1000" falls to 960, velocity "-5" and "128" both
    // show 127, timing " +50 " is trimmed to "50" but "+200" is capped to "+120", transpose "121"
    // becomes 0, and a byte outside 0..127 becomes 0.
    const Case cases[] = {
        {CheckDurationText, "2", "4", 4},
        {CheckDurationText, "1000", "960", 960},
        {CheckDurationText, "abc", "4", 4},
        {CheckDurationText, "240", "240", 240},
        {CheckVelocityText, "-5", "127", 127},
        {CheckVelocityText, "128", "127", 127},
        {CheckVelocityText, "64", "64", 64},
        {CheckTimingText, " +50 ", "50", 50},
        {CheckTimingText, "+200", "+120", 120},
        {CheckTimingText, "-121", "-120", -120},
        {CheckTransposeText, "121", "0", 0},
        {CheckTransposeText, "-24", "-24", -24},
        {CheckByteText, "128", "0", std::nullopt},
        {CheckByteText, "-1", "0", std::nullopt},
        {CheckByteText, "127", "127", std::nullopt},
    };
    for (const Case &c : cases) {
        const BoxCheck r = c.check(c.typed);
        EXPECT_EQ(r.Text, c.text) << c.typed;
        EXPECT_EQ(r.Spin, c.spin) << c.typed;
    }
    // An octave step moves by 12 but stops at 120 or -120, so 115 up gives 120 rather than 127,
    // while 5 up gives 17.
    EXPECT_EQ(OctaveStep(115, 1), 120);
    EXPECT_EQ(OctaveStep(-115, -1), -120);
    EXPECT_EQ(OctaveStep(5, 1), 17);
}

TEST(NotePanelApply, ChordSlotTakesLengthVelocityAndTimingTheNoteTheRest)
{
    Score score = test::MakeScore(1, 1);
    const int32_t e = test::AppendNote(score, 1, 1, 0.5f);
    test::NoteAt(score, e).Duration = 120;
    test::NoteAt(score, e).Velocity = 100;
    const auto target = MakePanelTarget(score, e);
    ASSERT_TRUE(target);
    // Slot 3 makes the panel show chord slot 3, so length, velocity and timing go to ChordNote[3]
    // and every other box goes to the note itself.
    NotePanelValues v = FillNotePanel(score, *target, 3);
    v.DurationText = "60";
    v.VelocityText = "50";
    v.TimingText = "-10";
    v.TransText = "12";
    v.InstrumentText = "40";
    v.FermataText = "2999.6";
    v.ControlData = "99";
    v.StemDown = true;
    const NotePanelResult r = ApplyNotePanel(score, *target, v);
    EXPECT_TRUE(r.Edit.Changed);
    const ScoreNote &n = test::NoteAt(score, e);
    EXPECT_EQ(n.ChordNote[3].Duration, 60);
    EXPECT_EQ(n.ChordNote[3].Velocity, 50);
    EXPECT_EQ(n.ChordNote[3].StartTiming, -10);
    // The note's own duration and velocity stay at 120 and 100 because the slot, not the note,
    // received those boxes.
    EXPECT_EQ(n.Duration, 120) << "the note's own length is left alone";
    EXPECT_EQ(n.Velocity, 100);
    EXPECT_EQ(n.PitchShift, 12);
    EXPECT_EQ(n.Program, 40);
    EXPECT_EQ(n.LengthPercent, 3000);
    EXPECT_EQ(n.CtrlValue, 99);
    EXPECT_EQ(n.StemDown, 1);
}

TEST(NotePanelApply, FermataOutsideItsRangeBecomesZero)
{
    // Each tuple is the typed fermata, the value stored and the text shown back: -300 is kept,
    // while 3000 and -301 fall outside the range and both store and show 0.
    for (const auto &[typed, stored, shown] :
         {std::tuple{"-300", -300, "-300"}, std::tuple{"3000", 0, "0"}, std::tuple{"-301", 0, "0"}}) {
        Score score = test::MakeScore(1, 1);
        const int32_t e = test::AppendNote(score, 1, 1, 0.5f);
        // LengthPercent starts at 7 so that storing 0 is a visible change.
        test::NoteAt(score, e).LengthPercent = 7;
        const auto target = MakePanelTarget(score, e);
        NotePanelValues v = FillNotePanel(score, *target, -1);
        v.FermataText = typed;
        const NotePanelResult r = ApplyNotePanel(score, *target, v);
        EXPECT_EQ(test::NoteAt(score, e).LengthPercent, stored) << typed;
        EXPECT_EQ(r.FermataText, shown) << typed;
    }
}

TEST(NotePanelApply, UnchangedBoxesAreNoEditAndAShiftedElementIsNotWritten)
{
    Score score = test::MakeScore(1, 1);
    const int32_t e = test::AppendNote(score, 1, 1, 0.5f);
    const auto target = MakePanelTarget(score, e);
    NotePanelValues v = FillNotePanel(score, *target, -1);
    // Values taken straight from FillNotePanel differ in no box, so applying them reports no
    // change.
    EXPECT_FALSE(ApplyNotePanel(score, *target, v).Edit.Changed);

    // Another note lands before it while the panel is open.
    score.ScoreData[std::size_t(e)].X = 3.0f;
    v.VelocityText = "1";
    const std::vector<ScoreNote> before = score.NoteData;
    const NotePanelResult r = ApplyNotePanel(score, *target, v);
    EXPECT_TRUE(r.Stale);
    EXPECT_FALSE(r.Edit.Changed);
    EXPECT_TRUE(score.NoteData == before);
}

TEST(NotePanelApply, AddedNoteSortsBeforeAPlainNoteAtItsPosition)
{
    Score score = test::MakeScore(1, 1);
    test::AppendNote(score, 1, 1, 0.5f, SymNoteQuarter, 60);
    const int32_t second = test::AppendNote(score, 1, 1, 0.5f, SymNoteQuarter, 64);
    const auto target = MakePanelTarget(score, second);
    NotePanelValues v = FillNotePanel(score, *target, -1);
    // With AddedNote set, the later of two notes at the same x gets SortPriority 1 and is sorted
    // to index 1, ahead of the note appended first.
    v.AddedNote = true;
    ASSERT_TRUE(ApplyNotePanel(score, *target, v).Edit.Changed);
    EXPECT_EQ(test::NoteAt(score, 1).Key, 64);
    EXPECT_EQ(test::NoteAt(score, 1).SortPriority, 1);
}

TEST(NotePanelFill, OutOfRangeFermataIsClearedOnOpening)
{
    Score score = test::MakeScore(1, 1);
    const int32_t e = test::AppendNote(score, 1, 1, 0.5f);
    // A stored fermata of 3000 is out of range, so filling the panel rewrites it to 0 in the score
    // and sets repaired.
    test::NoteAt(score, e).LengthPercent = 3000;
    // The slot's aggregate gives velocity 33, duration 44 and timing 5, which the panel shows for
    // slot 2.
    test::NoteAt(score, e).ChordNote[2] = {62, 33, 44, 5, 0};
    bool repaired = false;
    const NotePanelValues v = FillNotePanel(score, *MakePanelTarget(score, e), 2, &repaired);
    EXPECT_TRUE(repaired);
    EXPECT_EQ(v.FermataText, "0");
    EXPECT_EQ(test::NoteAt(score, e).LengthPercent, 0);
    EXPECT_EQ(v.DurationText, "44");
    EXPECT_EQ(v.VelocityText, "33");
    EXPECT_EQ(v.TimingText, "5");
}

TEST(ControllerPanel, StoresNumberAndValueAndTurnsBadNumbersToZero)
{
    Score score = test::MakeScore(1, 1);
    const int32_t e = test::AppendNote(score, 1, 1, 0.5f);
    const auto target = MakePanelTarget(score, e);
    // The controller number is stored in Key and its value in Velocity; applying the same two
    // texts again changes nothing.
    EXPECT_TRUE(ApplyControllerPanel(score, *target, "7", "100").Edit.Changed);
    EXPECT_EQ(test::NoteAt(score, e).Key, 7);
    EXPECT_EQ(test::NoteAt(score, e).Velocity, 100);
    EXPECT_FALSE(ApplyControllerPanel(score, *target, "7", "100").Edit.Changed);
    // "300" and "-4" are both out of range, so both fields become 0, which still counts as a
    // change from 7 and 100.
    EXPECT_TRUE(ApplyControllerPanel(score, *target, "300", "-4").Edit.Changed);
    EXPECT_EQ(test::NoteAt(score, e).Key, 0);
    EXPECT_EQ(test::NoteAt(score, e).Velocity, 0);
}

TEST(MeasurePanel, ChecksMeasureThenTempoAfterRounding)
{
    struct Case
    {
        const char *measure;
        const char *tempo;
        std::string message;
    };
    // The measure is checked before the tempo, so "0" with "31" reports the measure error; texts
    // are rounded first, so "0.6" is measure 1 and "31.5" is tempo 32, both valid, while "360.6"
    // rounds to 361 and fails.
    const Case cases[] = {
        {"0", "120", kMeasureRangeMessage},
        {"11", "120", kMeasureRangeMessage},
        {"0", "31", kMeasureRangeMessage},
        {"5", "31", kTempoRangeMessage},
        {"5", "361", kTempoRangeMessage},
        {"5", "360.6", kTempoRangeMessage},
        {"5", "99999", kTempoRangeMessage},
        {"10", "360", ""},
        {"0.6", "31.5", ""},
    };
    for (const Case &c : cases) {
        Score score = test::MakeScore(1, 10);
        const std::vector<ScoreMeasure> before = score.MeasureData;
        const EditResult r = ApplyMeasurePanel(score, c.measure, c.tempo, false);
        EXPECT_EQ(r.Message, c.message) << c.measure << " " << c.tempo;
        EXPECT_EQ(r.Changed, c.message.empty()) << c.measure << " " << c.tempo;
        if (!c.message.empty()) {
            // A rejected entry leaves every measure as it was.
            EXPECT_TRUE(score.MeasureData == before);
        }
    }
    Score score = test::MakeScore(1, 10);
    ApplyMeasurePanel(score, "0.6", "31.5", false);
    EXPECT_EQ(score.MeasureData[1].Tempo, 32);
}

TEST(MeasurePanel, TickedBoxSetsTheMeasureAndEveryLaterOne)
{
    Score score = test::MakeScore(1, 10);
    score.MeasureData[3].Tempo = 70;
    // With the box ticked, measures 5 to 10 get tempo 90; measure 3 keeps its 70 and the rest keep
    // 0.
    const EditResult r = ApplyMeasurePanel(score, "5", "90", true);
    EXPECT_TRUE(r.Changed);
    for (int m = 1; m <= 10; ++m)
        EXPECT_EQ(score.MeasureData[std::size_t(m)].Tempo, m >= 5 ? 90 : (m == 3 ? 70 : 0)) << m;
    EXPECT_FALSE(ApplyMeasurePanel(score, "5", "90", true).Changed) << "nothing new to write";
    score.FileInfo.Tempo = 100;
    // Measure 2 has tempo 0, so the score's tempo of 100 applies; measure 6 has its own 90.
    EXPECT_EQ(EffectiveMeasureTempo(score, 2), 100);
    EXPECT_EQ(EffectiveMeasureTempo(score, 6), 90);
}

TEST(ScoreTempoBox, FollowsTypingInRangeAndCorrectsOnLeaving)
{
    // While typing, only an in-range value is taken: "9" and "300" give nothing, "100.5" gives
    // 100.
    EXPECT_EQ(TempoWhileTyping("9"), std::nullopt);
    EXPECT_EQ(TempoWhileTyping("90"), 90);
    EXPECT_EQ(TempoWhileTyping("300"), std::nullopt);
    EXPECT_EQ(TempoWhileTyping("100.5"), 100);
    // On leaving the box, "300" is pulled down to 240 and unreadable "x" becomes 32, not the
    // current 90.
    const BoxCheck high = TempoOnLeave("300", 90);
    EXPECT_EQ(high.Text, "240");
    EXPECT_EQ(high.Spin, 240);
    const BoxCheck none = TempoOnLeave("x", 90);
    EXPECT_EQ(none.Text, "32");
    EXPECT_EQ(none.Spin, 32);
    EXPECT_EQ(TempoOnLeave("100", 100).Spin, 100);

    Score score = test::MakeScore(1, 1);
    ScoreView view;
    score.FileInfo.Tempo = 120;
    // Setting the tempo the score already has is not an edit.
    EXPECT_FALSE(SetScoreTempo(score, view, 120).Changed);
    EXPECT_TRUE(SetScoreTempo(score, view, 90).Changed);
    EXPECT_EQ(score.FileInfo.Tempo, 90);
}

TEST(ReferenceLists, InstrumentAndControllerLines)
{
    InitInstrumentNames();
    // The instrument list has one line per program, 0 to 127, each written as "[n] " followed by
    // the instrument name.
    const auto programs = ReferenceListLines(kInstrumentReference);
    ASSERT_EQ(programs.size(), 128u);
    EXPECT_EQ(programs[0], "[0] " + InstrumentNames(0));
    EXPECT_EQ(programs[127].rfind("[127] ", 0), 0u);
    const auto controllers = ReferenceListLines(kControllerReference);
    ASSERT_EQ(controllers.size(), 42u);
    EXPECT_EQ(controllers[0], "1.Modulation wheel 음의 떨림조절 (data=0~127)");
    EXPECT_EQ(controllers[41], "127.Poly mode on (incl mono=off +all notes off) (data=0~127)");
    // An id that is neither list gives no lines.
    EXPECT_TRUE(ReferenceListLines(2).empty());
}
