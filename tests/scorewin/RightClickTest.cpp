// A right click on the page canvas of a real score window: which panel
// opens for what lies under the pointer, the font dialog for a text, and
// nothing written by the click itself.
#include "common/Controls.h"
#include "common/ScoreFixtures.h"
#include "dialogs/FontForm.h"
#include "edit/ElementAtPointer.h"
#include "edit/TextObjects.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "scorewin/PropertyPanels.h"
#include "scorewin/ScoreWindowFixture.h"
#include "uibase/PaletteState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

using namespace scorewintest;
using namespace tavrino;
using shell::ScoreForm;
using tavrino::test::Control;

namespace {

// Fixture for every right-click test. SetUp builds the score and picks the note. On and EmptyIn
// turn elements and measures into canvas points. Shown returns a panel only while Of gives one and
// it is visible, so a panel that was hidden and one that was never made both read as null.
class RightClickTest : public ScoreWindowTest
{
protected:
    // One treble staff of 8 measures: a quarter note in measure 2 (its
    // element index in `note`), a controller event in measure 3 and a text
    // in measure 5.
    void SetUp() override
    {
        // The base SetUp must run first: it fills the symbol and pitch tables, sets the temporary
        // program folder, installs the modal runner that calls driveDialog, and shows the area.
        ScoreWindowTest::SetUp();
        // This replaces the screen-based size the base SetUp chose, so the panel positions
        // asserted below do not depend on the display.
        area.resize(1600, 1200); // room for every panel where it opens
        // This has to come before AddNewScoreWindow, which hands the score-info values to the new
        // window through SetStaffInformation.
        SetNewScoreValues(1, 10);
        form = AddNewScoreWindow();
        model::Score s = test::MakeScore(1, 8);
        // Note on staff 1, measure 2, at x 1.0; after sorting, its element index is what `note`
        // holds.
        test::AppendNote(s, 1, 2, 1.0f);
        // The controller is stored as a note-kind element with value 7, which the controller
        // panel's ContText1 shows at the next right click.
        test::AppendNote(s, 1, 3, 1.0f, model::SymController, 7);
        test::AppendText(s, 1, 5, "Allegro");
        // back() is the text AppendText just added; its font and size are set here so the measure
        // below and the font dialog both see them.
        model::ScoreText &t = s.StringData.back();
        t.X = 1.0f;
        t.FontName = "굴림체";
        t.FontSize = 12.0f;
        // The text is measured unbolded, so its stored Width and Height give TextHitBox a real box
        // for On to aim at.
        const edit::TextExtent size = edit::MeasureTextOnCanvas(t.Text, t.FontName, t.FontSize, false);
        t.Width = size.Width;
        t.Height = size.Height;
        // File tempo 100 is what the measure panel shows for measure 4, whose own Tempo stays 0.
        s.FileInfo.Tempo = 100;
        // This replaces the window's whole score with raw appended data, so each measure is sorted
        // and the pages laid out before the first redraw.
        form->Score() = s;
        for (int m = 1; m <= 8; ++m)
            model::SortMeasureElements(form->Score(), int16_t(m));
        // On and EmptyIn read positions from this layout, so it must follow the sort and come
        // before any click.
        layout::LayoutPages(form->Score(), form->View());
        form->View().CurrentPage = 1;
        form->RedrawScore();
        // Cleared after setup, so any nonzero ScoreModified a test sees comes from the click or
        // command under test.
        form->Score().ScoreModified = 0;
        note = Find(model::kKindNote, 2);
        // With the note tool armed, a click that reached the placing path would add a note; the
        // first test checks the tool and the element count stay unchanged.
        shell::ThePaletteState().CurrentInputSymbol = model::SymNoteQuarter;
    }

