#include "playback/MidiExport.h"

#include "common/AddressSpaceLimit.h"
#include "common/MidiFileNotes.h"
#include "model/WriteErrors.h"
#include "playback/PlaybackFixtures.h"
#include "playback/PlaybackState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tavrino;
using namespace tavrino::playback;

namespace {

std::string ReadAll(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toHex().toUpper().toStdString();
}

void WriteText(const std::string &path, const char *text)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class MidiExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        tavrino::playback::ThePlaybackState().PlayingFlag = 0;
    }
    void TearDown() override { tavrino::playback::ThePlaybackState().PlayingFlag = 0; }

    std::string Path(const char *name) const { return dir_.filePath(QString::fromUtf8(name)).toStdString(); }

    // Exports the score and reads back the notes the file plays.
    std::vector<test::MidiNote> Exported(model::Score &score, const char *name)
    {
        const std::string path = Path(name);
        const MidiExportResult r = SaveMidiFile(
            score, test::OnePageView(model::UpperBound(score.MeasureData)), path, ThePlaybackState());
        EXPECT_TRUE(r.Ok()) << r.Message;
        return test::ReadMidiNotes(path);
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(MidiExport, TheScoresOwnMeterKeyAndTempoOnlyPlaceTheNotes)
{
    // 3/4 at tempo 90 in D major: the file still says 2/4, one sharp, 120;
    // a quarter lasts 667 ms, 80 ticks.
    model::Score score = test::MakeScore(1, 1);
    score.StaffData[1].TimeNumerator = 3;
    score.StaffData[1].KeySignature = 2;
    score.FileInfo.Tempo = 90;
    test::Add(score, 1, 1, model::SymNoteQuarter, 60);
    test::Add(score, 1, 1, model::SymNoteQuarter, 62, 1.0f);
    const std::string path = Path("tempo90.mid");
    const MidiExportResult r = SaveMidiFile(score, test::OnePageView(1), path, ThePlaybackState());
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);

    const std::string hex = ReadAll(path);
    EXPECT_EQ(hex.substr(44, 44), "8170FF580402021808"
                                  "00FF59020100"
                                  "00FF510307A120");
    // After the set-up: 60 sounds 666 ms (80 ticks), 62 starts 1 ms later
    // (0 ticks).
    EXPECT_EQ(hex.substr(88 + 22), "00903C64"
                                   "50903C00"
                                   "00903E64"
                                   "50903E00"
                                   "00FF2F00");
}

TEST_F(MidiExport, NotesTheOverlapRuleDropsAreLeftOut)
{
    model::Score score = test::MakeScore(1, 1);
    test::Add(score, 1, 1, model::SymNoteQuarter, 60).Duration = 240;
    test::Add(score, 1, 1, model::SymNoteQuarter, 60, 1.0f);
    test::Add(score, 1, 1, model::SymNoteQuarter, 64, 2.0f);
    const std::string path = Path("overlap.mid");
    ASSERT_TRUE(SaveMidiFile(score, test::OnePageView(1), path, ThePlaybackState()).Ok());
    // Key 60 at 0 for 1000 ms, key 64 at 1000 ms (before the note-off of
    // 60 by its index).
    EXPECT_EQ(ReadAll(path).substr(88 + 22), "00903C64"
                                             "78904064"
                                             "00903C00"
                                             "3C904000"
                                             "00FF2F00");
}

