#include "staves/AutoAccomp.h"

#include "common/ScoreFixtures.h"
#include "model/PitchTables.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
using namespace tavrino::staves;

namespace {

// A chord symbol as the chord dialog leaves it.
void AddChord(Score &score, int16_t measure, float x, int chord, int pattern, float beats)
{
    const int32_t e = test::AppendSymbol(score, 1, measure, x);
    ScoreSymbol &s = score.SymbolData[std::size_t(score.ScoreData[std::size_t(e)].SymbolIndex)];
    s.Source = kChordSource;
    s.ChordType = uint8_t(chord);
    s.ChordPattern = uint8_t(pattern);
    s.ChordBeats = beats;
}

struct Placed
{
    int pitch;
    int duration;
    std::vector<int> chord;
    float x;
};

std::vector<Placed> NotesOn(const Score &score, int16_t staff)
{
    std::vector<Placed> out;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        if (e.Kind != 1 || e.Staff != staff)
            continue;
        const ScoreNote &n = score.NoteData[std::size_t(e.NoteIndex)];
        Placed p{n.Key, n.Duration, {}, e.X};
        for (int k = 0; k < kChordSlots && n.ChordY[std::size_t(k)] != kChordSlotEmpty; ++k)
            p.chord.push_back(n.ChordNote[std::size_t(k)].Key);
        out.push_back(p);
    }
    return out;
}

struct Fixture
{
    Score score = test::MakeScore(2, 2);
    ScoreView view;
    std::vector<bool> groups;
    AccompHooks hooks{[this](bool triplet) { groups.push_back(triplet); }};

    Fixture()
    {
        InitNaturalNoteTables();
        score.StaffData[2].AccompFlag = 1;
        score.StaffData[2].Program = 24;
        score.StaffData[2].Velocity = 90;
    }
    AccompResult Run(int16_t measure, AccompOptions options = {})
    {
        return GenerateAccompaniment(score, view, measure, FindAccompStaff(score), options, hooks);
    }
};

} // namespace

TEST(AutoAccomp, SlowGoGoFillsAFourFourMeasure)
{
    Fixture f;
    AddChord(f.score, 1, 0.5f, 0, 0, 4.0f);
    const AccompResult r = f.Run(1);
    EXPECT_EQ(r.NotesPlaced, 8);
    const std::vector<Placed> notes = NotesOn(f.score, 2);
    ASSERT_EQ(notes.size(), 8u);
    const int pitches[] = {60, 67, 72, 72, 60, 67, 72, 67};
    const int durations[] = {240, 60, 60, 60, 240, 60, 60, 60};
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(notes[k].pitch, pitches[k]) << k;
        EXPECT_EQ(notes[k].duration, durations[k]) << k;
        EXPECT_FLOAT_EQ(notes[k].x, 0.25f + float(k)) << "spacing 2 is one column";
    }
    EXPECT_EQ(notes[2].chord, (std::vector<int>{76}));
    EXPECT_EQ(notes[6].chord, (std::vector<int>{76}));
    // Two beamed groups, each followed by its pause; notes carry the staff's
    // program and velocity and the chord's origin only during the run.
    EXPECT_EQ(f.groups, (std::vector<bool>{false, false}));
    EXPECT_EQ(f.view.NewNoteOrigin, 0);
    for (const ScoreElement &e : f.score.ScoreData)
        EXPECT_EQ(e.Mark, 0);
    // The last note at x 7.25 passes the width 4: the measure grows.
    EXPECT_FLOAT_EQ(f.score.MeasureData[1].Width, 8.25f);
}

TEST(AutoAccomp, BeatLimitIsTheMeasureLengthInQuarterBeats)
{
    struct Case
    {
        uint8_t num, den;
        int notes;
    };
    for (const Case c : {Case{3, 4, 6}, Case{6, 8, 6}, Case{2, 2, 8}, Case{4, 4, 8}}) {
        Fixture f;
        f.score.FileInfo.TimeNumerator = c.num;
        f.score.FileInfo.TimeDenominator = c.den;
        for (int m = 0; m <= 2; ++m) {
            f.score.StaffMeasureData.At(2, m).TimeNumerator = c.num;
            f.score.StaffMeasureData.At(2, m).TimeDenominator = c.den;
        }
        AddChord(f.score, 1, 0.5f, 0, 1, 4.0f);
        EXPECT_EQ(f.Run(1).NotesPlaced, c.notes) << int(c.num) << "/" << int(c.den);
    }
}

