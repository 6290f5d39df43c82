// Repeat signs entered with the repeat-sign tool, as the editor writes them
// (a second mark on a bar goes to its second slot), played as a musician
// reads the page: the play order is read back from the MIDI file, and live
// and page playback follow the same order.
#include "common/MidiFileNotes.h"
#include "edit/StaffMarks.h"
#include "model/SymbolCodes.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackFixtures.h"
#include "playback/PlaybackState.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tavrino;

namespace {

// Options of the repeat dialog.
enum Option : int16_t {
    EndRepeat = 0,
    StartRepeat = 1,
    FirstEnding = 2,
    Segno = 8,
    Fine = 9,
    DalSegno = 10,
    DaCapo = 12,
    ToCoda = 13,
    Coda = 14,
};

struct Entry
{
    int16_t Measure;
    Option Sign;
    int16_t EndingLength = 1;
};

struct Case
{
    const char *Name;
    int Measures;
    std::vector<Entry> Entries; // in the order they are entered, or the reverse
    std::vector<int> Expected;  // measures in playing order
};

// One quarter per bar in 1/4, each of key 60 + its bar number, the signs
// entered with the tool in the order given or the reverse (which swaps the
// slots of a bar's two marks).
model::Score MarkedScore(const Case &c, bool reversed)
{
    model::Score score = test::MakeScore(1, c.Measures);
    score.StaffData[1].TimeNumerator = 1;
    score.FileInfo.TimeNumerator = 1;
    for (int m = 0; m <= c.Measures; ++m)
        score.StaffMeasureData.At(1, m).TimeNumerator = 1;
    for (int16_t m = 1; m <= c.Measures; ++m)
        test::Add(score, 1, m, model::SymNoteQuarter, uint8_t(60 + m));
    std::vector<Entry> entries = c.Entries;
    if (reversed)
        std::reverse(entries.begin(), entries.end());
    for (const Entry &e : entries) {
        edit::ToolClick click;
        click.Tool = model::SymRepeatTool;
        click.Measure = e.Measure;
        EXPECT_TRUE(edit::InsertRepeatMark(score, click, e.Sign, e.EndingLength).Changed) << c.Name;
    }
    return score;
}

std::vector<int> Keys(const std::vector<int> &measures)
{
    std::vector<int> keys;
    for (int m : measures)
        keys.push_back(60 + m);
    return keys;
}

} // namespace

TEST(RepeatMarksPlay, BothMarksOfABarPlayAsTheyWouldAlone)
{
    const Case cases[] = {
        // A one-bar repeat.
        {"end and start repeat", 5, {{3, EndRepeat}, {3, StartRepeat}}, {1, 2, 3, 3, 4, 5}},
        // Fine ends the play after the D.C. at the bar's end, before its
        // repeat end, which the first pass takes.
        {"fine and end repeat",
         6,
         {{2, StartRepeat}, {4, Fine}, {4, EndRepeat}, {6, DaCapo}},
         {1, 2, 3, 4, 2, 3, 4, 5, 6, 1, 2, 3, 4}},
        // To Coda leads away at the bar's start after the D.C.: the repeat
        // end of its bar does not act again.
        {"end repeat and to coda",
         8,
         {{2, StartRepeat}, {3, EndRepeat}, {3, ToCoda}, {5, DaCapo}, {6, Coda}},
         {1, 2, 3, 2, 3, 4, 5, 1, 2, 6, 7, 8}},
        // The repeat end first, the D.S. on the next arrival; Fine after it.
        {"end repeat and dal segno",
         6,
         {{2, Segno}, {3, Fine}, {4, StartRepeat}, {5, EndRepeat}, {5, DalSegno}},
         {1, 2, 3, 4, 5, 4, 5, 2, 3}},
        {"coda and start repeat",
         8,
         {{2, ToCoda}, {4, DaCapo}, {5, Coda}, {5, StartRepeat}, {6, EndRepeat}},
         {1, 2, 3, 4, 1, 5, 6, 5, 6, 7, 8}},
        // The D.C. re-arms the repeat before its bar, not its own repeat end.
        {"end repeat and da capo",
         5,
         {{2, StartRepeat}, {3, EndRepeat}, {3, DaCapo}},
         {1, 2, 3, 2, 3, 1, 2, 3, 4, 5}},
        // Segno and start repeat on one bar: both the repeat and the D.S.
        // go back to it; the D.S. re-arms the repeat it passes.
        {"segno and start repeat",
         6,
         {{2, Segno}, {2, StartRepeat}, {3, EndRepeat}, {5, DalSegno}},
         {1, 2, 3, 2, 3, 4, 5, 2, 3, 2, 3, 4, 5, 6}},
        // A bar's own segno is found by its own D.S.
        {"segno and dal segno", 4, {{2, Segno}, {2, DalSegno}}, {1, 2, 2, 3, 4}},
        // A first ending closing on the repeat end jumps back once, as the
        // ending.
        {"end repeat and first ending",
         5,
         {{2, StartRepeat}, {4, EndRepeat}, {4, FirstEnding, 1}},
         {1, 2, 3, 4, 2, 3, 5}},
        // One mark a bar plays as before, the D.C. re-arming the repeat.
        {"one slot",
         7,
         {{2, StartRepeat}, {3, EndRepeat}, {4, Fine}, {6, DaCapo}},
         {1, 2, 3, 2, 3, 4, 5, 6, 1, 2, 3, 2, 3, 4}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("marks.mid")).toStdString();
    for (const Case &c : cases)
        for (bool reversed : {false, true}) {
            const std::string name = std::string(c.Name) + (reversed ? ", entered the other way round" : "");
            model::Score score = MarkedScore(c, reversed);
            const model::ScoreView view = test::OnePageView(c.Measures);
            playback::ThePlaybackState().PlayingFlag = 0;
            const playback::MidiExportResult r =
                playback::SaveMidiFile(score, view, path, playback::ThePlaybackState());
            ASSERT_TRUE(r.Ok()) << name << ": " << r.Message;
            std::vector<test::MidiNote> want;
            for (std::size_t i = 0; i < c.Expected.size(); ++i)
                want.push_back({int32_t(i) * 60, 60 + c.Expected[i], 60});
            EXPECT_EQ(test::ReadMidiNotes(path), want) << name;

            for (playback::PlayMode mode : {playback::PlayMode::Play, playback::PlayMode::PagePlay}) {
                const playback::PerformBuild b = test::Build(score, view, 1, mode);
                std::vector<int> keys;
                for (std::size_t i = 1; i < b.PerformData.size(); ++i)
                    keys.push_back(b.PerformData[i].Key);
                EXPECT_EQ(keys, Keys(c.Expected))
                    << name << (mode == playback::PlayMode::Play ? ", play" : ", page");
            }
        }
}
