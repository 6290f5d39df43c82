// The page canvas as the user drives it: clicks, drags and pointer moves on
// a real score window, with message boxes answered by a recorder.
#include "common/CanvasDriving.h"
#include "common/GlyphInk.h"
#include "common/MidiFileNotes.h"
#include "common/ScoreFixtures.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/ScoreFile.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackState.h"
#include "render/ElementInk.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"
#include "render/RiseFlow.h"
#include "scorewin/ScoreWindowFixture.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/FileDialogHook.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <optional>
#include <set>

using namespace scorewintest;
using namespace tavrino;
using shell::ScoreForm;

namespace {

class CanvasEditingTest : public test::CanvasTest<ScoreWindowTest>
{
};

// Dark pixels the canvas shows where its page image is blank: what is drawn
// on the screen only (the input cursor and the staff marker are not dark).
int ScreenOnlyInk(ScoreForm &form)
{
    const QImage shown = form.bgPic()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage &page = form.bgPic()->Image();
    int n = 0;
    for (int y = 0; y < std::min(shown.height(), page.height()); ++y)
        for (int x = 0; x < std::min(shown.width(), page.width()); ++x)
            n += qGray(shown.pixel(x, y)) < 96 && qGray(page.pixel(x, y)) > 224;
    return n;
}

int NoteCount(const model::Score &score)
{
    int notes = 0;
    for (const model::ScoreElement &e : score.ScoreData)
        notes += e.Kind == model::kKindNote;
    return notes;
}

// The canvas point is what the user sees of the canvas there (no scroll
// bar or other widget over it).
bool ShownAt(ScoreForm &form, QPoint p)
{
    return QApplication::widgetAt(form.bgPic()->mapToGlobal(p)) == form.bgPic();
}

} // namespace

TEST_F(CanvasEditingTest, ArrowClickMovesTheInputCursorToTheStaffAndMeasure)
{
    ScoreForm *form = NewScore();
    Click(*form, At(*form, 2, 3, 1.0, -6));
    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
    const model::CursorTagFields tag = model::ParseCursorTag(form->View().CursorTag);
    EXPECT_EQ(tag.Staff, 2);
    EXPECT_EQ(tag.Measure, 3);
    EXPECT_EQ(tag.Line, 1);
    EXPECT_EQ(form->View().CurrentStaff, 2);
    EXPECT_EQ(form->View().CurrentMeasure, 3);
    EXPECT_EQ(form->GetCursorMeasure(), 3);
    EXPECT_NEAR(form->View().CursorLeft, At(*form, 2, 3, 0, 0).x() + 0.75 * form->View().XUnit, 1.0);
    // The common exit forgets the mouse-down.
    EXPECT_EQ(form->Document().Drag().DownX, -1.0f);
    EXPECT_EQ(form->Document().Drag().DownY, -1.0f);
    // The staff frame stands on staff 2's band.
    EXPECT_FLOAT_EQ(form->View().StaffShapeTop, edit::StaffBandTop(form->Score(), form->View(), 1, 1, 2));
}

TEST_F(CanvasEditingTest, ClicksOutsideTheMeasuresAreRefusedWithAMessage)
{
    ScoreForm *form = NewScore();
    const model::Score before = form->Score();
    const std::string tag = form->View().CursorTag;
    // In the line header.
    const QPoint header = At(*form, 1, 1, -1.0, -6);
    Click(*form, header);
    // Left of the margin.
    Click(*form, QPoint(int(form->View().LeftMargin * form->View().XUnit) - 3, header.y()));
    EXPECT_EQ(Said(), QStringList({QStringLiteral("작성의 범위를 넘어섰습니다"),
                                   QStringLiteral("작성 범위를 벗어났습니다")}));
    test::ExpectSameRecords(form->Score(), before);
    EXPECT_EQ(form->View().CursorTag, tag);
    EXPECT_EQ(form->Score().ScoreModified, 0);
}

// A staff's band reaches far above it where the staff keeps much room above
// (over a title or a wide gap), farther than a tool places anything: a click
// there is refused as any click outside the writing area, not dropped without
// a word. Within reach the tool still takes it.
TEST_F(CanvasEditingTest, AClickBeyondWhatAToolReachesIsRefusedWithAMessage)
{
    for (const model::SymbolCode tool : {model::SymTextTool, model::SymNoteQuarter}) {
        SCOPED_TRACE(tool);
        ScoreForm *form = NewScore();
        form->Score().StaffData[1].SpaceAbove = 70;
        Reflow(*form);
        shell::ThePaletteState().CurrentInputSymbol = tool;
        const model::Score before = form->Score();
        const qsizetype said = Said().size();
        Click(*form, At(*form, 1, 1, 1.0, -70));
        EXPECT_EQ(Said().mid(said), QStringList{QStringLiteral("작성 범위를 벗어났습니다")});
        EXPECT_FALSE(form->TextBox() && form->TextBox()->isVisible());
        test::ExpectSameRecords(form->Score(), before);
        Click(*form, At(*form, 1, 1, 1.0, -40));
        EXPECT_EQ(Said().size(), said + 1) << Said().join(u'|').toStdString();
    }
}

TEST_F(CanvasEditingTest, ArmingFlagSwallowsOneReleaseWithoutAPress)
{
    ScoreForm *form = NewScore();
    const std::string tag = form->View().CursorTag;
    const QPoint p = At(*form, 2, 3, 1.0, -6);
    form->View().MouseFlag = false;
    form->bgPic_MouseUp(1, 0, float(p.x()), float(p.y()));
    EXPECT_TRUE(form->View().MouseFlag);
    EXPECT_EQ(form->View().CursorTag, tag);
    // A whole click on the canvas after a file was opened is the user's own.
    form->View().MouseFlag = false;
    Click(*form, p);
    EXPECT_EQ(model::GetCursorMeasure(form->View().CursorTag), 3);
}

