#include "playback/TiedNotes.h"

#include "common/MidiFileNotes.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "playback/MidiExport.h"
#include "playback/MidiExportOrder.h"
#include "playback/PlaybackFixtures.h"
#include "playback/PlaybackState.h"

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

using namespace tavrino;
using namespace tavrino::playback;
using test::MidiNote;

namespace {

// A staff step for each key, so that every head stands where a tie can find
// it: C4 on step 10, a step higher per semitone is near enough for the tests.
float StepOf(int key)
{
    return float(70 - key);
}

struct Placed
{
    int16_t Measure;
    float X;
    float Step;
};

// A note of staff 1 on its key's step, raised or lowered by `alter` as the
// editor's accidentals leave it; returns where it stands.
Placed Note(model::Score &score, int16_t measure, int code, uint8_t key, float x, int16_t alter = 0)
{
    model::ScoreNote &n = test::Add(score, 1, measure, code, key, x);
    n.Y = StepOf(key);
    n.Alter = alter;
    return {measure, x, StepOf(key)};
}

// A chord of staff 1: the first key is the note's own, the others its chord
// notes, all of the note's value.
Placed Chord(model::Score &score, int16_t measure, int code, std::vector<uint8_t> keys, float x)
{
    model::ScoreNote &n = test::Add(score, 1, measure, code, keys[0], x);
    n.Y = StepOf(keys[0]);
    for (std::size_t k = 1; k < keys.size(); ++k) {
        n.ChordY[k - 1] = int16_t(StepOf(keys[k]));
        n.ChordNote[k - 1].Key = keys[k];
        n.ChordNote[k - 1].Velocity = 90;
        n.ChordNote[k - 1].Duration = n.Duration;
    }
    return {measure, x, StepOf(keys[0])};
}

// A head of a placed note or chord on another step.
Placed Head(Placed p, int key)
{
    p.Step = StepOf(key);
    return p;
}

// A tie or slur of staff 1 from one head to another, stored as the editor's
// tie tool stores a drag from just right of the first head's left edge, a
// step above it, to the same place at the second: x in canvas units from the
// start of the anchor's measure, the step as pointed.
void Graphic(model::Score &score, const Placed &from, const Placed &to, int code = model::SymTie,
             float stepsOff = -1.0f)
{
    const float unit = model::ScoreView{}.XUnit;
    const int32_t e = test::AppendGraphic(score, 1, from.Measure, code);
    model::ScoreGraphic &g = score.GraphicData.back();
    g.X1 = from.X * unit + 6.0f;
    g.Y1 = from.Step - 1.0f;
    g.Staff2 = 1;
    g.Measure2 = to.Measure;
    g.X2 = to.X * unit + 6.0f;
    g.Y2 = to.Step + stepsOff;
    g.Param2 = 1;
    model::PlaceElementInOrder(score, e);
}

// Measures 1 and 2 on two lines of one page.
model::ScoreView TwoLineView(int measures)
{
    model::ScoreView view = test::OnePageView(measures);
    model::ScorePage &p = view.PageData[1];
    p.LineCount = 2;
    p.LineMeasureCount[1] = 1;
    p.LineFirstMeasure[2] = 2;
    p.LineMeasureCount[2] = uint8_t(measures - 1);
    return view;
}

std::vector<MidiNote> ByTimeAndKey(std::vector<MidiNote> notes)
{
    std::sort(notes.begin(), notes.end(), [](const MidiNote &a, const MidiNote &b) {
        return std::tie(a.Tick, a.Key) < std::tie(b.Tick, b.Key);
    });
    return notes;
}

// The notes a build for playback strikes, in ticks of the file's clock.
std::vector<MidiNote> Struck(const PerformBuild &b)
{
    std::vector<MidiNote> notes;
    for (std::size_t i = 1; i < b.PerformData.size(); ++i) {
        const PerformEvent &e = b.PerformData[i];
        if (e.Skip == -1 || !model::IsNoteCode(e.Code))
            continue;
        const auto tick = [](double ms) { return int32_t(model::RoundHalfEven(ms * 0.12)); };
        const int32_t start = tick(e.StartTime);
        notes.push_back({start, SoundingKey(e), tick(e.StartTime + e.Length * kMsPerLengthUnit) - start, 0});
    }
    return ByTimeAndKey(notes);
}

struct TieCase
{
    const char *Name;
    int Measures;
    std::function<void(model::Score &)> Write;
    std::vector<MidiNote> Want; // by time, then key; 60 ticks a quarter
    bool TwoLines = false;
};

// The case's score sounds Want in its MIDI file, read back, in playback and
// in page playback; its note records (the alterations among them) stay as
// stored.
void ExpectSounds(const TieCase &c)
{
    SCOPED_TRACE(c.Name);
    model::Score score = test::MakeScore(1, c.Measures);
    c.Write(score);
    const model::Score stored = score;
    const model::ScoreView view = c.TwoLines ? TwoLineView(c.Measures) : test::OnePageView(c.Measures);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("ties.mid")).toStdString();
    ThePlaybackState().PlayingFlag = 0;
    const MidiExportResult r = SaveMidiFile(score, view, path, ThePlaybackState());
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(ByTimeAndKey(test::ReadMidiNotes(path)), c.Want);
    for (PlayMode mode : {PlayMode::Play, PlayMode::PagePlay})
        EXPECT_EQ(Struck(test::Build(score, view, 1, mode)), c.Want)
            << (mode == PlayMode::Play ? "play" : "page play");
    EXPECT_TRUE(score.NoteData == stored.NoteData);
}

} // namespace

