// Notes entered from the keyboard as a user enters them: a digit for the
// value, the arrows to the place and the pitch, Enter to write. The input
// cursor belongs to its measure: when an entry widens the measure so that
// it flows to the next line or page, the cursor goes with it and the next
// entries go into it too.
#include "common/CanvasDriving.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "layout/PageStrip.h"
#include "model/CursorTag.h"
#include "model/SymbolCodes.h"
#include "scorewin/ScoreWindowFixture.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

using namespace scorewintest;
using namespace tavrino;
using shell::ScoreForm;

namespace {

class KeyboardEntryTest : public test::CanvasTest<ScoreWindowTest>
{
protected:
    ScoreForm *Keyboard(ScoreForm *form)
    {
        QApplication::setActiveWindow(form->window());
        form->bgPic()->setFocus();
        return form;
    }
    static void Press(ScoreForm &form, Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(form.bgPic(), key);
    }
    static void Type(ScoreForm &form, char c) { QTest::keyClick(form.bgPic(), c); }
    // The canvas point `cols` columns into the measure on staff 1 of a line
    // of page 1, at the staff step.
    static QPoint AtLine(const ScoreForm &form, int line, int measure, double cols, int step)
    {
        const auto &v = form.View();
        const double y = edit::StaffBandTop(form.Score(), v, 1, line, 1) +
                         (form.Score().StaffData[1].SpaceAbove + 10 + step) * v.StepHeight;
        const double x = layout::CalcMeasurePos(form.Score(), v, measure) + cols * v.XUnit;
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    }
};

struct Entered
{
    int16_t Measure = 0;
    float X = 0.0f;
    int ChordNotes = 0;
};

// The notes of staff 1, with their chord notes.
std::vector<Entered> NotesOfStaff1(const model::Score &score)
{
    std::vector<Entered> out;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        if (e.Kind != model::kKindNote || e.Staff != 1)
            continue;
        const model::ScoreNote &n = score.NoteData[std::size_t(e.NoteIndex)];
        if (n.Code != model::SymNoteQuarter)
            continue;
        int chord = 0;
        for (const int16_t y : n.ChordY)
            chord += y != model::kChordSlotEmpty;
        out.push_back({e.Measure, e.X, chord});
    }
    return out;
}

} // namespace

// The quarter notes typed into the last bar of a line (or of a page's last
// line), a column apart, widen it until it flows on; a chord note on the
// note that moved it and a note just before that one follow. With a key
// change entered first at the cursor, the bar flows on at once. Every note
// and the chord note go into that bar, the cursor stands in it on its new
// line, the page holding it is shown with the cursor in view, and nothing
// is refused.
TEST_F(KeyboardEntryTest, EntriesFollowTheirBarToTheNextLineOrPage)
{
    struct Case
    {
        const char *name;
        bool pageEnd;
        bool keyChange;
    };
    for (const Case c : {Case{"line end", false, false}, Case{"line end, key change", false, true},
                         Case{"page end", true, false}, Case{"page end, key change", true, true}}) {
        SCOPED_TRACE(c.name);
        const qsizetype saidBefore = Said().size();
        ScoreForm *form = Keyboard(NewScore());
        model::Score &score = form->Score();
        if (c.pageEnd) {
            score = test::MakeScore(2, 60);
            Reflow(*form);
            ASSERT_GE(form->View().PageCount, 2);
        }
        // The bar that closes line 1, or page 1's last line.
        const model::ScorePage &page1 = form->View().PageData[1];
        const int line = c.pageEnd ? page1.LineCount : 1;
        const int16_t bar = int16_t(page1.LineFirstMeasure[std::size_t(line)] +
                                    page1.LineMeasureCount[std::size_t(line)] - 1);
        const layout::PageLine before = layout::FindMeasurePageLine(form->View(), bar);
        const auto flowed = [&] { return layout::FindMeasurePageLine(form->View(), bar) != before; };
        // The user scrolled down to the page's last line to work there.
        form->findChild<QScrollBar *>(QStringLiteral("bgVScroll"))->setValue(100000);

        Click(*form, AtLine(*form, line, bar, 0.5, -4)); // the arrow puts the cursor there
        if (c.keyChange) {
            shell::TheChosenToolValues().KeyChangeKey = 2;
            shell::ThePaletteState().CurrentInputSymbol = model::SymTranspose;
            Press(*form, Qt::Key_Return);
        }
        Type(*form, '3');
        int enters = 0;
        for (; enters < 12 && (enters < 2 || !flowed()); ++enters) {
            if (enters > 0)
                Press(*form, Qt::Key_Right, 4);
            Press(*form, Qt::Key_Return);
        }
        ASSERT_TRUE(flowed());
        Press(*form, Qt::Key_Up, 2); // a third higher on the last note
        Press(*form, Qt::Key_Return);
        Press(*form, Qt::Key_Down, 2); // a note half a column before it
        Press(*form, Qt::Key_Left, 2);
        Press(*form, Qt::Key_Return);
        ++enters;

        EXPECT_TRUE(Said().mid(saidBefore).isEmpty()) << Said().mid(saidBefore).join(u'|').toStdString();
        std::vector<Entered> notes = NotesOfStaff1(score);
        EXPECT_EQ(int(notes.size()), enters);
        std::sort(notes.begin(), notes.end(), [](const Entered &a, const Entered &b) { return a.X < b.X; });
        for (const Entered &n : notes) {
            EXPECT_EQ(n.Measure, bar) << "a note at " << n.X;
            EXPECT_EQ(n.ChordNotes, &n == &notes.back() ? 1 : 0) << "a note at " << n.X;
        }

        // The cursor stands in the bar, on the line and page that hold it.
        const layout::PageLine now = layout::FindMeasurePageLine(form->View(), bar);
        EXPECT_EQ(now.Page, c.pageEnd ? 2 : 1);
        const auto &v = form->View();
        EXPECT_EQ(v.CurrentPage, now.Page);
        const model::CursorTagFields tag = model::ParseCursorTag(v.CursorTag);
        EXPECT_EQ(tag.Measure, bar);
        EXPECT_EQ(tag.Line, now.Line);
        const double barLeft = layout::CalcMeasurePos(score, v, bar);
        EXPECT_GE(v.CursorLeft, barLeft);
        EXPECT_LE(v.CursorLeft, barLeft + layout::DrawnMeasureWidth(score, v, bar) * v.XUnit);
        EXPECT_FLOAT_EQ(v.StaffShapeTop, edit::StaffBandTop(score, v, now.Page, now.Line, 1));
        // The page strip shows that page checked, and the cursor is in view.
        EXPECT_EQ(layout::PageOfButton(v, v.PageStrip.CheckedButton), now.Page);
        const QRect shown = form->bgPic()->visibleRegion().boundingRect();
        EXPECT_TRUE(shown.contains(QPoint(int(v.CursorLeft), int(v.StaffShapeTop + v.StaffShapeHeight / 2))))
            << "shown " << shown.top() << ".." << shown.bottom() << ", cursor band at " << v.StaffShapeTop;
        delete form->parentWidget();
    }
}

