// A hymn whose second bar the accompaniment widens to its last note and a
// column, a width of no whole number of columns: the bar lines after it
// stay on their notes, and a right click on such a note finds it.

#include "common/BarLineGaps.h"
#include "common/CanvasDriving.h"
#include "common/Controls.h"
#include "common/ScoreFixtures.h"
#include "dialogs/StaffDialogs.h"
#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/SymbolCodes.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"
#include "scorewin/PropertyPanels.h"
#include "scorewin/ScoreWindowFixture.h"
#include "staves/AutoAccomp.h"

#include <QLineEdit>
#include <QTest>
#include <cmath>

using namespace scorewintest;
using namespace tavrino;
using shell::ScoreForm;

namespace {

class AccompaniedBarTest : public test::CanvasTest<ScoreWindowTest>
{
};

constexpr int16_t kBars = 12;

// The velocity that tells the hymn's notes of a bar apart.
int VelocityOf(int16_t bar)
{
    return 20 + bar;
}

} // namespace

TEST_F(AccompaniedBarTest, TheBarLinesAfterAWidenedBarStayOnTheirNotes)
{
    area.resize(1600, 1200);
    SetNewScoreValues(3, 10);
    ScoreForm *form = AddNewScoreWindow();
    model::Score s = test::MakeScore(3, kBars);
    s.StaffData[2].Clef = -2;
    s.StaffData[3].AccompFlag = 1;
    s.StaffData[3].Program = 24;
    for (int st = 1; st <= 3; ++st)
        s.StaffData[std::size_t(st)].SpaceAbove = s.StaffData[std::size_t(st)].SpaceBelow = 10;
    // A whole note on each of the hymn's two staves in every bar, and a slow
    // rock under C in bar 2: twelve triplet eighths half a column apart.
    for (int16_t m = 1; m <= kBars; ++m) {
        if (m == 2) {
            const int32_t e = test::AppendSymbol(s, 1, m, 0.25f, model::SymChord, -14.0f);
            model::ScoreSymbol &chord = s.SymbolData[std::size_t(s.ScoreData[std::size_t(e)].SymbolIndex)];
            chord.Source = staves::kChordSource;
            chord.ChordPattern = 8;
            chord.ChordBeats = 4.0f;
        }
        for (int16_t st = 1; st <= 2; ++st) {
            model::ScoreNote &n = test::NoteAt(s, test::AppendNote(s, st, m, 0.25f, model::SymNoteWhole, 60));
            n.Y = st == 1 ? -6.0f : -4.0f;
            n.Velocity = uint8_t(VelocityOf(m));
        }
    }
    form->Score() = s;
    Reflow(*form);
    form->View().CursorTag = model::MakeCursorTag(1, 2, 0.5f, 1);
    driveDialog = [](QDialog &d) {
        if (auto *g = qobject_cast<shell::AutoGenForm *>(&d))
            g->Command1_Click();
    };
    form->CallOperation(QStringLiteral("코드자동생성"), {});
    const float width = form->Score().MeasureData[2].Width;
    ASSERT_NE(width, std::floor(width)) << "the accompaniment widened bar 2 by a fraction: " << width;

    render::RecordingTarget target(float(form->View().CanvasWidth), float(form->View().CanvasHeight));
    render::PageSymbolsWindow window;
    render::DrawScorePage(form->Score(), form->View(), render::kRenderScreen, target, 1, window);
    // The hymn's notes of every bar that does not open a line: on the
    // bands of staves 1 and 2.
    const model::ScorePage &page = form->View().PageData[1];
    std::vector<test::NoteAfterBar> hymn;
    for (const test::NoteAfterBar &n : test::NotesAfterBarLines(target))
        for (int line = 1; line <= page.LineCount; ++line) {
            const double top = edit::StaffBandTop(form->Score(), form->View(), 1, line, 1);
            const double bottom = edit::StaffBandTop(form->Score(), form->View(), 1, line, 3);
            if (n.Ink.center().y() > top && n.Ink.center().y() < bottom)
                hymn.push_back(n);
        }
    std::size_t inner = 0;
    for (int line = 1; line <= page.LineCount; ++line)
        inner += std::size_t(page.LineMeasureCount[std::size_t(line)] - 1);
    ASSERT_EQ(hymn.size(), 2 * inner);
    for (const test::NoteAfterBar &n : hymn)
        EXPECT_NEAR(n.Gap, hymn.front().Gap, 1e-3) << "note at " << n.Ink.left();
    EXPECT_NEAR(hymn.front().Gap, 0.25 * form->View().XUnit, 3.0);

    // A right click on a note of staff 1 after bar 2 opens its panel.
    const int line1Last = page.LineMeasureCount[1];
    ASSERT_GE(line1Last, 4);
    int clicked = 0;
    for (const test::NoteAfterBar &n : hymn) {
        const QPoint at(int(std::lround(n.Ink.center().x())), int(std::lround(n.Ink.center().y())));
        const double staff1 = edit::StaffBandTop(form->Score(), form->View(), 1, 1, 2);
        if (at.y() > staff1 || n.Ink.left() < layout::MeasureLeftX(form->Score(), form->View(), 1, 1, 3))
            continue;
        QTest::mouseClick(form->bgPic(), Qt::RightButton, {}, at);
        const int16_t bar = form->View().CurrentMeasure;
        auto *panel = shell::NoteFrame::Of(*form, false);
        ASSERT_TRUE(panel && panel->isVisible()) << "note at " << at.x();
        EXPECT_EQ(test::Control<QLineEdit>(*panel, "VelocityText")->text(), QString::number(VelocityOf(bar)))
            << "note at " << at.x();
        EXPECT_EQ(form->Score().MeasureData[std::size_t(bar)].LineNo, 1);
        panel->hide();
        ++clicked;
    }
    EXPECT_EQ(clicked, line1Last - 2);
}