TEST_F(CanvasEditingTest, RubberBandSelectsTheNotesOfOneStaff)
{
    ScoreForm *form = NewScore();
    const int32_t a = test::AppendNote(form->Score(), 1, 2, 1.0f);
    const int32_t b = test::AppendNote(form->Score(), 1, 3, 1.0f);
    const int32_t c = test::AppendNote(form->Score(), 2, 2, 1.0f);
    for (int32_t i : {a, b, c})
        form->Score().NoteData[std::size_t(form->Score().ScoreData[std::size_t(i)].NoteIndex)].Y = -6;
    Reflow(*form);
    const std::string tag = form->View().CursorTag;
    Drag(*form, At(*form, 1, 2, 0.5, -9), At(*form, 1, 3, 2.0, -3));
    int selected = 0;
    for (std::size_t i = 1; i < form->Score().ScoreData.size(); ++i) {
        const model::ScoreElement &e = form->Score().ScoreData[i];
        if (e.Mark == model::kMarkSelected) {
            ++selected;
            EXPECT_EQ(e.Staff, 1);
        }
    }
    EXPECT_EQ(selected, 2);
    // A drag is not a click: the cursor stays; the band is gone.
    EXPECT_EQ(form->View().CursorTag, tag);
    EXPECT_FALSE(form->bgPic()->Band());
    // A plain click keeps the selection; a band over empty space clears it.
    Click(*form, At(*form, 1, 5, 1.0, -6));
    int kept = 0;
    for (std::size_t i = 1; i < form->Score().ScoreData.size(); ++i)
        kept += form->Score().ScoreData[i].Mark == model::kMarkSelected;
    EXPECT_EQ(kept, 2);
    Drag(*form, At(*form, 1, 5, 0.5, -9), At(*form, 1, 5, 3.0, -3));
    for (std::size_t i = 1; i < form->Score().ScoreData.size(); ++i)
        EXPECT_EQ(form->Score().ScoreData[i].Mark, model::kMarkNone);
}

// Boxes the user drags over a line: to the line's right end, where its last
// measure is drawn stretched, and on past the staff's end; from above the
// page's first line over a text printed above the staff, down and up. Each
// selects what it covers on its staff, and the selection there was (a note
// on line 2) goes; nothing is said.
TEST_F(CanvasEditingTest, BoxesToTheLineEndAndFromAboveTheStaffSelectWhatTheyCover)
{
    ScoreForm *form = NewScore();
    model::Score &score = form->Score();
    const int16_t lineLast = int16_t(form->View().PageData[1].LineMeasureCount[1]);
    // Appended as the editor enters them, each into its place in the list.
    const auto note = [&](int16_t staff, int16_t measure, float x) {
        const int32_t i = test::AppendNote(score, staff, measure, x);
        score.NoteData.back().Y = -6;
        model::PlaceElementInOrder(score, i);
    };
    for (int16_t m = 1; m <= lineLast; ++m)
        note(1, m, m == lineLast ? 3.5f : 1.0f);
    note(1, int16_t(lineLast + 1), 1.0f); // on line 2
    note(2, 2, 1.0f);
    model::PlaceElementInOrder(score, test::AppendText(score, 1, 2, "Allegro"));
    score.StringData.back().Y = -30; // printed above the staff
    Reflow(*form);
    const auto find = [&](int16_t staff, int16_t measure, uint8_t kind) {
        for (int32_t i = 1; i <= model::UpperBound(score.ScoreData); ++i) {
            const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
            if (e.Staff == staff && e.Measure == measure && e.Kind == kind)
                return i;
        }
        return 0;
    };
    std::set<int32_t> allOfLine1;
    for (int16_t m = 1; m <= lineLast; ++m)
        allOfLine1.insert(find(1, m, model::kKindNote));
    const std::set<int32_t> textAndBar2{find(1, 2, model::kKindText), find(1, 2, model::kKindNote)};

    const float width = float(form->bgPic()->width());
    const QPoint lineStart = At(*form, 1, 1, -0.5, -9);
    const int below = At(*form, 1, 1, 0, -3).y();
    const int titleArea = int(edit::PageTop(form->View(), 1)) - 4;
    const QPoint textAt = At(*form, 1, 2, 0.0, -30);
    ASSERT_LT(textAt.y(), edit::PageTop(form->View(), 1)) << "the text stands above the first line";
    ASSERT_GT(textAt.y(), titleArea - 100);
    struct Box
    {
        const char *name;
        QPoint from, to;
        std::set<int32_t> selected;
    };
    const std::vector<Box> boxes{
        {"to the line's right end", lineStart, QPoint(int(width) - 2, below), allOfLine1},
        {"past the staff's end", lineStart, QPoint(int(width) + 40, below), allOfLine1},
        {"from above the first line", QPoint(At(*form, 1, 2, -0.5, 0).x(), textAt.y() - 12),
         At(*form, 1, 2, 2.0, -3), textAndBar2},
        {"up to above the first line", At(*form, 1, 2, 2.0, -3),
         QPoint(At(*form, 1, 2, -0.5, 0).x(), textAt.y() - 12), textAndBar2},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.name);
        score.ScoreData[std::size_t(find(1, int16_t(lineLast + 1), model::kKindNote))].Mark =
            model::kMarkSelected;
        form->View().SelectionCount = 1;
        Drag(*form, b.from, b.to);
        std::set<int32_t> selected;
        for (int32_t i = 1; i <= model::UpperBound(score.ScoreData); ++i)
            if (score.ScoreData[std::size_t(i)].Mark == model::kMarkSelected)
                selected.insert(i);
        EXPECT_EQ(selected, b.selected);
    }
    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
}