    // Scans ScoreData from index 1 up to UpperBound inclusive and returns the first element of
    // that kind in that measure. It returns 0 when there is none, which the deletion test relies
    // on.
    int32_t Find(uint8_t kind, int16_t measure) const
    {
        for (int32_t i = 1; i <= model::UpperBound(form->Score().ScoreData); ++i) {
            const model::ScoreElement &e = form->Score().ScoreData[std::size_t(i)];
            if (e.Kind == kind && e.Measure == measure)
                return i;
        }
        return 0;
    }
    // The middle of the click box of element i's note position (a chord
    // slot's step when given), or the top-left corner of its text.
    QPoint On(int32_t i, std::optional<int16_t> step = std::nullopt) const
    {
        // v is a copy, so setting CurrentMeasure and CurrentLine for the hit box leaves the
        // window's view untouched.
        model::ScoreView v = form->View();
        const model::ScoreElement &e = form->Score().ScoreData[std::size_t(i)];
        v.CurrentMeasure = e.Measure;
        v.CurrentLine = 1;
        if (e.Kind == model::kKindText) {
            const edit::HitBox b =
                edit::TextHitBox(form->Score(), v, e, form->Score().StringData[std::size_t(e.TextIndex)]);
            // One pixel inside the text's top-left corner, so the point falls within the box
            // rather than on its edge.
            return QPoint(int(b.Left) + 1, int(b.Top) + 1);
        }
        const model::ScoreNote &n = form->Score().NoteData[std::size_t(e.NoteIndex)];
        // With a step, the hit box is taken at that chord height instead of the note's own Y. For
        // example, On(note, -8) aims at the fourth ChordY entry set in the chord test.
        const edit::HitBox b = edit::NoteHitBox(form->Score(), v, e, n, step ? float(*step) : n.Y);
        // The centre of the box, truncated to whole pixels.
        return QPoint(int((b.Left + b.Right) / 2), int((b.Top + b.Bottom) / 2));
    }
    QPoint EmptyIn(int16_t measure) const
    {
        // The measure's left edge plus 2.5 XUnit lies inside the measure. The y is 30 pixels above
        // the note in measure 2, so every measure is hit at the same height, away from the notes.
        const float x =
            layout::CalcMeasurePos(form->Score(), form->View(), measure) + 2.5f * form->View().XUnit;
        return QPoint(int(x), On(note).y() - 30);
    }
    void RightClick(QPoint p) { QTest::mouseClick(form->bgPic(), Qt::RightButton, {}, p); }
    void MoveTo(QPoint p)
    {
        // The move is built with no buttons and sent straight to the canvas, so its handler runs
        // before the next check.
        QMouseEvent e(QEvent::MouseMove, QPointF(p), form->bgPic()->mapToGlobal(QPointF(p)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form->bgPic(), &e);
    }
    template <typename Panel> Panel *Shown()
    {
        Panel *p = Panel::Of(*form, false);
        return p && p->isVisible() ? p : nullptr;
    }

    ScoreForm *form = nullptr;
    int32_t note = 0;
};

} // namespace

TEST_F(RightClickTest, OpensThePanelOfWhatLiesUnderThePointerAndWritesNothing)
{
    // Counts taken before any click, compared at the end to show the clicks added nothing and made
    // no undo step.
    const std::size_t elements = form->Score().ScoreData.size();
    const int16_t undo = form->View().UndoAvailable;

    RightClick(On(note));
    auto *notePanel = Shown<shell::NoteFrame>();
    ASSERT_NE(notePanel, nullptr);
    // -1 marks the note itself; a chord slot gives its index, as 3 in the chord test.
    EXPECT_EQ(notePanel->Slot(), -1);
    EXPECT_EQ(Control<QLineEdit>(*notePanel, "VelocityText")->text(), QStringLiteral("100"));
    EXPECT_EQ(Control<QLabel>(*notePanel, "Image1")->accessibleName(), QStringLiteral("사분음표"));
    EXPECT_FALSE(Control<QLabel>(*notePanel, "Image1")->pixmap().isNull());
    // Its corner at the box's bottom-right corner.
    const QPoint corner = On(note) + QPoint(5, 4);
    EXPECT_EQ(notePanel->pos(), corner);

    const int32_t controller = Find(model::kKindNote, 3);
    RightClick(On(controller));
    // Opening the controller panel must also hide the note panel, so only one panel shows at a
    // time.
    EXPECT_EQ(Shown<shell::NoteFrame>(), nullptr) << "the next right click puts the panel away";
    auto *controlPanel = Shown<shell::ControlFrame>();
    ASSERT_NE(controlPanel, nullptr);
    EXPECT_EQ(Control<QLineEdit>(*controlPanel, "ContText1")->text(), QStringLiteral("7"));

    // Measure 4 holds no element, so the click falls on the measure and opens the measure panel.
    RightClick(EmptyIn(4));
    EXPECT_EQ(Shown<shell::ControlFrame>(), nullptr);
    auto *measurePanel = Shown<shell::MeasureFrame>();
    ASSERT_NE(measurePanel, nullptr);
    EXPECT_EQ(Control<QLineEdit>(*measurePanel, "MeasureNoText")->text(), QStringLiteral("4"));
    EXPECT_EQ(Control<QLineEdit>(*measurePanel, "MeasureTempoText")->text(), QStringLiteral("100"));
    // The measure panel opens at the click point itself, unlike the note panel, which is set off
    // from the note's box.
    EXPECT_EQ(measurePanel->pos(), EmptyIn(4));

    // The note tool stayed chosen and placed nothing; nothing was written.
    EXPECT_EQ(shell::ThePaletteState().CurrentInputSymbol, model::SymNoteQuarter);
    EXPECT_EQ(form->Score().ScoreData.size(), elements);
    // The panel shows the file tempo 100 without writing it into the measure.
    EXPECT_EQ(form->Score().MeasureData[4].Tempo, 0);
    EXPECT_EQ(form->Score().ScoreModified, 0);
    EXPECT_EQ(form->View().UndoAvailable, undo);
    // The recorder caught no message box during the three clicks.
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(RightClickTest, APanelClosesWhenThePointerLeavesTheWritingArea)
{
    const int32_t controller = Find(model::kKindNote, 3);
    const struct
    {
        const char *what;
        QPoint at;
    } cases[] = {{"note", On(note)}, {"controller", On(controller)}, {"measure", EmptyIn(4)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RightClick(c.at);
        auto open = [this] {
            return Shown<shell::NoteFrame>() || Shown<shell::ControlFrame>() || Shown<shell::MeasureFrame>();
        };
        ASSERT_TRUE(open());
        // The panel must survive moves that stay over the measures.
        MoveTo(EmptyIn(6)); // still over the measures
        EXPECT_TRUE(open());
        // LeftMargin times XUnit is the writing area's left edge; 3 pixels to its left, at the
        // click's height, is the margin.
        MoveTo(QPoint(int(form->View().LeftMargin * form->View().XUnit) - 3, c.at.y())); // into the margin
        EXPECT_FALSE(open());
    }
    EXPECT_EQ(form->Score().ScoreModified, 0);
}

TEST_F(RightClickTest, APanelOpenedNearTheFramesEdgeIsNotCutOff)
{
    // The frame's shown part ends a little below the note.
    const QPoint at = On(note);
    // Shrinking the parent's height to 300 leaves too little room below the note for the panel.
    form->parentWidget()->resize(form->parentWidget()->width(), 300);
    // The scrollbar's top, in canvas coordinates, is the bottom of the canvas part that shows.
    const int shownBottom = form->bgHScroll()->y() - form->bgPic()->y();
    // This guard makes sure the panel's usual place under the note cannot fit, so the move-up
    // check below means something.
    ASSERT_LT(shownBottom, at.y() + 200);
    RightClick(at);
    auto *panel = Shown<shell::NoteFrame>();
    ASSERT_NE(panel, nullptr);
    EXPECT_LT(panel->y(), at.y()) << "moved up";
    // -bgPic()->y() is the top of the shown part in canvas coordinates, because a canvas scrolled
    // down sits at a negative y.
    EXPECT_GE(panel->y(), -form->bgPic()->y());
    // Taller than the shown part, its top shows; else all of it.
    EXPECT_TRUE(panel->y() == -form->bgPic()->y() || panel->geometry().bottom() < shownBottom);
}

TEST_F(RightClickTest, ChordNoteThreeTakesLengthVelocityAndTiming)
{
    model::ScoreNote &n =
        form->Score().NoteData[std::size_t(form->Score().ScoreData[std::size_t(note)].NoteIndex)];
    // The entries -2, -4, -6 and -8 fill slots 0 to 3, and 127 fills the rest, so step -8 picks
    // slot 3.
    n.ChordY = {-2, -4, -6, -8, 127, 127, 127};
    // Slot 3 starts with velocity 90, which the panel shows.
    n.ChordNote[3] = {72, 90, 120, 0, 0};
    RightClick(On(note, -8));
    auto *panel = Shown<shell::NoteFrame>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Slot(), 3);
    EXPECT_EQ(Control<QLineEdit>(*panel, "VelocityText")->text(), QStringLiteral("90"));
    Control<QLineEdit>(*panel, "DurationText")->setText(QStringLiteral("2"));
    Control<QLineEdit>(*panel, "VelocityText")->setText(QStringLiteral("-5"));
    Control<QLineEdit>(*panel, "TimmingText")->setText(QStringLiteral("+10"));
    Control<QCheckBox>(*panel, "Check1")->setChecked(true);
    // Applying writes only to slot 3; the note's own duration 120, velocity 100 and timing 0 stay
    // as asserted below.
    panel->Command3_Click();

    const model::ScoreNote &after =
        form->Score().NoteData[std::size_t(form->Score().ScoreData[std::size_t(note)].NoteIndex)];
    EXPECT_EQ(after.ChordNote[3].Duration, 4);
    EXPECT_EQ(after.ChordNote[3].Velocity, 127);
    EXPECT_EQ(after.ChordNote[3].StartTiming, 10);
    EXPECT_EQ(after.Duration, 120);
    EXPECT_EQ(after.Velocity, 100);
    EXPECT_EQ(after.StartTiming, 0);
    EXPECT_EQ(after.StemDown, 1) << "the stem belongs to the note";
    EXPECT_EQ(form->Score().ScoreModified, -1);
}

TEST_F(RightClickTest, TextGoesToTheFontDialogATypedDeleteIsKeptTheButtonDeletes)
{
    const int32_t text = Find(model::kKindText, 5);
    // runModal in the base fixture calls this while the font form is open and then returns the
    // form's result.
    driveDialog = [](QDialog &d) {
        auto *font = qobject_cast<shell::FontForm *>(&d);
        ASSERT_NE(font, nullptr);
        auto *wording = Control<QLineEdit>(*font, "StringText");
        EXPECT_EQ(wording->text(), QStringLiteral("Allegro"));
        EXPECT_EQ(Control<QComboBox>(*font, "Combo1")->currentText(), QStringLiteral("굴림체"));
        // Typing the wording DELETE stores it as text and does not delete the entry.
        wording->setText(QStringLiteral("DELETE"));
        font->Command1_Click();
    };
    RightClick(On(text));
    // A text click opens the font dialog, not the measure panel.
    EXPECT_EQ(Shown<shell::MeasureFrame>(), nullptr);
    const model::ScoreText &t = form->Score().StringData.back();
    EXPECT_EQ(t.Text, "DELETE");
    // Measured again: the click box fits the new wording.
    const edit::TextExtent size = edit::MeasureTextOnCanvas("DELETE", t.FontName, t.FontSize, t.Bold != 0);
    EXPECT_FLOAT_EQ(t.Width, size.Width);
    EXPECT_FLOAT_EQ(t.Height, size.Height);
    EXPECT_EQ(form->Score().ScoreModified, -1);
    EXPECT_EQ(form->View().UndoAvailable, -1);

    // Command3 is the dialog's delete button.
    driveDialog = [](QDialog &d) { qobject_cast<shell::FontForm *>(&d)->Command3_Click(); };
    RightClick(On(text));
    EXPECT_EQ(Find(model::kKindText, 5), 0);
    EXPECT_TRUE(form->Score().StringData.size() == 1);
    // Undo brings the text back with its edited wording, so the deletion was its own step after
    // the rename.
    form->Undo();
    ASSERT_NE(Find(model::kKindText, 5), 0);
    EXPECT_EQ(form->Score().StringData.back().Text, "DELETE");
}
