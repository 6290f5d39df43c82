#include "staves/AutoAccomp.h"

#include "common/MidiFileNotes.h"
#include "common/ScoreFixtures.h"
#include "edit/Tuplets.h"
#include "edit/WrittenPitch.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/NoteValues.h"
#include "model/PitchTables.h"
#include "model/ScoreFile.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackState.h"
#include "staves/AccompPattern.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
using namespace tavrino::staves;

namespace {

// A chord symbol as the chord dialog leaves it; `start` is the dialog's
// start, counted from beat 1, which a chord follows where no note of the
// bar stands at or right of it.
void AddChord(Score &score, int16_t measure, float x, int chord, int pattern, float beats, float start = 1.0f)
{
    const int32_t e = test::AppendSymbol(score, 1, measure, x);
    ScoreSymbol &s = score.SymbolData[std::size_t(score.ScoreData[std::size_t(e)].SymbolIndex)];
    s.Source = kChordSource;
    s.ChordType = uint8_t(chord);
    s.ChordPattern = uint8_t(pattern);
    s.ChordBeats = beats;
    s.ChordStart = start;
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

// The notes and chord notes on the staff, accidentals not counted.
std::size_t SoundingNotesOn(const Score &score, int16_t staff)
{
    std::size_t count = 0;
    for (const ScoreElement &e : score.ScoreData) {
        if (e.Kind != kKindNote || e.Staff != staff)
            continue;
        const ScoreNote &n = score.NoteData[std::size_t(e.NoteIndex)];
        if (!IsNoteCode(n.Code))
            continue;
        ++count;
        for (int k = 0; k < kChordSlots && n.ChordY[std::size_t(k)] != kChordSlotEmpty; ++k)
            ++count;
    }
    return count;
}

struct Fixture
{
    Score score;
    ScoreView view;
    std::vector<bool> groups;
    AccompHooks hooks{[this](bool triplet, ElementRun, int32_t &) { groups.push_back(triplet); }};

    explicit Fixture(int measures = 2) : score(test::MakeScore(2, measures))
    {
        InitNaturalNoteTables();
        score.StaffData[2].AccompFlag = 1;
        score.StaffData[2].Program = 24;
        score.StaffData[2].Velocity = 90;
    }
    // Both staves in num/den, in their records and in every measure.
    void SetTime(uint8_t num, uint8_t den)
    {
        score.FileInfo.TimeNumerator = num;
        score.FileInfo.TimeDenominator = den;
        for (int s = 1; s <= 2; ++s) {
            score.StaffData[std::size_t(s)].TimeNumerator = num;
            score.StaffData[std::size_t(s)].TimeDenominator = den;
            for (int m = 0; m <= score.MeasureCount; ++m) {
                score.StaffMeasureData.At(s, m).TimeNumerator = num;
                score.StaffMeasureData.At(s, m).TimeDenominator = den;
            }
        }
    }
    // Groups the selected notes as the score window does.
    void GroupTuplets()
    {
        hooks.GroupSelected = [this](bool triplet, ElementRun selected, int32_t &nextId) {
            edit::GroupTupletsWithin(score, view,
                                     triplet ? edit::TupletKind::Triplet : edit::TupletKind::Tuplet, selected,
                                     nextId);
        };
    }
    AccompResult Run(int16_t measure, AccompOptions options = {})
    {
        return GenerateAccompaniment(score, view, measure, FindAccompStaff(score), options, hooks);
    }
    // The notes of the score's MIDI file, read back.
    std::vector<test::MidiNote> PlayedNotes(const QTemporaryDir &dir)
    {
        const std::string path = dir.filePath(QStringLiteral("accompaniment.mid")).toStdString();
        playback::ThePlaybackState().PlayingFlag = 0;
        const playback::MidiExportResult saved =
            playback::SaveMidiFile(score, view, path, playback::ThePlaybackState());
        EXPECT_TRUE(saved.Ok()) << saved.Message;
        return test::ReadMidiNotes(path);
    }
    // The notes of the MIDI file of the score as stored and read back.
    std::vector<test::MidiNote> StoredThenPlayed(const QTemporaryDir &dir)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(EncodeScoreFile(score, bytes).Ok());
        Score stored;
        EXPECT_TRUE(DecodeScoreFile(bytes, stored).Ok());
        std::swap(stored, score);
        std::vector<test::MidiNote> notes = PlayedNotes(dir);
        std::swap(stored, score);
        return notes;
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
        f.SetTime(c.num, c.den);
        AddChord(f.score, 1, 0.5f, 0, 1, 4.0f);
        EXPECT_EQ(f.Run(1).NotesPlaced, c.notes) << int(c.num) << "/" << int(c.den);
    }
}

TEST(AutoAccomp, ChordCutAtItsBeatsAndTheNextContinues)
{
    Fixture f;
    AddChord(f.score, 1, 0.5f, 0, 0, 2.0f);
    AddChord(f.score, 1, 2.5f, 29, 0, 2.0f, 3.0f);
    const AccompResult r = f.Run(1, {1, -1});
    EXPECT_EQ(r.NotesPlaced, 8);
    const std::vector<Placed> notes = NotesOn(f.score, 2);
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_EQ(notes[0].pitch, 60);
    EXPECT_EQ(notes[4].pitch, 55) << "G's root bass";
    EXPECT_FLOAT_EQ(notes[4].x, 0.25f + 4 * 0.5f);
    EXPECT_FLOAT_EQ(f.score.MeasureData[1].Width, 4.75f)
        << "x 3.75 is within a column of the bar line: the measure keeps a column after it";
}

// A bar that plays short is as long as the accompaniment's cut counts it:
// a one-beat pickup and a one-beat last bar around a full bar, in 3/4 and
// 4/4, each with a chord of pattern 0 (whose root bass is written to sound
// two beats), made in order and backwards. Read back from the MIDI file (60
// ticks a quarter), no note of the accompaniment sounds past the end of its
// bar as played, nor past the piece's end; the pickup's root bass sounds to
// its bar line.
TEST(AutoAccomp, NoNoteSoundsPastTheEndOfAShortBar)
{
    struct Time
    {
        uint8_t num, den;
        int fullBar; // the melody's note filling the middle bar
        uint8_t dots;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Time time : {Time{3, 4, SymNoteHalf, 1}, Time{4, 4, SymNoteWhole, 0}})
        for (const bool backwards : {false, true}) {
            const std::string where = std::to_string(time.num) + "/" + std::to_string(time.den) +
                                      (backwards ? ", bars made backwards" : ", bars made in order");
            const int32_t bar = 60 * time.num * 4 / time.den;
            const int32_t barEnds[] = {60, 60 + bar, 60 + bar + 60}; // pickup, full bar, last bar
            Fixture f(3);
            f.SetTime(time.num, time.den);
            f.GroupTuplets();
            PlaceElementInOrder(f.score, test::AppendNote(f.score, 1, 1, 0.5f, SymNoteQuarter, 67));
            const int32_t full = test::AppendNote(f.score, 1, 2, 0.5f, time.fullBar, 72);
            test::NoteAt(f.score, full).Dots = time.dots;
            test::NoteAt(f.score, full).Duration = uint16_t(2 * bar);
            PlaceElementInOrder(f.score, full);
            PlaceElementInOrder(f.score, test::AppendNote(f.score, 1, 3, 0.5f, SymNoteQuarter, 72));
            // The chord symbols stand in the list's order, as the editor places them.
            const auto addChord = [&f](int16_t measure, int chord, float beats) {
                AddChord(f.score, measure, 0.5f, chord, 0, beats);
                PlaceElementInOrder(f.score, UpperBound(f.score.ScoreData));
            };
            addChord(1, 0, 1.0f);                                      // C
            addChord(2, 29, float(time.num) * 4.0f / float(time.den)); // G
            addChord(3, 0, 1.0f);                                      // C
            for (const int16_t m : backwards ? std::vector<int16_t>{3, 2, 1} : std::vector<int16_t>{1, 2, 3})
                f.Run(m);

            std::vector<test::MidiNote> notes;
            for (const test::MidiNote &n : f.PlayedNotes(dir))
                if (n.Channel == f.score.StaffData[2].Channel)
                    notes.push_back(n);
            ASSERT_EQ(notes.size(), SoundingNotesOn(f.score, 2)) << where;
            for (const test::MidiNote &n : notes) {
                const int32_t *end = std::upper_bound(std::begin(barEnds), std::end(barEnds), n.Tick);
                ASSERT_NE(end, std::end(barEnds)) << where << ": " << n << " after the piece's end";
                EXPECT_LE(n.Tick + n.Length, *end) << where << ": " << n;
            }
            const auto pickupBass =
                std::find_if(notes.begin(), notes.end(), [](const test::MidiNote &n) { return n.Tick == 0; });
            ASSERT_NE(pickupBass, notes.end()) << where;
            EXPECT_EQ(pickupBass->Key, 60) << where;
            EXPECT_EQ(pickupBass->Length, 60) << where << ": the pickup's root bass sounds its bar";
        }
}

// A generated note never makes a bar longer: the accompaniment fills a bar
// as the other staves write it. A pickup and a last bar of one beat, or of
// half a beat, under chords that keep the chord dialog's 4 beats, in 4/4,
// 3/4, 6/8 and 2/4 with every pattern. The bars play as long as the melody
// writes them; read back from the MIDI file of the stored score (60 ticks a
// quarter), the melody's later bars come where its notes before end, every
// accompaniment note sounds within its bar, and each bar's chord sounds
// from the bar's first beat.
TEST(AutoAccomp, AGeneratedNoteNeverMakesABarLonger)
{
    struct Time
    {
        uint8_t num, den;
        int fullBar; // the melody's note filling the middle bar
        uint8_t dots;
    };
    struct Short
    {
        int code; // the melody's note of the pickup and of the last bar
        double beats;
    };
    const Time times[] = {
        {4, 4, SymNoteWhole, 0}, {3, 4, SymNoteHalf, 1}, {6, 8, SymNoteHalf, 1}, {2, 4, SymNoteHalf, 0}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Time &time : times)
        for (const Short &shortBar : {Short{SymNoteQuarter, 1.0}, Short{SymNoteEighth, 0.5}})
            for (int pattern = 0; pattern < kPatternCount; ++pattern) {
                const std::string where = std::to_string(time.num) + "/" + std::to_string(time.den) +
                                          ", short bars of " + std::to_string(shortBar.beats) +
                                          " beats, pattern " + std::to_string(pattern);
                const double bar = double(time.num) * 4.0 / double(time.den);
                Fixture f(3);
                f.SetTime(time.num, time.den);
                f.GroupTuplets();
                PlaceElementInOrder(f.score, test::AppendNote(f.score, 1, 1, 0.5f, shortBar.code, 67));
                const int32_t full = test::AppendNote(f.score, 1, 2, 0.5f, time.fullBar, 72);
                test::NoteAt(f.score, full).Dots = time.dots;
                PlaceElementInOrder(f.score, full);
                PlaceElementInOrder(f.score, test::AppendNote(f.score, 1, 3, 0.5f, shortBar.code, 72));
                const int chords[] = {0, 29, 0}; // C, G, C
                for (int16_t m = 1; m <= 3; ++m) {
                    AddChord(f.score, m, 0.5f, chords[m - 1], pattern, 4.0f);
                    PlaceElementInOrder(f.score, UpperBound(f.score.ScoreData));
                }
                for (int16_t m = 1; m <= 3; ++m)
                    f.Run(m);

                const std::vector<double> played = PlayedMeasureBeats(f.score, UpperBound(f.score.ScoreData));
                // Values are summed in single precision: a triplet's third is a hair long.
                EXPECT_NEAR(played[1], shortBar.beats, 1e-6) << where << ": the pickup";
                EXPECT_NEAR(played[2], bar, 1e-6) << where;
                EXPECT_NEAR(played[3], shortBar.beats, 1e-6) << where << ": the last bar";

                std::vector<test::MidiNote> melody, accompaniment;
                for (const test::MidiNote &n : f.StoredThenPlayed(dir))
                    (n.Channel == f.score.StaffData[2].Channel ? accompaniment : melody).push_back(n);
                ASSERT_EQ(melody.size(), 3u) << where;
                ASSERT_EQ(accompaniment.size(), SoundingNotesOn(f.score, 2)) << where;
                const int32_t origin = melody[0].Tick;
                const int32_t barStarts[] = {0, int32_t(std::lround(shortBar.beats * 60.0)),
                                             int32_t(std::lround((shortBar.beats + bar) * 60.0)),
                                             int32_t(std::lround((2.0 * shortBar.beats + bar) * 60.0))};
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(melody[std::size_t(k)].Tick - origin, barStarts[k])
                        << where << ": bar " << k + 1;
                bool heard[3] = {false, false, false};
                for (const test::MidiNote &n : accompaniment) {
                    // Strums move a chord's notes a few ticks off the beat;
                    // one strummed before the piece starts with it, and
                    // sounds until its key is struck again.
                    const int32_t at = n.Tick - origin;
                    int32_t length = n.Length;
                    for (const test::MidiNote &again : accompaniment)
                        if (again.Key == n.Key && again.Tick > n.Tick)
                            length = std::min(length, again.Tick - n.Tick);
                    const int k = int(std::upper_bound(std::begin(barStarts), std::end(barStarts), at + 3) -
                                      std::begin(barStarts)) -
                                  1;
                    ASSERT_GE(k, 0) << where << ": " << n;
                    ASSERT_LT(k, 3) << where << ": " << n << " after the piece's end";
                    EXPECT_LE(at + length, barStarts[k + 1]) << where << ": " << n;
                    heard[k] = heard[k] || at <= barStarts[k];
                }
                for (int k = 0; k < 3; ++k)
                    EXPECT_TRUE(heard[k]) << where << ": bar " << k + 1 << "'s chord from its first beat";
            }
}

// Each chord symbol sounds from the beat a reader sees it over: that of the
// note or rest of the other staves under it, else the beat its place
// between the notes around it (or the bar's end) stands for, to the nearest
// half beat, where the note held there has room for the beats it holds
// beside how closely the rest of the bar spaces them (else the note it
// stands nearer); a bar's first symbol from beat 1 where it stands before
// the bar's second onset and its second beat's place; the chord dialog's
// start only in a bar that holds no notes.
// It sounds to the next chord symbol or the bar's end, and a symbol never
// silences the one before it, though both stand at one place: one pushed
// on by the one before starts on the next half beat, or a shorter step
// where that would pass the note after its place or the bar's end. With every
// pattern, read back from the MIDI file of the stored score (60 ticks a
// quarter), each chord sounds from its beat and only its own tones until
// the next chord begins, and nothing sounds before the first chord's beat.
TEST(AutoAccomp, EveryChordSymbolSoundsFromTheBeatItStandsOver)
{
    struct Note
    {
        float x;
        int code;
        uint8_t dots = 0;
    };
    struct Chord
    {
        int type;
        float x;
        float beats, start;
    };
    struct Case
    {
        std::string what;
        uint8_t num, den;
        std::vector<Note> melody; // of the bar the chords stand in
        std::vector<Chord> chords;
        std::vector<double> from; // beat each chord sounds from
        float width = 0.0f;       // of the bar; 0: a column after its last note, 4 at least
    };
    // Quarters a column apart from x 0.5, as the editor spaces them.
    const auto quarters = [](int count, float first = 0.5f) {
        std::vector<Note> notes;
        for (int k = 0; k < count; ++k)
            notes.push_back({first + float(k), SymNoteQuarter});
        return notes;
    };
    std::vector<Note> eighths;
    for (int k = 0; k < 8; ++k)
        eighths.push_back({0.5f + float(k), SymNoteEighth});
    const std::vector<Note> heldHalf{{0.5f, SymNoteHalf}, {2.5f, SymNoteQuarter}, {3.5f, SymNoteQuarter}};
    const std::vector<Note> heldOverTwo{{0.5f, SymNoteQuarter}, {1.5f, SymNoteHalf}, {3.5f, SymNoteQuarter}};
    std::vector<Case> cases = {
        {"C on beat 1 and G on beat 3", 4, 4, quarters(4), {{0, 0.5f, 4, 1}, {29, 2.5f, 4, 1}}, {0, 2}},
        {"3/4, C on beat 1 and G on beat 3", 3, 4, quarters(3), {{0, 0.5f, 4, 1}, {29, 2.5f, 4, 1}}, {0, 2}},
        {"D for half a beat after C for three and a half",
         4,
         4,
         eighths,
         {{0, 0.5f, 3.5f, 1}, {8, 7.5f, 0.5f, 1}},
         {0, 3.5}},
        {"a lone chord moved to beat 2", 4, 4, quarters(4), {{0, 1.5f, 4, 1}}, {1}},
        {"a bar without notes: the dialog's start", 4, 4, {}, {{0, 0.5f, 4, 1}, {29, 2.5f, 4, 3}}, {0, 2}},
        {"G over a half note from beat 1, the dialog's start 2",
         4,
         4,
         heldHalf,
         {{0, 0.5f, 4, 1}, {29, 1.5f, 4, 2}},
         {0, 1}},
        {"G over a half note from beat 1, the dialog's start 1",
         4,
         4,
         heldHalf,
         {{0, 0.5f, 4, 1}, {29, 1.5f, 4, 1}},
         {0, 1}},
        {"C7 over the and of 2 of a held note, the dialog's start 2.5",
         4,
         4,
         heldOverTwo,
         {{29, 0.5f, 4, 1}, {2, 2.0f, 4, 2.5f}},
         {0, 1.5}},
        {"C7 moved over the held note's beat 2",
         4,
         4,
         heldOverTwo,
         {{29, 0.5f, 4, 1}, {2, 1.5f, 4, 2.5f}},
         {0, 1}},
        {"C7 halfway over the held note: beat 3",
         4,
         4,
         heldOverTwo,
         {{29, 0.5f, 4, 1}, {2, 2.5f, 4, 2.5f}},
         {0, 2}},
        {"the first note stored at x 0, the chord a quarter column right of it",
         4,
         4,
         quarters(4, 0.0f),
         {{36, 0.25f, 4, 1}, {29, 2.25f, 4, 1}},
         {0, 2}},
        {"G right of the bar's last note", 4, 4, quarters(4), {{0, 0.5f, 4, 1}, {29, 4.0f, 4, 1}}, {0, 3.5}},
        {"G over the last half note's second beat",
         4,
         4,
         {{0.5f, SymNoteQuarter}, {1.5f, SymNoteQuarter}, {2.5f, SymNoteHalf}},
         {{0, 0.5f, 4, 1}, {29, 3.5f, 4, 1}},
         {0, 3}},
        {"3/4, G right of the bar's last note",
         3,
         4,
         quarters(3),
         {{0, 0.5f, 4, 1}, {29, 3.25f, 4, 1}},
         {0, 2.5}},
        {"G between the notes of beats 2 and 3, Am on beat 3",
         4,
         4,
         quarters(4),
         {{0, 0.5f, 4, 1}, {29, 2.0f, 4, 1}, {38, 2.5f, 4, 1}},
         {0, 1.5, 2}},
        {"6/8, G on the second dotted quarter",
         6,
         8,
         {{0.5f, SymNoteQuarter, 1}, {2.0f, SymNoteQuarter, 1}},
         {{0, 0.5f, 4, 1}, {29, 2.0f, 4, 1}},
         {0, 1.5}},
        {"2/2, G halfway over the first half note",
         2,
         2,
         {{0.5f, SymNoteHalf}, {2.5f, SymNoteHalf}},
         {{0, 0.5f, 4, 1}, {29, 1.5f, 4, 1}},
         {0, 1}},
        {"a lone G at beat 2's place over a held half note",
         4,
         4,
         {{0.75f, SymNoteHalf}, {2.75f, SymNoteQuarter}, {3.75f, SymNoteQuarter}},
         {{29, 1.75f, 4, 1}},
         {1}},
        {"a lone G at the middle of the bar over a dotted half note",
         4,
         4,
         {{0.75f, SymNoteHalf, 1}, {3.75f, SymNoteQuarter}},
         {{29, 2.75f, 4, 1}},
         {2}},
        // A dotted half squeezed into a column of a bar twelve wide: G
        // between it and the B on beat 4 is read with the B.
        {"G between a squeezed dotted half and the quarter on beat 4",
         4,
         4,
         {{1.0f, SymNoteHalf, 1}, {2.0f, SymNoteQuarter}},
         {{0, 1.0f, 4, 1}, {29, 1.5f, 4, 4}},
         {0, 3},
         12.0f},
        {"a lone G between a squeezed dotted half and the quarter on beat 4",
         4,
         4,
         {{1.0f, SymNoteHalf, 1}, {2.0f, SymNoteQuarter}},
         {{29, 1.5f, 4, 4}},
         {3},
         12.0f},
    };
    // A bar's first name clicked a little right of the bar's first note, as
    // a user places names quickly: before the bar's second onset and its
    // second beat's place (the middle of a bar held by one note), it is
    // played from beat 1.
    for (const float right : {0.25f, 0.5f, 0.75f, 0.9f}) {
        const std::string by = std::to_string(right).substr(0, 4) + " columns right of the first note";
        cases.push_back(
            {"over a whole note, " + by, 4, 4, {{0.75f, SymNoteWhole}}, {{0, 0.75f + right, 4, 1}}, {0}});
        cases.push_back({"over quarters, " + by, 4, 4, quarters(4, 0.75f), {{0, 0.75f + right, 4, 1}}, {0}});
        cases.push_back({"over a half note and quarters, " + by,
                         4,
                         4,
                         {{0.75f, SymNoteHalf}, {2.75f, SymNoteQuarter}, {3.75f, SymNoteQuarter}},
                         {{0, 0.75f + right, 4, 1}, {29, 2.75f, 4, 1}},
                         {0, 2}});
    }
    // Bars of several widths, the wide ones with a long stretch before the
    // notes their names stand over: each stretch is read by how closely
    // the rest of the bar spaces its beats, so a quarter between two heads
    // a column apart keeps its "and" and a half note its second beat,
    // however long the stretch; a dotted half a column before its bar's
    // last quarter shows no beat at any width.
    for (const float w : {6.0f, 8.0f, 12.0f, 20.0f, 30.0f}) {
        const std::string wide = ", " + std::to_string(int(w)) + " columns wide";
        cases.push_back(
            {"names on every half beat over quarters at the end of a bar after a half note" + wide,
             4,
             4,
             {{0.5f, SymNoteHalf}, {w - 4.0f, SymNoteQuarter}, {w - 3.0f, SymNoteQuarter}},
             {{29, w - 4.0f, 4, 1}, {38, w - 3.5f, 4, 1}, {22, w - 3.0f, 4, 1}, {10, w - 2.5f, 4, 1}},
             {2, 2.5, 3, 3.5},
             w});
        cases.push_back(
            {"3/4, names on every half beat over quarters at the end of a bar" + wide,
             3,
             4,
             {{0.5f, SymNoteQuarter}, {w - 3.0f, SymNoteQuarter}, {w - 2.0f, SymNoteQuarter}},
             {{7, w - 3.0f, 4, 1}, {35, w - 2.5f, 4, 1}, {28, w - 2.0f, 4, 1}, {48, w - 1.5f, 4, 1}},
             {1, 1.5, 2, 2.5},
             w});
        cases.push_back({"G over a half note's second beat at the end of a bar" + wide,
                         4,
                         4,
                         {{0.5f, SymNoteQuarter}, {w - 4.0f, SymNoteHalf}, {w - 2.0f, SymNoteQuarter}},
                         {{0, 0.5f, 4, 1}, {8, w - 4.0f, 4, 1}, {29, w - 3.0f, 4, 1}, {38, w - 2.0f, 4, 1}},
                         {0, 1, 2, 3},
                         w});
        cases.push_back({"two names just before beat 2's quarter" + wide,
                         4,
                         4,
                         {{0.5f, SymNoteQuarter},
                          {w - 4.0f, SymNoteQuarter},
                          {w - 3.0f, SymNoteQuarter},
                          {w - 2.0f, SymNoteQuarter}},
                         {{0, 0.5f, 4, 1}, {8, w - 5.0f, 4, 1}, {12, w - 4.75f, 4, 1}},
                         {0, 0.5, 1},
                         w});
        cases.push_back({"G between a squeezed dotted half and the quarter on beat 4" + wide,
                         4,
                         4,
                         {{1.0f, SymNoteHalf, 1}, {2.0f, SymNoteQuarter}},
                         {{0, 1.0f, 4, 1}, {29, 1.5f, 4, 4}},
                         {0, 3},
                         w});
    }
    // More names than half beats: each sounds, none later than the note
    // after its place, nor at the bar's end.
    cases.push_back(
        {"four names over the last quarter and after it",
         4,
         4,
         quarters(4),
         {{0, 0.5f, 4, 1}, {22, 3.5f, 4, 1}, {29, 3.75f, 4, 1}, {38, 4.0f, 4, 1}, {10, 4.25f, 4, 1}},
         {0, 3, 3.25, 3.5, 3.75},
         5.0f});
    cases.push_back(
        {"four names between two quarters' heads",
         4,
         4,
         quarters(4),
         {{0, 0.5f, 4, 1}, {29, 1.5f, 4, 1}, {38, 1.75f, 4, 1}, {22, 2.25f, 4, 1}, {10, 2.4f, 4, 1}},
         {0, 1, 1.25, 1.5, 2}});
    // The page draws the later of two names at one place right of the
    // first: it sounds after it.
    cases.push_back({"two names at one place over beat 3's quarter",
                     4,
                     4,
                     quarters(4),
                     {{0, 0.5f, 4, 1}, {29, 2.5f, 4, 1}, {38, 2.5f, 4, 1}},
                     {0, 2, 2.5}});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases)
        for (int pattern = 0; pattern < kPatternCount; ++pattern) {
            const std::string where = c.what + ", pattern " + std::to_string(pattern);
            const double bar = double(c.num) * 4.0 / double(c.den);
            // The accompaniment is in bar 2 after a bar of the melody's
            // quarters, so that no strum begins before the piece.
            Fixture f;
            f.SetTime(c.num, c.den);
            f.GroupTuplets();
            for (int k = 0; k < int(bar); ++k)
                PlaceElementInOrder(f.score,
                                    test::AppendNote(f.score, 1, 1, 0.5f + float(k), SymNoteQuarter, 67));
            for (const Note &n : c.melody) {
                const int32_t e = test::AppendNote(f.score, 1, 2, n.x, n.code, 72);
                test::NoteAt(f.score, e).Dots = n.dots;
                PlaceElementInOrder(f.score, e);
            }
            for (const Chord &chord : c.chords) {
                AddChord(f.score, 2, chord.x, chord.type, pattern, chord.beats, chord.start);
                PlaceElementInOrder(f.score, UpperBound(f.score.ScoreData));
            }
            // The bar as the editor leaves it: a column after its last note.
            float last = 0.0f;
            for (const Note &n : c.melody)
                last = std::max(last, n.x);
            f.score.MeasureData[2].Width = c.width > 0.0f ? c.width : std::max(4.0f, last + 1.0f);
            f.Run(2);
            // Made again in the bar the first run widened, it is the same.
            const std::vector<Placed> once = NotesOn(f.score, 2);
            f.Run(2);
            const std::vector<Placed> again = NotesOn(f.score, 2);
            ASSERT_EQ(again.size(), once.size()) << where << ": made again";
            for (std::size_t k = 0; k < once.size(); ++k) {
                EXPECT_EQ(again[k].pitch, once[k].pitch) << where << ": made again, note " << k;
                EXPECT_EQ(again[k].duration, once[k].duration) << where << ": made again, note " << k;
                EXPECT_EQ(again[k].chord, once[k].chord) << where << ": made again, note " << k;
            }

            std::vector<test::MidiNote> notes, melody;
            for (const test::MidiNote &n : f.StoredThenPlayed(dir))
                (n.Channel == f.score.StaffData[2].Channel ? notes : melody).push_back(n);
            ASSERT_FALSE(melody.empty()) << where;
            const int32_t barStart = melody.front().Tick + int32_t(std::lround(bar * 60.0));
            std::vector<std::set<int>> tones;
            for (const Chord &chord : c.chords) {
                const AccompPattern steps = MakeAccompaniment(chord.type, pattern);
                tones.emplace_back();
                for (int s = 0; s < steps.StepCount; ++s)
                    for (int j = 0; j < steps.Steps[std::size_t(s)].NoteCount; ++j)
                        tones.back().insert(steps.Steps[std::size_t(s)].Pitches[std::size_t(j)]);
            }
            std::vector<int32_t> first(c.from.size(), INT32_MAX);
            for (const test::MidiNote &n : notes) {
                // Strums move a chord's notes a few ticks off the beat.
                const double at = double(n.Tick - barStart) / 60.0;
                std::size_t k = 0;
                while (k + 1 < c.from.size() && at + 0.05 >= c.from[k + 1])
                    ++k;
                const double until = k + 1 < c.from.size() ? c.from[k + 1] : bar;
                EXPECT_GE(at + 0.05, c.from[k]) << where << ": " << n << " before the chord's beat";
                EXPECT_LE(n.Tick + n.Length - barStart, std::lround(until * 60.0)) << where << ": " << n;
                EXPECT_TRUE(tones[k].contains(n.Key)) << where << ": " << n << " no tone of chord " << k + 1;
                first[k] = std::min(first[k], n.Tick - barStart);
            }
            for (std::size_t k = 0; k < c.from.size(); ++k) {
                EXPECT_NE(first[k], INT32_MAX) << where << ": chord " << k + 1 << " never sounds";
                if (first[k] != INT32_MAX) {
                    EXPECT_LE(first[k], std::lround(c.from[k] * 60.0))
                        << where << ": chord " << k + 1 << " sounds late";
                }
            }
        }
}

