// What a score window takes from the main window goes through its link: the
// note boxes a click enters, the length and palette key a typed tool key
// shows. A window without a main window keeps its own defaults.
#include "common/ScoreFixtures.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"
#include "scorewin/ScoreWindowFixture.h"
#include "uibase/PaletteState.h"

#include <QTest>
#include <cmath>

using namespace scorewintest;
using namespace tavrino;
using shell::MainWindowLink;
using shell::ScoreForm;

namespace {

class MainWindowLinkUseTest : public ScoreWindowTest
{
protected:
    // A window on `link` (nullptr: none) showing one treble staff of 4 measures.
    ScoreForm *Window(MainWindowLink *link)
    {
        SetNewScoreValues(1, 10);
        auto *form = new ScoreForm(link);
        QMdiSubWindow *sw = area.addSubWindow(form);
        sw->setAttribute(Qt::WA_DeleteOnClose);
        sw->show();
        area.setActiveSubWindow(sw);
        form->Score() = test::MakeScore(1, 4);
        for (int m = 1; m <= 4; ++m)
            model::SortMeasureElements(form->Score(), int16_t(m));
        layout::LayoutPages(form->Score(), form->View());
        form->View().CurrentPage = 1;
        form->RedrawScore();
        return form;
    }
    // A left click two columns into measure 2, on the staff's middle line.
    static void ClickIntoMeasureTwo(ScoreForm &form)
    {
        const auto &v = form.View();
        const double y = edit::StaffBandTop(form.Score(), v, 1, 1, 1) +
                         (form.Score().StaffData[1].SpaceAbove + 10 - 4) * v.StepHeight;
        const double x = layout::CalcMeasurePos(form.Score(), v, 2) + 2.0 * v.XUnit;
        const QPoint p(int(std::lround(x)), int(std::lround(y)));
        QTest::mousePress(form.bgPic(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(form.bgPic(), Qt::LeftButton, {}, p);
    }
};

} // namespace

TEST_F(MainWindowLinkUseTest, AClickEntersTheMainWindowsNoteBoxesOrTheWindowsOwnDefaults)
{
    main.velocity = 70;
    main.duration = 240;
    main.startTiming = 5;
    const struct
    {
        MainWindowLink *link;
        int velocity, duration, startTiming;
    } cases[] = {{&main, 70, 240, 5}, {nullptr, 64, 480, 0}};
    for (const auto &c : cases) {
        shell::ThePaletteState().CurrentInputSymbol = model::SymNoteQuarter;
        ScoreForm *form = Window(c.link);
        const std::size_t notes = form->Score().NoteData.size();
        ClickIntoMeasureTwo(*form);
        ASSERT_EQ(form->Score().NoteData.size(), notes + 1) << (c.link ? "link" : "none");
        const model::ScoreNote &n = form->Score().NoteData.back();
        EXPECT_EQ(n.Velocity, c.velocity);
        EXPECT_EQ(n.Duration, c.duration);
        EXPECT_EQ(n.StartTiming, c.startTiming);
    }
}

TEST_F(MainWindowLinkUseTest, ALengthKeyShowsItsLengthAndPressesItsPaletteKey)
{
    using Press = test::FakeMainWindow::Press;
    for (MainWindowLink *link :
         {static_cast<MainWindowLink *>(&main), static_cast<MainWindowLink *>(nullptr)}) {
        ScoreForm *form = Window(link);
        shell::ThePaletteState().CurrentInputSymbol = -1;
        shell::ThePaletteState().DotMode = 1;
        QTest::keyClicks(form->bgPic(), QStringLiteral("6"));
        EXPECT_EQ(shell::ThePaletteState().CurrentInputSymbol, 25);
    }
    EXPECT_EQ(main.lengthShown, QStringList{QStringLiteral("22")});
    EXPECT_EQ(main.pressed,
              (std::vector<Press>{{MainWindowLink::Palette::Main, QStringLiteral("삼십이분음표")}}));
}