TEST(AutoAccomp, ChordCutAtItsBeatsAndTheNextContinues)
{
    Fixture f;
    AddChord(f.score, 1, 0.5f, 0, 0, 2.0f);
    AddChord(f.score, 1, 2.5f, 29, 0, 2.0f);
    const AccompResult r = f.Run(1, {1, -1});
    EXPECT_EQ(r.NotesPlaced, 8);
    const std::vector<Placed> notes = NotesOn(f.score, 2);
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_EQ(notes[0].pitch, 60);
    EXPECT_EQ(notes[4].pitch, 55) << "G's root bass";
    EXPECT_FLOAT_EQ(notes[4].x, 0.25f + 4 * 0.5f);
    EXPECT_FLOAT_EQ(f.score.MeasureData[1].Width, 4.0f) << "x 3.75 stays inside the measure";
}

TEST(AutoAccomp, WalkEndsAfterTheFirstWholeChordAndOnlyInTheMeasure)
{
    Fixture f;
    AddChord(f.score, 1, 0.5f, 0, 17, 4.0f);
    AddChord(f.score, 1, 2.5f, 29, 17, 4.0f);
    AddChord(f.score, 2, 0.5f, 8, 17, 4.0f);
    EXPECT_EQ(f.Run(1).NotesPlaced, 3);
    EXPECT_TRUE(f.groups.empty()) << "pattern 17 has no groups";
}

TEST(AutoAccomp, OverrideTripletsAndMissingVoicing)
{
    Fixture f;
    AddChord(f.score, 1, 0.5f, 13, 0, 4.0f);
    const AccompResult r = f.Run(1, {2, 8});
    EXPECT_EQ(r.NotesPlaced, 12);
    EXPECT_EQ(f.groups, (std::vector<bool>(4, true)));
    const std::vector<Placed> notes = NotesOn(f.score, 2);
    EXPECT_EQ(notes[0].pitch, 84) << "no root bass";
    EXPECT_EQ(notes[1].pitch, 0) << "reset chord tone";
    EXPECT_EQ(f.score.NoteData[std::size_t(f.score.ScoreData.back().NoteIndex)].Duration, 40);
}

TEST(AutoAccomp, NoChordPlacesNothingAndNoStaffIsRefused)
{
    Fixture f;
    EXPECT_EQ(f.Run(1).NotesPlaced, 0);
    AddChord(f.score, 1, 0.5f, 0, 0, 4.0f);
    EXPECT_EQ(GenerateAccompaniment(f.score, f.view, 1, 0, {}, f.hooks).NotesPlaced, 0);
    f.score.StaffData[2].AccompFlag = 0;
    f.score.StaffData[1].AccompFlag = 1;
    EXPECT_EQ(FindAccompStaff(f.score), 1);
}

TEST(AutoAccomp, StaffFromTheMarkElseTheLastAddedStaffGetsIt)
{
    Fixture f;
    int asked = 0;
    EXPECT_EQ(TakeAccompStaff(f.score, [&] { ++asked; }), 2);
    EXPECT_EQ(asked, 0);

    f.score.StaffData[2].AccompFlag = 0;
    EXPECT_EQ(TakeAccompStaff(f.score, [&] { ++asked; }), 0) << "the add-staff dialog cancelled";
    EXPECT_EQ(asked, 1);

    // A two-part pair was added: the accompaniment goes on its lower staff.
    const auto addPair = [&f] {
        for (int k = 0; k < 2; ++k) {
            f.score.StaffData.push_back(f.score.StaffData[1]);
            ++f.score.StaffDataCount;
        }
    };
    EXPECT_EQ(TakeAccompStaff(f.score, addPair), 4);
    EXPECT_EQ(f.score.StaffData[4].AccompFlag, 1);
    EXPECT_EQ(f.score.StaffData[3].AccompFlag, 0);
}

TEST(AutoAccomp, ChordMeasuresInOrderOnce)
{
    Fixture f;
    EXPECT_TRUE(ChordMeasures(f.score).empty());
    AddChord(f.score, 2, 0.5f, 0, 0, 4.0f);
    AddChord(f.score, 1, 0.5f, 0, 0, 4.0f);
    AddChord(f.score, 2, 2.5f, 8, 0, 4.0f);
    test::AppendSymbol(f.score, 1, 3, 0.5f); // not from the chord dialog
    EXPECT_EQ(ChordMeasures(f.score), (std::vector<int16_t>{1, 2}));
}