namespace {

// The keys a chord's pattern sounds, main notes and chord notes.
std::set<int> PatternKeys(int chord, int pattern)
{
    const AccompPattern steps = MakeAccompaniment(chord, pattern);
    std::set<int> keys;
    for (int s = 0; s < steps.StepCount; ++s)
        for (int j = 0; j < steps.Steps[std::size_t(s)].NoteCount; ++j)
            keys.insert(steps.Steps[std::size_t(s)].Pitches[std::size_t(j)]);
    return keys;
}

// The keys of the steps of a chord's pattern that begin before `beats`,
// counted in plain values (a triplet step begins no later).
std::set<int> KeysBeginningBefore(int chord, int pattern, double beats)
{
    const AccompPattern steps = MakeAccompaniment(chord, pattern);
    std::set<int> keys;
    double at = 0.0;
    for (int s = 0; s < steps.StepCount && at < beats - 1e-6; ++s) {
        const AccompStep &step = steps.Steps[std::size_t(s)];
        for (int j = 0; j < step.NoteCount; ++j)
            keys.insert(step.Pitches[std::size_t(j)]);
        ScoreNote value;
        value.Code = step.NoteCode;
        value.Dots = step.Flag;
        at += ElementBeatValue(value, 4.0);
    }
    return keys;
}

// Ticks a strum moves a chord's notes off its beat at most.
constexpr int32_t kStrum = 6;

// The first tick at which one of `keys` sounds on the channel, from
// `from` on; INT32_MAX where none does.
int32_t FirstOf(const std::vector<test::MidiNote> &notes, int channel, const std::set<int> &keys,
                int32_t from = 0)
{
    int32_t first = INT32_MAX;
    for (const test::MidiNote &n : notes)
        if (n.Channel == channel && n.Tick >= from && keys.contains(n.Key))
            first = std::min(first, n.Tick);
    return first;
}

} // namespace