TEST_F(CanvasEditingTest, BandFollowsThePointerWhileTheButtonIsHeld)
{
    ScoreForm *form = NewScore();
    const QPoint from = At(*form, 1, 2, 0.5, -9);
    const QPoint to = At(*form, 1, 3, 2.0, -3);
    QTest::mousePress(form->bgPic(), Qt::LeftButton, {}, from);
    Move(*form, to, Qt::LeftButton);
    ASSERT_TRUE(form->bgPic()->Band());
    EXPECT_EQ(form->bgPic()->Band()->toRect(), QRect(from, to).normalized().adjusted(0, 0, -1, -1));
    QTest::mouseRelease(form->bgPic(), Qt::LeftButton, {}, to);
    // After the mouse-up the drag start is gone: no band.
    Move(*form, from, Qt::LeftButton);
    EXPECT_FALSE(form->bgPic()->Band());
}

TEST_F(CanvasEditingTest, BoundaryDragWidensTheMeasureMarksTheScoreAndUndoes)
{
    ScoreForm *form = NewScore();
    Click(*form, At(*form, 1, 4, 1.0, -6)); // the cursor in measure 4
    const float cursorInMeasure =
        form->View().CursorLeft - layout::CalcMeasurePos(form->Score(), form->View(), 4);
    const QPoint barline = At(*form, 1, 2, 4.0, -6); // right barline of measure 2
    // Hovering shows the move pointer and its tip.
    Move(*form, barline, Qt::NoButton);
    EXPECT_EQ(form->Document().CanvasPointer().MousePointer, edit::kMovePointer);
    EXPECT_EQ(form->bgPic()->toolTip(), QStringLiteral("마디를 넓히거나 좁힐수 있습니다"));
    Drag(*form, barline, barline + QPoint(6, 0));
    EXPECT_FLOAT_EQ(form->Score().MeasureData[2].Width, 5.0f);
    EXPECT_FLOAT_EQ(form->Score().MeasureData[3].Width, 4.0f);
    EXPECT_EQ(form->Score().ScoreModified, -1);
    EXPECT_EQ(form->Document().Drag().BoundaryDirection, 0);
    EXPECT_TRUE(Said().isEmpty());
    // The cursor moved right with its measure.
    EXPECT_FLOAT_EQ(form->View().CursorLeft - layout::CalcMeasurePos(form->Score(), form->View(), 4),
                    cursorInMeasure);
    EXPECT_EQ(model::GetCursorMeasure(form->View().CursorTag), 4);
    form->Undo();
    EXPECT_FLOAT_EQ(form->Score().MeasureData[2].Width, 4.0f);
    EXPECT_FLOAT_EQ(form->View().CursorLeft - layout::CalcMeasurePos(form->Score(), form->View(), 4),
                    cursorInMeasure);
}

TEST_F(CanvasEditingTest, NoteJustLeftOfANoteMakesRoomAndUndoesInOneStep)
{
    ScoreForm *form = NewScore();
    tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymNoteWhole;
    const QPoint p = At(*form, 1, 2, 2.0, -6);
    const double quarter = 0.25 * form->View().XUnit;
    const double snapX = std::nearbyint(p.x() / quarter) * quarter;
    const float insertX = float((snapX + model::SymbolTable(model::SymNoteWhole).OffsetX - 8 -
                                 layout::CalcMeasurePos(form->Score(), form->View(), 2)) /
                                form->View().XUnit);
    test::AppendNote(form->Score(), 1, 2, insertX + 0.1f);
    test::AppendNote(form->Score(), 1, 2, insertX + 2.0f);
    test::AppendNote(form->Score(), 1, 3, insertX + 0.1f); // another measure
    Reflow(*form);
    auto xOf = [&](int code_x) {
        for (std::size_t i = 1; i < form->Score().ScoreData.size(); ++i)
            if (form->Score().ScoreData[i].Kind == model::kKindNote &&
                std::abs(form->Score().ScoreData[i].X - (insertX + code_x / 10.0f)) < 0.01f)
                return true;
        return false;
    };
    const std::size_t before = form->Score().ScoreData.size();
    Click(*form, p);
    EXPECT_TRUE(xOf(6));  // 0.1 -> 0.6
    EXPECT_TRUE(xOf(25)); // 2.0 -> 2.5
    EXPECT_TRUE(xOf(1));  // measure 3 untouched
    EXPECT_TRUE(xOf(0));  // the new note
    EXPECT_EQ(form->Score().ScoreData.size(), before + 1);
    EXPECT_EQ(form->Score().ScoreModified, -1);
    // The room and the note are one edit: one Undo takes both back.
    form->Undo();
    EXPECT_EQ(form->Score().ScoreData.size(), before);
    EXPECT_TRUE(xOf(20));
    EXPECT_FALSE(xOf(6));
    EXPECT_FALSE(xOf(25));
}

TEST_F(CanvasEditingTest, ErrorsOfTheHandlerGoToTheMessageLog)
{
    ScoreForm *form = NewScore();
    // A note element that names no note record, in the measure clicked.
    const int32_t bad = test::AppendNote(form->Score(), 1, 2, 0.0f);
    form->Score().ScoreData[std::size_t(bad)].NoteIndex = 999;
    Reflow(*form);
    tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymNoteQuarter;
    Click(*form, At(*form, 1, 2, 2.0, -6));
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral(" 오류-1,"))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(log.count(QStringLiteral("\r\n")), 1);
    EXPECT_EQ(form->Document().Drag().DownX, -1.0f);
    EXPECT_EQ(form->Document().Drag().DownY, -1.0f);
}

TEST_F(CanvasEditingTest, StaffMarkerBlinksEveryHalfSecond)
{
    ScoreForm *form = NewScore();
    EXPECT_EQ(form->Timer1()->interval(), 500);
    EXPECT_TRUE(form->Timer1()->isActive());
    const bool shown = form->bgPic()->StaffPosShown();
    form->Timer1_Timer();
    EXPECT_NE(form->bgPic()->StaffPosShown(), shown);
    form->Timer1_Timer();
    EXPECT_EQ(form->bgPic()->StaffPosShown(), shown);
    // The text tool hides the cursor and stops the blink; the arrow brings both back.
    tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymTextTool;
    Move(*form, At(*form, 1, 2, 1.0, -6), Qt::NoButton);
    EXPECT_FALSE(form->Timer1()->isActive());
    EXPECT_FALSE(form->bgPic()->CursorVisible());
    tavrino::shell::ThePaletteState().CurrentInputSymbol = -1;
    Move(*form, At(*form, 1, 2, 1.0, -6), Qt::NoButton);
    EXPECT_TRUE(form->Timer1()->isActive());
    EXPECT_TRUE(form->bgPic()->CursorVisible());
}

