// Editing commands chosen from the main window's menus on a real score
// window: the edit scope's page flow, cursor and undo as the user sees them.
#include "ShellFixture.h"
#include "common/ScoreFixtures.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "layout/RiseRoom.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "render/RiseFlow.h"
#include "uibase/PaletteState.h"
#include "uibase/UpDown.h"

#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>

using namespace shelltest;
using tavrino::model::CursorTagFields;
using tavrino::model::ParseCursorTag;
using tavrino::model::ScorePage;
using tavrino::shell::ScoreForm;

namespace {

class EditCommandsTest : public ShellTest
{
protected:
    // A new two-staff score window of `measures` measures made with the
    // "마디 추가" item.
    ScoreForm *NewScore(int measures)
    {
        StartMain();
        SetNewScoreValues(2, 20);
        ScoreForm *form = AddNewScoreWindow();
        while (form->Score().MeasureCount < measures)
            Choose("마디 추가");
        return form;
    }

    // Triggers the menu item with this caption.
    void Choose(const char *caption)
    {
        for (QAction *a : main->menuBar()->findChildren<QAction *>())
            if (a->text() == QString::fromUtf8(caption)) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no menu item " << caption;
    }

    // The lines of every page as "first+count" of their measures.
    static std::string Lines(const tavrino::model::ScoreView &v)
    {
        std::string out;
        for (int p = 1; p <= v.PageCount; ++p) {
            const ScorePage &page = v.PageData[std::size_t(p)];
            out += "| ";
            for (int k = 1; k <= page.LineCount; ++k)
                out += std::to_string(page.LineFirstMeasure[std::size_t(k)]) + "+" +
                       std::to_string(page.LineMeasureCount[std::size_t(k)]) + " ";
        }
        return out;
    }

    // The lines as a fresh flow of the score puts them.
    static std::string FreshLines(const ScoreForm &form)
    {
        tavrino::model::Score s = form.Score();
        tavrino::model::ScoreView v = form.View();
        tavrino::layout::LayoutPages(s, v);
        return Lines(v);
    }

    // The cursor stands in the first measure of the page shown, its top on the
    // top line of that measure's staff on the first line.
    static void ExpectCursorOnFirstMeasureOfPage(const ScoreForm &form)
    {
        const ScorePage &page = form.View().PageData[std::size_t(form.View().CurrentPage)];
        const CursorTagFields f = ParseCursorTag(form.View().CursorTag);
        EXPECT_EQ(f.Measure, page.LineFirstMeasure[1]);
        EXPECT_EQ(f.Line, 1);
        const int staff = int(f.Staff);
        const float staffTop =
            form.Score().StaffData[std::size_t(staff)].SpaceAbove * form.View().StepHeight +
            *form.View().LineStaffY.Cell(1, staff);
        EXPECT_FLOAT_EQ(form.View().CursorTop + form.View().StepHeight, staffTop);
        EXPECT_TRUE(form.bgPic()->CursorVisible());
        EXPECT_EQ(form.bgPic()->CursorRect().top(), form.View().CursorTop);
    }
};

} // namespace

TEST_F(EditCommandsTest, WideningTheCurrentMeasureReflowsTheLinesOnAnyPage)
{
    ScoreForm *form = NewScore(40);
    ASSERT_GE(form->View().PageCount, 2);
    form->Page(2)->click();
    ASSERT_EQ(form->View().CurrentPage, 2);
    for (int i = 0; i < 8; ++i) {
        Choose("현재 마디 한단위 넓히기");
        EXPECT_EQ(Lines(form->View()), FreshLines(*form)) << "after widening " << i + 1 << " times";
    }
    EXPECT_EQ(form->Score().ScoreModified, -1);
    // The narrowing item flows the lines back as well.
    Choose("현재 마디 한단위 좁히기");
    EXPECT_EQ(Lines(form->View()), FreshLines(*form));
}

TEST_F(EditCommandsTest, AfterAPageChangeTheCursorStandsOnTheShownPage)
{
    ScoreForm *form = NewScore(40);
    ASSERT_GE(form->View().PageCount, 2);
    form->Page(2)->click();
    ASSERT_EQ(form->View().CurrentPage, 2);
    ExpectCursorOnFirstMeasureOfPage(*form);

    // "마디 삽입" now inserts before the measure the user sees.
    const int first = form->View().PageData[2].LineFirstMeasure[1];
    form->Score().MeasureData[std::size_t(first)].Tempo = 77;
    Choose("마디 삽입");
    EXPECT_EQ(form->Score().MeasureData[std::size_t(first + 1)].Tempo, 77);

    form->MoveCMD_Click(0); // first page, below the title block
    ASSERT_EQ(form->View().CurrentPage, 1);
    ExpectCursorOnFirstMeasureOfPage(*form);
    EXPECT_GT(form->View().CursorTop, form->View().TitleAreaSteps * form->View().StepHeight);
}

TEST_F(EditCommandsTest, UndoFromTheMenuRestoresAMeasureCommand)
{
    ScoreForm *form = NewScore(3);
    ASSERT_EQ(ParseCursorTag(form->View().CursorTag).Measure, 3);
    Choose("마디 삭제");
    ASSERT_EQ(form->Score().MeasureCount, 2);
    Choose("실행취소(Undo)");
    EXPECT_EQ(form->Score().MeasureCount, 3);
    EXPECT_EQ(form->Score().ScoreModified, -1);

    // Every menu command that changes the score takes its own snapshot.
    Choose("마디 추가");
    ASSERT_EQ(form->Score().MeasureCount, 4);
    Choose("실행취소(Undo)");
    EXPECT_EQ(form->Score().MeasureCount, 3);
    // One level: a second Undo changes nothing.
    Choose("실행취소(Undo)");
    EXPECT_EQ(form->Score().MeasureCount, 3);
}