// Made again on an unchanged page, the accompaniment sounds the same: the
// first run widens a bar held by one note, and the second reads the bar's
// end where it stood before. One bar of a whole note with C at its start
// and D halfway, and eight bars of whole notes with D at several places,
// each made with the patterns and spacings a user picks when re-running;
// the MIDI files of both runs agree and each D sounds from the beat it
// stands over in the bar as the page first drew it.
TEST(AutoAccomp, AccompanyingAgainOnAnUnchangedPageSoundsTheSame)
{
    struct Case
    {
        std::vector<float> dAt; // by bar, each 4 columns wide with its whole note at 0.25
        std::vector<double> dFrom;
    };
    const Case cases[] = {
        {{2.125f}, {2.0}},
        {{1.2f, 1.6f, 2.125f, 2.6f, 3.1f, 1.6f, 2.6f, 3.1f}, {1.0, 1.5, 2.0, 2.5, 3.0, 1.5, 2.5, 3.0}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases)
        for (const int pattern : {0, 8, 11, 16, 35})
            for (const int spacing : {1, 2, 3}) {
                const int bars = int(c.dAt.size());
                const std::string where = std::to_string(bars) + " bar(s), pattern " +
                                          std::to_string(pattern) + ", spacing " + std::to_string(spacing);
                Fixture f(bars);
                f.GroupTuplets();
                std::vector<int16_t> measures;
                for (int m = 1; m <= bars; ++m) {
                    PlaceElementInOrder(f.score,
                                        test::AppendNote(f.score, 1, int16_t(m), 0.25f, SymNoteWhole, 72));
                    AddChord(f.score, int16_t(m), 0.25f, 0, pattern, 4);
                    PlaceElementInOrder(f.score, UpperBound(f.score.ScoreData));
                    AddChord(f.score, int16_t(m), c.dAt[std::size_t(m - 1)], 8, pattern, 4);
                    PlaceElementInOrder(f.score, UpperBound(f.score.ScoreData));
                    measures.push_back(int16_t(m));
                }
                const AccompOptions options{spacing, -1};
                GenerateAccompaniments(f.score, f.view, measures, 2, options, f.hooks);
                const std::vector<test::MidiNote> once = f.PlayedNotes(dir);
                GenerateAccompaniments(f.score, f.view, measures, 2, options, f.hooks);
                EXPECT_EQ(f.PlayedNotes(dir), once) << where;

                const std::set<int> d = PatternKeys(8, pattern);
                for (int m = 0; m < bars; ++m) {
                    const int32_t bar = m * 240;
                    // The bar before may ring past its end, strummed late.
                    const int32_t first = FirstOf(once, 1, d, bar + kStrum);
                    EXPECT_NEAR(first - bar, c.dFrom[std::size_t(m)] * 60.0, kStrum)
                        << where << ", bar " << m + 1;
                }
            }
}

// A user runs the accompaniment again with another pattern: what sounds is
// what a first run with that pattern makes, no note of the earlier run
// cutting a note of the new one short. Bars of quarters and of a whole note
// with one or two names, every pattern after pattern 0, 3 and 12 in turn,
// read from the MIDI file.
TEST(AutoAccomp, AccompanyingAgainWithAnotherPatternSoundsAsAFirstRunWithIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    static constexpr int kBars = 4;
    const auto sheet = [](int pattern) {
        auto f = std::make_unique<Fixture>(kBars);
        f->GroupTuplets();
        std::vector<int16_t> measures;
        for (int16_t m = 1; m <= kBars; ++m) {
            if (m % 2 == 1) {
                for (int k = 0; k < 4; ++k)
                    PlaceElementInOrder(f->score,
                                        test::AppendNote(f->score, 1, m, 0.5f + float(k), SymNoteQuarter,
                                                         uint8_t(64 + (m + k) % 5)));
            } else {
                PlaceElementInOrder(f->score, test::AppendNote(f->score, 1, m, 0.5f, SymNoteWhole, 67));
            }
            AddChord(f->score, m, 0.5f, m % 2 == 0 ? 8 : 0, pattern, 4);
            PlaceElementInOrder(f->score, UpperBound(f->score.ScoreData));
            if (m == 3) {
                AddChord(f->score, m, 2.5f, 22, pattern, 2, 3);
                PlaceElementInOrder(f->score, UpperBound(f->score.ScoreData));
            }
            SortMeasureElements(f->score, m);
            measures.push_back(m);
        }
        return std::make_pair(std::move(f), measures);
    };
    for (const int before : {0, 3, 12})
        for (int pattern = 0; pattern < kPatternCount; ++pattern) {
            if (pattern == before)
                continue;
            auto [again, measures] = sheet(before);
            GenerateAccompaniments(again->score, again->view, measures, 2, {}, again->hooks);
            for (ScoreSymbol &s : again->score.SymbolData)
                if (s.Source == kChordSource)
                    s.ChordPattern = uint8_t(pattern);
            GenerateAccompaniments(again->score, again->view, measures, 2, {}, again->hooks);

            auto [first, firstMeasures] = sheet(pattern);
            GenerateAccompaniments(first->score, first->view, firstMeasures, 2, {}, first->hooks);
            EXPECT_EQ(again->PlayedNotes(dir), first->PlayedNotes(dir))
                << "pattern " << pattern << " after pattern " << before;
        }
}

// A grace note and an accidental belong to their note's onset: D over the
// grace note or the sharp before beat 3's note sounds from beat 3, and C
// before it sounds every step of its pattern that begins by then. A chord
// followed by another before its pattern's next step ends sounds that step
// too, cut where the next chord begins: D over the "and" of 2 between
// quarters. With every pattern, read from the MIDI file.
TEST(AutoAccomp, EveryStepBeforeTheNextChordSoundsAndLeadInsBelongToTheirNote)
{
    struct Case
    {
        const char *what;
        int leadIn; // before beat 3's note, a quarter column left of its head; 0 none
        float dAt;
        double dFrom;
    };
    const Case cases[] = {
        {"D over the grace note before beat 3", SymGraceEighth, 2.25f, 2.0},
        {"D over the sharp before beat 3", SymSharp, 2.25f, 2.0},
        {"D over the and of 2", 0, 2.0f, 1.5},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases)
        for (int pattern = 0; pattern < kPatternCount; ++pattern) {
            const std::string where = std::string(c.what) + ", pattern " + std::to_string(pattern);
            Fixture f;
            f.GroupTuplets();
            for (int16_t m = 1; m <= 2; ++m)
                for (int k = 0; k < 4; ++k)
                    PlaceElementInOrder(f.score,
                                        test::AppendNote(f.score, 1, m, 0.5f + float(k), SymNoteQuarter,
                                                         uint8_t(k == 2 && m == 2 ? 66 : 67)));
            if (c.leadIn != 0)
                PlaceElementInOrder(f.score, test::AppendNote(f.score, 1, 2, 2.25f, c.leadIn, 66));
            AddChord(f.score, 2, 0.5f, 0, pattern, 4);
            PlaceElementInOrder(f.score, UpperBound(f.score.ScoreData));
            AddChord(f.score, 2, c.dAt, 8, pattern, 4);
            PlaceElementInOrder(f.score, UpperBound(f.score.ScoreData));
            SortMeasureElements(f.score, 2);
            f.Run(2);

            const std::vector<test::MidiNote> notes = f.PlayedNotes(dir);
            const int32_t bar = 240; // bar 2, after the melody's first bar
            const auto dTick = bar + int32_t(std::lround(c.dFrom * 60.0));
            // Strums move a chord's notes a few ticks off the beat.
            EXPECT_NEAR(FirstOf(notes, 1, PatternKeys(8, pattern), bar - kStrum), dTick, kStrum)
                << where << ": D from its beat";
            const std::set<int> cKeys = PatternKeys(0, pattern);
            std::set<int> heard;
            for (const test::MidiNote &n : notes)
                if (n.Channel == 1 && n.Tick >= bar - kStrum && cKeys.contains(n.Key)) {
                    heard.insert(n.Key);
                    EXPECT_LE(n.Tick + n.Length, dTick) << where << ": " << n << " into D";
                }
            const std::set<int> steps = KeysBeginningBefore(0, pattern, c.dFrom);
            EXPECT_TRUE(std::includes(heard.begin(), heard.end(), steps.begin(), steps.end()))
                << where << ": C sounds " << heard.size() << " of the " << steps.size()
                << " keys of its steps before D";
        }
}

// A chord over a triplet note starts at that note's own time, and the rest
// before it is written in the value that fills the gap: D over each
// off-beat triplet eighth of a bar of them sounds on its tick (20 to a
// triplet eighth), where the accompaniment staff's notes and rests, as
// written, bring its clock.
TEST(AutoAccomp, AChordOverATripletNoteStartsOnThatNotesTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int pattern : {0, 12, 22})
        for (int k = 1; k < 12; ++k) {
            if (k % 3 == 0)
                continue;
            const std::string where =
                "D over triplet eighth " + std::to_string(k + 1) + ", pattern " + std::to_string(pattern);
            Fixture f;
            f.GroupTuplets();
            for (int q = 0; q < 4; ++q)
                PlaceElementInOrder(f.score,
                                    test::AppendNote(f.score, 1, 1, 0.5f + float(q), SymNoteQuarter, 67));
            for (int t = 0; t < 12; ++t) {
                const int32_t e =
                    test::AppendNote(f.score, 1, 2, 0.5f + float(t) * 2.0f / 3.0f, SymNoteEighth, 72);
                test::NoteAt(f.score, e).TupletFlag = 2;
                PlaceElementInOrder(f.score, e);
            }
            f.score.MeasureData[2].Width = 9.0f;
            AddChord(f.score, 2, 0.5f, 0, pattern, 4);
            PlaceElementInOrder(f.score, UpperBound(f.score.ScoreData));
            AddChord(f.score, 2, 0.5f + float(k) * 2.0f / 3.0f, 8, pattern, 4);
            PlaceElementInOrder(f.score, UpperBound(f.score.ScoreData));
            SortMeasureElements(f.score, 2);
            f.Run(2);

            // The staff's clock where D's first step stands, as written.
            double clock = 0.0;
            bool reached = false;
            const std::set<int> d = PatternKeys(8, pattern);
            for (const ScoreElement &e : f.score.ScoreData) {
                if (reached || e.Kind != kKindNote || e.Staff != 2 || e.Measure != 2)
                    continue;
                const ScoreNote &n = f.score.NoteData[std::size_t(e.NoteIndex)];
                if (IsNoteCode(n.Code) && d.contains(n.Key + n.Alter) &&
                    !PatternKeys(0, pattern).contains(n.Key + n.Alter)) {
                    reached = true;
                    continue;
                }
                clock += StaffClockBeats(n, 4.0);
            }
            EXPECT_NEAR(clock, double(k) / 3.0, 1e-4) << where << ": the notes and rests before D";
            // These patterns strike D's root on the beat.
            EXPECT_EQ(FirstOf(f.PlayedNotes(dir), 1, d, 240 - kStrum) - 240, k * 20) << where;
        }
}

