// A clef and a key change on a piano score in a window, with notes entered
// with the tools as a user enters them: placed, boxed and deleted, undone.
// The MIDI file plays what the page reads, the saved file read back too.
#include "common/CanvasDriving.h"
#include "common/MidiFileNotes.h"
#include "common/PageReading.h"
#include "model/ScoreFile.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackState.h"
#include "scorewin/ScoreWindowFixture.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <set>

using namespace scorewintest;
using namespace tavrino;
using shell::ScoreForm;

namespace {

class WrittenPitchEditingTest : public test::CanvasTest<ScoreWindowTest>
{
protected:
    // A piano (treble over bass) in `key` over 12 measures, the canvas
    // taking the keys.
    ScoreForm *Piano(uint8_t key)
    {
        ScoreForm *form = NewScore();
        model::Score &score = form->Score();
        for (int s : {1, 2}) {
            score.StaffData[std::size_t(s)].StaffKind = 2;
            score.StaffData[std::size_t(s)].Part = uint8_t(s);
            score.StaffData[std::size_t(s)].KeySignature = key;
        }
        score.StaffData[2].Clef = -2;
        model::RebuildStaffMeasureData(score);
        Reflow(*form);
        QApplication::setActiveWindow(form->window());
        form->bgPic()->setFocus();
        return form;
    }

    static void Use(int tool) { shell::ThePaletteState().CurrentInputSymbol = int16_t(tool); }

    void Enter(ScoreForm &form, int tool, int staff, int measure, double cols, int step)
    {
        Use(tool);
        main.duration = 120;
        Click(form, At(form, staff, measure, cols, step));
    }

    // The arrow's box from one point to the other, then the Delete key.
    void BoxAndDelete(ScoreForm &form, QPoint from, QPoint to, int selected)
    {
        Use(-1);
        Drag(form, from, to);
        int marked = 0;
        for (const model::ScoreElement &e : form.Score().ScoreData)
            marked += e.Mark == model::kMarkSelected;
        ASSERT_EQ(marked, selected);
        QTest::keyClick(form.bgPic(), Qt::Key_Delete);
    }

    // The notes of the score's MIDI file.
    std::vector<test::MidiNote> Midi(ScoreForm &form)
    {
        const std::string path = dir.filePath(QStringLiteral("score.mid")).toStdString();
        playback::ThePlaybackState().PlayingFlag = 0;
        EXPECT_TRUE(
            playback::SaveMidiFile(form.Score(), form.View(), path, playback::ThePlaybackState()).Ok());
        return test::ReadMidiNotes(path);
    }

    // The score saved and read back.
    model::Score SavedAndRead(const model::Score &score)
    {
        const std::string path = dir.filePath(QStringLiteral("score.tavr")).toStdString();
        EXPECT_TRUE(model::WriteScoreFile(score, path).Ok());
        model::Score back;
        EXPECT_TRUE(model::ReadScoreFile(path, back).Ok());
        return back;
    }

    // What the page of the saved file reads: the pitches in ascending
    // order, as the MIDI file's keys are compared with them.
    std::vector<int> ReadFromTheFile(const model::Score &score)
    {
        std::vector<int> read;
        for (const test::ReadNote &n : test::ReadThePage(SavedAndRead(score)))
            read.push_back(n.Read);
        std::sort(read.begin(), read.end());
        return read;
    }

    // The notes of the saved file its page reads otherwise than they sound.
    std::vector<test::ReadNote> MisreadInTheFile(const model::Score &score)
    {
        return test::MisreadNotes(SavedAndRead(score));
    }

