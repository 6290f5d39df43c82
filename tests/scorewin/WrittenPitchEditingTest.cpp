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

// Bars 5 and 6 of the left hand (C3 E3 G3, D3 F3) boxed, copied and pasted
// with the keys onto bars 1 and 2 of the right hand, which hold F4 A4 C5
// and G4 B4 D5, the cursor clicked onto the F4: the pasted notes go where
// they were put and the right hand's notes move on past them. No two notes
// stand at one place, so none are drawn on one stem, and the MIDI file
// plays them in the order the page shows them, as the page reads them.
TEST_F(WrittenPitchEditingTest, NotesPastedOntoBarsThatHoldNotesPlayInTheOrderThePageShows)
{
    ScoreForm *form = Piano(0);
    for (const auto &[bar, steps] : {std::pair{1, std::vector<int>{-3, -5, -7}}, {2, {-4, -6, -8}}})
        for (std::size_t k = 0; k < steps.size(); ++k)
            Enter(*form, model::SymNoteQuarter, 1, bar, 1.0 + double(k), steps[k]);
    for (const auto &[bar, steps] : {std::pair{5, std::vector<int>{-5, -7, -9}}, {6, {-6, -8}}})
        for (std::size_t k = 0; k < steps.size(); ++k)
            Enter(*form, model::SymNoteQuarter, 2, bar, 1.0 + double(k), steps[k]);
    Use(-1);
    Drag(*form, At(*form, 2, 5, 0.3, -16), At(*form, 2, 6, 3.6, 2));
    QTest::keyClick(form->bgPic(), Qt::Key_C, Qt::ControlModifier);
    Click(*form, At(*form, 1, 1, 1.0, -3));
    QTest::keyClick(form->bgPic(), Qt::Key_V, Qt::ControlModifier);

    const model::Score &score = form->Score();
    for (int bar : {1, 2}) {
        std::vector<float> xs;
        for (const model::ScoreElement &e : score.ScoreData)
            if (e.Kind == model::kKindNote && e.Staff == 1 && e.Measure == bar)
                xs.push_back(e.X);
        ASSERT_EQ(xs.size(), bar == 1 ? 6u : 5u) << "bar " << bar;
        EXPECT_EQ(std::set<float>(xs.begin(), xs.end()).size(), xs.size())
            << "two notes at one place in bar " << bar;
    }
    // The page in its order (each bar holds one staff's notes) against the
    // file in time order.
    std::vector<int> page;
    for (const test::ReadNote &n : test::ReadThePage(score))
        page.push_back(n.Read);
    EXPECT_EQ(page, (std::vector<int>{48, 52, 55, 65, 69, 72, 50, 53, 67, 71, 74, 48, 52, 55, 50, 53}));
    std::vector<test::MidiNote> played = Midi(*form);
    std::stable_sort(played.begin(), played.end(),
                     [](const test::MidiNote &a, const test::MidiNote &b) { return a.Tick < b.Tick; });
    std::vector<int> heard;
    for (const test::MidiNote &n : played)
        heard.push_back(n.Key);
    EXPECT_EQ(heard, page);
    EXPECT_EQ(test::MisreadNotes(score), std::vector<test::ReadNote>{});
}

// In G major a B4 half tied with the tie tool to bar 4's first B4, another
// B4 later in bar 4, and a key change to one flat put at bar 4 with the key
// tool, before the tie is drawn or after it. The tied B4 is the B natural
// held: the page writes a natural before it and reads it so, the later B4
// is the new key's B flat, its flat written since the natural holds for the
// bar; the MIDI file holds one B4 over the bar line and then plays the B
// flat.
TEST_F(WrittenPitchEditingTest, ANoteTiedIntoAKeyChangeSoundsAsThePageReadsIt)
{
    for (const bool keyFirst : {false, true}) {
        SCOPED_TRACE(keyFirst ? "key change first" : "tie first");
        ScoreForm *form = Piano(1);
        constexpr int kB4 = -6;
        Enter(*form, model::SymNoteHalf, 1, 3, 2.0, kB4);
        Enter(*form, model::SymNoteQuarter, 1, 4, 0.5, kB4);
        Enter(*form, model::SymNoteQuarter, 1, 4, 2.0, kB4);
        auto keyChange = [&] {
            shell::TheChosenToolValues().KeyChangeKey = 8;
            Enter(*form, model::SymTranspose, 1, 4, 1.0, kB4);
        };
        if (keyFirst)
            keyChange();
        Use(model::SymTie);
        Drag(*form, At(*form, 1, 3, 2.3, kB4 + 2), At(*form, 1, 4, 0.6, kB4 + 2));
        ASSERT_EQ(model::UpperBound(form->Score().GraphicData), 1);
        if (!keyFirst)
            keyChange();

        EXPECT_EQ(MisreadInTheFile(form->Score()), std::vector<test::ReadNote>{});
        EXPECT_EQ(ReadFromTheFile(form->Score()), (std::vector<int>{70, 71, 71}));
        // A natural before the tied B, a flat (which the natural makes
        // needed) before the later one.
        const float tiedB = ElementX(form->Score(), 1, 4, model::SymNoteQuarter);
        EXPECT_LT(ElementX(form->Score(), 1, 4, model::SymNatural), tiedB);
        EXPECT_GT(ElementX(form->Score(), 1, 4, model::SymFlat), tiedB);
        std::vector<test::MidiNote> played = Midi(*form);
        ASSERT_EQ(played.size(), 2u);
        EXPECT_EQ(played[0].Key, 71);
        EXPECT_EQ(played[0].Length, 180) << "the half and the quarter held as one";
        EXPECT_EQ(played[1].Key, 70);
        EXPECT_EQ(played[1].Tick, played[0].Tick + 180);
    }
}
