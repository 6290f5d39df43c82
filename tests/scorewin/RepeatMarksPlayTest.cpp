// Repeat signs entered with the repeat-sign tool, as the editor writes them
// (a second mark on a bar goes to its second slot), played as a musician
// reads the page: the play order is read back from the MIDI file, and live
// and page playback follow the same order.
#include "common/GlyphInk.h"
#include "common/MidiFileNotes.h"
#include "edit/MeasureCommands.h"
#include "edit/StaffMarks.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackFixtures.h"
#include "playback/PlaybackState.h"
#include "render/PageFrame.h"
#include "render/RecordingTarget.h"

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
    SecondEnding = 3,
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

// The keys of the MIDI file's notes in file order.
std::vector<int> MidiKeys(const model::Score &score, int measures, const std::string &path)
{
    playback::ThePlaybackState().PlayingFlag = 0;
    model::Score copy = score;
    const playback::MidiExportResult r =
        playback::SaveMidiFile(copy, test::OnePageView(measures), path, playback::ThePlaybackState());
    EXPECT_TRUE(r.Ok()) << r.Message;
    std::vector<int> keys;
    for (const test::MidiNote &n : test::ReadMidiNotes(path))
        keys.push_back(n.Key);
    return keys;
}

// How many bar marks of each code the score holds, either slot.
std::vector<int> MarkCounts(const model::Score &score)
{
    std::vector<int> counts(256, 0);
    for (std::size_t m = 1; m < score.MeasureData.size(); ++m) {
        ++counts[score.MeasureData[m].BarType];
        ++counts[score.MeasureData[m].SecondBarType];
    }
    counts[0] = 0;
    return counts;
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

// "마디 삽입" before a bar leaves the piece's form as it was: each sign
// stays once with its bar (or, for the end repeat closing the bar before,
// at its bar line), the new bar is plain, and inside a first ending the
// bracket runs on over it. The new bar (0 below) is given a note of its own
// after the insert, as a user would fill it, so the play order read back
// from the MIDI file shows where it falls.
TEST(RepeatMarksPlay, AnInsertedBarLeavesTheFormAsItWas)
{
    struct Insert
    {
        const char *Name;
        int Measures;
        std::vector<Entry> Entries;
        int16_t Before;            // the bar the new one goes before
        std::vector<int> Expected; // bars by their old numbers, 0 the new bar
    };
    // |1 |: 2 | 3 |1. 4 | 5 :|2. 6 | 7 |
    const std::vector<Entry> volta{{2, StartRepeat}, {4, FirstEnding, 2}, {6, SecondEnding}};
    // | 1 | 2 | 3 :| 4 |
    const std::vector<Entry> repeat{{3, EndRepeat}};
    // | 1 |segno 2 | 3 Fine| 4 | 5 D.S.|
    const std::vector<Entry> segno{{2, Segno}, {3, Fine}, {5, DalSegno}};
    // | 1 | 2 | 3 To Coda| 4 D.C.|coda 5 | 6 |
    const std::vector<Entry> coda{{3, ToCoda}, {4, DaCapo}, {5, Coda}};
    const Insert cases[] = {
        {"before the start repeat", 7, volta, 2, {1, 0, 2, 3, 4, 5, 2, 3, 6, 7}},
        {"inside the repeat", 7, volta, 3, {1, 2, 0, 3, 4, 5, 2, 0, 3, 6, 7}},
        {"before the first ending", 7, volta, 4, {1, 2, 3, 0, 4, 5, 2, 3, 0, 6, 7}},
        {"inside the first ending", 7, volta, 5, {1, 2, 3, 4, 0, 5, 2, 3, 6, 7}},
        {"before the second ending", 7, volta, 6, {1, 2, 3, 4, 5, 2, 3, 0, 6, 7}},
        {"before a one-bar first ending",
         5,
         {{2, StartRepeat}, {4, EndRepeat}, {4, FirstEnding, 1}},
         4,
         {1, 2, 3, 0, 4, 2, 3, 0, 5}},
        {"before the end repeat", 4, repeat, 3, {1, 2, 0, 3, 1, 2, 0, 3, 4}},
        {"after the end repeat", 4, repeat, 4, {1, 2, 3, 1, 2, 3, 0, 4}},
        {"before the segno", 5, segno, 2, {1, 0, 2, 3, 4, 5, 2, 3}},
        {"before Fine", 5, segno, 3, {1, 2, 0, 3, 4, 5, 2, 0, 3}},
        {"after Fine", 5, segno, 4, {1, 2, 3, 0, 4, 5, 2, 3}},
        {"before the D.S.", 5, segno, 5, {1, 2, 3, 4, 0, 5, 2, 3}},
        {"before the first bar", 6, coda, 1, {0, 1, 2, 3, 4, 0, 1, 2, 5, 6}},
        {"before To Coda", 6, coda, 3, {1, 2, 0, 3, 4, 1, 2, 0, 5, 6}},
        {"before the D.C.", 6, coda, 4, {1, 2, 3, 0, 4, 1, 2, 5, 6}},
        // After the D.C. the jump reaches the coda; before it nothing does.
        {"before the coda", 6, coda, 5, {1, 2, 3, 4, 1, 2, 5, 6}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("inserted.mid")).toStdString();
    for (const Insert &c : cases) {
        SCOPED_TRACE(c.Name);
        model::Score score = MarkedScore({c.Name, c.Measures, c.Entries, {}}, false);
        std::vector<int> before = c.Expected;
        std::erase(before, 0);
        ASSERT_EQ(MidiKeys(score, c.Measures, path), Keys(before)) << "the piece as written";
        const std::vector<int> marksBefore = MarkCounts(score);

        // "마디 삽입" at the input cursor.
        model::ScoreView view = test::OnePageView(c.Measures);
        view.CursorTag = "1," + std::to_string(c.Before) + ",0.5,1";
        ASSERT_TRUE(edit::InsertMeasure(score, view, 0, 0).Changed);
        ASSERT_EQ(score.MeasureCount, c.Measures + 1);
        test::Add(score, 1, c.Before, model::SymNoteQuarter, 60);
        model::PlaceElementInOrder(score, model::UpperBound(score.ScoreData));

        EXPECT_EQ(MidiKeys(score, c.Measures + 1, path), Keys(c.Expected));
        // Each sign still stands once; only a bar inside a first ending
        // carries the bracket on.
        const model::ScoreMeasure &added = score.MeasureData[std::size_t(c.Before)];
        const bool inEnding = added.BarType == 12;
        std::vector<int> marksAfter = marksBefore;
        marksAfter[12] += inEnding ? 1 : 0;
        EXPECT_EQ(MarkCounts(score), marksAfter);
        EXPECT_EQ(added.SecondBarType, 0);
        EXPECT_EQ(inEnding, std::string(c.Name) == "inside the first ending");
        EXPECT_EQ(added.EndingPosition, inEnding ? 100 : 0);
        if (inEnding) { // the ending's last bar counts the bar it gained
            EXPECT_EQ(score.MeasureData[std::size_t(c.Before) + 1].EndingPosition, 3);
        }
    }
}

// D.S. al Coda as the tool enters it: segno, To Coda, D.S. in the bar before
// the coda's. The jump from To Coda plays the coda's bar, so the coda sign
// stands at that bar's start, where a player looks for it, clear of the D.S.
// before it, whether the bar stands inside a line, closes one or opens the
// next, and in either slot.
TEST(RepeatMarksPlay, TheCodaSignStandsAtTheStartOfTheBarTheJumpPlays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("coda.mid")).toStdString();
    constexpr int kBars = 12;
    model::ScoreView view;
    layout::SetScaleUnits(view, 1.0);
    view.CanvasReady = -1;
    view.CanvasWidth = 916;
    view.CanvasHeight = 1311;
    view.CurrentPage = 1;
    {
        model::Score plain = test::MakeScore(1, kBars);
        layout::LayoutPages(plain, view);
    }
    const int lineLast = view.PageData[1].LineMeasureCount[1];
    ASSERT_GE(lineLast, 5);
    for (const int coda : {lineLast - 1, lineLast, lineLast + 1})
        for (const bool withRepeat : {false, true})
            for (const bool reversed : {false, true}) {
                const std::string name = "coda in bar " + std::to_string(coda) +
                                         (withRepeat ? ", with a start repeat" : "") +
                                         (reversed ? ", entered the other way round" : "");
                Case c{"D.S. al Coda", kBars, {{2, Segno}, {3, ToCoda}, {int16_t(coda - 1), DalSegno}}, {}};
                c.Entries.push_back({int16_t(coda), Coda});
                if (withRepeat)
                    c.Entries.push_back({int16_t(coda), StartRepeat});
                model::Score score = MarkedScore(c, reversed);

                // The bar the jump plays, read back from the MIDI file: the
                // first that follows a bar it does not come next to.
                const std::vector<int> keys = MidiKeys(score, kBars, path);
                int landing = 0;
                for (std::size_t i = 1; i < keys.size() && landing == 0; ++i)
                    if (keys[i] > keys[i - 1] + 1)
                        landing = keys[i] - 60;
                ASSERT_EQ(landing, coda) << name;

                layout::LayoutPages(score, view);
                render::RecordingTarget target(float(view.CanvasWidth), float(view.CanvasHeight));
                render::DrawPageFrame(score, view, render::kRenderScreen, target, 1);
                const std::vector<test::GlyphInk> signs = test::InkOf(target, {model::MarkGlyphsB[1]});
                ASSERT_EQ(signs.size(), 1u) << name;
                const layout::PageLine at = layout::FindMeasurePageLine(view, int16_t(landing));
                const int lineFirst = view.PageData[1].LineFirstMeasure[std::size_t(at.Line)];
                const double left = layout::MeasureLeftX(score, view, 1, lineFirst, landing);
                const double width = layout::DrawnMeasureWidth(score, view, landing) * view.XUnit;
                const float *staffTop = view.LineStaffY.Cell(at.Line, 1);
                ASSERT_TRUE(staffTop) << name;
                EXPECT_LT(std::abs(signs[0].Ink.center().y() - *staffTop), 20 * view.StepHeight)
                    << name << ": over the line that holds the bar";
                EXPECT_GE(signs[0].Ink.left(), left - 0.25 * view.XUnit) << name;
                EXPECT_LE(signs[0].Ink.right(), left + width / 2) << name << ": at the bar's start";
                EXPECT_TRUE(test::Overlaps(test::InkOf(target, {model::SymMark76}), signs).empty())
                    << name << ": clear of the D.S. closing the bar before";
            }
}
