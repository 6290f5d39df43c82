// The score-information restore on a score window: a confirmed dialog marks
// the score modified and flows the pages again but takes no undo snapshot of
// its own, so the next Undo goes back to the snapshot of the edit before it.
#include "model/DialogHandOver.h"
#include "model/ScoreInfoHandOver.h"
#include "scorewin/ScoreWindowFixture.h"

#include <QLineEdit>

using namespace scorewintest;
using tavrino::shell::ScoreForm;

namespace {

class ScoreInformationTest : public ScoreWindowTest
{
protected:
    // A three-staff score with enough measures for more than one line.
    ScoreForm *Window()
    {
        SetNewScoreValues(3, 10);
        ScoreForm *w = AddNewScoreWindow();
        for (int i = 0; i < 40; ++i)
            w->CallOperation(QStringLiteral("마디추가"), {});
        return w;
    }

    // The dialog's answer: a new title and wider staff spacing.
    static void Answer(int16_t result)
    {
        auto &setup = tavrino::model::TheScoreInfoHandOver();
        setup.InfoTitle = "Another title";
        setup.InfoSpaceAbove = 40;
        setup.InfoSpaceBelow = 12;
        setup.InfoTempo = 120;
        tavrino::model::TheDialogHandOver().DialogResult = result;
    }
};

} // namespace

TEST_F(ScoreInformationTest, ConfirmedRestoreModifiesAndReflowsButTakesNoUndoStep)
{
    ScoreForm *w = Window();
    const int16_t measures = w->Score().MeasureCount;
    const int16_t pagesBefore = w->View().PageCount;
    const auto snapshotMeasures = w->Document().Snapshot().Backup.MeasureData;
    const std::string snapshotTitle = w->Document().Snapshot().FileInfoBackup.Title;
    w->Score().ScoreModified = 0;

    Answer(1);
    ASSERT_TRUE(w->CallOperation(QStringLiteral("SetFileInfoRestore"), {}));
    EXPECT_EQ(w->Score().FileInfo.Title, "Another title");
    EXPECT_EQ(w->Score().ScoreModified, -1);
    EXPECT_EQ(w->View().UndoAvailable, -1);
    // The snapshot is still the one of the last measure added.
    EXPECT_EQ(w->Document().Snapshot().Backup.MeasureData, snapshotMeasures);
    EXPECT_EQ(w->Document().Snapshot().FileInfoBackup.Title, snapshotTitle);
    // The pages were flowed again and the page strip shows their count.
    EXPECT_GT(w->View().PageCount, pagesBefore);
    EXPECT_EQ(w->Text1(0)->text(), QStringLiteral("총페이지=%1").arg(w->View().PageCount));

    // Undo takes back the last measure and, with it, the information.
    w->Undo();
    EXPECT_EQ(w->Score().MeasureCount, measures - 1);
    EXPECT_EQ(w->Score().FileInfo.Title, snapshotTitle);
}

TEST_F(ScoreInformationTest, UnconfirmedRestoreChangesNothing)
{
    ScoreForm *w = Window();
    const int16_t pages = w->View().PageCount;
    const tavrino::model::ScoreFileInfo info = w->Score().FileInfo;
    w->Score().ScoreModified = 0;
    Answer(0);
    ASSERT_TRUE(w->CallOperation(QStringLiteral("SetFileInfoRestore"), {}));
    EXPECT_EQ(w->Score().FileInfo, info);
    EXPECT_EQ(w->Score().ScoreModified, 0);
    EXPECT_EQ(w->View().PageCount, pages);
}