// A chord whose pattern fits its beats exactly is followed by the measure's
// next chord: in 4/4, A minor for three beats and F for one with each of the
// eight three-beat patterns, and two chords of two beats each. Read back
// from the MIDI file (60 ticks a quarter), the second chord sounds the first
// steps of its own pattern that fit its beats, from where the first chord's
// notes end; the first chord's notes end there, and the second's by the
// bar's end.
TEST(AutoAccomp, TheChordAfterAWholePatternIsPlayed)
{
    struct Case
    {
        float first, second; // beats of A minor and of F
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int pattern : {12, 13, 14, 15, 17, 18, 22, 29})
        for (const Case c : {Case{3.0f, 1.0f}, Case{2.0f, 2.0f}}) {
            const std::string where = "pattern " + std::to_string(pattern) + ", Am for " +
                                      std::to_string(int(c.first)) + " beats, F for " +
                                      std::to_string(int(c.second));
            // A rest fills the melody's bars; the accompaniment is in bar 2,
            // so that no strum begins before the piece.
            Fixture f;
            f.GroupTuplets();
            for (int16_t m = 1; m <= 2; ++m)
                PlaceElementInOrder(f.score, test::AppendNote(f.score, 1, m, 0.5f, SymRestWhole, 0));
            AddChord(f.score, 2, 0.5f, 38, pattern, c.first);                  // Am
            AddChord(f.score, 2, 1.5f, 22, pattern, c.second, 1.0f + c.first); // F
            f.Run(2);

            // What each chord's pattern sounds within its beats, in beats
            // from the bar's start, main notes and chord notes alike.
            struct Sounded
            {
                double start;
                int key;
            };
            std::vector<Sounded> want[2];
            double at = 0.0;
            const int chords[] = {38, 22};
            const float beats[] = {c.first, c.second};
            for (int k = 0; k < 2; ++k) {
                const double chordEnd = at + beats[k];
                const AccompPattern steps = MakeAccompaniment(chords[k], pattern);
                for (int s = 0; s < steps.StepCount; ++s) {
                    const AccompStep &step = steps.Steps[std::size_t(s)];
                    ScoreNote value;
                    value.Code = step.NoteCode;
                    value.Dots = step.Flag;
                    const double v = ElementBeatValue(value, 4.0);
                    if (at + v > chordEnd + 1e-6)
                        break;
                    for (int j = 0; j < step.NoteCount; ++j)
                        want[k].push_back({at, step.Pitches[std::size_t(j)]});
                    at += v;
                }
            }
            const int32_t second =
                240 + int32_t(std::lround(want[1].empty() ? 0.0 : want[1][0].start * 60.0));

            std::vector<test::MidiNote> notes;
            for (const test::MidiNote &n : f.PlayedNotes(dir))
                if (n.Channel == f.score.StaffData[2].Channel)
                    notes.push_back(n);
            // Strums move a chord's notes a few ticks off the beat.
            std::vector<int> heard[2];
            for (const test::MidiNote &n : notes) {
                const int k = n.Tick + 4 >= second ? 1 : 0;
                heard[k].push_back(n.Key);
                EXPECT_LE(n.Tick + n.Length, k == 0 ? second + 2 : 480 + 2) << where << ": " << n;
            }
            for (int k = 0; k < 2; ++k) {
                std::vector<int> keys;
                for (const Sounded &w : want[k])
                    keys.push_back(w.key);
                std::sort(keys.begin(), keys.end());
                std::sort(heard[k].begin(), heard[k].end());
                EXPECT_EQ(heard[k], keys) << where << (k == 0 ? ": Am" : ": F");
            }
            EXPECT_FALSE(want[1].empty()) << where;
        }
}

