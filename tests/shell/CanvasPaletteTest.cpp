// The page canvas with the main window's palette and note boxes: the dot
// and arrow keys, the velocity box and the length box follow what the
// canvas does with them.
#include "ShellFixture.h"
#include "common/CanvasDriving.h"
#include "common/ScoreFixtures.h"
#include "dialogs/ControlEffectForm.h"
#include "dialogs/FastSymbolForm.h"
#include "dialogs/KeyChangeForm.h"
#include "dialogs/RepeatForm.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "shell/PaletteBar.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace shelltest;
using namespace tavrino;
using shell::ScoreForm;

namespace {

class CanvasEditingTest : public test::CanvasTest<ShellTest>
{
protected:
    // The canvas score in a window of the started main window.
    ScoreForm *NewScore()
    {
        StartMain();
        return CanvasTest::NewScore();
    }
};

// A click of the user's on the canvas point as the window system delivers
// it: a menu left open would take it.
void SystemClick(ScoreForm &form, QPoint p)
{
    QWindow *window = form.window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(form.bgPic()->mapToGlobal(p)));
}

// A click on the arrow of a palette's drop-down button.
void ClickArrow(shell::PaletteBar &bar, shell::PaletteButton &button)
{
    auto *b = qobject_cast<QToolButton *>(bar.widgetForAction(button.action()));
    ASSERT_NE(b, nullptr);
    QStyleOptionToolButton option;
    option.initFrom(b);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    option.iconSize = b->iconSize();
    const QRect arrow =
        b->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, b);
    ASSERT_TRUE(arrow.isValid());
    QTest::mouseClick(b, Qt::LeftButton, {}, arrow.center());
}

} // namespace

TEST_F(CanvasEditingTest, HandToolAndDotButtonsThroughTheWindow)
{
    ScoreForm *form = NewScore();
    ASSERT_TRUE(form->CallOperation(QStringLiteral("SetMoveCursor"), {}));
    EXPECT_EQ(form->Document().CanvasPointer().MousePointer, edit::kMovePointer);
    EXPECT_EQ(form->bgPic()->cursor().shape(), Qt::SplitHCursor);
    ASSERT_TRUE(form->CallOperation(QStringLiteral("ReleaseMoveCursor"), {}));
    EXPECT_EQ(form->bgPic()->cursor().shape(), Qt::ArrowCursor);

    auto *bar = main->Toolbar1;
    ASSERT_EQ(bar->Button(23)->Key(), QStringLiteral("점"));
    ASSERT_EQ(bar->Button(24)->Key(), QStringLiteral("두점"));
    bar->SetValue(bar->Button(23), 1);
    tavrino::shell::ThePaletteState().DotMode = 1;
    form->ReleaseDotButtons();
    EXPECT_EQ(bar->Button(23)->Value(), 0);
    EXPECT_EQ(tavrino::shell::ThePaletteState().DotMode, 0);
}

TEST_F(CanvasEditingTest, ArrowWithoutItsKeyPressesTheSeventhButton)
{
    ScoreForm *form = NewScore();
    tavrino::shell::ThePaletteState().CurrentInputSymbol = tavrino::model::SymNoteQuarter;
    tavrino::shell::PaletteBar *bar = main->Toolbar1;
    bar->Button(9)->SetKey(QStringLiteral("renamed"));
    form->ArrowPress();
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, -1);
    EXPECT_EQ(bar->Button(7)->Value(), 1);
}

