// Entering where the page draws a bar, with the mouse and the keys alike: the
// white just after a header (a line's clef, key and time; a key change inside
// a line; a start-repeat sign) takes the bar's first place, a quarter column
// past the header's room, and a line's last bar is reached where it is drawn,
// on to the line's end.
#include "common/CanvasDriving.h"
#include "common/GlyphInk.h"
#include "layout/BarMarks.h"
#include "layout/PageFlow.h"
#include "model/SymbolCodes.h"
#include "render/PageFrame.h"
#include "render/RecordingTarget.h"
#include "scorewin/ScoreWindowFixture.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QTest>
#include <set>
#include <vector>

using namespace scorewintest;
using namespace tavrino;
using shell::ScoreForm;

namespace {

class DrawnPlaceEntryTest : public test::CanvasTest<ScoreWindowTest>
{
protected:
    ScoreForm *Focused()
    {
        ScoreForm *form = NewScore();
        QApplication::setActiveWindow(form->window());
        form->bgPic()->setFocus();
        return form;
    }
    // The canvas point at x on staff 1 of a line of page 1, at the step.
    static QPoint OnStaff1(const ScoreForm &form, int line, double x, int step)
    {
        const auto &v = form.View();
        const double y = edit::StaffBandTop(form.Score(), v, 1, line, 1) +
                         (form.Score().StaffData[1].SpaceAbove + 10 + step) * v.StepHeight;
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    }
    // A quarter note put at the point by a click with its tool, or by the
    // keys: "3", the pointer over the point, "k" and Enter.
    static void Enter(ScoreForm &form, QPoint at, bool keys)
    {
        if (keys) {
            QTest::keyClick(form.bgPic(), '3');
            Move(form, at, Qt::NoButton);
            QTest::keyClick(form.bgPic(), 'k');
            QTest::keyClick(form.bgPic(), Qt::Key_Return);
        } else {
            shell::ThePaletteState().CurrentInputSymbol = model::SymNoteQuarter;
            Click(form, at);
        }
    }
};

struct Quarter
{
    int16_t Measure;
    float X;
};

std::vector<Quarter> Quarters(const model::Score &score)
{
    std::vector<Quarter> out;
    for (const model::ScoreElement &e : score.ScoreData)
        if (const model::ScoreNote *n = model::NoteOf(score, e); n && n->Code == model::SymNoteQuarter)
            out.push_back({e.Measure, e.X});
    return out;
}

// Where the ink of the glyphs the frame prints between `from` and `to` on
// staff 1 of the line ends: a header's clef, key and time signature, a
// start-repeat sign.
double HeaderInkEnd(const ScoreForm &form, int line, double from, double to)
{
    model::Score score = form.Score();
    model::ScoreView view = form.View();
    render::RecordingTarget frame(float(view.CanvasWidth), float(view.CanvasHeight));
    render::DrawPageFrame(score, view, render::kRenderScreen, frame, 1);
    const double top =
        edit::StaffBandTop(score, view, 1, line, 1) + score.StaffData[1].SpaceAbove * view.StepHeight;
    std::set<int> header{model::SymClefTreble, model::SymSharp,      model::SymFlat,
                         model::SymNatural,    model::SymRepeatBarB, model::SymRepeatSignB};
    for (int digit = model::SymDigit0; digit <= model::SymDigit9; ++digit)
        header.insert(digit);
    double end = from;
    for (const test::GlyphInk &g : test::InkOf(frame, header))
        if (g.Ink.center().x() > from && g.Ink.center().x() < to &&
            g.Ink.center().y() > top - view.StepHeight && g.Ink.center().y() < top + 9 * view.StepHeight)
            end = std::max(end, g.Ink.right());
    return end;
}

} // namespace

