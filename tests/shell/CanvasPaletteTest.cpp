// The page canvas with the main window's palette and note boxes: the dot
// and arrow keys, the velocity box and the length box follow what the
// canvas does with them.
#include "ShellFixture.h"
#include "common/CanvasDriving.h"
#include "common/ScoreFixtures.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "shell/PaletteBar.h"
#include "uibase/PaletteState.h"

#include <QMouseEvent>
#include <QTest>
#include <QTimer>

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