TEST_F(CanvasEditingTest, NoteColourViewShowsTheEnteredNoteInItsVelocityColourUntilTheNextRedraw)
{
    ScoreForm *form = NewScore();
    tavrino::shell::PaletteState &palette = tavrino::shell::ThePaletteState();
    palette.Options.NoteColorChecked = true;
    palette.CurrentInputSymbol = model::SymNoteQuarter;
    palette.DotMode = 1;
    main->VelocityText->setText(QStringLiteral("127"));
    const QRgb shade = qRgb(0, 64, 0); // velocity 127
    auto shaded = [&] {
        int n = 0;
        for (int y = 0; y < form->bgPic()->Image().height(); ++y)
            for (int x = 0; x < form->bgPic()->Image().width(); ++x)
                n += form->bgPic()->Image().pixel(x, y) == shade;
        return n;
    };
    ASSERT_EQ(shaded(), 0);
    const std::size_t before = form->Score().ScoreData.size();
    const QPoint p = At(*form, 1, 2, 1.0, -6);
    Click(*form, p);
    ASSERT_EQ(form->Score().ScoreData.size(), before + 1);
    EXPECT_GT(shaded(), 10) << "the glyph in the velocity's colour";
    // Its dot too, right of the glyph.
    const auto &v = form->View();
    const double glyphX = std::nearbyint(p.x() / (0.25 * v.XUnit)) * 0.25 * v.XUnit +
                          model::SymbolTable(model::SymNoteQuarter).OffsetX - 8;
    const double snapY = std::nearbyint(p.y() / double(v.StepHeight)) * v.StepHeight;
    EXPECT_EQ(form->bgPic()->Image().pixel(int(glyphX + 0.45 * v.XUnit), int(snapY - 0.5 * v.StepHeight)),
              shade);
    // The next page drawing shows the note as the note-colour view draws it.
    form->RedrawScore();
    EXPECT_EQ(shaded(), 0);
}

TEST_F(CanvasEditingTest, ADotLastsForOneNoteAndTheLengthBoxForgetsIt)
{
    ScoreForm *form = NewScore();
    auto press = [this](const char *key) {
        main->Toolbar1->Click(main->SearchButton(main->Toolbar1, QString::fromUtf8(key)));
    };
    // The newest note entered: its length and dots.
    auto last = [form] {
        const model::ScoreNote &n = form->Score().NoteData.back();
        return std::pair<int, int>(n.Duration, n.Dots);
    };
    const auto length = [this] { return main->DurationText->text().toStdString(); };
    auto &palette = tavrino::shell::ThePaletteState();

    // Palette: a dotted quarter, then a plain one.
    press("사분음표");
    press("점");
    ASSERT_EQ(length(), "180");
    Click(*form, At(*form, 1, 2, 1.0, -6));
    EXPECT_EQ(last(), std::make_pair(180, 1));
    EXPECT_EQ(palette.DotMode, 0);
    EXPECT_EQ(main->Toolbar1->Button(23)->Value(), 0);
    EXPECT_EQ(length(), "120");
    Click(*form, At(*form, 1, 2, 2.0, -6));
    EXPECT_EQ(last(), std::make_pair(120, 0));

    // Keys: the dot mode stays for the value key, the insertion uses it up.
    palette.DotMode = 2;
    QTest::keyClicks(form->bgPic(), QStringLiteral("4"));
    ASSERT_EQ(length(), "105");
    Click(*form, At(*form, 1, 3, 1.0, -6));
    EXPECT_EQ(last(), std::make_pair(105, 2));
    EXPECT_EQ(length(), "60");

    // A length typed after the dot stays the user's.
    press("사분음표");
    press("점");
    main->DurationText->setText(QStringLiteral("100"));
    Click(*form, At(*form, 1, 3, 2.0, -6));
    EXPECT_EQ(last(), std::make_pair(100, 1));
    EXPECT_EQ(length(), "100");

    // Released by hand the dot leaves the box as it was.
    press("사분음표");
    press("점");
    press("점");
    EXPECT_EQ(palette.DotMode, 0);
    Click(*form, At(*form, 1, 4, 1.0, -6));
    EXPECT_EQ(last(), std::make_pair(180, 0));
    EXPECT_EQ(length(), "180");
}