// A tie joins a note to the next note of its key: one strike from the first
// note's start to the second's end, in the file, in playback and in page
// playback, wherever above or below the heads its ends lie. Slurs, ties
// ending beside every note and ties to another note change nothing.
TEST(TiedNotes, ATieSoundsAsOneNoteFromTheFirstStartToTheLastEnd)
{
    // Measure 1: D and E quarters, a C half; measure 2 starts at 240.
    auto opening = [](model::Score &s) {
        Note(s, 1, model::SymNoteQuarter, 62, 0.0f);
        Note(s, 1, model::SymNoteQuarter, 64, 1.0f);
        return Note(s, 1, model::SymNoteHalf, 60, 2.0f);
    };
    const std::vector<MidiNote> head = {{0, 62, 60}, {60, 64, 60}};
    auto with = [&](std::vector<MidiNote> rest) {
        std::vector<MidiNote> all = head;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    const TieCase cases[] = {
        {"over the bar line", 2,
         [&](model::Score &s) {
             const Placed c = opening(s);
             Graphic(s, c, Note(s, 2, model::SymNoteQuarter, 60, 0.0f));
             Note(s, 2, model::SymNoteQuarter, 62, 1.0f);
         },
         with({{120, 60, 180}, {300, 62, 60}})},
        {"across a line break", 2,
         [&](model::Score &s) {
             const Placed c = opening(s);
             Graphic(s, c, Note(s, 2, model::SymNoteQuarter, 60, 0.0f));
             Note(s, 2, model::SymNoteQuarter, 62, 1.0f);
         },
         with({{120, 60, 180}, {300, 62, 60}}), true},
        {"a chain of three", 3,
         [&](model::Score &s) {
             const Placed c = opening(s);
             const Placed whole = Note(s, 2, model::SymNoteWhole, 60, 0.0f);
             Graphic(s, c, whole);
             Graphic(s, whole, Note(s, 3, model::SymNoteQuarter, 60, 0.0f));
             Note(s, 3, model::SymNoteQuarter, 62, 1.0f);
         },
         with({{120, 60, 420}, {540, 62, 60}})},
        {"into a slower measure, lengthened", 2,
         [&](model::Score &s) {
             const Placed c = opening(s);
             s.MeasureData[2].Tempo = 60;
             const Placed b = Note(s, 2, model::SymNoteQuarter, 60, 0.0f);
             s.NoteData.back().LengthPercent = -50;
             Graphic(s, c, b);
             Note(s, 2, model::SymNoteQuarter, 62, 1.0f);
         },
         // The lengthened C moves the clock by half its value too.
         with({{120, 60, 180}, {300, 62, 120}})},
        {"between chords, on two of three heads", 2,
         [&](model::Score &s) {
             Note(s, 1, model::SymNoteQuarter, 62, 0.0f);
             Note(s, 1, model::SymNoteQuarter, 64, 1.0f);
             const Placed a = Chord(s, 1, model::SymNoteHalf, {60, 64, 67}, 2.0f);
             const Placed b = Chord(s, 2, model::SymNoteQuarter, {60, 64, 67}, 0.0f);
             Graphic(s, a, b);
             Graphic(s, Head(a, 67), Head(b, 67));
             Note(s, 2, model::SymNoteQuarter, 62, 1.0f);
         },
         with({{120, 60, 180}, {120, 64, 120}, {120, 67, 180}, {240, 64, 60}, {300, 62, 60}})},
        {"a slur between equal notes", 2,
         [&](model::Score &s) {
             const Placed c = opening(s);
             Graphic(s, c, Note(s, 2, model::SymNoteQuarter, 60, 0.0f), model::SymSlur);
         },
         with({{120, 60, 120}, {240, 60, 60}})},
        {"a tie left four steps under its second note", 2,
         [&](model::Score &s) {
             const Placed c = opening(s);
             Graphic(s, c, Note(s, 2, model::SymNoteQuarter, 60, 0.0f), model::SymTie, 4.0f);
         },
         with({{120, 60, 180}})},
        {"a tie ending beside every note", 2,
         [&](model::Score &s) {
             const Placed c = opening(s);
             Placed beside = Note(s, 2, model::SymNoteQuarter, 60, 1.0f);
             beside.X = 0.0f;
             Graphic(s, c, beside);
         },
         with({{120, 60, 120}, {240, 60, 60}})},
        {"a tie to a sharp on its own step", 2,
         [&](model::Score &s) {
             const Placed c = opening(s);
             // A C sharp on C's step: the same staff position, held at C.
             Graphic(s, c, Note(s, 2, model::SymNoteQuarter, 60, 0.0f, 1));
         },
         with({{120, 60, 180}})},
        {"a tie to another step", 2,
         [&](model::Score &s) {
             const Placed c = opening(s);
             Graphic(s, c, Note(s, 2, model::SymNoteQuarter, 62, 0.0f));
         },
         with({{120, 60, 120}, {240, 62, 60}})},
        {"a tie past a note of its key", 2,
         [&](model::Score &s) {
             const Placed c = opening(s);
             Note(s, 2, model::SymNoteQuarter, 60, 0.0f);
             Graphic(s, c, Note(s, 2, model::SymNoteQuarter, 60, 1.0f));
         },
         with({{120, 60, 120}, {240, 60, 60}, {300, 60, 60}})},
    };
    for (const TieCase &c : cases)
        ExpectSounds(c);
}

// A tied note is the note it is tied from, held: it keeps that note's
// accidental, which the next bar no longer writes, while the later notes of
// its staff position in that bar keep their own pitch. In chains every note
// takes the first's pitch; a tie between two spellings of one pitch joins.
TEST(TiedNotes, ATiedNoteKeepsThePitchOfTheNoteItIsTiedFrom)
{
    const TieCase cases[] = {
        // A sharp on C5: C#5 quarter, C4 quarter, C#5 half tied to the next
        // bar's C5, then C5, D5, C5.
        {"a sharp held over the bar line",
         2,
         [](model::Score &s) {
             Note(s, 1, model::SymNoteQuarter, 72, 0.0f, 1);
             Note(s, 1, model::SymNoteQuarter, 60, 1.0f);
             const Placed half = Note(s, 1, model::SymNoteHalf, 72, 2.0f, 1);
             Graphic(s, half, Note(s, 2, model::SymNoteQuarter, 72, 0.0f));
             Note(s, 2, model::SymNoteQuarter, 72, 1.0f);
             Note(s, 2, model::SymNoteQuarter, 74, 2.0f);
             Note(s, 2, model::SymNoteQuarter, 72, 3.0f);
         },
         {{0, 73, 60}, {60, 60, 60}, {120, 73, 180}, {300, 72, 60}, {360, 74, 60}, {420, 72, 60}}},
        {"a chain of three keeping the first's sharp",
         3,
         [](model::Score &s) {
             Note(s, 1, model::SymNoteHalf, 74, 0.0f);
             const Placed a = Note(s, 1, model::SymNoteHalf, 72, 2.0f, 1);
             const Placed whole = Note(s, 2, model::SymNoteWhole, 72, 0.0f);
             Graphic(s, a, whole);
             Graphic(s, whole, Note(s, 3, model::SymNoteQuarter, 72, 0.0f));
             Note(s, 3, model::SymNoteQuarter, 72, 1.0f);
         },
         {{0, 74, 120}, {120, 73, 420}, {540, 72, 60}}},
        // B flat tied into a bar whose natural sign stands before its next B.
        {"a flat tied into a bar with a natural later in it",
         2,
         [](model::Score &s) {
             Note(s, 1, model::SymNoteHalf, 74, 0.0f);
             const Placed a = Note(s, 1, model::SymNoteHalf, 71, 2.0f, -1);
             Graphic(s, a, Note(s, 2, model::SymNoteQuarter, 71, 0.0f));
             test::Add(s, 1, 2, model::SymNatural, 71, 1.0f).Y = StepOf(71);
             Note(s, 2, model::SymNoteQuarter, 71, 1.0f);
             Note(s, 2, model::SymNoteHalf, 69, 2.0f);
         },
         {{0, 74, 120}, {120, 70, 180}, {300, 71, 60}, {360, 69, 120}}},
        // In F major: a natural on B tied into a bar whose key lowers its B's.
        {"a natural tied into a bar of a flat key",
         2,
         [](model::Score &s) {
             Note(s, 1, model::SymNoteHalf, 69, 0.0f);
             const Placed a = Note(s, 1, model::SymNoteHalf, 71, 2.0f);
             Graphic(s, a, Note(s, 2, model::SymNoteHalf, 71, 0.0f, -1));
             Note(s, 2, model::SymNoteHalf, 71, 2.0f, -1);
         },
         {{0, 69, 120}, {120, 71, 240}, {360, 70, 120}}},
        // C#5 tied to Db5: one pitch on two staff positions.
        {"an enharmonic tie",
         2,
         [](model::Score &s) {
             Note(s, 1, model::SymNoteHalf, 74, 0.0f);
             const Placed a = Note(s, 1, model::SymNoteHalf, 72, 2.0f, 1);
             Graphic(s, a, Note(s, 2, model::SymNoteQuarter, 74, 0.0f, -1));
             Note(s, 2, model::SymNoteQuarter, 74, 1.0f);
         },
         {{0, 74, 120}, {120, 73, 180}, {300, 74, 60}}},
        // A chord of C#5 and E5 tied on both heads to C5 and E5.
        {"a sharp in a chord's slot held over the bar line",
         2,
         [](model::Score &s) {
             Note(s, 1, model::SymNoteHalf, 69, 0.0f);
             const Placed a = Chord(s, 1, model::SymNoteHalf, {76, 72}, 2.0f);
             s.NoteData.back().ChordNote[0].Alter = 1;
             const Placed b = Chord(s, 2, model::SymNoteQuarter, {76, 72}, 0.0f);
             Graphic(s, a, b);
             Graphic(s, Head(a, 72), Head(b, 72));
             Note(s, 2, model::SymNoteQuarter, 72, 1.0f);
         },
         {{0, 69, 120}, {120, 73, 180}, {120, 76, 180}, {300, 72, 60}}},
    };
    for (const TieCase &c : cases)
        ExpectSounds(c);
}

// A tie into a first ending: the first pass sounds the tied notes as one;
// the second pass goes on to the second ending, whose note of the same key
// is struck, and the first note keeps its own length.
TEST(TiedNotes, ATieIntoAFirstEndingHoldsOnlyOnTheFirstPass)
{
    model::Score score = test::MakeScore(1, 4);
    Note(score, 1, model::SymNoteWhole, 62, 0.0f);
    const Placed c = Note(score, 2, model::SymNoteWhole, 60, 0.0f);
    Graphic(score, c, Note(score, 3, model::SymNoteQuarter, 60, 0.0f));
    Note(score, 3, model::SymNoteQuarter, 64, 1.0f);
    Note(score, 3, model::SymNoteHalf, 65, 2.0f);
    Note(score, 4, model::SymNoteQuarter, 60, 0.0f);
    Note(score, 4, model::SymNoteQuarter, 64, 1.0f);
    Note(score, 4, model::SymNoteHalf, 67, 2.0f);
    score.MeasureData[1].BarType = 11;
    score.MeasureData[3].BarType = 10;
    score.MeasureData[3].SecondBarType = 12;
    score.MeasureData[3].EndingPosition = 1;
    score.MeasureData[4].BarType = 13;
    const model::ScoreView view = test::OnePageView(4);
    // Played 1 2 3 1 2 4.
    const std::vector<MidiNote> want = {{0, 62, 240},   {240, 60, 300}, {540, 64, 60},
                                        {600, 65, 120}, {720, 62, 240}, {960, 60, 240},
                                        {1200, 60, 60}, {1260, 64, 60}, {1320, 67, 120}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ThePlaybackState().PlayingFlag = 0;
    const std::string path = dir.filePath(QStringLiteral("ending.mid")).toStdString();
    ASSERT_TRUE(SaveMidiFile(score, view, path, ThePlaybackState()).Ok());
    EXPECT_EQ(ByTimeAndKey(test::ReadMidiNotes(path)), want);
    EXPECT_EQ(Struck(test::Build(score, view)), want);
}

// The joined note's note-off falls on the millisecond the tied note's would
// have, so the file's clock ends it on the same tick, at a tempo whose notes
// end on whole milliseconds and at tempos whose notes do not.
TEST(TiedNotes, TheJoinedNoteEndsOnTheMillisecondOfTheLast)
{
    for (int tempo : {120, 96, 70}) {
        SCOPED_TRACE(tempo);
        model::Score score = test::MakeScore(1, 16);
        score.FileInfo.Tempo = int16_t(tempo);
        for (int16_t m = 1; m <= 16; ++m) {
            const Placed a = Note(score, m, model::SymNoteHalf, 60, 0.0f);
            Graphic(score, a, Note(score, m, model::SymNoteQuarter, 60, 2.0f));
            Note(score, m, model::SymNoteQuarter, 62, 3.0f);
        }
        const PerformBuild b = test::Build(score, test::OnePageView(16), 1, PlayMode::Export);
        int joined = 0;
        for (std::size_t i = 1; i < b.PerformData.size(); ++i) {
            const PerformEvent &tied = b.PerformData[i];
            if (tied.Skip != -1)
                continue;
            ++joined;
            // The first note of the pair is the event of key 60 before it.
            std::size_t f = i - 1;
            while (f > 0 && b.PerformData[f].Key != 60)
                --f;
            ASSERT_GT(f, 0u);
            EXPECT_EQ(NoteOffTime(b.PerformData[f]), NoteOffTime(tied)) << "measure " << tied.Measure;
        }
        EXPECT_EQ(joined, 16);
    }
}

// The tie graphic is read, never changed: the score's records stay as stored.
TEST(TiedNotes, FindsTheHeadsWithoutChangingTheScore)
{
    model::Score score = test::MakeScore(1, 2);
    const Placed a = Chord(score, 1, model::SymNoteWhole, {60, 64}, 0.0f);
    const Placed b = Chord(score, 2, model::SymNoteWhole, {60, 64}, 0.0f);
    Graphic(score, Head(a, 64), Head(b, 64));
    Graphic(score, a, b, model::SymSlur);
    const model::Score before = score;
    const auto ties = FindTiedHeads(score, test::OnePageView(2), model::UpperBound(score.ScoreData));
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_EQ(ties[0].first.Head, 1);
    EXPECT_EQ(ties[0].second.Head, 1);
    EXPECT_EQ(score.ScoreData[std::size_t(ties[0].first.Element)].Measure, 1);
    EXPECT_EQ(score.ScoreData[std::size_t(ties[0].second.Element)].Measure, 2);
    (void)test::Build(score, test::OnePageView(2));
    EXPECT_TRUE(score.ScoreData == before.ScoreData);
    EXPECT_TRUE(score.GraphicData == before.GraphicData);
    EXPECT_TRUE(score.NoteData == before.NoteData);
}