// A generated note sounds to the end of its bar at most, and not into the
// next chord's first note: in 3/4 and 6/8 the second two-beat root bass of
// pattern 0 stands on beat 3 and is cut to one beat (its symbol stays an
// eighth), and so is the first chord's in a 4/4 bar whose second chord comes
// on beat 4. The MIDI file of C then G bars, read back, has every note end
// by its bar's end or the next chord's start.
TEST(AutoAccomp, NoNoteSoundsPastItsBarOrIntoTheNextChord)
{
    struct Chord
    {
        int16_t measure;
        int type;
        float beats;
    };
    struct Case
    {
        const char *what;
        uint8_t num, den;
        std::vector<Chord> chords;
        std::vector<int> durations;     // of the notes on the accompaniment staff, in order
        std::vector<int32_t> untilTick; // chord starts and bar ends in the file, 60 ticks a quarter
    };
    const Case cases[] = {
        {"3/4, C then G",
         3,
         4,
         {{1, 0, 4.0f}, {2, 29, 4.0f}},
         {240, 60, 60, 60, 120, 60, 240, 60, 60, 60, 120, 60},
         {180, 360}},
        {"6/8, C then G",
         6,
         8,
         {{1, 0, 4.0f}, {2, 29, 4.0f}},
         {240, 60, 60, 60, 120, 60, 240, 60, 60, 60, 120, 60},
         {180, 360}},
        {"4/4, C for three beats and G for one",
         4,
         4,
         {{1, 0, 3.0f}, {1, 29, 1.0f}},
         {240, 60, 60, 60, 120, 60, 120, 60},
         {180, 240}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.SetTime(c.num, c.den);
        float start = 1.0f; // the dialog's start: after the chords before in the bar
        for (const Chord &chord : c.chords) {
            if (&chord != c.chords.data() && chord.measure != (&chord - 1)->measure)
                start = 1.0f;
            AddChord(f.score, chord.measure, 0.5f + float(&chord - c.chords.data()), chord.type, 0,
                     chord.beats, start);
            start += chord.beats;
        }
        f.Run(1);
        if (c.chords.back().measure == 2)
            f.Run(2);
        std::vector<int> durations;
        std::size_t sounding = 0;
        for (const Placed &p : NotesOn(f.score, 2)) {
            durations.push_back(p.duration);
            sounding += 1 + p.chord.size();
        }
        EXPECT_EQ(durations, c.durations);
        for (const ScoreNote &n : f.score.NoteData)
            EXPECT_TRUE(n.Origin != kChordSource || n.Code == SymNoteEighth)
                << "the symbols keep their value";

        const std::vector<test::MidiNote> notes = f.PlayedNotes(dir);
        ASSERT_EQ(notes.size(), sounding);
        for (const test::MidiNote &n : notes) {
            const auto until = std::upper_bound(c.untilTick.begin(), c.untilTick.end(), n.Tick);
            ASSERT_NE(until, c.untilTick.end()) << n;
            EXPECT_LE(n.Tick + n.Length, *until) << n;
        }
    }
}

// A dotted step takes its dotted length in the bar, as the page and playback
// count the dotted note it writes: the patterns with dotted steps fill a bar
// of 4/4, 3/4 and 6/8, alone or with a second chord, up to what the time
// signature holds and no further; each chord's notes, read back in order,
// carry their steps' values and dots and end within the chord's beats; a
// dotted note sounds its dotted length unless the next chord or the bar's
// end comes first.
TEST(AutoAccomp, DottedStepsTakeTheirDottedLengthInTheBar)
{
    struct Time
    {
        uint8_t num, den;
        float firstOfTwo; // beats of the first chord where the bar has two
    };
    const Time times[] = {{4, 4, 2.0f}, {3, 4, 2.0f}, {6, 8, 1.5f}};
    struct Case
    {
        int pattern;
        float bar[3][2]; // written length of the bar by time: one chord, two chords
    };
    // Where a pattern is shorter than the bar, or its next step would pass
    // the bar's end, the bar is left short; a step that begins before the
    // next chord is written cut where that chord begins (in 6/8 the first
    // chord's step at beat 1 becomes an eighth).
    const Case cases[] = {
        {11, {{4, 4}, {3, 3}, {3, 3}}},    {22, {{3, 4}, {3, 3}, {3, 3}}},
        {23, {{4, 4}, {3, 3}, {3, 2.5f}}}, {27, {{4, 4}, {3, 3}, {3, 2.5f}}},
        {29, {{3, 4}, {3, 3}, {3, 2.5f}}}, {30, {{4, 4}, {3, 3}, {3, 2.5f}}},
        {31, {{4, 4}, {3, 3}, {3, 2.5f}}},
    };
    const int chordTypes[] = {0, 8}; // C and D: no pitch in common
    for (const Case &c : cases)
        for (std::size_t t = 0; t < std::size(times); ++t)
            for (const int chords : {1, 2}) {
                const Time &time = times[t];
                const float bar = float(time.num) * 4.0f / float(time.den);
                const std::string where = "pattern " + std::to_string(c.pattern) + " in " +
                                          std::to_string(time.num) + "/" + std::to_string(time.den) + ", " +
                                          std::to_string(chords) + " chord(s)";
                Fixture f;
                f.SetTime(time.num, time.den);
                f.GroupTuplets();
                const float limits[] = {chords == 1 ? 4.0f : time.firstOfTwo, bar - time.firstOfTwo};
                for (int k = 0; k < chords; ++k)
                    AddChord(f.score, 1, 0.5f + float(k), chordTypes[k], c.pattern, limits[k],
                             k == 0 ? 1.0f : 1.0f + limits[0]);
                f.Run(1);

                std::vector<const ScoreNote *> notes;
                for (const ScoreElement &e : f.score.ScoreData)
                    if (e.Kind == kKindNote && e.Staff == 2 && e.Measure == 1 &&
                        IsNoteCode(f.score.NoteData[std::size_t(e.NoteIndex)].Code))
                        notes.push_back(&f.score.NoteData[std::size_t(e.NoteIndex)]);
                // Each chord's notes are its pattern's first steps, told
                // from the next chord's by their pitches; where each starts
                // as written, and where each chord starts and ends.
                const AccompPattern patterns[] = {MakeAccompaniment(chordTypes[0], c.pattern),
                                                  MakeAccompaniment(chordTypes[1], c.pattern)};
                struct Read
                {
                    const ScoreNote &note;
                    const AccompStep &step;
                    int chord;
                    double start, value;
                };
                std::vector<Read> read;
                double chordStart[3] = {0.0, 0.0, 0.0};
                double at = 0.0;
                for (int k = 0; k < chords; ++k) {
                    chordStart[k] = at;
                    for (int s = 0; s < patterns[k].StepCount && read.size() < notes.size(); ++s) {
                        const ScoreNote &n = *notes[read.size()];
                        const AccompStep &step = patterns[k].Steps[std::size_t(s)];
                        if (n.Key + n.Alter != step.Pitches[0])
                            break;
                        read.push_back({n, step, k, at, ElementBeatValue(n, bar)});
                        at += read.back().value;
                    }
                }
                chordStart[chords] = at;
                if (read.size() != notes.size()) {
                    ADD_FAILURE() << where << ": note " << read.size() << " is no step of its chord";
                    continue;
                }
                EXPECT_DOUBLE_EQ(at, c.bar[t][chords - 1]) << where;

                for (const Read &r : read) {
                    const std::string which =
                        where + ", chord " + std::to_string(r.chord) + " note at " + std::to_string(r.start);
                    ScoreNote stepValue;
                    stepValue.Code = r.step.NoteCode;
                    stepValue.Dots = r.step.Flag;
                    if (r.chord + 1 < chords &&
                        r.start + ElementBeatValue(stepValue, bar) > chordStart[r.chord + 1] + 1e-6) {
                        EXPECT_DOUBLE_EQ(r.start + r.value, chordStart[r.chord + 1]) << which << ": cut";
                    } else {
                        EXPECT_EQ(r.note.Code, r.step.NoteCode) << which;
                        EXPECT_EQ(r.note.Dots, r.step.Flag) << which;
                    }
                    EXPECT_LE(r.start + r.value, std::min<double>(chordStart[r.chord] + limits[r.chord], bar))
                        << which;
                    // In ticks, 120 a quarter: the dotted length, cut where the
                    // chord ends or, sooner, where its key is struck again.
                    const int room = int(std::lround((chordStart[r.chord + 1] - r.start) * 120.0));
                    const int written = int(std::lround(r.value * 120.0));
                    EXPECT_LE(r.note.Duration, room) << which;
                    int struck = room;
                    for (const Read &later : read)
                        for (int k = 0; later.start > r.start && k < later.step.NoteCount; ++k)
                            if (later.step.Pitches[std::size_t(k)] == r.step.Pitches[0])
                                struck = std::min(struck, int(std::lround((later.start - r.start) * 120.0)) +
                                                              later.step.StrumOffsets[std::size_t(k)] -
                                                              r.step.StrumOffsets[0]);
                    if (r.step.Flag) {
                        EXPECT_EQ(r.note.Duration, std::min(written, struck)) << which;
                    }
                    // A chord note may end sooner, where its key is struck again.
                    for (int k = 1; k < r.step.NoteCount; ++k)
                        EXPECT_LE(r.note.ChordNote[std::size_t(k - 1)].Duration, std::min(written, room))
                            << which;
                }
            }
}

// A chord cut inside a beam group of its pattern leaves none of its notes
// selected, and the notes the cut leaves of the group are beamed as a group of
// their own when two or more remain; one note alone keeps its flag. A triplet
// needs its three: what a cut leaves of one is plain eighths. Groups placed
// whole, and bars cut where a group ends, are grouped as before, and no group
// reaches into the next chord's notes. Each note reads as its group's letter
// in order of first appearance (capital for a triplet), or '-' outside a
// group.
TEST(AutoAccomp, ACutBeamGroupIsBeamedOnItsOwnAndNothingStaysSelected)
{
    struct Chord
    {
        int type, pattern;
        float beats;
    };
    struct Case
    {
        uint8_t num, den;
        std::vector<Chord> chords;
        std::string groups;
    };
    const Case cases[] = {
        {3, 4, {{0, 1, 4.0f}}, "aaaabb"},
        {6, 8, {{0, 0, 4.0f}}, "aaaabb"},
        {5, 8, {{0, 12, 4.0f}}, "aabb-"},        // waltz in pairs, the last pair cut to one
        {7, 8, {{0, 16, 4.0f}}, "aaabbbbcccdd"}, // three-finger, sixteenths cut to two
        {5, 8, {{0, 8, 4.0f}}, "AAABBB-"},       // triplets cut to one
        {4, 4, {{0, 8, 1.75f}}, "AAA-"},         // triplets cut by the chord's beats: a plain eighth
        {4, 4, {{0, 0, 3.0f}, {29, 12, 1.0f}}, "aaaabbcc"}, // a cut chord, then the next one's group
        {4, 4, {{0, 1, 3.0f}, {29, 17, 1.0f}}, "aaaabb-"},  // a cut chord, then an ungrouped note
        {2, 4, {{0, 1, 4.0f}}, "aaaa"},                     // cut where a group ends
        {3, 4, {{0, 16, 4.0f}}, "aaabbbbccc"},
        {4, 4, {{0, 0, 4.0f}}, "aaaabbbb"}, // whole
    };
    for (const Case &c : cases) {
        Fixture f;
        f.SetTime(c.num, c.den);
        f.GroupTuplets();
        std::string where = std::to_string(c.num) + "/" + std::to_string(c.den) + " pattern";
        float start = 1.0f;
        for (const Chord &chord : c.chords) {
            AddChord(f.score, 1, 0.5f + float(&chord - c.chords.data()), chord.type, chord.pattern,
                     chord.beats, start);
            start += chord.beats;
            where += " " + std::to_string(chord.pattern);
        }
        f.Run(1);
        std::string groups;
        std::vector<int32_t> ids;
        int selected = 0;
        for (const ScoreElement &e : f.score.ScoreData) {
            selected += e.Mark == kMarkNone ? 0 : 1;
            if (e.Kind != kKindNote || e.Staff != 2)
                continue;
            const ScoreNote &n = f.score.NoteData[std::size_t(e.NoteIndex)];
            if (n.TupletFlag == 0) {
                groups += '-';
                continue;
            }
            auto id = std::find(ids.begin(), ids.end(), n.TupletId);
            if (id == ids.end())
                id = ids.insert(id, n.TupletId);
            groups += char((n.TupletFlag == 2 ? 'A' : 'a') + (id - ids.begin()));
        }
        EXPECT_EQ(groups, c.groups) << where;
        EXPECT_EQ(selected, 0) << where;
    }
}

// After a chord placed whole the walk goes on with the measure's next chord,
// which takes what is left of the bar (one beat of G's three quarters after
// C's three), and leaves the next measure alone.
TEST(AutoAccomp, WalkTakesEveryChordOfTheMeasureWithinItsBar)
{
    Fixture f;
    AddChord(f.score, 1, 0.5f, 0, 17, 4.0f);
    AddChord(f.score, 1, 2.5f, 29, 17, 4.0f, 4.0f);
    AddChord(f.score, 2, 0.5f, 8, 17, 4.0f);
    EXPECT_EQ(f.Run(1).NotesPlaced, 4);
    const std::vector<Placed> notes = NotesOn(f.score, 2);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[3].pitch, 55) << "G's root bass on beat 4";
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

// A run on a measure accompanied before makes its accompaniment anew: the
// notes and accidentals of the earlier run go, what was entered by hand, the
// other measures and the selection stay.
TEST(AutoAccomp, ARunAgainReplacesTheMeasuresGeneratedNotes)
{
    Fixture f;
    AddChord(f.score, 1, 0.5f, 0, 17, 4.0f);                // C
    test::AppendNote(f.score, 2, 1, 3.5f, SymNoteHalf, 67); // entered by hand
    AddChord(f.score, 2, 0.5f, 19, 17, 4.0f);               // E flat: three flats come with it
    f.Run(1);
    f.Run(2);
    struct Element
    {
        int16_t measure;
        int code, key, origin;
        float x;
        bool operator==(const Element &) const = default;
    };
    const auto onStaff2 = [&f] {
        std::vector<Element> out;
        for (const ScoreElement &e : f.score.ScoreData)
            if (e.Kind == kKindNote && e.Staff == 2) {
                const ScoreNote &n = f.score.NoteData[std::size_t(e.NoteIndex)];
                out.push_back({e.Measure, n.Code, n.Key, n.Origin, e.X});
            }
        return out;
    };
    const std::vector<Element> once = onStaff2();
    ASSERT_EQ(once.size(), 3u + 1u + 3u + 3u);
    const auto firstChord = [&f]() -> ScoreElement & {
        for (ScoreElement &e : f.score.ScoreData)
            if (e.Kind == kKindSymbol && e.Measure == 1)
                return e;
        throw std::logic_error("no chord symbol in measure 1");
    };
    firstChord().Mark = kMarkSelected;

    for (const int16_t measure : {1, 2}) {
        const AccompResult again = f.Run(measure);
        EXPECT_EQ(again.NotesPlaced, 3) << measure;
        EXPECT_EQ(again.NotesRemoved, measure == 1 ? 3 : 6) << measure;
        EXPECT_EQ(onStaff2(), once) << measure;
    }
    EXPECT_EQ(firstChord().Mark, kMarkSelected);
    int selected = 0;
    for (const ScoreElement &e : f.score.ScoreData)
        selected += e.Mark == kMarkSelected ? 1 : 0;
    EXPECT_EQ(selected, 1);

    // A measure without a chord symbol keeps what stands in it.
    f.score.SymbolData[std::size_t(firstChord().SymbolIndex)].Source = 0; // no longer a chord
    EXPECT_EQ(f.Run(1).NotesRemoved, 0);
    EXPECT_EQ(onStaff2(), once);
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

namespace {

// What the page shows: the natural note of each staff position, raised or
// lowered by the key signature and, from an accidental on, by that
// accidental for every later note of its natural note in the measure.
struct DrawnNote
{
    int drawn;    // from the staff position, key signature and accidentals
    int sounding; // Key + Alter
    int key;      // the record's Key
    int natural;  // the natural note of the staff position
};

// The pitch on the bottom line (step -2) of a staff under each clef: E4
// treble, G2 bass, D3 tenor (C on the fourth line), F3 alto (C on the middle
// line), C4 soprano (C on the bottom line).
int BottomLineOfClefValue(int clef)
{
    switch (clef) {
    case -2:
        return 43;
    case 0:
        return 50;
    case 1:
        return 53;
    case 2:
        return 60;
    default:
        return 64;
    }
}

int BottomLineOfClefSymbol(int code)
{
    switch (code) {
    case SymClefBass:
        return 43;
    case SymClefTenor:
        return 50;
    case SymClefAlto:
        return 53;
    case SymClefSoprano:
        return 60;
    default:
        return 64;
    }
}

bool IsClefSymbol(int code)
{
    return code == SymClefTreble || code == SymClefBass || code == SymClefTenor || code == SymClefAlto ||
           code == SymClefSoprano;
}

// The natural note on step y (growing downward) of a staff whose bottom line
// carries `bottomLine`, counted in note names from that line.
int NaturalAt(float y, int bottomLine = 64)
{
    const int semitones[] = {0, 2, 4, 5, 7, 9, 11};
    int name = 0;
    while (semitones[name] != bottomLine % 12)
        ++name;
    const int degree = 7 * (bottomLine / 12) + name + (-2 - int(y));
    return 12 * (degree / 7) + semitones[degree % 7];
}

int KeyAlteration(int keySignature, int pitchClass)
{
    const int sharps[] = {5, 0, 7, 2, 9, 4, 11}; // F C G D A E B
    const int flats[] = {11, 4, 9, 2, 7, 0, 5};  // B E A D G C F
    for (int k = 0; k < 7; ++k) {
        if (keySignature >= 1 && keySignature <= 7 && k < keySignature && sharps[k] == pitchClass)
            return 1;
        if (keySignature >= 8 && keySignature <= 14 && k < keySignature - 7 && flats[k] == pitchClass)
            return -1;
    }
    return 0;
}

// Notes and chord notes of (staff, measure) in list order, as drawn; the
// number of accidentals in `accidentals`. The staff is read in the clef of
// its attributes in the measure (bass on the lower staff of a pair) until a
// clef element of the staff, in this measure or an earlier one, changes it;
// a staff with an octave shift sounds that many octaves from what it shows.
std::vector<DrawnNote> DrawnNotes(const Score &score, int16_t staff, int16_t measure,
                                  int *accidentals = nullptr)
{
    const StaffMeasureState &cell = *score.StaffMeasureData.Cell(staff, measure);
    int bottomLine = BottomLineOfClefValue(cell.Part == 2 ? -2 : cell.Clef);
    int force[128]; // by natural note, octave included
    for (int key = 0; key < 128; ++key)
        force[key] = KeyAlteration(cell.KeySignature, key % 12);
    std::vector<DrawnNote> out;
    int marks = 0;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        if (e.Kind != kKindNote || e.Staff != staff || e.Measure < 1 || e.Measure > measure)
            continue;
        const ScoreNote &n = score.NoteData[std::size_t(e.NoteIndex)];
        if (IsClefSymbol(n.Code)) {
            bottomLine = BottomLineOfClefSymbol(n.Code);
            continue;
        }
        if (e.Measure != measure)
            continue;
        const int shift = 12 * score.StaffData[std::size_t(staff)].OctaveShift;
        const auto naturalAt = [bottomLine, shift](float y) { return NaturalAt(y, bottomLine) + shift; };
        const int natural = naturalAt(n.Y);
        const std::pair<int, int> accidentals[] = {{SymSharp, 1}, {SymFlat, -1}, {SymNatural, 0}};
        bool accidental = false;
        for (auto [code, alteration] : accidentals)
            if (n.Code == code) {
                force[natural] = alteration;
                accidental = true;
                ++marks;
            }
        if (accidental || !IsNoteCode(n.Code))
            continue;
        out.push_back({natural + force[natural], n.Key + n.Alter, n.Key, natural});
        for (int k = 0; k < kChordSlots && n.ChordY[std::size_t(k)] != kChordSlotEmpty; ++k) {
            const int y = n.ChordY[std::size_t(k)];
            const ChordNoteRec &c = n.ChordNote[std::size_t(k)];
            out.push_back({naturalAt(float(y)) + force[naturalAt(float(y))], c.Key + c.Alter, c.Key,
                           naturalAt(float(y))});
        }
    }
    if (accidentals)
        *accidentals = marks;
    return out;
}

} // namespace

// A song in B flat with its chords accompanied on a staff in C, as the
// add-staff dialog gives it: B flat and E flat get their flats, drawn once
// in the measure for each octave, each in a quarter column of its own before
// its note.
TEST(AutoAccomp, FlatsOfTheChordAreDrawnWhereTheStaffsKeyLacksThem)
{
    Fixture f;
    AddChord(f.score, 1, 0.5f, 19, 17, 4.0f); // E flat, root bass and two triads
    EXPECT_EQ(f.Run(1).NotesPlaced, 3);
    int accidentals = 0;
    const std::vector<DrawnNote> notes = DrawnNotes(f.score, 2, 1, &accidentals);
    const std::vector<int> sounding{63, 75, 79, 82, 75, 79, 82};
    ASSERT_EQ(notes.size(), sounding.size());
    for (std::size_t k = 0; k < notes.size(); ++k) {
        EXPECT_EQ(notes[k].sounding, sounding[k]) << k;
        EXPECT_EQ(notes[k].drawn, sounding[k]) << k;
        EXPECT_EQ(notes[k].key, notes[k].natural) << k;
    }
    EXPECT_EQ(accidentals, 3) << "a flat on E before the first note, flats on B and the E an octave up "
                                 "before the first triad";
    std::vector<std::pair<int, float>> placed; // code and X in list order
    for (const ScoreElement &e : f.score.ScoreData)
        if (e.Kind == kKindNote && e.Staff == 2)
            placed.emplace_back(f.score.NoteData[std::size_t(e.NoteIndex)].Code, e.X);
    const std::vector<std::pair<int, float>> want{{SymFlat, 0.25f},       {SymNoteQuarter, 0.5f},
                                                  {SymFlat, 1.5f},        {SymFlat, 1.75f},
                                                  {SymNoteQuarter, 2.0f}, {SymNoteQuarter, 3.0f}};
    EXPECT_EQ(placed, want);

    // On a staff in B flat the key gives both: no accidental, the old places.
    Fixture flat;
    for (int m = 0; m <= 2; ++m)
        flat.score.StaffMeasureData.At(2, m).KeySignature = 9;
    AddChord(flat.score, 1, 0.5f, 19, 17, 4.0f);
    flat.Run(1);
    DrawnNotes(flat.score, 2, 1, &accidentals);
    EXPECT_EQ(accidentals, 0);
    EXPECT_EQ(NotesOn(flat.score, 2)[2].x, 2.25f);
}

// A dominant seventh in the key it leads to, and the minor seventh on the
// key's second degree, are written in that key's signature: E flat 7 in A
// flat major, F7 in B flat, B7 in E, B flat 7 in E flat and G minor 7 in F
// take no accidental on the accompaniment staff, every note drawn as it
// sounds.
TEST(AutoAccomp, SeventhChordsOfTheKeyTakeNoAccidental)
{
    struct Case
    {
        int chord;
        int keySignature;
        const char *what;
    };
    const Case cases[] = {{21, 11, "Eb7 in A flat major"},
                          {23, 9, "F7 in B flat major"},
                          {44, 4, "B7 in E major"},
                          {49, 10, "Bb7 in E flat major"},
                          {32, 8, "Gm7 in F major"}};
    for (const Case &c : cases)
        for (const int pattern : {5, 6}) { // every string the patterns pick
            Fixture f;
            for (int m = 0; m <= 2; ++m)
                f.score.StaffMeasureData.At(2, m).KeySignature = uint8_t(c.keySignature);
            AddChord(f.score, 1, 0.5f, c.chord, pattern, 4.0f);
            f.Run(1);
            int accidentals = 0;
            const std::vector<DrawnNote> notes = DrawnNotes(f.score, 2, 1, &accidentals);
            EXPECT_EQ(accidentals, 0) << c.what << ", pattern " << pattern;
            for (const DrawnNote &n : notes)
                EXPECT_EQ(n.drawn, n.sounding) << c.what;
        }
}

TEST(AutoAccomp, EveryNoteIsDrawnAtThePitchItSoundsInSharpAndFlatKeys)
{
    // No key, G, D, B and C sharp major; F, B flat, A flat and C flat major.
    for (const int keySignature : {0, 1, 2, 5, 7, 8, 9, 11, 14})
        for (int chord = 0; chord <= 49; ++chord)
            for (const int pattern : {0, 5, 6, 8, 25}) {
                const std::string where = "key " + std::to_string(keySignature) + " chord " +
                                          std::to_string(chord) + " pattern " + std::to_string(pattern);
                Fixture f;
                for (int m = 0; m <= 2; ++m)
                    f.score.StaffMeasureData.At(2, m).KeySignature = uint8_t(keySignature);
                AddChord(f.score, 1, 0.5f, chord, pattern, 4.0f);
                const int placed = f.Run(1).NotesPlaced;
                // The pitches the pattern sounds, step by step, main note first.
                const AccompPattern steps = MakeAccompaniment(chord, pattern);
                std::vector<int> want;
                for (int k = 0; k < placed; ++k)
                    for (int j = 0; j < steps.Steps[std::size_t(k)].NoteCount; ++j)
                        want.push_back(steps.Steps[std::size_t(k)].Pitches[std::size_t(j)]);
                std::vector<int> sounding;
                for (const DrawnNote &n : DrawnNotes(f.score, 2, 1))
                    sounding.push_back(n.sounding);
                EXPECT_EQ(sounding, want) << where;

                // Notes entered by hand where the accompaniment goes: a run
                // puts its notes among them, and all of them, old and new,
                // are drawn as they sound.
                for (ScoreNote &n : f.score.NoteData)
                    n.Origin = 0;
                f.Run(1);
                const std::vector<DrawnNote> notes = DrawnNotes(f.score, 2, 1);
                EXPECT_EQ(notes.size(), 2 * want.size()) << where;
                for (const DrawnNote &n : notes) {
                    EXPECT_EQ(n.drawn, n.sounding) << where << " note " << n.sounding;
                    EXPECT_EQ(n.key, n.natural) << where << " note " << n.sounding;
                }
            }
}

// Whatever clef the accompaniment staff is read in where a note lands, by
// its attributes or by a clef element before the note, and whatever octave
// shift the staff has, the note stands on the step at which the editor
// writes its pitch there, so that the page shows what sounds and the
// editor's own placing (after a clef or an arrow move) leaves it where it
// is; the pitches sounding stay those of the pattern.
TEST(AutoAccomp, NotesStandWhereTheClefInForceDrawsThem)
{
    struct ClefMark
    {
        int16_t measure;
        float x;
        int code;
    };
    struct Case
    {
        const char *what;
        int16_t clef; // of the staff and its attributes
        uint8_t part;
        std::vector<ClefMark> marks;
        int16_t measure; // of the chord
        int16_t octaveShift = 0;
    };
    const Case cases[] = {
        {"bass staff", -2, 1, {}, 1},
        {"lower staff of a pair", -1, 2, {}, 1}, // read in bass whatever its clef field says
        {"alto staff", 1, 1, {}, 1},
        {"tenor staff", 0, 1, {}, 1},
        {"bass clef mid-measure", -1, 1, {{1, 3.0f, SymClefBass}}, 1},
        {"alto clef in the measure before", -1, 1, {{1, 2.0f, SymClefAlto}}, 2},
        {"treble clef back on a bass staff", -2, 1, {{1, 1.0f, SymClefTreble}, {2, 4.5f, SymClefSoprano}}, 2},
        {"treble staff sounding an octave down", -1, 1, {}, 1, -1},
        {"bass staff sounding an octave up", -2, 1, {}, 1, 1},
        {"bass clef mid-measure on a staff an octave down", -1, 1, {{1, 3.0f, SymClefBass}}, 1, -1},
        {"treble staff sounding two octaves down", -1, 1, {}, 1, -2},
    };
    for (const Case &c : cases)
        for (const int keySignature : {0, 2, 9})
            for (const int chord : {0, 19, 26, 44}) {
                const std::string where = std::string(c.what) + " key " + std::to_string(keySignature) +
                                          " chord " + std::to_string(chord);
                Fixture f;
                f.score.StaffData[2].Clef = c.clef;
                f.score.StaffData[2].Part = c.part;
                f.score.StaffData[2].OctaveShift = c.octaveShift;
                for (int m = 0; m <= 2; ++m) {
                    StaffMeasureState &cell = f.score.StaffMeasureData.At(2, m);
                    cell.Clef = c.clef;
                    cell.Part = c.part;
                    cell.OctaveShift = c.octaveShift;
                    cell.KeySignature = uint8_t(keySignature);
                }
                for (const ClefMark &mark : c.marks)
                    PlaceElementInOrder(f.score,
                                        test::AppendNote(f.score, 2, mark.measure, mark.x, mark.code, 0));
                AddChord(f.score, c.measure, 0.5f, chord, 0, 4.0f);
                const int placed = f.Run(c.measure).NotesPlaced;
                const AccompPattern steps = MakeAccompaniment(chord, 0);
                std::vector<int> want;
                for (int k = 0; k < placed; ++k)
                    for (int j = 0; j < steps.Steps[std::size_t(k)].NoteCount; ++j)
                        want.push_back(steps.Steps[std::size_t(k)].Pitches[std::size_t(j)]);
                const std::vector<DrawnNote> notes = DrawnNotes(f.score, 2, c.measure);
                ASSERT_EQ(notes.size(), want.size()) << where;
                for (std::size_t k = 0; k < notes.size(); ++k) {
                    EXPECT_EQ(notes[k].sounding, want[k]) << where << " note " << k;
                    EXPECT_EQ(notes[k].drawn, notes[k].sounding) << where << " note " << k;
                    EXPECT_EQ(notes[k].key, notes[k].natural) << where << " note " << k;
                }
                const Score made = f.score;
                edit::PlaceNotesInTheirClef(f.score, 1.0f, 2, 1, 2);
                for (std::size_t n = 1; n < made.NoteData.size(); ++n) {
                    EXPECT_EQ(f.score.NoteData[n].Y, made.NoteData[n].Y) << where << " note record " << n;
                    EXPECT_EQ(f.score.NoteData[n].ChordY, made.NoteData[n].ChordY)
                        << where << " note record " << n;
                }
            }
}

// Every note the accompaniment generates is played, and none sounds into the
// next strike of its key on the staff: a note ends where the pattern strikes
// its key again, a strum's early note and the next bar's first chord
// included, so playback's overlap rule drops no strike. Read back from the
// MIDI file for every pattern in 4/4, 3/4 and 6/8: two bars of the pattern
// and a bar of pattern 32, whose first chord strums from before its
// downbeat, made in either order; and two chords of the same notes in one
// bar. A rest fills each bar of the melody staff, and the accompaniment
// begins in bar 2, so that no strum begins before the piece.
TEST(AutoAccomp, EveryGeneratedNoteSoundsUntilItsKeyIsStruckAgain)
{
    struct Time
    {
        uint8_t num, den;
        float firstOfTwo; // beats of the first chord where the bar has two
    };
    const Time times[] = {{4, 4, 2.0f}, {3, 4, 2.0f}, {6, 8, 1.5f}};
    enum class Bars { InOrder, Backwards, TwoChordsInOne };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Time &time : times)
        for (int pattern = 0; pattern < kPatternCount; ++pattern)
            for (const Bars bars : {Bars::InOrder, Bars::Backwards, Bars::TwoChordsInOne}) {
                const std::string where = "pattern " + std::to_string(pattern) + " in " +
                                          std::to_string(time.num) + "/" + std::to_string(time.den) +
                                          (bars == Bars::TwoChordsInOne ? ", two chords in a bar"
                                           : bars == Bars::InOrder      ? ", bars made in order"
                                                                        : ", bars made backwards");
                Fixture f(4);
                f.SetTime(time.num, time.den);
                f.GroupTuplets();
                std::vector<int16_t> runs;
                if (bars == Bars::TwoChordsInOne) {
                    const float bar = float(time.num) * 4.0f / float(time.den);
                    AddChord(f.score, 2, 0.5f, 0, pattern, time.firstOfTwo);
                    AddChord(f.score, 2, 1.5f, 0, pattern, bar - time.firstOfTwo);
                    runs = {2};
                } else {
                    AddChord(f.score, 2, 0.5f, 0, pattern, 4.0f);
                    AddChord(f.score, 3, 0.5f, 0, pattern, 4.0f);
                    AddChord(f.score, 4, 0.5f, 0, 32, 4.0f);
                    runs =
                        bars == Bars::InOrder ? std::vector<int16_t>{2, 3, 4} : std::vector<int16_t>{4, 3, 2};
                }
                for (int16_t m = 1; m <= 4; ++m)
                    PlaceElementInOrder(f.score, test::AppendNote(f.score, 1, m, 0.5f, SymRestWhole, 0));
                for (const int16_t m : runs)
                    f.Run(m);

                const std::vector<test::MidiNote> notes = f.PlayedNotes(dir);
                EXPECT_EQ(notes.size(), SoundingNotesOn(f.score, 2)) << where;
                for (std::size_t i = 0; i < notes.size(); ++i)
                    for (std::size_t j = i + 1; j < notes.size(); ++j)
                        if (notes[j].Key == notes[i].Key && notes[j].Channel == notes[i].Channel) {
                            EXPECT_LE(notes[i].Tick + notes[i].Length, notes[j].Tick)
                                << where << ": " << notes[i] << " into " << notes[j];
                            break;
                        }
            }
}