    static std::vector<int> Keys(const std::vector<test::MidiNote> &notes)
    {
        std::vector<int> keys;
        for (const test::MidiNote &n : notes)
            keys.push_back(n.Key);
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    static float ElementX(const model::Score &score, int staff, int measure, int code)
    {
        for (const model::ScoreElement &e : score.ScoreData) {
            const model::ScoreNote *n = e.Kind == model::kKindNote ? model::NoteOf(score, e) : nullptr;
            if (n && e.Staff == staff && e.Measure == measure && n->Code == code)
                return e.X;
        }
        return -1.0f;
    }
};

} // namespace

// The accompaniment's G3, a sharp C3, a D4 on ledger lines and a G3 in
// each bar of the left hand of a piece in G major, bar 1's last G3 tied to
// bar 2's first, a treble clef put after bar 2's bar line before them: the
// file plays as before, the tie still holding, and the page reads it, the
// notes an octave and a sixth lower on the staff; the clef boxed and
// deleted, and its deletion undone: still so.
TEST_F(WrittenPitchEditingTest, AClefPutBeforeTheLeftHandKeepsWhatItPlays)
{
    ScoreForm *form = Piano(1);
    for (int bar : {1, 2, 3}) {
        Enter(*form, model::SymNoteQuarter, 2, bar, 0.75, -9);
        Enter(*form, model::SymSharp, 2, bar, 1.5, -5);
        Enter(*form, model::SymNoteQuarter, 2, bar, 1.75, -5);
        Enter(*form, model::SymNoteQuarter, 2, bar, 2.75, -13);
        Enter(*form, model::SymNoteQuarter, 2, bar, 3.5, -9);
    }
    Enter(*form, model::SymNoteQuarter, 1, 2, 1.75, -6); // the right hand's B4
    Use(model::SymTie);
    Drag(*form, At(*form, 2, 1, 3.5, -10), At(*form, 2, 2, 0.75, -10));
    ASSERT_EQ(model::UpperBound(form->Score().GraphicData), 1);
    const std::vector<test::MidiNote> played = Midi(*form);
    ASSERT_EQ(played.size(), 12u) << "the left hand's twelve notes, two of them tied into one, and the B4";
    const std::vector<int> read = ReadFromTheFile(form->Score()), keys = Keys(played);
    ASSERT_EQ(std::set<int>(read.begin(), read.end()), std::set<int>(keys.begin(), keys.end()));
    const std::vector<test::ReadNote> none;
    ASSERT_EQ(MisreadInTheFile(form->Score()), none);

    Enter(*form, model::SymClefTreble, 2, 2, 0.1, -6);
    const float clefX = ElementX(form->Score(), 2, 2, model::SymClefTreble);
    ASSERT_GE(clefX, 0.0f);
    EXPECT_EQ(Midi(*form), played);
    EXPECT_EQ(MisreadInTheFile(form->Score()), none);

    BoxAndDelete(*form, At(*form, 2, 2, clefX - 0.2, -12), At(*form, 2, 2, clefX + 0.4, 2), 1);
    EXPECT_LT(ElementX(form->Score(), 2, 2, model::SymClefTreble), 0.0f) << "the clef is gone";
    EXPECT_EQ(Midi(*form), played);
    EXPECT_EQ(MisreadInTheFile(form->Score()), none);

    form->Undo();
    EXPECT_EQ(ElementX(form->Score(), 2, 2, model::SymClefTreble), clefX);
    EXPECT_EQ(Midi(*form), played);
    EXPECT_EQ(MisreadInTheFile(form->Score()), none);
}

// A D major change in bar 3 of the right hand of a piece in G major, C5s
// entered after it (sounding C sharp) on both hands: the change boxed and
// deleted, the page reads plain Cs and the file plays them; the deletion
// undone, the C sharps come back on the page and in the file alike.
TEST_F(WrittenPitchEditingTest, AKeyChangeDeletedOrUndoneLeavesTheNotesPlayingWhatThePageReads)
{
    ScoreForm *form = Piano(1);
    shell::TheChosenToolValues().KeyChangeKey = 2;
    Enter(*form, model::SymTranspose, 1, 3, 1.0, -6);
    for (int bar : {3, 4}) {
        Enter(*form, model::SymNoteQuarter, 1, bar, 2.0, -7);  // C5
        Enter(*form, model::SymNoteQuarter, 1, bar, 3.0, -10); // F5
        Enter(*form, model::SymNoteQuarter, 2, bar, 2.0, -5);  // C3
    }
    const std::vector<int> sharp{49, 49, 73, 73, 78, 78};
    ASSERT_EQ(Keys(Midi(*form)), sharp);
    ASSERT_EQ(ReadFromTheFile(form->Score()), sharp);

    // The box over the signature the bar's header draws, before its room ends.
    const double room = (layout::CalcMeasurePos(form->Score(), form->View(), 3) -
                         layout::MeasureLeftX(form->Score(), form->View(), 1, 1, 3)) /
                        form->View().XUnit;
    BoxAndDelete(*form, At(*form, 1, 3, 0.1 - room, -12), At(*form, 1, 3, -0.3, 2), 1);
    const std::vector<int> plain{48, 48, 72, 72, 78, 78};
    EXPECT_EQ(Keys(Midi(*form)), plain);
    EXPECT_EQ(ReadFromTheFile(form->Score()), plain);

    form->Undo();
    EXPECT_EQ(Keys(Midi(*form)), sharp);
    EXPECT_EQ(ReadFromTheFile(form->Score()), sharp);
}
