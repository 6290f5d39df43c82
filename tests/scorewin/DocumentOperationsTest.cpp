// Registered operations run on a score document without a window: what they
// change in the document, and what they ask of the window, recorded by the
// stand-in.
#include "common/NewScoreValues.h"
#include "common/ProcessReset.h"
#include "common/ScoreFixtures.h"
#include "edit/MeasureCommands.h"
#include "edit/NewScore.h"
#include "layout/ScaleUnits.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/InstrumentNames.h"
#include "model/PitchTables.h"
#include "model/ScoreInfoHandOver.h"
#include "model/StaffSetup.h"
#include "model/SymbolTable.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/RecordingWindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrino;
using scorewintest::RecordingWindow;
using shell::CallOperation;
using shell::ScoreDocument;

namespace {

int NotesIn(const model::Score &score, int16_t measure)
{
    int n = 0;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        n += score.ScoreData[i].Kind == model::kKindNote && score.ScoreData[i].Measure == measure;
    return n;
}

class DocumentOperationsTest : public ::testing::Test
{
protected:
    // A new two-staff score of three measures, as a new window makes it.
    void SetUp() override
    {
        model::InitSymbolTable();
        model::InitInstrumentNames();
        model::InitNaturalNoteTables();
        test::SetNewScoreValues(2, 10);
        model::ScoreInfoHandOver &setup = model::TheScoreInfoHandOver();
        doc.Clear();
        model::SetStaffInformation(doc.Score(), doc.View(), setup, [](uint32_t) {});
        doc.View().CurrentStaff = 1;
        doc.View().HeaderClefPos = model::kDefaultHeaderClefPos;
        layout::InitScoreCanvas(doc.Score(), doc.View(), 1.0, 96.0);
        edit::InitNewScore(doc.Score(), doc.View(), setup);
        for (int i = 0; i < 2; ++i)
            Call("마디추가");
        doc.Score().ScoreModified = 0;
        window = RecordingWindow();
    }

    bool Call(const char *name, const QList<int> &args = {})
    {
        return CallOperation(doc, window, QString::fromUtf8(name), args);
    }

    ScoreDocument doc;
    RecordingWindow window;
};

} // namespace

TEST_F(DocumentOperationsTest, AnEditChangesTheDocumentAndUndoTakesItBack)
{
    ASSERT_EQ(doc.Score().MeasureCount, 3);
    EXPECT_TRUE(Call("마디추가"));
    EXPECT_EQ(doc.Score().MeasureCount, 4);
    EXPECT_EQ(doc.Score().ScoreModified, -1);
    EXPECT_EQ(doc.View().UndoAvailable, -1);
    EXPECT_EQ(doc.View().PageData[1].MeasureCount, 4) << "the pages were flowed";
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_TRUE(window.shown[0].Changed);
    EXPECT_TRUE(window.shown[0].Redraw);

    window.calls.clear();
    EXPECT_TRUE(Call("Undo"));
    EXPECT_EQ(doc.Score().MeasureCount, 3);
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("ShowScoreTempo"), QStringLiteral("ShowEdit")}));
    EXPECT_TRUE(window.shown.back().Redraw);
    EXPECT_TRUE(window.shown.back().PageMoved) << "the page strip is shown again";

    // One level only: a second Undo has nothing to show.
    window.calls.clear();
    EXPECT_TRUE(Call("Undo"));
    EXPECT_EQ(doc.Score().MeasureCount, 3);
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_FALSE(Call("NoSuchOperation"));
}

TEST_F(DocumentOperationsTest, CopyAndPasteGoThroughTheSnapshotWithTheWindowBusy)
{
    const int32_t note = test::AppendNote(doc.Score(), 1, 1, 1.0f);
    doc.Score().ScoreData[std::size_t(note)].Mark = model::kMarkSelected;

    EXPECT_TRUE(Call("CopyData"));
    EXPECT_EQ(doc.Score().ScoreData[std::size_t(note)].Mark, model::kMarkCopy);
    EXPECT_EQ(window.calls.first(), QStringLiteral("IngON"));
    EXPECT_EQ(window.calls.last(), QStringLiteral("IngOff"));
    EXPECT_FALSE(window.busy);

    // The paste reads the copy marks from the snapshot it takes first.
    doc.View().CursorTag = model::MakeCursorTag(1, 3, 0.5f, 1);
    window.calls.clear();
    EXPECT_TRUE(Call("PasteData"));
    EXPECT_EQ(doc.View().UndoAvailable, -1);
    EXPECT_EQ(NotesIn(doc.Score(), 3), 1);
    EXPECT_EQ(NotesIn(doc.Score(), 1), 1);
    EXPECT_EQ(window.calls,
              (QStringList{QStringLiteral("IngON"), QStringLiteral("ShowEdit"), QStringLiteral("IngOff")}));
    EXPECT_TRUE(window.shown.back().Changed);

    EXPECT_TRUE(Call("Undo"));
    EXPECT_EQ(NotesIn(doc.Score(), 3), 0);
}

// A window without a main window copies into buffers of the process; the
// tests of one program share a process, so the reset empties them.
TEST_F(DocumentOperationsTest, TheProcessResetEmptiesTheCopyBuffersOfWindowsWithoutAMainWindow)
{
    const int32_t note = test::AppendNote(doc.Score(), 1, 1, 1.0f);
    doc.Score().ScoreData[std::size_t(note)].Mark = model::kMarkSelected;
    EXPECT_TRUE(Call("CopyData"));
    EXPECT_TRUE(Call("CopyFromNote"));

    doc.View().CursorTag = model::MakeCursorTag(1, 2, 0.5f, 1);
    EXPECT_TRUE(Call("PasteDataFromNote"));
    ASSERT_EQ(NotesIn(doc.Score(), 2), 1) << "the buffers held the copied note";

    test::ResetProcessState();
    doc.View().CursorTag = model::MakeCursorTag(1, 3, 0.5f, 1);
    doc.View().LastPasteTime = 0; // not a repeated key press
    EXPECT_TRUE(Call("PasteDataFromNote"));
    EXPECT_EQ(NotesIn(doc.Score(), 3), 0);
}