// The arrow keys show the chosen note at the input cursor, where Enter
// would enter it. That ghost is no note of the score: it goes with the
// tool, with the keyboard (a dialog, the Save As of a new user's first
// song) and with every redraw of the page, and a saved file never holds it.
TEST_F(CanvasEditingTest, ArrowKeysGhostLastsOnlyWhileItsToolHasTheKeyboard)
{
    QLineEdit dialog; // stands in for a dialog that takes the keyboard
    const auto takeKeyboard = [&dialog] {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.setFocus();
    };
    struct Way
    {
        const char *name;
        std::function<void(ScoreForm &)> end;
    };
    const std::vector<Way> ways{
        {"the arrow tool chosen", [](ScoreForm &) { shell::ThePaletteState().CurrentInputSymbol = -1; }},
        {"the page drawn again", [](ScoreForm &f) { f.RedrawScore(); }},
        {"a dialog took the keyboard", [&](ScoreForm &) { takeKeyboard(); }},
        {"saved under a new name",
         [&](ScoreForm &f) {
             tavrino::shell::SetFileDialogHook([&](const tavrino::shell::FileDialogRequest &) {
                 takeKeyboard();
                 return Path(QStringLiteral("first.tavr"));
             });
             f.CallOperation(QStringLiteral("파일명"), {});
             f.CallOperation(QStringLiteral("SaveFile"), {});
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        ScoreForm *form = NewScore();
        QApplication::setActiveWindow(form->window());
        form->bgPic()->setFocus();
        ASSERT_TRUE(form->bgPic()->hasFocus());
        shell::ThePaletteState().CurrentInputSymbol = model::SymNoteQuarter;
        Click(*form, At(*form, 1, 2, 1.5, -4));
        ASSERT_EQ(form->Score().ScoreModified, -1) << "the click entered its note";
        const int pageInk = ScreenOnlyInk(*form);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(form->bgPic(), Qt::Key_Right);
        ASSERT_GT(ScreenOnlyInk(*form), pageInk) << "the ghost shows at the input cursor";

        way.end(*form);
        EXPECT_EQ(ScreenOnlyInk(*form), 0);
        // The keyboard back on the canvas brings no ghost back by itself.
        QApplication::setActiveWindow(form->window());
        form->bgPic()->setFocus();
        EXPECT_EQ(ScreenOnlyInk(*form), 0);

        int notes = 0;
        for (const model::ScoreElement &e : form->Score().ScoreData)
            notes += e.Kind == model::kKindNote;
        EXPECT_EQ(notes, 1);
        delete form->parentWidget();
        dialog.hide();
    }
    model::Score saved;
    ASSERT_TRUE(model::ReadScoreFile(Path(QStringLiteral("first.tavr")).toStdString(), saved).Ok());
    int notes = 0;
    for (const model::ScoreElement &e : saved.ScoreData)
        notes += e.Kind == model::kKindNote;
    EXPECT_EQ(notes, 1);
}

// A new user's quarter-note ghost, moved right along a staff in steps of 30
// pixels and on off the page, then the arrow chosen on the palette and the
// pointer moved across the page, then a Save As: the window shows the notes
// the file holds and no other.
TEST_F(CanvasEditingTest, PointerGhostLeftOffThePageIsGoneBeforeTheSave)
{
    ScoreForm *form = NewScore();
    QApplication::setActiveWindow(form->window());
    auto &palette = shell::ThePaletteState();
    palette.CurrentInputSymbol = model::SymNoteQuarter;
    Click(*form, At(*form, 1, 1, 1.0, -4));
    ASSERT_EQ(NoteCount(form->Score()), 1);

    QPoint p = At(*form, 1, 1, 2.0, -6);
    for (; ShownAt(*form, p + QPoint(30, 0)); p.rx() += 30)
        Hover(form->bgPic(), p);
    ASSERT_TRUE(form->bgPic()->HasOverlay()) << "the ghost stands at the pointer on the page";
    ASSERT_GT(ScreenOnlyInk(*form), 0);
    Hover(form->bgVScroll(), form->bgVScroll()->rect().center()); // off the page
    palette.CurrentInputSymbol = -1;
    for (int x = p.x(); x > 0; x -= 60)
        Hover(form->bgPic(), QPoint(x, At(*form, 2, 1, 0.0, -6).y()));
    shell::SetFileDialogHook(
        [this](const shell::FileDialogRequest &) { return Path(QStringLiteral("hymn.tavr")); });
    form->CallOperation(QStringLiteral("파일명"), {});
    form->CallOperation(QStringLiteral("SaveFile"), {});

    EXPECT_FALSE(form->bgPic()->HasOverlay());
    EXPECT_EQ(ScreenOnlyInk(*form), 0);
    model::Score saved;
    ASSERT_TRUE(model::ReadScoreFile(Path(QStringLiteral("hymn.tavr")).toStdString(), saved).Ok());
    EXPECT_EQ(NoteCount(saved), 1);
    EXPECT_EQ(NoteCount(form->Score()), 1);
}

// The pointer's ghost stands only at the pointer, over the page of the
// active window, for the tool chosen: each way of ending one of these
// takes it off the screen at once, and the pointer back on the page brings
// it back.
TEST_F(CanvasEditingTest, PointerGhostGoesWithThePointerTheToolAndTheWindow)
{
    QLineEdit other; // another window of the program
    struct Way
    {
        const char *name;
        std::function<void(ScoreForm &, QPoint)> end;
    };
    const std::vector<Way> ways{
        {"the pointer left the canvas",
         [](ScoreForm &f, QPoint) { Hover(f.bgVScroll(), f.bgVScroll()->rect().center()); }},
        {"another tool chosen on the palette",
         [](ScoreForm &f, QPoint) {
             shell::ThePaletteState().CurrentInputSymbol = model::SymNoteEighth;
             f.Timer1_Timer();
         }},
        {"the arrow chosen and the pointer moved on",
         [](ScoreForm &f, QPoint at) {
             shell::ThePaletteState().CurrentInputSymbol = -1;
             Hover(f.bgPic(), at + QPoint(-40, 8));
         }},
        {"another window took over",
         [&other](ScoreForm &, QPoint) {
             other.show();
             QApplication::setActiveWindow(&other);
         }},
        {"the page scrolled under the pointer",
         [](ScoreForm &f, QPoint) { f.bgVScroll()->setValue(f.bgVScroll()->value() + 40); }},
        {"a command of the main window ran",
         [](ScoreForm &f, QPoint) { f.CallOperation(QStringLiteral("KeyInput"), {}); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        ScoreForm *form = NewScore();
        QApplication::setActiveWindow(form->window());
        shell::ThePaletteState().CurrentInputSymbol = model::SymNoteQuarter;
        const QPoint at = At(*form, 1, 2, 1.5, -4);
        Hover(form->bgVScroll(), form->bgVScroll()->rect().center());
        Hover(form->bgPic(), at);
        ASSERT_TRUE(form->bgPic()->HasOverlay());
        ASSERT_GT(ScreenOnlyInk(*form), 0);

        way.end(*form, at);
        EXPECT_FALSE(form->bgPic()->HasOverlay());
        EXPECT_EQ(ScreenOnlyInk(*form), 0);
        delete form->parentWidget();
        other.hide();
        QCoreApplication::processEvents(); // the activation that follows the hide
    }
    // Back where it left the page, the pointer shows the ghost again.
    ScoreForm *form = NewScore();
    QApplication::setActiveWindow(form->window());
    shell::ThePaletteState().CurrentInputSymbol = model::SymNoteQuarter;
    const QPoint at = At(*form, 1, 2, 1.5, -4);
    Hover(form->bgPic(), at);
    Hover(form->bgVScroll(), form->bgVScroll()->rect().center());
    Hover(form->bgPic(), at);
    EXPECT_TRUE(form->bgPic()->HasOverlay());
    EXPECT_GT(ScreenOnlyInk(*form), 0);
}

// The key-change hint stands beside the pointer from the moment it shows
// and follows it over the page, without taking the clicks meant for the page.
TEST_F(CanvasEditingTest, KeyChangeHintFollowsThePointer)
{
    ScoreForm *form = NewScore();
    QApplication::setActiveWindow(form->window());
    shell::TheChosenToolValues().KeyChangeKey = 2;
    shell::ThePaletteState().CurrentInputSymbol = model::SymTranspose;
    const QPoint first = At(*form, 1, 2, 1.0, -4);
    Hover(form->bgPic(), first);
    form->ShowKeyChangeHint();
    const auto *hint = form->findChild<QLabel *>(QStringLiteral("조옮김Label"));
    ASSERT_NE(hint, nullptr);
    for (const QPoint p : {first, At(*form, 2, 3, 2.0, -6), At(*form, 1, 4, 0.5, 0)}) {
        if (p != first)
            Hover(form->bgPic(), p);
        EXPECT_FALSE(hint->isHidden());
        EXPECT_EQ(hint->mapToGlobal(QPoint(0, 0)), form->bgPic()->mapToGlobal(p + QPoint(-50, 10)));
        EXPECT_EQ(QApplication::widgetAt(hint->mapToGlobal(QPoint(4, 4))), form->bgPic());
    }
}

// A tie dragged with the tie tool from a half C to the quarter C over the
// bar line, its ends pressed and released on the heads: the MIDI file
// sounds one C from the half's start to the quarter's end.
TEST_F(CanvasEditingTest, ATieDrawnOverTheBarLineSoundsAsOneNote)
{
    ScoreForm *form = NewScore();
    model::Score &score = form->Score();
    auto note = [&](int16_t measure, float x, int code, uint8_t key) {
        test::AppendNote(score, 1, measure, x, code, key);
        score.NoteData.back().Y = -6.0f;
        score.NoteData.back().Duration = code == model::SymNoteHalf ? 240 : 120;
    };
    note(1, 0.0f, model::SymNoteHalf, 62);
    note(1, 2.0f, model::SymNoteHalf, 60);
    note(2, 0.0f, model::SymNoteQuarter, 60);
    note(2, 1.0f, model::SymNoteQuarter, 64);
    Reflow(*form);
    tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymTie;
    Drag(*form, At(*form, 1, 1, 2.3, -7), At(*form, 1, 2, 0.3, -7));
    ASSERT_EQ(model::UpperBound(score.GraphicData), 1);
    ASSERT_EQ(score.GraphicData[1].Code, model::SymTie);

    const std::string path = dir.filePath(QStringLiteral("tie.mid")).toStdString();
    playback::ThePlaybackState().PlayingFlag = 0;
    ASSERT_TRUE(playback::SaveMidiFile(score, form->View(), path, playback::ThePlaybackState()).Ok());
    const std::vector<test::MidiNote> want = {{0, 62, 120}, {120, 60, 180}, {300, 64, 60}};
    EXPECT_EQ(test::ReadMidiNotes(path), want);
}

// A tie drawn with the tie tool between two equal notes over the bar line,
// its ends wherever the drag leaves them by the heads: level with them, well
// below or above them, each end at a height of its own, pressed past the
// first head's right edge, dragged either way, on the upper or the lower
// note of two chords. The page draws the curve from the one note's column
// to the other's, and the MIDI file sounds the two as one note, however near
// the heads the drag went.
TEST_F(CanvasEditingTest, ATieDrawnAtAnyHeightBetweenEqualNotesSoundsAsOneNote)
{
    constexpr int kC5 = -7, kD5 = -8, kE5 = -9, kF5 = -10;
    struct Case
    {
        const char *what;
        bool chords; // C5 under each E5
        int step1, step2;
        bool leftward;
        std::vector<test::MidiNote> want; // after the D5 half, which starts at 0
        double col1 = 2.7, col2 = 0.3;    // the E5 half's head spans 2.5..2.8, the quarter's 0.5..0.8
    };
    const std::vector<test::MidiNote> held = {{120, 76, 180}, {300, 77, 60}};
    const Case cases[] = {
        {"level with the heads", false, kE5, kE5, false, held},
        {"four steps below them", false, kE5 + 4, kE5 + 4, false, held},
        {"five steps above them", false, kE5 - 5, kE5 - 5, false, held},
        {"each end at its own height", false, kE5 - 3, kE5 + 3, false, held},
        {"pressed past the first head's right edge", false, kE5 + 1, kE5 + 1, false, held, 3.05, 0.35},
        {"dragged from right to left", false, kE5 + 4, kE5 + 1, true, held},
        {"above the upper notes of two chords",
         true,
         kE5 - 4,
         kE5 - 3,
         false,
         {{120, 72, 120}, {120, 76, 180}, {240, 72, 60}, {300, 77, 60}}},
        {"below the lower notes",
         true,
         kC5 + 4,
         kC5 + 5,
         true,
         {{120, 72, 180}, {120, 76, 120}, {240, 76, 60}, {300, 77, 60}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScoreForm *form = NewScore();
        model::Score &score = form->Score();
        auto note = [&](int16_t measure, float x, int code, uint8_t key, int step, bool chord = false) {
            test::AppendNote(score, 1, measure, x, code, key);
            model::ScoreNote &n = score.NoteData.back();
            n.Y = float(step);
            n.Duration = code == model::SymNoteHalf ? 240 : 120;
            if (chord) {
                n.ChordY[0] = int16_t(kC5);
                n.ChordNote[0] = {72, 100, n.Duration, 0, 0};
            }
        };
        note(1, 0.5f, model::SymNoteHalf, 74, kD5);
        note(1, 2.5f, model::SymNoteHalf, 76, kE5, c.chords);
        note(2, 0.5f, model::SymNoteQuarter, 76, kE5, c.chords);
        note(2, 1.5f, model::SymNoteQuarter, 77, kF5);
        Reflow(*form);
        tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymTie;
        const QPoint from = At(*form, 1, 1, c.col1, c.step1), to = At(*form, 1, 2, c.col2, c.step2);
        Drag(*form, c.leftward ? to : from, c.leftward ? from : to);
        ASSERT_EQ(model::UpperBound(score.GraphicData), 1);

        // The page: a curve from the first E5's column to the second's (the
        // middles of their heads).
        render::RecordingTarget page(float(form->View().CanvasWidth), float(form->View().CanvasHeight));
        render::PageSymbolsWindow window;
        model::Score drawnScore = score;
        model::ScoreView drawnView = form->View();
        render::DrawScorePage(drawnScore, drawnView, render::kRenderScreen, page, 1, window);
        const auto curve =
            std::find_if(page.Calls().begin(), page.Calls().end(),
                         [](const render::DrawCall &d) { return d.op == render::DrawCall::Op::PolyBezier; });
        ASSERT_NE(curve, page.Calls().end());
        const double column = form->View().XUnit;
        EXPECT_NEAR(curve->points.front().x, At(*form, 1, 1, 2.65, 0).x(), column / 2);
        EXPECT_NEAR(curve->points.back().x, At(*form, 1, 2, 0.65, 0).x(), column / 2);

        const std::string path = dir.filePath(QStringLiteral("tie-heights.mid")).toStdString();
        playback::ThePlaybackState().PlayingFlag = 0;
        ASSERT_TRUE(playback::SaveMidiFile(score, form->View(), path, playback::ThePlaybackState()).Ok());
        std::vector<test::MidiNote> want = {{0, 74, 120}};
        want.insert(want.end(), c.want.begin(), c.want.end());
        std::vector<test::MidiNote> got = test::ReadMidiNotes(path);
        std::sort(got.begin(), got.end(), [](const test::MidiNote &a, const test::MidiNote &b) {
            return std::tie(a.Tick, a.Key) < std::tie(b.Tick, b.Key);
        });
        EXPECT_EQ(got, want);
    }
}

// Entered with the tools as a user enters them: a sharp on C5, C5 and C4
// quarters, a C5 half, and in the next bar C5, C5, D5, C5 quarters, the half
// tied to the first C5 with the tie tool. The tied C5 is the C sharp held:
// one C#5 from the half's start over the bar line, then the bar's own C5's.
// The page keeps what it shows: no accidental in the second bar, whose
// notes keep the alteration the editor gave them.
TEST_F(CanvasEditingTest, ATieOverTheBarLineHoldsTheSharpTheNextBarDoesNotWrite)
{
    ScoreForm *form = NewScore();
    model::Score &score = form->Score();
    auto enter = [&](int code, double duration, int measure, double column, int step) {
        tavrino::shell::ThePaletteState().CurrentInputSymbol = int16_t(code);
        main.duration = duration;
        Click(*form, At(*form, 1, measure, column, step));
    };
    constexpr int kC5 = -7, kC4 = 0, kD5 = -8;
    enter(model::SymSharp, 120, 1, 0.3, kC5);
    enter(model::SymNoteQuarter, 120, 1, 0.7, kC5);
    enter(model::SymNoteQuarter, 120, 1, 1.5, kC4);
    enter(model::SymNoteHalf, 240, 1, 2.5, kC5);
    for (const auto &[column, step] : {std::pair{0.5, kC5}, {1.5, kC5}, {2.5, kD5}, {3.5, kC5}})
        enter(model::SymNoteQuarter, 120, 2, column, step);
    tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymTie;
    Drag(*form, At(*form, 1, 1, 2.5, kC5 - 1), At(*form, 1, 2, 0.5, kC5 - 1));
    ASSERT_EQ(model::UpperBound(score.GraphicData), 1);
    const model::Score entered = score;

    const std::string path = dir.filePath(QStringLiteral("held-sharp.mid")).toStdString();
    playback::ThePlaybackState().PlayingFlag = 0;
    ASSERT_TRUE(playback::SaveMidiFile(score, form->View(), path, playback::ThePlaybackState()).Ok());
    const std::vector<test::MidiNote> want = {{0, 73, 60},   {60, 60, 60},  {120, 73, 180},
                                              {300, 72, 60}, {360, 74, 60}, {420, 72, 60}};
    EXPECT_EQ(test::ReadMidiNotes(path), want);
    EXPECT_TRUE(score.NoteData == entered.NoteData);
}

// An A4 whole note in the last bar of line 1, which opens with a key change
// inside the line, tied with the tie tool to the A4 half that opens line 2:
// pressed over the key change's header just before the first A4 and
// released over line 2's header just before the second; and the A4 half
// ending the bar before tied to that whole note, released over the key
// change's header. The page draws the curve from A4 to A4 and the MIDI file
// holds one A4.
TEST_F(CanvasEditingTest, ATieWithItsEndsOverHeadersSoundsAsOneNote)
{
    constexpr int kA4 = -5;
    for (const bool intoTheKeyChange : {false, true}) {
        SCOPED_TRACE(intoTheKeyChange ? "released over the key change's header" : "from header to header");
        ScoreForm *form = NewScore();
        model::Score &score = form->Score();
        const auto &v = form->View();
        // Line 1's last bar takes the key change, its header and all.
        int16_t bar = int16_t(v.PageData[1].LineMeasureCount[1]);
        tavrino::shell::TheChosenToolValues().KeyChangeKey = 2;
        tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymTranspose;
        Click(*form, At(*form, 1, bar, 1.0, -4));
        if (v.PageData[1].LineMeasureCount[1] < bar) {
            form->Undo();
            bar = int16_t(bar - 1);
            tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymTranspose;
            Click(*form, At(*form, 1, bar, 1.0, -4));
        }
        ASSERT_EQ(v.PageData[1].LineMeasureCount[1], bar);
        const auto note = [&](int16_t measure, float x, int code, uint16_t duration) {
            const int32_t i = test::AppendNote(score, 1, measure, x, code, 69);
            score.NoteData.back().Y = float(kA4);
            score.NoteData.back().Duration = duration;
            model::PlaceElementInOrder(score, i);
        };
        note(int16_t(bar - 1), 2.25f, model::SymNoteHalf, 240);
        note(bar, 0.25f, model::SymNoteWhole, 480);
        note(int16_t(bar + 1), 0.25f, model::SymNoteHalf, 240);
        Reflow(*form);
        ASSERT_EQ(layout::FindMeasurePageLine(v, bar + 1).Line, 2);

        const double unit = v.XUnit;
        const double barLeft = layout::MeasureLeftX(score, v, 1, 1, bar);
        const double content = layout::CalcMeasurePos(score, v, bar);
        ASSERT_GT(content - barLeft, 2 * unit) << "the header's room";
        const QPoint overKeyChange(int(std::lround((barLeft + content) / 2)),
                                   At(*form, 1, bar, 0, kA4 - 1).y());
        const int16_t next = int16_t(bar + 1);
        const layout::LineOfMeasures line2(score, v, 1, next);
        const double nextContent = layout::CalcMeasurePos(score, v, next);
        const double y2 = edit::StaffBandTop(score, v, 1, 2, 1) +
                          (score.StaffData[1].SpaceAbove + 10 + kA4 - 1) * v.StepHeight;
        const QPoint overLine2(int(std::lround(std::max(line2.FirstReachX() + 1, nextContent - 12))),
                               int(std::lround(y2)));
        ASSERT_LT(overLine2.x(), nextContent);
        tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymTie;
        if (intoTheKeyChange)
            Drag(*form, At(*form, 1, bar - 1, 2.4, kA4 - 1), overKeyChange);
        else
            Drag(*form, overKeyChange, overLine2);
        ASSERT_EQ(model::UpperBound(score.GraphicData), 1);
        EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();

        const std::string path = dir.filePath(QStringLiteral("tie-headers.mid")).toStdString();
        playback::ThePlaybackState().PlayingFlag = 0;
        ASSERT_TRUE(playback::SaveMidiFile(score, v, path, playback::ThePlaybackState()).Ok());
        const std::vector<test::MidiNote> played = test::ReadMidiNotes(path);
        ASSERT_EQ(played.size(), 2u);
        EXPECT_EQ(played[0].Key, 69);
        EXPECT_EQ(played[0].Length, intoTheKeyChange ? 360 : 120);
        EXPECT_EQ(played[1].Key, 69);
        EXPECT_EQ(played[1].Length, intoTheKeyChange ? 120 : 360);
        delete form->parentWidget();
    }
}

// A bass clef opening line 2's first bar on the upper staff, which line 2's
// header draws, and a note after it. Boxes from the header's clef into the
// bar, from the bar back onto the clef, and from the clef to the time
// signature take what is drawn inside them, as a box from the left margin
// does; nothing is refused. A plain click on the clef finds no place to
// write and says so.
// A box over the first two eighths of line 2 and the chord name over the
// first, from a point above the name down past the heads: its top edge falls
// in the white over the names, which the band of the line above owns, from
// just above the name's ink to well above it. The box takes the name and
// the two eighths wherever its top falls, as from inside the name's ink.
TEST_F(CanvasEditingTest, ABoxStartingAboveALinesChordNamesTakesThemWithTheirNotes)
{
    ScoreForm *form = NewScore();
    model::Score &score = form->Score();
    const auto &v = form->View();
    const int16_t bar = v.PageData[1].LineFirstMeasure[2];
    for (int m = 1; m < bar; ++m)
        test::AppendNote(score, 1, int16_t(m), 1.0f);
    const auto eighth = [&](float x) {
        test::AppendNote(score, 1, bar, x, model::SymNoteEighth, 86);
        score.NoteData.back().Y = -15;
        score.NoteData.back().Duration = 60;
    };
    const auto name = [&](float x, int chord) {
        test::AppendSymbol(score, 1, bar, x, model::SymChord, -13.0f);
        score.SymbolData.back().ChordType = uint8_t(chord);
    };
    eighth(1.0f);
    eighth(1.625f);
    eighth(2.25f);
    name(1.0f, 38);  // Am
    name(2.25f, 22); // F
    Reflow(*form);
    render::FlowPages(score, form->View());
    form->RedrawScore();

    std::set<int32_t> wanted;
    std::optional<QRectF> around;
    double nameTop = 1e9;
    const std::vector<std::optional<QRectF>> inks = render::ScreenInkOfElements(score, form->View(), 1);
    for (int32_t i = 1; i <= model::UpperBound(score.ScoreData); ++i) {
        const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure != bar || e.Staff != 1 || e.Kind == model::kKindMeasureMarker || e.X > 2.0f)
            continue;
        ASSERT_TRUE(inks[std::size_t(i)].has_value());
        const QRectF ink = *inks[std::size_t(i)];
        wanted.insert(i);
        around = around ? around->united(ink) : ink;
        if (e.Kind == model::kKindSymbol)
            nameTop = std::min(nameTop, ink.top());
    }
    ASSERT_EQ(wanted.size(), 3u);
    const auto selected = [&] {
        std::set<int32_t> marked;
        for (int32_t i = 1; i <= model::UpperBound(score.ScoreData); ++i)
            if (score.ScoreData[std::size_t(i)].Mark == model::kMarkSelected)
                marked.insert(i);
        return marked;
    };
    const QPoint to(int(around->right()) + 3, int(around->bottom()) + 6);
    for (const int above : {-2, 1, 3, 6, 10, 16, 24}) {
        SCOPED_TRACE(above);
        const QPoint from(int(around->left()) - 3, int(std::floor(nameTop)) - above);
        if (above > 0) {
            const auto band = edit::StaffBandHolding(score, v, 1, from.y());
            ASSERT_TRUE(band.has_value());
            EXPECT_EQ(band->Line, 1) << "the top edge lies in the white the line above owns";
        }
        tavrino::shell::ThePaletteState().CurrentInputSymbol = -1;
        Drag(*form, from, to);
        EXPECT_EQ(selected(), wanted);
        EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
    }
}

TEST_F(CanvasEditingTest, ABoxFromOrToALinesHeaderTakesWhatIsDrawnInsideIt)
{
    ScoreForm *form = NewScore();
    model::Score &score = form->Score();
    const auto &v = form->View();
    const int16_t bar = v.PageData[1].LineFirstMeasure[2];
    const int32_t clef = test::AppendNote(score, 1, bar, 0.6f, model::SymClefBass, 0);
    model::PlaceElementInOrder(score, clef);
    const int32_t after = test::AppendNote(score, 1, bar, 1.0f);
    score.NoteData.back().Y = -4;
    model::PlaceElementInOrder(score, after);
    Reflow(*form);

    render::RecordingTarget frame(float(v.CanvasWidth), float(v.CanvasHeight));
    model::Score drawnScore = score;
    model::ScoreView drawnView = v;
    render::DrawPageFrame(drawnScore, drawnView, render::kRenderScreen, frame, 1);
    const double top = edit::StaffBandTop(score, v, 1, 2, 1) + score.StaffData[1].SpaceAbove * v.StepHeight;
    std::optional<QRectF> ink;
    for (const test::GlyphInk &g : test::InkOf(frame, {model::SymClefBass}))
        if (g.Ink.center().y() > top && g.Ink.center().y() < top + 8 * v.StepHeight)
            ink = g.Ink;
    ASSERT_TRUE(ink.has_value()) << "line 2's header draws the bass clef";
    const int onClef = int(ink->left()) + 2;
    const int above = int(top - 2 * v.StepHeight), below = int(top + 10 * v.StepHeight);
    const int timeSignature = int(layout::LineOfMeasures(score, v, 1, bar).FirstReachX()) - 2;
    const QPoint inBar(At(*form, 1, bar, 2.5, 0).x(), below);
    const auto selected = [&] {
        std::set<int32_t> marked;
        for (int32_t i = 1; i <= model::UpperBound(score.ScoreData); ++i)
            if (score.ScoreData[std::size_t(i)].Mark == model::kMarkSelected)
                marked.insert(i);
        return marked;
    };
    const int32_t clefNow = [&] {
        for (int32_t i = 1; i <= model::UpperBound(score.ScoreData); ++i)
            if (model::NoteOf(score, score.ScoreData[std::size_t(i)]) &&
                model::NoteOf(score, score.ScoreData[std::size_t(i)])->Code == model::SymClefBass)
                return i;
        return 0;
    }();
    const int32_t noteNow = clefNow + 1;
    ASSERT_EQ(score.ScoreData[std::size_t(noteNow)].Measure, bar);
    const struct
    {
        const char *name;
        QPoint from, to;
        std::set<int32_t> taken;
    } boxes[] = {
        {"from the clef into the bar", QPoint(onClef, above), inBar, {clefNow, noteNow}},
        {"from the bar onto the clef", inBar, QPoint(onClef, above), {clefNow, noteNow}},
        {"from the clef to the time signature",
         QPoint(onClef, above),
         QPoint(timeSignature, below),
         {clefNow}},
        {"from the left margin into the bar", QPoint(2, above), inBar, {clefNow, noteNow}},
    };
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.name);
        tavrino::shell::ThePaletteState().CurrentInputSymbol = -1;
        Drag(*form, b.from, b.to);
        EXPECT_EQ(selected(), b.taken);
        EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
    }
    Click(*form, QPoint(onClef + 2, int(top + 4 * v.StepHeight)));
    EXPECT_EQ(Said(), QStringList{QStringLiteral("작성의 범위를 넘어섰습니다")});
}
