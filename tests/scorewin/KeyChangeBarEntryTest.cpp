// Notes entered, with the mouse and from the keyboard, into an empty bar that
// opens with a key change inside a line: the bar keeps the header's room
// before its first place, so that a note put right after the header is the
// bar's first beat as stored and played, and a second staff's notes put
// under the first's stand at the same places.
#include "common/CanvasDriving.h"
#include "common/GlyphInk.h"
#include "layout/PageFlow.h"
#include "model/SymbolCodes.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"
#include "scorewin/ScoreWindowFixture.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QTest>
#include <map>
#include <string>
#include <vector>

using namespace scorewintest;
using namespace tavrino;
using shell::ScoreForm;

namespace {

class KeyChangeBarEntryTest : public test::CanvasTest<ScoreWindowTest>
{
protected:
    // The canvas point at canvas x on the staff of line 1, at the step.
    static QPoint OnStaff(const ScoreForm &form, int staff, double x, int step)
    {
        const auto &v = form.View();
        const double y = edit::StaffBandTop(form.Score(), v, 1, 1, staff) +
                         (form.Score().StaffData[std::size_t(staff)].SpaceAbove + 10 + step) * v.StepHeight;
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    }
};

constexpr int16_t kBar = 3;

// Where the ink of the key change's header over the bar's start ends.
double HeaderInkEnd(const ScoreForm &form)
{
    model::Score score = form.Score();
    model::ScoreView view = form.View();
    render::RecordingTarget frame(float(view.CanvasWidth), float(view.CanvasHeight));
    render::DrawPageFrame(score, view, render::kRenderScreen, frame, 1);
    const double left = layout::MeasureLeftX(score, view, 1, 1, kBar);
    const double right = left + layout::DrawnMeasureWidth(score, view, kBar) * view.XUnit;
    double end = 0.0;
    for (const test::GlyphInk &g : test::InkOf(frame, {model::SymClefTreble, model::SymSharp, model::SymFlat,
                                                       model::SymNatural, model::SymDigit4}))
        if (g.Ink.left() >= left && g.Ink.left() < right)
            end = std::max(end, g.Ink.right());
    return end;
}

// The stored X of the bar's quarter notes, per staff, in order.
std::map<int16_t, std::vector<float>> StoredX(const model::Score &score)
{
    std::map<int16_t, std::vector<float>> out;
    for (const model::ScoreElement &e : score.ScoreData)
        if (const model::ScoreNote *n = e.Measure == kBar ? model::NoteOf(score, e) : nullptr;
            n && n->Code == model::SymNoteQuarter)
            out[e.Staff].push_back(e.X);
    for (auto &[staff, xs] : out)
        std::sort(xs.begin(), xs.end());
    return out;
}

// Where the ink of the bar's note heads begins, per staff, left to right.
std::map<int16_t, std::vector<double>> DrawnX(const ScoreForm &form)
{
    const model::Score &score = form.Score();
    const model::ScoreView &view = form.View();
    render::RecordingTarget target(float(view.CanvasWidth), float(view.CanvasHeight));
    render::PageSymbolsWindow window;
    model::ScoreView drawn = view;
    model::Score copy = score;
    render::DrawScorePage(copy, drawn, render::kRenderScreen, target, 1, window);
    const double left = layout::MeasureLeftX(score, view, 1, 1, kBar);
    const double right = left + layout::DrawnMeasureWidth(score, view, kBar) * view.XUnit;
    std::map<int16_t, std::vector<double>> out;
    for (const test::GlyphInk &g : test::InkOf(target, {model::SymNoteQuarter})) {
        if (g.Ink.left() < left || g.Ink.left() >= right)
            continue;
        const int16_t staff = g.Ink.center().y() < edit::StaffBandTop(score, view, 1, 1, 2) ? 1 : 2;
        out[staff].push_back(g.Ink.left());
    }
    for (auto &[staff, xs] : out)
        std::sort(xs.begin(), xs.end());
    return out;
}

} // namespace

// The key tool puts a key change into bar 3 of line 1 on the upper staff.
// Then a quarter note right after the header and one two columns on, on the
// upper staff (beat 1 first, or beat 2 first), then on the lower staff at
// the same two places, by a click with the note tool or by Enter at the
// input cursor. Every note is stored from the bar's first place, as in a bar
// with no key change; the two staves' notes share their stored places and
// their drawn columns; the first stands clear of the header.
TEST_F(KeyChangeBarEntryTest, NotesPutAfterTheHeaderStartAtTheBarsFirstPlaceOnEveryStaff)
{
    struct Case
    {
        const char *name;
        bool keyboard;
        bool secondBeatFirst;
    };
    for (const Case c : {Case{"clicks", false, false}, Case{"clicks, beat 2 first", false, true},
                         Case{"keys", true, false}, Case{"keys, beat 2 first", true, true}}) {
        SCOPED_TRACE(c.name);
        ScoreForm *form = NewScore();
        QApplication::setActiveWindow(form->window());
        form->bgPic()->setFocus();
        shell::TheChosenToolValues().KeyChangeKey = 2;
        shell::ThePaletteState().CurrentInputSymbol = model::SymTranspose;
        Click(*form, At(*form, 1, kBar, 1.0, -4));
        ASSERT_EQ(layout::FindMeasurePageLine(form->View(), kBar).Line, 1)
            << "the change stands inside the line";
        ASSERT_EQ(layout::FindMeasurePageLine(form->View(), kBar + 1).Line, 1);

        const double unit = form->View().XUnit;
        const double beat1 = HeaderInkEnd(*form) + 0.5 * unit; // the first place the eye finds
        const double beat2 = beat1 + 2.0 * unit;
        auto enter = [&](int staff, double x) {
            if (c.keyboard) {
                shell::ThePaletteState().CurrentInputSymbol = -1;
                Click(*form, OnStaff(*form, staff, x, -4)); // the arrow puts the cursor there
                QTest::keyClick(form->bgPic(), '3');
                QTest::keyClick(form->bgPic(), Qt::Key_Return);
            } else {
                shell::ThePaletteState().CurrentInputSymbol = model::SymNoteQuarter;
                Click(*form, OnStaff(*form, staff, x, -4));
            }
        };
        for (const int staff : {1, 2}) {
            const bool late = c.secondBeatFirst || staff == 2;
            enter(staff, late ? beat2 : beat1);
            enter(staff, late ? beat1 : beat2);
        }
        EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();

        const std::map<int16_t, std::vector<float>> stored = StoredX(form->Score());
        ASSERT_EQ(stored.size(), 2u);
        ASSERT_EQ(stored.at(1).size(), 2u);
        EXPECT_LE(stored.at(1)[0], 0.5f) << "the first place of the bar, as with no key change";
        EXPECT_EQ(stored.at(2), stored.at(1)) << "the lower staff's notes at the upper's places";

        const std::map<int16_t, std::vector<double>> drawn = DrawnX(*form);
        ASSERT_EQ(drawn.size(), 2u);
        ASSERT_EQ(drawn.at(1).size(), 2u);
        ASSERT_EQ(drawn.at(2).size(), 2u);
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(drawn.at(2)[k], drawn.at(1)[k], 1e-3) << "beat " << k + 1;
        EXPECT_GE(drawn.at(1)[0] - HeaderInkEnd(*form), 0.25 * unit - 1e-3) << "clear of the header";
        delete form->parentWidget();
    }
}
