// The page canvas's keys as the user types them on a real score window:
// tool choice, the editing commands on release and their undo.
#include "ShellFixture.h"
#include "common/ScoreFixtures.h"
#include "edit/InputCursor.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "shell/PaletteBar.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

using namespace shelltest;
using namespace tavrino;
using shell::ScoreForm;

namespace {

class CanvasKeysTest : public ShellTest
{
protected:
    // Two treble staves of 12 measures; a quarter note at 1.0 and 2.0 of
    // measure 2 on staff 1; the canvas has the keyboard.
    ScoreForm *NewScore()
    {
        StartMain();
        SetNewScoreValues(2, 10);
        ScoreForm *form = AddNewScoreWindow();
        form->Score() = test::MakeScore(2, 12);
        test::AppendNote(form->Score(), 1, 2, 1.0f);
        test::AppendNote(form->Score(), 1, 2, 2.0f, model::SymNoteQuarter, 64);
        model::SortMeasureElements(form->Score(), 2);
        layout::LayoutPages(form->Score(), form->View());
        form->View().CurrentPage = 1;
        form->RedrawScore();
        shell::ThePaletteState().CurrentInputSymbol = -1;
        QApplication::setActiveWindow(main.get());
        form->bgPic()->setFocus();
        return form;
    }
    static void Key(ScoreForm &form, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(form.bgPic(), key, mods);
    }
    static void Release(ScoreForm &form, Qt::Key key, bool autoRepeat)
    {
        QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(form.bgPic(), &e);
    }
    static void Press(ScoreForm &form, Qt::Key key, bool autoRepeat)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(form.bgPic(), &e);
    }
    static int Elements(const ScoreForm &form) { return model::UpperBound(form.Score().ScoreData); }
    // The input cursor one column into the measure on staff 1, line 1.
    static void CursorTo(ScoreForm &form, int16_t measure, float cols)
    {
        auto &v = form.View();
        edit::PlaceInputCursor(form.Score(), v, 1, measure, cols, cols, 1);
        form.ShowInputCursor();
    }
};

} // namespace