// A chord the cut shortens widens its measure as a whole one does, so the
// measure holds every note generated into it at each spacing the options
// dialog offers, with a column after the last: in 3/4 and 6/8 the pattern is
// cut at the bar's end, in 4/4 two chords at their beats. A measure the
// notes fit with that room keeps its width.
TEST(AutoAccomp, TheMeasureHoldsTheNotesOfACutChordAtEverySpacing)
{
    struct Case
    {
        uint8_t num, den;
        std::vector<float> beats; // of the bar's chords
    };
    const Case cases[] = {{3, 4, {4.0f}}, {6, 8, {4.0f}}, {4, 4, {2.0f, 2.0f}}};
    for (const Case &c : cases)
        for (const int pattern : {1, 27})
            for (const int spacing : {1, 2, 3}) {
                const std::string where = std::to_string(c.num) + "/" + std::to_string(c.den) + " pattern " +
                                          std::to_string(pattern) + " spacing " + std::to_string(spacing);
                Fixture f;
                f.SetTime(c.num, c.den);
                const int chordTypes[] = {0, 29};
                for (std::size_t k = 0; k < c.beats.size(); ++k)
                    AddChord(f.score, 1, 0.5f + float(k), chordTypes[k], pattern, c.beats[k]);
                EXPECT_GT(f.Run(1, {spacing, -1}).NotesPlaced, 0) << where;
                const float width = f.score.MeasureData[1].Width;
                float lastX = 0.0f;
                for (const ScoreElement &e : f.score.ScoreData)
                    if (e.Kind == kKindNote && e.Staff == 2) {
                        EXPECT_LT(e.X, width) << where;
                        lastX = std::max(lastX, e.X);
                    }
                EXPECT_FLOAT_EQ(width, std::max(4.0f, lastX + 1.0f)) << where;
            }
}