// A key change inside a line draws its header at the start of its bar, and
// a note typed there moves the bar's content right of the header. The
// cursor moves with the content, so the next notes typed a little to the
// left are entered, not lost; typed left of where the content now begins,
// a note takes the bar's first place, a quarter column past the header's
// room.
TEST_F(KeyboardEntryTest, EntriesBesideAKeyChangeInsideTheLineAreNotLost)
{
    ScoreForm *form = Keyboard(NewScore());
    shell::TheChosenToolValues().KeyChangeKey = 2;
    shell::ThePaletteState().CurrentInputSymbol = model::SymTranspose;
    Click(*form, At(*form, 1, 3, 1.0, -4));
    ASSERT_EQ(layout::FindMeasurePageLine(form->View(), 3).Line, 1) << "the change stands inside the line";
    Click(*form, At(*form, 1, 3, 1.5, -4)); // the arrow again
    Type(*form, '3');
    Press(*form, Qt::Key_Return);
    for (int i = 0; i < 2; ++i) {
        Press(*form, Qt::Key_Left, 2);
        Press(*form, Qt::Key_Up);
        Press(*form, Qt::Key_Return);
    }
    Press(*form, Qt::Key_Left, 12);
    Press(*form, Qt::Key_Up);
    Press(*form, Qt::Key_Return);

    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
    int entries = 0;
    bool atFirstPlace = false;
    for (const Entered &n : NotesOfStaff1(form->Score())) {
        EXPECT_EQ(n.Measure, 3);
        entries += 1 + n.ChordNotes;
        EXPECT_GE(n.X, 0.25f) << "none before the first place";
        atFirstPlace = atFirstPlace || n.X == 0.25f;
    }
    EXPECT_EQ(entries, 4);
    EXPECT_TRUE(atFirstPlace);
}

// Undoing the note that moved the bar to the next line brings the bar back,
// and the cursor with it: the next note goes into the bar on its old line.
TEST_F(KeyboardEntryTest, UndoBringsTheCursorBackWithItsBar)
{
    ScoreForm *form = Keyboard(NewScore());
    const int16_t bar = int16_t(form->View().PageData[1].LineMeasureCount[1]);
    Click(*form, At(*form, 1, bar, 0.5, -4));
    Type(*form, '3');
    for (int i = 0; i < 12 && layout::FindMeasurePageLine(form->View(), bar).Line == 1; ++i) {
        if (i > 0)
            Press(*form, Qt::Key_Right, 4);
        Press(*form, Qt::Key_Return);
    }
    ASSERT_EQ(layout::FindMeasurePageLine(form->View(), bar).Line, 2);
    ASSERT_EQ(model::ParseCursorTag(form->View().CursorTag).Line, 2);

    form->CallOperation(QStringLiteral("Undo"), {});
    ASSERT_EQ(layout::FindMeasurePageLine(form->View(), bar).Line, 1);
    const auto &v = form->View();
    EXPECT_EQ(model::ParseCursorTag(v.CursorTag).Line, 1);
    EXPECT_FLOAT_EQ(v.StaffShapeTop, edit::StaffBandTop(form->Score(), v, 1, 1, 1));
    const std::size_t before = NotesOfStaff1(form->Score()).size();
    Press(*form, Qt::Key_Left, 2);
    Press(*form, Qt::Key_Return);
    const std::vector<Entered> notes = NotesOfStaff1(form->Score());
    ASSERT_EQ(notes.size(), before + 1);
    for (const Entered &n : notes)
        EXPECT_EQ(n.Measure, bar);
    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
}