// A first ending closing on the measure that ends the repeat: the tool keeps
// the repeat end in BarType and the ending in SecondBarType.
TEST_F(MidiExport, AFirstEndingOnTheRepeatEndSoundsOnlyOnTheFirstPass)
{
    model::Score score = test::MakeScore(1, 9);
    for (int16_t m = 1; m <= 9; ++m)
        test::Add(score, 1, m, model::SymNoteWhole, uint8_t(60 + m));
    score.MeasureData[5].BarType = 11;
    score.MeasureData[8].BarType = 10;
    score.MeasureData[8].SecondBarType = 12;
    score.MeasureData[8].EndingPosition = 1;
    score.MeasureData[9].BarType = 13;
    const model::ScoreView view = test::OnePageView(9);
    const std::vector<int> expected{61, 62, 63, 64, 65, 66, 67, 68, 65, 66, 67, 69};

    for (PlayMode mode : {PlayMode::Play, PlayMode::PagePlay}) {
        const PerformBuild b = test::Build(score, view, 1, mode);
        std::vector<int> keys;
        for (std::size_t i = 1; i < b.PerformData.size(); ++i)
            keys.push_back(b.PerformData[i].Key);
        EXPECT_EQ(keys, expected) << (mode == PlayMode::Play ? "play" : "page play");
        EXPECT_DOUBLE_EQ(b.TotalPlayTime, 12 * 2.0);
    }

    const std::string path = Path("ending.mid");
    ASSERT_TRUE(SaveMidiFile(score, view, path, ThePlaybackState()).Ok());
    EXPECT_EQ(test::NoteOnKeys(path), expected);
}

// The build only reads the score: a score that plays meanwhile is written
// all the same, and keeps its playing state.
TEST_F(MidiExport, WrittenWhileAScorePlaysAndFailuresKeepTheOldFile)
{
    model::Score score = test::QuarterScore(1, 1);
    const model::ScoreView view = test::OnePageView(1);
    const std::string path = Path("old.mid");
    WriteText(path, "old");

    tavrino::playback::ThePlaybackState().PlayingFlag = 1;
    MidiExportResult r = SaveMidiFile(score, view, path, ThePlaybackState());
    EXPECT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(test::NoteOnKeys(path).size(), 4u);
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 1);
    tavrino::playback::ThePlaybackState().PlayingFlag = 0;

    WriteText(path, "old");
    score.FileInfo.Tempo = 0;
    r = SaveMidiFile(score, view, path, ThePlaybackState());
    EXPECT_EQ(r.Error, MidiExportError::BuildFailed);
    EXPECT_NE(r.Message.find("빠르기"), std::string::npos) << r.Message;
    EXPECT_EQ(tavrino::playback::ThePlaybackState().PlayingFlag, 0);

    // A folder cannot be replaced by a file.
    score.FileInfo.Tempo = 120;
    r = SaveMidiFile(score, view, dir_.path().toStdString(), ThePlaybackState());
    EXPECT_EQ(r.Error, MidiExportError::CannotWrite);
    EXPECT_EQ(r.Message.rfind("미디 파일로 저장할 수 없습니다: ", 0), 0u) << r.Message;

    EXPECT_EQ(ReadAll(path), "6F6C64"); // "old"
    EXPECT_EQ(dir_.path().toStdString() + "/old.mid", path);
    EXPECT_TRUE(SaveMidiFile(score, view, path, ThePlaybackState()).Ok());
    EXPECT_EQ(ReadAll(path).substr(0, 8), "4D546864");
}

// Keys no MIDI byte can carry cannot go into the file, but the user hears
// of it: the result counts them and the notice says how many.
TEST_F(MidiExport, NotesOutsideTheMidiKeysAreCountedAndNamed)
{
    model::Score score = test::MakeScore(1, 1);
    score.StaffData[1].Transposition = 12;
    test::Add(score, 1, 1, model::SymNoteQuarter, 60);
    test::Add(score, 1, 1, model::SymNoteQuarter, 120, 1.0f); // sounds at 132
    test::Add(score, 1, 1, model::SymNoteQuarter, 127, 2.0f); // sounds at 139
    const std::string path = Path("high.mid");
    const MidiExportResult r = SaveMidiFile(score, test::OnePageView(1), path, ThePlaybackState());
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(r.NotesLeftOut, 2);
    EXPECT_EQ(LeftOutNotice(r.NotesLeftOut),
              "건반 번호가 0~127을 벗어난 음표 2개는 미디 파일에 넣지 못했습니다");
    EXPECT_EQ(LeftOutNotice(0), "");
    // Only the one note that fits is in the file.
    EXPECT_EQ(ReadAll(path).substr(88 + 22), "00904864"
                                             "3C904800"
                                             "00FF2F00");
}