// A triplet needs its three: a triplet group that a chord's beats cut is
// written, counted and played in plain eighths as far as they fit, so the
// first chord's notes as written fit its beats, the second chord starts on
// its own beat, after a rest where the plain eighths end short of it, and
// the accompaniment sounds without a hole but those rests to the end of what
// is written. Patterns 8 to 11 with a first chord of 0.75, 1.25 or 1.75
// beats and a second one for the rest of the bar, read back from the MIDI
// file (60 ticks a quarter).
TEST(AutoAccomp, ACutTripletGroupIsWrittenCountedAndPlayedInPlainEighths)
{
    struct Time
    {
        uint8_t num, den;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Time time : {Time{4, 4}, Time{3, 4}, Time{6, 8}})
        for (const int pattern : {8, 9, 10, 11})
            for (const float first : {0.75f, 1.25f, 1.75f}) {
                const std::string where = "pattern " + std::to_string(pattern) + " in " +
                                          std::to_string(time.num) + "/" + std::to_string(time.den) +
                                          ", first chord " + std::to_string(first) + " beats";
                const double bar = double(time.num) * 4.0 / double(time.den);
                Fixture f;
                f.SetTime(time.num, time.den);
                f.GroupTuplets();
                AddChord(f.score, 1, 0.5f, 0, pattern, first);
                AddChord(f.score, 1, 1.5f, 29, pattern, float(bar) - first, 1.0f + first);
                f.Run(1);

                // The written values, chord by chord (C's root bass is 60,
                // G's 55; a rest before G counts with C), and the rests, in
                // ticks of the file.
                double written[2] = {0.0, 0.0};
                std::vector<std::pair<int32_t, int32_t>> rests;
                int chord = 0;
                for (const ScoreElement &e : f.score.ScoreData)
                    if (e.Kind == kKindNote && e.Staff == 2) {
                        const ScoreNote &n = f.score.NoteData[std::size_t(e.NoteIndex)];
                        if (n.Key == 55 && chord == 0 && written[0] > 0.0)
                            chord = 1;
                        const double at = written[0] + written[1];
                        if (IsRestCode(n.Code))
                            rests.emplace_back(std::lround(at * 60.0),
                                               std::lround((at + ElementBeatValue(n, bar)) * 60.0));
                        written[chord] += ElementBeatValue(n, bar);
                    }
                EXPECT_DOUBLE_EQ(written[0], double(first)) << where;
                EXPECT_LE(written[0] + written[1], bar) << where;

                // The sound runs without a hole from the first note to the
                // end of what is written, but for the rests. The file rounds
                // each time to its nearest tick: notes that touch may seem a
                // tick apart.
                std::vector<test::MidiNote> notes = f.PlayedNotes(dir);
                ASSERT_FALSE(notes.empty()) << where;
                std::sort(notes.begin(), notes.end(),
                          [](const test::MidiNote &a, const test::MidiNote &b) { return a.Tick < b.Tick; });
                int32_t heard = notes.front().Tick;
                for (const test::MidiNote &n : notes) {
                    for (const auto &[from, to] : rests)
                        if (from <= heard + 1)
                            heard = std::max(heard, int32_t(to));
                    EXPECT_LE(n.Tick, heard + 1) << where << ": a hole before " << n;
                    heard = std::max(heard, n.Tick + n.Length);
                }
                const auto gRoot = std::find_if(notes.begin(), notes.end(),
                                                [](const test::MidiNote &n) { return n.Key == 55; });
                ASSERT_NE(gRoot, notes.end()) << where;
                EXPECT_EQ(gRoot->Tick, std::lround(first * 60.0)) << where << ": G from its beat";
                EXPECT_GE(heard + 1, std::lround((written[0] + written[1]) * 60.0)) << where;
            }
}