TEST_F(EditCommandsTest, UndoPutsBackTheTempoTheTempoBoxChanged)
{
    ScoreForm *form = NewScore(1);
    ASSERT_EQ(form->Score().FileInfo.Tempo, 120);
    form->UpDown1()->step(+1);
    ASSERT_EQ(form->Score().FileInfo.Tempo, 121);
    Choose("실행취소(Undo)");
    EXPECT_EQ(form->Score().FileInfo.Tempo, 120);
    EXPECT_EQ(form->TempoText()->text(), QStringLiteral("120"));
    EXPECT_EQ(form->UpDown1()->value(), 120);

    // An edit after a tempo change undoes that edit only.
    form->TempoText()->setText(QStringLiteral("90"));
    form->TempoText_Change();
    ASSERT_EQ(form->Score().FileInfo.Tempo, 90);
    Choose("마디 추가");
    Choose("실행취소(Undo)");
    EXPECT_EQ(form->Score().MeasureCount, 1);
    EXPECT_EQ(form->Score().FileInfo.Tempo, 90);
    EXPECT_EQ(form->TempoText()->text(), QStringLiteral("90"));
}

TEST_F(EditCommandsTest, UndoChecksThePageButtonOfThePageItShows)
{
    ScoreForm *form = NewScore(60);
    ASSERT_GE(form->View().PageCount, 3);
    form->Page(3)->click();
    ASSERT_EQ(form->View().CurrentPage, 3);
    // Deleting the measures of the last page until the view falls back to page 2.
    for (int i = 0; i < 60 && form->View().CurrentPage == 3; ++i)
        Choose("마디 삭제");
    ASSERT_EQ(form->View().CurrentPage, 2);
    ASSERT_TRUE(form->Page(2)->isChecked());

    Choose("실행취소(Undo)");
    EXPECT_EQ(form->View().CurrentPage, 3);
    EXPECT_TRUE(form->Page(3)->isChecked());
    EXPECT_FALSE(form->Page(2)->isChecked());
    EXPECT_EQ(form->View().PageStrip.CheckedButton, 3);
}

// A high note entered with the note tool under the name over the second
// line moves that line down for the name; 실행취소 from the menu gives the
// page back as it was drawn before the note, the line where it stood.
TEST_F(EditCommandsTest, UndoFromTheMenuDrawsThePageAsBeforeTheEdit)
{
    namespace model = tavrino::model;
    StartMain();
    SetNewScoreValues(1, 10);
    ScoreForm *form = AddNewScoreWindow();
    model::Score &score = form->Score();
    model::ScoreView &view = form->View();
    score = tavrino::test::MakeScore(1, 12);
    for (int16_t m = 1; m <= 12; ++m)
        for (int i = 0; i < 3; ++i) {
            const int32_t e =
                tavrino::test::AppendNote(score, 1, m, 0.3f + 1.2f * float(i), model::SymNoteQuarter, 57);
            tavrino::test::NoteAt(score, e).Y = 2.0f; // A3, stem down
            tavrino::test::NoteAt(score, e).StemDown = 1;
        }
    render::FlowPages(score, view);
    const int16_t second = view.PageData[1].LineFirstMeasure[2];
    ASSERT_GT(second, 1);
    // From the second line on: D5s, stems up, under a name.
    for (const model::ScoreElement &e : score.ScoreData)
        if (model::ScoreNote *n = e.Measure >= second ? model::NoteOf(score, e) : nullptr) {
            n->Y = -4.0f;
            n->StemDown = 0;
        }
    tavrino::test::AppendSymbol(score, 1, second, 0.3f, model::SymChord, -9);
    score.SymbolData.back().ArgB = 4; // Cm7
    std::stable_sort(
        score.ScoreData.begin() + 1, score.ScoreData.end(),
        [](const model::ScoreElement &a, const model::ScoreElement &b) { return a.Measure < b.Measure; });
    for (int16_t m = 1; m <= 12; ++m)
        model::SortMeasureElements(score, m);
    model::SetMeasureFirstElements(score);
    render::FlowPages(score, view);
    view.CurrentPage = 1;
    form->RedrawScore();
    ASSERT_EQ(view.PageData[1].LineFirstMeasure[2], second);
    ASSERT_EQ(tavrino::layout::BandDrop(view, 1, 2, 1), 0);
    const QImage before = form->bgPic()->Image().copy();

    tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymNoteQuarter;
    const double y = tavrino::edit::StaffBandTop(score, view, 1, 2, 1) +
                     (score.StaffData[1].SpaceAbove + 10 - 15) * view.StepHeight; // C6
    const double x = tavrino::layout::MeasureContentX(score, view, 1, second, second) + 1.5 * view.XUnit;
    const QPoint at(int(std::lround(x)), int(std::lround(y)));
    QTest::mousePress(form->bgPic(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(form->bgPic(), Qt::LeftButton, {}, at);
    ASSERT_GT(tavrino::layout::BandDrop(view, 1, 2, 1), 0) << "the note moved no line";
    ASSERT_NE(form->bgPic()->Image(), before);

    Choose("실행취소(Undo)");
    EXPECT_EQ(tavrino::layout::BandDrop(view, 1, 2, 1), 0);
    EXPECT_TRUE(form->bgPic()->Image() == before);
}
