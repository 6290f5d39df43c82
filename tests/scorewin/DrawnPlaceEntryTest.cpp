// Entering where the page draws a bar, with the mouse and the keys alike: the
// white just after a header (a line's clef, key and time; a key change inside
// a line; a start-repeat sign) takes the bar's first place, a quarter column
// past the header's room, and a line's last bar is reached where it is drawn,
// on to the line's end.
#include "common/CanvasDriving.h"
#include "common/GlyphInk.h"
#include "common/MidiFileNotes.h"
#include "layout/BarMarks.h"
#include "layout/PageFlow.h"
#include "model/ScoreFile.h"
#include "model/SymbolCodes.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackState.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"
#include "scorewin/ScoreWindowFixture.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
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

// Bar 2's D5 half tied to the D5 half that opens the next bar, and a B4
// quarter put with the mouse or the keys 1 to 12 units right of what that
// bar opens with: a plain bar line, a start-repeat sign, a key change's
// header inside the line, the header of line 2. The B4 takes the bar's
// first place, where the D5 stands: the saved file holds the two at one
// place, the tie (drawn under the D5s, at the B4's height) still joins the
// D5s, and the MIDI file holds the D5 over the bar line as one note and
// sounds the B4 on the bar's first beat with it.
TEST_F(DrawnPlaceEntryTest, PlacesBeforeABarsFirstPlaceTakeItWithATieIntoTheBar)
{
    enum class Opening { BarLine, StartRepeat, KeyChange, LineStart };
    const struct
    {
        const char *name;
        Opening opening;
    } openings[] = {{"a plain bar line", Opening::BarLine},
                    {"a start-repeat sign", Opening::StartRepeat},
                    {"a key change inside the line", Opening::KeyChange},
                    {"line 2's header", Opening::LineStart}};
    constexpr int kD5 = -8, kB4 = -6;
    for (const auto &o : openings)
        for (const bool keys : {false, true})
            for (const int px : {1, 2, 4, 6, 8, 10, 12}) {
                SCOPED_TRACE(std::string(o.name) + (keys ? ", keys, " : ", mouse, ") + std::to_string(px));
                ScoreForm *form = Focused();
                model::Score &score = form->Score();
                int16_t bar = 3;
                int line = 1;
                if (o.opening == Opening::KeyChange) {
                    shell::TheChosenToolValues().KeyChangeKey = 2;
                    shell::ThePaletteState().CurrentInputSymbol = model::SymTranspose;
                    Click(*form, At(*form, 1, bar, 1.0, -4));
                } else if (o.opening == Opening::StartRepeat) {
                    score.MeasureData[std::size_t(bar)].BarType = layout::kMarkStartRepeat;
                } else if (o.opening == Opening::LineStart) {
                    line = 2;
                    bar = form->View().PageData[1].LineFirstMeasure[2];
                }
                const float unit = form->View().XUnit;
                auto d5 = [&](int16_t m, float x) {
                    const int32_t e = test::AppendNote(score, 1, m, x, model::SymNoteHalf, 74);
                    test::NoteAt(score, e).Y = float(kD5);
                    test::NoteAt(score, e).Duration = 240;
                    model::PlaceElementInOrder(score, e);
                };
                d5(int16_t(bar - 1), 2.25f);
                d5(bar, 0.25f);
                model::PlaceElementInOrder(score,
                                           test::AppendGraphic(score, 1, int16_t(bar - 1), model::SymTie));
                model::ScoreGraphic &tie = score.GraphicData.back();
                tie.Measure2 = bar;
                tie.X1 = 2.4f * unit;
                tie.X2 = 0.4f * unit;
                // Under the heads, where the B4 comes to stand, as the tie
                // tool leaves a tie dragged below them.
                tie.Y1 = tie.Y2 = float(kB4);
                Reflow(*form);
                ASSERT_EQ(layout::FindMeasurePageLine(form->View(), bar).Line, line);
                shell::ThePaletteState().CurrentInputSymbol = -1;
                Click(*form, At(*form, 2, 8, 1.0, -4)); // the input cursor elsewhere

                const auto &v = form->View();
                const double content = layout::CalcMeasurePos(score, v, bar);
                const double barLeft = layout::MeasureLeftX(score, v, 1, line == 1 ? 1 : bar, bar);
                const double from =
                    o.opening == Opening::BarLine
                        ? barLeft
                        : HeaderInkEnd(*form, line, (line == 2 ? v.LeftMargin * unit : barLeft) + 1,
                                       content + 0.5 * unit);
                const double x = from + px;
                // Past the first place the point is the bar's own: the
                // keys put the cursor at the pointer's nearest quarter
                // column, a click a quarter column before it.
                if (x > content + (keys ? 0.34 : 0.375) * unit) {
                    delete form->parentWidget();
                    continue;
                }
                main.duration = 120;
                Enter(*form, OnStaff1(*form, line, x, kB4), keys);

                const model::Score saved = [&] {
                    const std::string path = dir.filePath(QStringLiteral("tied.tavr")).toStdString();
                    EXPECT_TRUE(model::WriteScoreFile(score, path).Ok());
                    model::Score back;
                    EXPECT_TRUE(model::ReadScoreFile(path, back).Ok());
                    return back;
                }();
                const std::vector<Quarter> entered = Quarters(saved);
                ASSERT_EQ(entered.size(), 1u);
                EXPECT_EQ(entered[0].Measure, bar);
                EXPECT_EQ(entered[0].X, 0.25f) << "at the tied D5";
                EXPECT_EQ(model::UpperBound(saved.GraphicData), 1);
                // The page: the tie's curve ends on the D5's head, the B4's
                // with it.
                render::RecordingTarget page(float(v.CanvasWidth), float(v.CanvasHeight));
                render::PageSymbolsWindow window;
                model::Score drawnScore = score;
                model::ScoreView drawnView = v;
                render::DrawScorePage(drawnScore, drawnView, render::kRenderScreen, page, 1, window);
                const double d5Middle = content + 0.4 * unit;
                EXPECT_TRUE(
                    std::any_of(page.Calls().begin(), page.Calls().end(), [&](const render::DrawCall &d) {
                        return d.op == render::DrawCall::Op::PolyBezier &&
                               std::abs(d.points.back().x - d5Middle) < unit / 2;
                    }));

                const std::string midi = dir.filePath(QStringLiteral("tied.mid")).toStdString();
                playback::ThePlaybackState().PlayingFlag = 0;
                ASSERT_TRUE(playback::SaveMidiFile(score, v, midi, playback::ThePlaybackState()).Ok());
                std::vector<test::MidiNote> played = test::ReadMidiNotes(midi);
                std::sort(played.begin(), played.end(), [](const test::MidiNote &a, const test::MidiNote &b) {
                    return std::tie(a.Tick, a.Key) < std::tie(b.Tick, b.Key);
                });
                ASSERT_EQ(played.size(), 2u);
                EXPECT_EQ(played[0].Key, 74);
                EXPECT_EQ(played[0].Length, 240) << "the D5 held over the bar line";
                EXPECT_EQ(played[1].Key, 71);
                EXPECT_EQ(played[1].Tick, played[0].Tick + 120) << "the B4 on the bar's first beat";
                delete form->parentWidget();
            }
}