// A chord's start and beats are kept as stored, of any size or none (an
// earlier build saved 40000 beats from beat 50000): the accompaniment reads
// them within the chord dialog's range, a number that is none as a box
// without a number.
TEST(AutoAccomp, StoredStartAndBeatsOfAnySizeAreReadWithinTheDialogsRange)
{
    const auto written = [](float beats, float start) {
        Fixture f;
        AddChord(f.score, 1, 0.5f, 0, 0, beats, start);
        f.Run(1);
        std::vector<std::pair<int, int>> notes;
        for (const Placed &p : NotesOn(f.score, 2))
            notes.emplace_back(p.pitch, p.duration);
        return notes;
    };
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const auto wholeBar = written(4.0f, 1.0f);
    ASSERT_EQ(wholeBar.size(), 8u);
    for (const float beats : {40000.0f, 3e38f, kInfinity})
        EXPECT_EQ(written(beats, 1.0f), wholeBar) << beats;
    const auto firstStep = written(0.0f, 1.0f);
    ASSERT_EQ(firstStep.size(), 1u);
    for (const float beats : {kNaN, -kInfinity, -5.0f})
        EXPECT_EQ(written(beats, 1.0f), firstStep) << beats;
    // A bar with no note under the chord: it starts on the dialog's beat, and
    // where that lies past the bar's end, at the beat its place gives: the
    // bar's first name, left of its middle, from beat 1.
    EXPECT_EQ(written(4.0f, kNaN), wholeBar);
    for (const float start : {50000.0f, kInfinity})
        EXPECT_EQ(written(4.0f, start), wholeBar) << start;
}