TEST(MidiExportName, SuggestionCutsOnlyTheExtensionOfTheFileName)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/home/kim/song.tavr", "/home/kim/song"},
        {"/home/kim/my.scores/song.tavr", "/home/kim/my.scores/song"},
        {"/home/kim/my.scores/song", "/home/kim/my.scores/song"},
        {"/home/kim/song.v2.tavr", "/home/kim/song.v2"},
        {"/home/kim/.tavr", "/home/kim/.tavr"},
        {"NewSong", "/opt/tavrino/NewSong"},
    };
    for (const auto &[score, suggested] : cases)
        EXPECT_EQ(SuggestedMidiPath(score, "/opt/tavrino"), suggested) << score;
}

// D.S. and D.C. with To Coda and Fine, as a musician plays them. Each
// measure holds one whole note of key 60 + its number.
TEST_F(MidiExport, ToCodaAndFineActOnThePassAfterTheDaCapoOrDalSegno)
{
    struct Mark
    {
        int16_t Measure;
        uint8_t Bar;
        uint8_t Second = 0;
    };
    struct Case
    {
        const char *Name;
        std::vector<Mark> Marks;
        std::vector<int> Measures;
    };
    const Case cases[] = {
        {"D.S. al Coda", {{2, 18}, {3, 23}, {5, 20}, {6, 24}}, {1, 2, 3, 4, 5, 2, 6, 7}},
        {"D.C. al Coda", {{2, 23}, {4, 22}, {5, 24}}, {1, 2, 3, 4, 1, 5, 6, 7}},
        {"D.C. al Fine", {{3, 19}, {5, 22}}, {1, 2, 3, 4, 5, 1, 2, 3}},
        // Fine on the measure that ends a repeat: the repeat is taken before
        // the da capo, and the play ends there after it.
        {"Fine on a repeat end", {{2, 11}, {3, 10, 19}, {5, 22}}, {1, 2, 3, 2, 3, 4, 5, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        model::Score score = test::MakeScore(1, 7);
        for (int16_t m = 1; m <= 7; ++m)
            test::Add(score, 1, m, model::SymNoteWhole, uint8_t(60 + m));
        for (const Mark &k : c.Marks) {
            score.MeasureData[std::size_t(k.Measure)].BarType = k.Bar;
            score.MeasureData[std::size_t(k.Measure)].SecondBarType = k.Second;
        }
        std::vector<test::MidiNote> want;
        for (std::size_t i = 0; i < c.Measures.size(); ++i)
            want.push_back({int32_t(i) * 240, 60 + c.Measures[i], 240});
        EXPECT_EQ(Exported(score, "jumps.mid"), want) << c.Name;
    }
}

// C C quarters, then C C eighths and a quarter D: each C ends where the next
// one begins.
TEST_F(MidiExport, RepeatedNotesOfOneKeyEachEndBeforeTheNextStrike)
{
    model::Score score = test::MakeScore(1, 1);
    test::Add(score, 1, 1, model::SymNoteQuarter, 60);
    test::Add(score, 1, 1, model::SymNoteQuarter, 60, 1.0f);
    test::Add(score, 1, 1, model::SymNoteEighth, 60, 2.0f);
    test::Add(score, 1, 1, model::SymNoteEighth, 60, 2.5f);
    test::Add(score, 1, 1, model::SymNoteQuarter, 62, 3.0f);
    const std::string path = Path("repeated.mid");
    ASSERT_TRUE(SaveMidiFile(score, test::OnePageView(1), path, ThePlaybackState()).Ok());
    const std::vector<test::MidiNoteMessage> want = {
        {0, 60, true},    {60, 60, false}, {60, 60, true},  {120, 60, false}, {120, 60, true},
        {150, 60, false}, {150, 60, true}, {180, 62, true}, {180, 60, false}, {240, 62, false},
    };
    EXPECT_EQ(test::ReadMidiNoteMessages(path), want);
}

// A half note on staff 1 over four quarters on staff 2: the measure lasts
// the four quarters. A pickup, short on every staff, stays short.
TEST_F(MidiExport, AMeasureLastsAsLongAsItsLongestStaff)
{
    model::Score score = test::MakeScore(2, 2);
    test::Add(score, 1, 1, model::SymNoteHalf, 72);
    for (int q = 0; q < 4; ++q)
        test::Add(score, 2, 1, model::SymNoteQuarter, uint8_t(48 + 2 * q), float(q));
    test::Add(score, 1, 2, model::SymNoteWhole, 74);
    test::Add(score, 2, 2, model::SymNoteWhole, 55);
    const std::vector<test::MidiNote> want = {
        {0, 72, 120, 0},  {0, 48, 60, 1},    {60, 50, 60, 1},   {120, 52, 60, 1},
        {180, 54, 60, 1}, {240, 74, 240, 0}, {240, 55, 240, 1},
    };
    EXPECT_EQ(Exported(score, "staves.mid"), want);

    model::Score pickup = test::MakeScore(2, 2);
    test::Add(pickup, 1, 1, model::SymNoteQuarter, 67);
    test::Add(pickup, 2, 1, model::SymNoteQuarter, 55);
    test::Add(pickup, 1, 2, model::SymNoteWhole, 72);
    const std::vector<test::MidiNote> upbeat = {{0, 67, 60, 0}, {0, 55, 60, 1}, {60, 72, 240, 0}};
    EXPECT_EQ(Exported(pickup, "pickup.mid"), upbeat);

    // The measure repeated at once: its second pass starts after the
    // longest staff on every staff.
    model::Score again = test::MakeScore(2, 1);
    again.MeasureData[1].BarType = 10;
    test::Add(again, 1, 1, model::SymNoteHalf, 72);
    test::Add(again, 2, 1, model::SymNoteWhole, 48);
    const std::vector<test::MidiNote> twice = {
        {0, 72, 120, 0}, {0, 48, 240, 1}, {240, 72, 120, 0}, {240, 48, 240, 1}};
    EXPECT_EQ(Exported(again, "again.mid"), twice);
}

// Whole notes in 3/2: four beats wherever they stand (six dotted, 8/3 in a
// triplet); only the whole rest fills its measure.
TEST_F(MidiExport, AWholeNoteIsFourBeatsInEveryMeter)
{
    model::Score score = test::MakeScore(1, 5);
    score.StaffData[1].TimeNumerator = 3;
    score.StaffData[1].TimeDenominator = 2;
    test::Add(score, 1, 1, model::SymNoteWhole, 60);
    test::Add(score, 1, 1, model::SymNoteHalf, 62, 2.0f);
    test::Add(score, 1, 2, model::SymNoteWhole, 64).Dots = 1;
    score.NoteData.back().Duration = 720;
    test::Add(score, 1, 3, model::SymRestWhole);
    model::ScoreNote &whole = test::Add(score, 1, 4, model::SymNoteWhole, 65);
    whole.TupletFlag = 2;
    whole.Duration = 320;
    model::ScoreNote &half = test::Add(score, 1, 4, model::SymNoteHalf, 67, 1.0f);
    half.TupletFlag = 2;
    half.Duration = 160;
    test::Add(score, 1, 4, model::SymNoteHalf, 69, 2.0f);
    test::Add(score, 1, 5, model::SymNoteQuarter, 71);
    const std::vector<test::MidiNote> want = {
        {0, 60, 240},   {240, 62, 120},  {360, 64, 360}, {1080, 65, 160},
        {1240, 67, 80}, {1320, 69, 120}, {1440, 71, 60},
    };
    EXPECT_EQ(Exported(score, "meter.mid"), want);
}

// Triplet members as the triplet command leaves them (two thirds of their
// plain length): quarters, thirty-seconds, then a sixteenth and a dotted
// quarter on the beats they belong to.
TEST_F(MidiExport, TripletsStepAndSoundTwoThirdsOfTheirValue)
{
    model::Score score = test::MakeScore(1, 1);
    for (int k = 0; k < 3; ++k) {
        model::ScoreNote &q = test::Add(score, 1, 1, model::SymNoteQuarter, uint8_t(60 + 2 * k), float(k));
        q.TupletFlag = 2;
        q.Duration = 80;
    }
    for (int k = 0; k < 3; ++k) {
        model::ScoreNote &t =
            test::Add(score, 1, 1, model::SymNote32nd, uint8_t(65 + 2 * k), 2.5f + 0.1f * float(k));
        t.TupletFlag = 2;
        t.Duration = 10;
    }
    test::Add(score, 1, 1, model::SymNote16th, 71, 2.8f);
    test::Add(score, 1, 1, model::SymNoteQuarter, 72, 3.0f).Dots = 1;
    score.NoteData.back().Duration = 180;
    const std::vector<test::MidiNote> want = {
        {0, 60, 40},  {40, 62, 40}, {80, 64, 40},  {120, 65, 5},
        {125, 67, 5}, {130, 69, 5}, {135, 71, 15}, {150, 72, 90},
    };
    EXPECT_EQ(Exported(score, "triplets.mid"), want);
}

// Grace notes lead their main note and end on it: two eighth graces before
// G on beat 3, one before D on beat 2 of the next measure.
TEST_F(MidiExport, GraceNotesEndOnTheirMainNote)
{
    model::Score score = test::MakeScore(1, 2);
    test::Add(score, 1, 1, model::SymNoteQuarter, 60);
    test::Add(score, 1, 1, model::SymNoteQuarter, 62, 1.0f);
    test::Add(score, 1, 1, model::SymGraceEighth, 64, 1.8f);
    test::Add(score, 1, 1, model::SymGraceEighth, 65, 1.9f);
    test::Add(score, 1, 1, model::SymNoteQuarter, 67, 2.0f);
    test::Add(score, 1, 1, model::SymNoteQuarter, 69, 3.0f);
    test::Add(score, 1, 2, model::SymNoteQuarter, 71);
    test::Add(score, 1, 2, model::SymGraceEighth, 72, 0.9f);
    test::Add(score, 1, 2, model::SymNoteQuarter, 74, 1.0f);
    test::Add(score, 1, 2, model::SymNoteHalf, 76, 2.0f);
    const std::vector<test::MidiNote> want = {
        {0, 60, 60},   {60, 62, 60},  {90, 64, 15},  {105, 65, 15}, {120, 67, 60},
        {180, 69, 60}, {240, 71, 60}, {285, 72, 15}, {300, 74, 60}, {360, 76, 120},
    };
    EXPECT_EQ(Exported(score, "graces.mid"), want);
}

// A tenuto C that still sounds when a C sharp begins on the same staff
// position: the C sharp is another key and sounds. Tenuto eighth triplets
// on one key all sound.
TEST_F(MidiExport, OnlyTheSameSoundingKeyDropsALaterNote)
{
    model::Score score = test::MakeScore(1, 1);
    test::Add(score, 1, 1, model::SymNoteQuarter, 60).Duration = 132;
    test::Add(score, 1, 1, model::SymNoteEighth, 60, 1.0f).Alter = 1;
    test::Add(score, 1, 1, model::SymNoteEighth, 62, 1.5f);
    for (int k = 0; k < 3; ++k) {
        model::ScoreNote &e = test::Add(score, 1, 1, model::SymNoteEighth, 64, 2.0f + 0.3f * float(k));
        e.TupletFlag = 2;
        e.Duration = 44; // tenuto: 1.1 x 40
    }
    test::Add(score, 1, 1, model::SymNoteQuarter, 65, 3.0f);
    const std::vector<int> keys{60, 61, 62, 64, 64, 64, 65};
    std::vector<int> heard;
    for (const test::MidiNote &n : Exported(score, "tenuto.mid"))
        heard.push_back(n.Key);
    EXPECT_EQ(heard, keys);
}

// Each event lies on the tick nearest its own time: at tempo 70 a quarter is
// 857 1/7 ms, 102 6/7 ticks, and 64 beats of quarters on staff 1 against
// eighths on staff 2 keep both staves on the beat to the end, the last
// quarter at 63 x 857 1/7 ms = 54,000 ms, tick 6,480.
TEST_F(MidiExport, TheClockKeepsEveryNoteOnItsOwnTickAtTempoSeventy)
{
    model::Score score = test::MakeScore(2, 16);
    score.FileInfo.Tempo = 70;
    for (int16_t m = 1; m <= 16; ++m) {
        for (int q = 0; q < 4; ++q)
            test::Add(score, 1, m, model::SymNoteQuarter, 60, float(q));
        for (int q = 0; q < 8; ++q)
            test::Add(score, 2, m, model::SymNoteEighth, 72, 0.5f * float(q));
    }
    const std::vector<test::MidiNoteMessage> messages = [&] {
        const std::string path = Path("tempo70.mid");
        EXPECT_TRUE(SaveMidiFile(score, test::OnePageView(16), path, ThePlaybackState()).Ok());
        return test::ReadMidiNoteMessages(path);
    }();
    auto tickOf = [](int eighths) {
        const double ms = std::round(eighths * 60000.0 / 70.0 / 2.0);
        return int32_t(std::nearbyint(ms * 0.12));
    };
    std::vector<int32_t> quarters, eighths;
    for (const test::MidiNoteMessage &m : messages)
        if (m.On)
            (m.Key == 60 ? quarters : eighths).push_back(m.Tick);
    ASSERT_EQ(quarters.size(), 64u);
    ASSERT_EQ(eighths.size(), 128u);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(quarters[std::size_t(k)], tickOf(2 * k)) << "beat " << k;
        EXPECT_EQ(eighths[std::size_t(2 * k)], quarters[std::size_t(k)]) << "beat " << k;
        EXPECT_EQ(eighths[std::size_t(2 * k + 1)], tickOf(2 * k + 1)) << "beat " << k;
    }
    EXPECT_EQ(quarters.back(), 6480);
}

// Memory that ran out while the performance or the file was made ended the
// program (std::bad_alloc). The export fails with its words, the old file
// whole and nothing beside it.
TEST_F(MidiExport, MemoryThatRunsOutFailsTheExportWithItsWords)
{
    if (test::kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory alone passes any address-space limit";
    // Its performance and file take blocks of megabytes, which no room left
    // over in the heap from earlier tests holds.
    model::Score score = test::QuarterScore(8, 4000);
    const model::ScoreView view = test::OnePageView(4000);
    const std::string path = Path("old.mid");
    WriteText(path, "old");
    const std::string words = model::SystemErrorText(ENOMEM);
    EXPECT_EQ(test::InChildProcess([&] {
                  const auto held = test::LimitAddressSpaceToNewRoom(64 << 10);
                  const MidiExportResult r = SaveMidiFile(score, view, path, ThePlaybackState());
                  return r.Ok() ? 1 : r.Message.find(words) == std::string::npos ? 2 : 0;
              }),
              0);
    EXPECT_EQ(ReadAll(path), "6F6C64"); // "old"
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("old.mid")});
}
