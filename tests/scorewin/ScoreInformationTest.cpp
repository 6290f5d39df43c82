// The score-information restore on a score window: a confirmed dialog marks
// the score modified, flows the pages again and is one undo step of its own,
// so the next Undo takes back the information and leaves the edit before it.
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

TEST_F(ScoreInformationTest, ConfirmedRestoreIsOneUndoStepOfItsOwn)
{
    ScoreForm *w = Window();
    const int16_t measures = w->Score().MeasureCount;
    const int16_t pagesBefore = w->View().PageCount;
    const tavrino::model::ScoreFileInfo info = w->Score().FileInfo;
    const auto spacing = w->Score().StaffData;
    const auto tempos = w->Score().MeasureData;
    w->Score().ScoreModified = 0;

    Answer(1);
    ASSERT_TRUE(w->CallOperation(QStringLiteral("SetFileInfoRestore"), {}));
    EXPECT_EQ(w->Score().FileInfo.Title, "Another title");
    EXPECT_EQ(w->Score().ScoreModified, -1);
    EXPECT_EQ(w->View().UndoAvailable, -1);
    // The pages were flowed again and the page strip shows their count.
    EXPECT_GT(w->View().PageCount, pagesBefore);
    EXPECT_EQ(w->Text1(0)->text(), QStringLiteral("총페이지=%1").arg(w->View().PageCount));

    // Undo takes back the information (title, tempo, spacing) and leaves the
    // last measure added; the tempo box shows the tempo again.
    w->Undo();
    EXPECT_EQ(w->Score().MeasureCount, measures);
    EXPECT_EQ(w->Score().FileInfo, info);
    EXPECT_EQ(w->Score().StaffData, spacing);
    EXPECT_EQ(w->Score().MeasureData, tempos);
    EXPECT_EQ(w->View().PageCount, pagesBefore);
    EXPECT_EQ(w->TempoText()->text(), QString::number(info.Tempo));

    // A second undo does not reach the measure: one step only.
    w->Undo();
    EXPECT_EQ(w->Score().MeasureCount, measures);
}

TEST_F(ScoreInformationTest, RestoreConfirmedAsFilledKeepsTheEditBeforeUndoable)
{
    ScoreForm *w = Window();
    const int16_t measures = w->Score().MeasureCount;
    tavrino::model::TheDialogHandOver().DialogResult = 1;
    auto &setup = tavrino::model::TheScoreInfoHandOver();
    const tavrino::model::ScoreFileInfo &info = w->Score().FileInfo;
    setup.InfoTitle = info.Title;
    setup.InfoAuthor = info.Author;
    setup.InfoComposer = info.Composer;
    setup.InfoSubtitle = info.Subtitle;
    setup.InfoComment = info.Comment;
    setup.InfoShowTitle = info.ShowTitle;
    setup.InfoTempo = info.Tempo;
    setup.InfoSpaceAbove = w->Score().StaffData[1].SpaceAbove;
    setup.InfoSpaceBelow = w->Score().StaffData[1].SpaceBelow;
    ASSERT_TRUE(w->CallOperation(QStringLiteral("SetFileInfoRestore"), {}));
    // Nothing changed, so the undo step is still the measure added.
    w->Undo();
    EXPECT_EQ(w->Score().MeasureCount, measures - 1);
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