TEST_F(DrawnPlaceEntryTest, PlacesJustAfterAHeaderTakeTheBarsFirstPlace)
{
    enum class Header { LineStart, SecondLineStart, KeyChange, StartRepeat };
    const struct
    {
        const char *name;
        Header header;
    } headers[] = {{"line 1's header", Header::LineStart},
                   {"line 2's header", Header::SecondLineStart},
                   {"a key change inside the line", Header::KeyChange},
                   {"a start-repeat sign inside the line", Header::StartRepeat}};
    for (const auto &h : headers)
        for (const bool keys : {false, true})
            for (const bool atBarLine : {false, true}) {
                SCOPED_TRACE(std::string(h.name) + (keys ? ", keys" : ", mouse") +
                             (atBarLine ? ", by the bar line" : ", after the ink"));
                ScoreForm *form = Focused();
                int16_t bar = 1;
                int line = 1;
                if (h.header == Header::KeyChange) {
                    bar = 3;
                    shell::TheChosenToolValues().KeyChangeKey = 2;
                    shell::ThePaletteState().CurrentInputSymbol = model::SymTranspose;
                    Click(*form, At(*form, 1, bar, 1.0, -4));
                } else if (h.header == Header::StartRepeat) {
                    bar = 3;
                    form->Score().MeasureData[std::size_t(bar)].BarType = layout::kMarkStartRepeat;
                    Reflow(*form);
                } else if (h.header == Header::SecondLineStart) {
                    line = 2;
                    bar = form->View().PageData[1].LineFirstMeasure[2];
                }
                ASSERT_EQ(layout::FindMeasurePageLine(form->View(), bar).Line, line);
                shell::ThePaletteState().CurrentInputSymbol = -1;
                Click(*form, At(*form, 2, 8, 1.0, -4)); // the input cursor elsewhere

                const auto &v = form->View();
                const double content = layout::CalcMeasurePos(form->Score(), v, bar);
                const double barLeft = layout::MeasureLeftX(form->Score(), v, 1, line == 1 ? 1 : bar, bar);
                const bool lineStart = h.header == Header::LineStart || h.header == Header::SecondLineStart;
                const double from = lineStart ? v.LeftMargin * v.XUnit : barLeft;
                const double inkEnd = HeaderInkEnd(*form, line, from + 1, content + 0.5 * v.XUnit);
                ASSERT_GT(inkEnd, from + 8);
                // Just after the ink, where the header keeps white before the
                // bar's content; on the bar line.
                const double x = atBarLine ? barLeft + 2 : inkEnd + 2;
                if (!atBarLine && x + 4 > content) {
                    delete form->parentWidget();
                    continue;
                }
                const qsizetype said = Said().size();
                Enter(*form, OnStaff1(*form, line, x, -4), keys);

                EXPECT_TRUE(Said().mid(said).isEmpty()) << Said().mid(said).join(u'|').toStdString();
                const std::vector<Quarter> entered = Quarters(form->Score());
                EXPECT_EQ(entered.size(), 1u);
                if (!entered.empty()) {
                    EXPECT_EQ(entered[0].Measure, bar);
                    EXPECT_EQ(entered[0].X, 0.25f);
                }
                delete form->parentWidget();
            }
}

// Line 1's last bar is drawn on to the line's end, past its stored width:
// "k" with the pointer there puts the input cursor in it, and Enter writes
// there, as a click there does.
TEST_F(DrawnPlaceEntryTest, CursorToThePointerOverALinesLastBarPastItsStoredWidth)
{
    for (const bool keys : {false, true}) {
        SCOPED_TRACE(keys ? "keys" : "mouse");
        ScoreForm *form = Focused();
        const auto &v = form->View();
        int16_t last = 0;
        double stored = 0.0, end = 0.0;
        // Bar 1 widened until line 1's last bar ends well short of the line.
        for (float wider = 0.0f; wider <= 4.0f && end - stored < 2 * v.XUnit; wider += 0.5f) {
            form->Score().MeasureData[1].Width = 4.0f + wider;
            Reflow(*form);
            last = int16_t(v.PageData[1].LineMeasureCount[1]);
            stored = layout::MeasureLeftX(form->Score(), v, 1, 1, last) +
                     layout::DrawnMeasureWidth(form->Score(), v, last) * v.XUnit;
            end = layout::LineRightX(form->Score(), v, 1, last);
        }
        ASSERT_GE(end - stored, 2 * v.XUnit) << "the bar is drawn past its stored width";
        shell::ThePaletteState().CurrentInputSymbol = -1;
        Click(*form, At(*form, 1, 1, 1.0, -4)); // the input cursor in bar 1
        Enter(*form, OnStaff1(*form, 1, end - 10, -4), keys);

        EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
        const std::vector<Quarter> entered = Quarters(form->Score());
        ASSERT_EQ(entered.size(), 1u);
        EXPECT_EQ(entered[0].Measure, last);
        delete form->parentWidget();
    }
}