TEST_F(DocumentOperationsTest, MeasureOperationsAndTheirRefusal)
{
    doc.View().CursorTag = model::MakeCursorTag(1, 2, 0.5f, 1);
    EXPECT_TRUE(Call("InsertMeasure", {0, 0, 0, 0}));
    EXPECT_EQ(doc.Score().MeasureCount, 4);
    EXPECT_TRUE(Call("DeleteMeasure", {1, 0, 3, 0}));
    EXPECT_EQ(doc.Score().MeasureCount, 3);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("IngON")));
    EXPECT_FALSE(window.busy);

    // Measure 1 stays: the refusal is a message for the window to show.
    const model::Score before = doc.Score();
    EXPECT_TRUE(Call("DeleteMeasure", {1, 0, 1, 0}));
    EXPECT_EQ(doc.Score().MeasureCount, 3);
    EXPECT_EQ(doc.Score().ScoreData, before.ScoreData);
    EXPECT_EQ(window.shown.back().Message, edit::kCannotDeleteFirstMeasure);
    EXPECT_FALSE(window.shown.back().Changed);
}

TEST_F(DocumentOperationsTest, SaveAsksTheWindowForANameAndWritesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    window.programFolder = dir.path() + QStringLiteral("/");
    EXPECT_FALSE(doc.HasFile());

    // Cancelled: nothing written, still no file.
    EXPECT_TRUE(Call("SaveFile"));
    ASSERT_EQ(window.asked.size(), 1u);
    EXPECT_EQ(window.asked[0].folder, window.programFolder);
    EXPECT_FALSE(doc.HasFile());

    window.fileAnswer = dir.filePath(QStringLiteral("song.tavr"));
    doc.Score().ScoreModified = -1;
    EXPECT_TRUE(Call("SaveFile"));
    EXPECT_TRUE(QFile::exists(window.fileAnswer));
    EXPECT_TRUE(doc.HasFile());
    EXPECT_EQ(doc.Score().파일명, window.fileAnswer.toStdString());
    EXPECT_EQ(doc.Score().ScoreModified, 0);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("ShowFileName ") + window.fileAnswer));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("UpdateRecentFiles ") + window.fileAnswer));

    // A file of its own: saved again without a question.
    window.asked.clear();
    EXPECT_TRUE(Call("SaveFile"));
    EXPECT_TRUE(window.asked.empty());
}

// While the window plays, every operation that may change the score is
// refused with a word before it touches the document; those that only read
// it run as they would.
TEST_F(DocumentOperationsTest, WhileTheScorePlaysOnlyTheOperationsThatReadItRun)
{
    const int32_t note = test::AppendNote(doc.Score(), 1, 1, 1.0f);
    doc.Score().ScoreData[std::size_t(note)].Mark = model::kMarkSelected;
    Call("마디추가"); // an undo step to take back
    doc.Score().ScoreModified = 0;
    const int16_t measures = doc.Score().MeasureCount;
    const std::size_t elements = doc.Score().ScoreData.size();

    for (const QString &name : shell::Operations().Names()) {
        SCOPED_TRACE(name.toStdString());
        if (shell::ReadsOnly(name))
            continue;
        window = RecordingWindow();
        window.plays = true;
        EXPECT_TRUE(CallOperation(doc, window, name, {}));
        ASSERT_EQ(window.calls, QStringList{QStringLiteral("Say")});
        EXPECT_EQ(window.said[0].text, QString::fromUtf8(shell::kChangeWhilePlaying));
        EXPECT_EQ(doc.Score().MeasureCount, measures);
        EXPECT_EQ(doc.Score().ScoreData.size(), elements);
        EXPECT_EQ(doc.Score().ScoreModified, 0);
        EXPECT_EQ(doc.View().UndoAvailable, -1);
    }
    // The edits, the undo, the paste, the score information and the
    // hand-over of scanned notes are changes; playing, printing, exporting,
    // saving and copying (which only marks what it copies) read.
    for (const char *change : {"DeleteMeasure", "InsertMeasure", "Undo", "PasteData", "SetFileInfoRestore",
                               "InsertOCRData", "강약조정", "악기변경"})
        EXPECT_FALSE(shell::ReadsOnly(QString::fromUtf8(change))) << change;
    for (const char *read : {"PlayMusic", "StopPlay", "PrintMusic", "SaveAsImageFile", "SaveAsMidiFile",
                             "SaveFile", "CopyData", "CopyFromNote"})
        EXPECT_TRUE(shell::ReadsOnly(QString::fromUtf8(read))) << read;

    // A command of several calls is refused whole when one of them changes.
    window = RecordingWindow();
    window.plays = true;
    EXPECT_TRUE(
        shell::RefusedWhilePlaying(window, {QStringLiteral("잇단음처리"), QStringLiteral("RedrawScore")}));
    EXPECT_FALSE(shell::RefusedWhilePlaying(window, {QStringLiteral("파일명"), QStringLiteral("SaveFile")}));
    EXPECT_EQ(window.said.size(), 1u);
    // A play command reaches the window; not playing, the change runs.
    window = RecordingWindow();
    window.plays = true;
    EXPECT_TRUE(Call("PlayMusic", {-1, -1}));
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("PlayMusic -1 -1")});
    window = RecordingWindow();
    EXPECT_TRUE(Call("Undo"));
    EXPECT_EQ(doc.Score().MeasureCount, measures - 1);
}