TEST_F(CanvasKeysTest, LengthKeyChoosesTheToolWritesTheDottedLengthAndPressesItsButton)
{
    ScoreForm *form = NewScore();
    shell::ThePaletteState().DotMode = 1;
    QTest::keyClicks(form->bgPic(), QStringLiteral("6"));
    EXPECT_EQ(main->DurationText->text(), QStringLiteral("22"));
    EXPECT_EQ(shell::ThePaletteState().CurrentInputSymbol, 25);
    EXPECT_EQ(shell::ThePaletteState().DotMode, 1);
    shell::PaletteButton *b = main->SearchButton(main->Toolbar1, QStringLiteral("삼십이분음표"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Value(), 1);

    // With the text tool the characters are the text's.
    shell::ThePaletteState().CurrentInputSymbol = model::SymTextTool;
    QTest::keyClicks(form->bgPic(), QStringLiteral("3"));
    EXPECT_EQ(shell::ThePaletteState().CurrentInputSymbol, model::SymTextTool);
    EXPECT_EQ(main->DurationText->text(), QStringLiteral("22"));
}

TEST_F(CanvasKeysTest, UndoAfterEachCommandRestoresTheScoreExactly)
{
    struct Case
    {
        const char *name;
        std::function<void(ScoreForm &)> keys;
        bool copyFirst = false; // Ctrl+C before the score is kept for comparing
    };
    const Case cases[] = {
        {"delete", [](ScoreForm &f) { Key(f, Qt::Key_Delete); }},
        {"backspace", [](ScoreForm &f) { Key(f, Qt::Key_Backspace); }},
        {"shift right", [](ScoreForm &f) { Key(f, Qt::Key_Right, Qt::ShiftModifier); }},
        {"ctrl left", [](ScoreForm &f) { Key(f, Qt::Key_Left, Qt::ControlModifier); }},
        {"add measure", [](ScoreForm &f) { QTest::keyClicks(f.bgPic(), QStringLiteral("a")); }},
        {"add measure button",
         [this](ScoreForm &) {
             main->Toolbar5->Click(main->SearchButton(main->Toolbar5, QStringLiteral("마디추가")));
         }},
        {"add measure item", [this](ScoreForm &) { main->RunCommand(QStringLiteral("RelayAddMeasure")); }},
        {"paste",
         [](ScoreForm &f) {
             CursorTo(f, 5, 1.0f);
             Key(f, Qt::Key_V, Qt::ControlModifier);
         },
         true},
        {"enter with a note",
         [](ScoreForm &f) {
             CursorTo(f, 4, 1.0f);
             QTest::keyClicks(f.bgPic(), QStringLiteral("3"));
             Key(f, Qt::Key_Return);
         }},
        {"move command", [this](ScoreForm &) { main->RunCommand(QStringLiteral("mnu_Move_right_Click")); }},
    };
    for (const Case &c : cases) {
        ScoreForm *form = NewScore();
        form->Score().ScoreData[1].Mark = model::kMarkSelected;
        if (c.copyFirst)
            Key(*form, Qt::Key_C, Qt::ControlModifier);
        const model::Score before = form->Score();
        c.keys(*form);
        EXPECT_FALSE(form->Score().ScoreData == before.ScoreData &&
                     form->Score().MeasureData == before.MeasureData)
            << c.name;
        EXPECT_EQ(form->Score().ScoreModified, -1) << c.name;
        EXPECT_TRUE(form->bgPic()->hasFocus()) << c.name;
        form->Undo();
        SCOPED_TRACE(c.name);
        test::ExpectSameRecords(form->Score(), before);
        form->Score().ScoreModified = 0;
        main->mdiArea()->closeAllSubWindows();
    }
}

TEST_F(CanvasKeysTest, CtrlVPastesOnceAlthoughTheMenuHasTheSameShortcut)
{
    ScoreForm *form = NewScore();
    form->Score().ScoreData[1].Mark = model::kMarkSelected;
    Key(*form, Qt::Key_C, Qt::ControlModifier);
    CursorTo(*form, 5, 1.0f);
    const int count = Elements(*form);
    Key(*form, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Elements(*form), count + 1);
}

// A note entered, then a paste that pastes nothing: Ctrl+V or the menu's
// paste with nothing copied, Ctrl+Z or the menu's paste from another score
// with nothing copied there, a second Ctrl+V within a second of a paste.
// Undo still takes back the last edit (the note, the first paste), not the
// empty paste.
TEST_F(CanvasKeysTest, APasteThatPastesNothingLeavesTheLastEditsUndoStep)
{
    const struct
    {
        const char *what;
        std::function<void(ScoreForm &)> paste;
        bool pasteFirst = false; // the last edit is a paste of a copied note
    } cases[] = {
        {"Ctrl+V, nothing copied", [](ScoreForm &f) { Key(f, Qt::Key_V, Qt::ControlModifier); }},
        {"the menu's paste, nothing copied",
         [this](ScoreForm &) { main->RunCommand(QStringLiteral("mnu_Paste_Click")); }},
        {"Ctrl+Z, nothing copied from a score", [](ScoreForm &f) { Key(f, Qt::Key_Z, Qt::ControlModifier); }},
        {"the menu's paste between scores",
         [this](ScoreForm &) { main->RunCommand(QStringLiteral("mnu_MusicPaste_Click")); }},
        {"Ctrl+V again within a second", [](ScoreForm &f) { Key(f, Qt::Key_V, Qt::ControlModifier); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScoreForm *form = NewScore();
        if (c.pasteFirst) {
            form->Score().ScoreData[1].Mark = model::kMarkSelected;
            Key(*form, Qt::Key_C, Qt::ControlModifier);
        }
        const model::Score before = form->Score();
        if (c.pasteFirst) {
            CursorTo(*form, 5, 1.0f);
            Key(*form, Qt::Key_V, Qt::ControlModifier);
        } else {
            CursorTo(*form, 4, 1.0f);
            QTest::keyClicks(form->bgPic(), QStringLiteral("3"));
            Key(*form, Qt::Key_Return);
        }
        const model::Score edited = form->Score();
        ASSERT_NE(model::UpperBound(edited.ScoreData), model::UpperBound(before.ScoreData));
        CursorTo(*form, 6, 1.0f);
        c.paste(*form);
        test::ExpectSameRecords(form->Score(), edited);
        form->Undo();
        test::ExpectSameRecords(form->Score(), before);
        form->Score().ScoreModified = 0;
        main->mdiArea()->closeAllSubWindows();
    }
}

TEST_F(CanvasKeysTest, ArrowsMoveTheCursorOncePerReleaseAndChangeNoRecord)
{
    ScoreForm *form = NewScore();
    CursorTo(*form, 3, 1.0f);
    const float left = form->View().CursorLeft;
    Press(*form, Qt::Key_Right, false);
    Release(*form, Qt::Key_Right, true);
    Press(*form, Qt::Key_Right, true);
    Release(*form, Qt::Key_Right, true);
    Press(*form, Qt::Key_Right, true);
    EXPECT_EQ(form->View().CursorLeft, left);
    Release(*form, Qt::Key_Right, false);
    EXPECT_FLOAT_EQ(form->View().CursorLeft, left + 0.25f * form->View().XUnit);
    EXPECT_EQ(form->Score().ScoreModified, 0);
    // The pointer tracking followed the cursor into its measure.
    EXPECT_EQ(form->View().CurrentMeasure, 3);
    EXPECT_FLOAT_EQ(form->Document().Drag().LastMouseX, form->View().CursorLeft + 0.25f * form->View().XUnit);

    // A pointer move reported where the user's pointer stood is not the
    // user's: the tracking keeps following the cursor until it really moves.
    const QPointF elsewhere(layout::CalcMeasurePos(form->Score(), form->View(), 6) + 10.0f,
                            form->View().CursorTop);
    const QPoint held = QCursor::pos();
    QMouseEvent stale(QEvent::MouseMove, elsewhere, QPointF(held), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(form->bgPic(), &stale);
    EXPECT_EQ(form->View().CurrentMeasure, 3);
    QMouseEvent moved(QEvent::MouseMove, elsewhere, QPointF(held + QPoint(40, 0)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(form->bgPic(), &moved);
    EXPECT_EQ(form->View().CurrentMeasure, 6);
}

TEST_F(CanvasKeysTest, EnterAtTheInputCursorEntersWhatAClickThereEnters)
{
    ScoreForm *form = NewScore();
    const auto &v = form->View();
    // Pitch and place of the newest note.
    auto last = [form] {
        const model::ScoreNote &n = form->Score().NoteData.back();
        return std::make_pair(int(n.Key), n.X);
    };
    QTest::keyClicks(form->bgPic(), QStringLiteral("3"));
    for (int step : {-2, -3, -6, -10, -13, 0, 3}) {
        SCOPED_TRACE(step);
        const double y = edit::StaffBandTop(form->Score(), v, 1, 1, 1) +
                         (form->Score().StaffData[1].SpaceAbove + 10 + step) * v.StepHeight;
        const double x = layout::CalcMeasurePos(form->Score(), v, 5) + 1.0 * v.XUnit;
        const QPoint p(int(std::lround(x)), int(std::lround(y)));
        QTest::mouseClick(form->bgPic(), Qt::LeftButton, {}, p);
        const auto clicked = last();
        // Undo takes the note back and leaves the input cursor where the
        // click put it (the same note twice would be refused).
        form->Undo();
        Key(*form, Qt::Key_Return);
        EXPECT_EQ(last(), clicked);
        form->Undo();
    }
}

TEST_F(CanvasKeysTest, EnterRightAfterAClickRefusesTheSameNoteAndTakesNoUndoStep)
{
    ScoreForm *form = NewScore();
    const auto &v = form->View();
    QTest::keyClicks(form->bgPic(), QStringLiteral("3"));
    const double y = edit::StaffBandTop(form->Score(), v, 1, 1, 1) +
                     (form->Score().StaffData[1].SpaceAbove + 10 + 3) * v.StepHeight;
    const double x = layout::CalcMeasurePos(form->Score(), v, 5) + 1.0 * v.XUnit;
    QTest::mouseClick(form->bgPic(), Qt::LeftButton, {}, QPoint(int(std::lround(x)), int(std::lround(y))));
    ASSERT_EQ(form->Score().NoteData.size(), 4u);
    const model::ScoreNote &n = form->Score().NoteData.back();
    ASSERT_EQ(n.Key, 55);

    // One step above the clicked position Enter adds a chord note.
    Key(*form, Qt::Key_Up);
    Key(*form, Qt::Key_Return);
    EXPECT_EQ(n.ChordY[0], 2);
    EXPECT_EQ(n.ChordNote[0].Key, 57);

    // Back on the clicked position it is the same note again: refused, and
    // the refusal takes no undo step, so Undo still takes the chord note back.
    const qsizetype said = boxes.boxes().size();
    Key(*form, Qt::Key_Down);
    Key(*form, Qt::Key_Return);
    ASSERT_EQ(boxes.boxes().size(), said + 1);
    EXPECT_TRUE(boxes.boxes().back().text.startsWith(QStringLiteral("중복")));
    form->Undo();
    ASSERT_EQ(form->Score().NoteData.size(), 4u);
    EXPECT_EQ(form->Score().NoteData.back().ChordY[0], model::kChordSlotEmpty);
}

namespace {

// Presses Enter in every modal window that opens while it lives, the press
// only: the release is the test's, sent where the system sends it, to the
// canvas that has the focus again once the window has closed.
class EnterInModals
{
public:
    EnterInModals()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == pressed_)
                return;
            pressed_ = modal;
            ++modals;
            QWidget *target = modal->focusWidget() ? modal->focusWidget() : modal;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(target, &press);
        });
        timer_.start();
    }
    int modals = 0;

private:
    QTimer timer_;
    QPointer<QWidget> pressed_;
};

} // namespace

TEST_F(CanvasKeysTest, TheEnterThatEndsADialogABoxOrATextDoesNothingOnTheCanvas)
{
    struct Case
    {
        const char *name;
        // Ends with the Enter press taken by something other than the canvas.
        std::function<void(ScoreForm &)> pressElsewhere;
        int modals; // the windows the Enter closed
    };
    const QString saved = Path(QStringLiteral("saved.tavr"));
    const Case cases[] = {
        {"score information dialog",
         [this](ScoreForm &) {
             main->RunModal = [](QDialog &d) { return d.exec(); };
             main->RunCommand(QStringLiteral("mnu_fileInfo_Click"));
         },
         1},
        {"file name of save as",
         [this, saved](ScoreForm &) {
             shell::SetFileDialogHook([saved](const shell::FileDialogRequest &) { return saved; });
             main->RunCommand(QStringLiteral("mnu_saveAs_Click"));
         },
         0},
        {"refusal box",
         [](ScoreForm &f) {
             // Enter on the note just entered is refused in a box, which the
             // user closes with Enter.
             Key(f, Qt::Key_Left);
             Key(f, Qt::Key_Return);
         },
         1},
        {"focus left the canvas between press and release",
         [](ScoreForm &f) {
             Press(f, Qt::Key_Return, false);
             f.TempoText()->setFocus();
             f.bgPic()->setFocus();
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScoreForm *form = NewScore();
        const auto &v = form->View();
        // A quarter note clicked onto measure 4, the cursor moved on with the arrows.
        QTest::keyClicks(form->bgPic(), QStringLiteral("3"));
        const double y = edit::StaffBandTop(form->Score(), v, 1, 1, 1) +
                         (form->Score().StaffData[1].SpaceAbove + 10 + 3) * v.StepHeight;
        const double x = layout::CalcMeasurePos(form->Score(), v, 4) + 1.0 * v.XUnit;
        QTest::mouseClick(form->bgPic(), Qt::LeftButton, {},
                          QPoint(int(std::lround(x)), int(std::lround(y))));
        Key(*form, Qt::Key_Right);
        const int elements = Elements(*form);
        int modals = 0;
        {
            // Real boxes, which the Enter closes.
            const platform::MsgHook recorder = platform::SetMsgHook({});
            EnterInModals enter;
            c.pressElsewhere(*form);
            Release(*form, Qt::Key_Return, false);
            modals = enter.modals;
            platform::SetMsgHook(recorder);
        }
        EXPECT_EQ(modals, c.modals) << "no box came again";
        EXPECT_EQ(Elements(*form), elements) << "nothing entered at the cursor";
        shell::SetFileDialogHook({});
        form->Score().ScoreModified = 0;
        main->mdiArea()->closeAllSubWindows();
    }
}

TEST_F(CanvasKeysTest, TheEnterThatEndsATextOpensNoNewTextBox)
{
    ScoreForm *form = NewScore();
    const auto &v = form->View();
    shell::ThePaletteState().CurrentInputSymbol = model::SymTextTool;
    const double y = edit::StaffBandTop(form->Score(), v, 1, 1, 1) +
                     (form->Score().StaffData[1].SpaceAbove + 10 - 14) * v.StepHeight;
    const double x = layout::CalcMeasurePos(form->Score(), v, 3) + 1.0 * v.XUnit;
    QTest::mouseClick(form->bgPic(), Qt::LeftButton, {}, QPoint(int(std::lround(x)), int(std::lround(y))));
    QLineEdit *box = form->TextBox();
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, QStringLiteral("dolce"));
    const std::size_t texts = form->Score().StringData.size();
    QTest::keyPress(box, Qt::Key_Return);
    ASSERT_EQ(form->Score().StringData.size(), texts + 1);
    EXPECT_EQ(form->Score().StringData.back().Text, "dolce");
    Release(*form, Qt::Key_Return, false);
    EXPECT_EQ(form->TextBox(), nullptr);
    EXPECT_EQ(form->Score().StringData.size(), texts + 1);
}

TEST_F(CanvasKeysTest, CopyingLeavesTheModifiedFlagAsItWas)
{
    struct Case
    {
        const char *name;
        std::function<void(ScoreForm &)> copy;
    };
    const Case cases[] = {
        {"ctrl c", [](ScoreForm &f) { Key(f, Qt::Key_C, Qt::ControlModifier); }},
        {"ctrl g", [](ScoreForm &f) { Key(f, Qt::Key_G, Qt::ControlModifier); }},
        {"copy item", [this](ScoreForm &) { main->RunCommand(QStringLiteral("mnu_COpy_Click")); }},
        {"copy between scores item",
         [this](ScoreForm &) { main->RunCommand(QStringLiteral("mnu_MusicCOpy_Click")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int16_t modified : {int16_t(-1), int16_t(0)}) {
            ScoreForm *form = NewScore();
            form->Score().ScoreData[1].Mark = model::kMarkSelected;
            form->Score().ScoreModified = modified;
            c.copy(*form);
            EXPECT_EQ(form->Score().ScoreData[1].Mark, model::kMarkCopy);
            EXPECT_EQ(form->Score().ScoreModified, modified);
            form->Score().ScoreModified = 0;
            main->mdiArea()->closeAllSubWindows();
        }
    }
    // A saved score closes without the question after a copy.
    ScoreForm *form = NewScore();
    form->Score().ScoreData[1].Mark = model::kMarkSelected;
    form->Score().ScoreModified = 0;
    Key(*form, Qt::Key_G, Qt::ControlModifier);
    main->mdiArea()->closeAllSubWindows();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}