// Each dialog that chooses a tool, answered with OK however it was opened,
// leaves nothing between the user and the page: the one click that follows
// places what was chosen.
TEST_F(CanvasEditingTest, TheFirstClickAfterAToolDialogPlacesItsChoice)
{
    ScoreForm *form = NewScore();
    const auto glyphMp = int32_t(shell::FastSymbolForm::TagValue(shell::FastSymbolForm::Tag(5)));
    driveDialog = [](QDialog &d) {
        if (auto *f = qobject_cast<shell::FastSymbolForm *>(&d)) {
            f->Image1_Click(5); // mp
            f->Command1_Click();
        } else if (auto *r = qobject_cast<shell::RepeatForm *>(&d)) {
            r->RepeatOption_Click(1);
            r->Command1_Click();
        } else if (auto *k = qobject_cast<shell::KeyChangeForm *>(&d)) {
            k->Image1_Click(3);
            k->Command1_Click();
        } else if (auto *c = qobject_cast<shell::ControlEffectForm *>(&d)) {
            c->Command1_Click();
        }
    };
    const model::Score &score = form->Score();
    auto mpMarks = [&] {
        int n = 0;
        for (const model::ScoreSymbol &s : score.SymbolData)
            n += s.Code == model::SymDynamics && s.ArgB == glyphMp;
        return n;
    };
    auto notesOfCode = [&](int code) {
        int n = 0;
        for (std::size_t i = 1; i < score.NoteData.size(); ++i)
            n += score.NoteData[i].Code == code;
        return n;
    };
    auto endRepeats = [&] {
        int n = 0;
        for (const model::ScoreMeasure &m : score.MeasureData)
            n += m.BarType != 0 || m.SecondBarType != 0;
        return n;
    };
    QAction *dynamicsItem = nullptr;
    for (QAction *a : main->findChildren<QAction *>())
        if (a->text() == QStringLiteral("셈여림표 입력"))
            dynamicsItem = a;
    ASSERT_NE(dynamicsItem, nullptr);
    shell::PaletteButton *dynamics = main->SearchButton(main->Toolbar6, QStringLiteral("셈여림표"));
    struct Way
    {
        const char *name;
        std::function<void()> open;
        std::function<int()> placed;
        int staff, measure, step; // where the click goes
        double cols;
    };
    const std::vector<Way> ways{
        {"the dynamics button's arrow", [&] { ClickArrow(*main->Toolbar6, *dynamics); }, mpMarks, 1, 2, -12,
         1.0},
        {"the dynamics button", [&] { main->Toolbar6->Click(dynamics); }, mpMarks, 1, 2, -12, 3.0},
        {"the dynamics menu item", [&] { dynamicsItem->trigger(); }, mpMarks, 2, 2, -12, 1.0},
        {"the repeat-sign button",
         [&] { main->Toolbar3->Click(main->SearchButton(main->Toolbar3, QStringLiteral("repeat"))); },
         endRepeats, 2, 2, -6, 3.5},
        {"the key-change button",
         [&] {
             main->PropertyChangeToolbar->Click(
                 main->SearchButton(main->PropertyChangeToolbar, QStringLiteral("조옮김")));
         },
         [&] { return notesOfCode(model::SymTranspose); }, 1, 3, -6, 0.5},
        {"a controller menu item", [&] { main->mnu_control[6]->trigger(); },
         [&] { return notesOfCode(model::SymController); }, 2, 3, -12, 2.0},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        const int before = way.placed();
        bool menuLeftOpen = false;
        // The user's click once the dialog has been answered, in whatever
        // event loop then runs.
        QTimer::singleShot(0, form, [&] {
            menuLeftOpen = QApplication::activePopupWidget() != nullptr;
            SystemClick(*form, At(*form, way.staff, way.measure, way.cols, way.step));
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        way.open();
        QCoreApplication::processEvents();
        EXPECT_FALSE(menuLeftOpen);
        EXPECT_EQ(way.placed(), before + 1);
        tavrino::shell::ThePaletteState().CurrentInputSymbol = -1;
    }
}
