// A key change in a bar whose staves already hold notes, and the
// accompaniment generated in that bar afterwards: a beat stands at one
// place on every staff of the system, inside a line (after the header the
// key change draws there) and at a line's start (where the line's header
// shows the key and the bar keeps no room for another).

#include "common/GlyphInk.h"
#include "common/ScoreFixtures.h"
#include "edit/StaffMarks.h"
#include "edit/ToolClick.h"
#include "layout/LineHeaders.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/ElementOrder.h"
#include "model/PitchTables.h"
#include "model/StaffMeasureGrid.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"
#include "staves/AutoAccomp.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>

using namespace tavrino;
using namespace tavrino::model;

namespace {

constexpr int16_t kChoirStaves = 3;
constexpr int16_t kAccompStaff = 4;
constexpr uint8_t kTwoFlats = 9;

// Three staves (the second and third a piano pair, or three single
// staves) and an accompaniment staff, twelve bars of four columns: on the
// three, a quarter at 0.25, 1.25 and 2.25 and a quarter at 3.0 in every
// bar, a chord symbol over staff 1 in each bar.
Score ChoirScore(bool pair)
{
    Score score = test::MakeScore(4, 12);
    for (int s = 1; s <= 4; ++s)
        score.StaffData[std::size_t(s)].SpaceAbove = score.StaffData[std::size_t(s)].SpaceBelow = 10;
    if (pair) {
        score.StaffData[2].StaffKind = score.StaffData[3].StaffKind = 2;
        score.StaffData[2].Part = 1;
        score.StaffData[3].Part = 2;
    }
    score.StaffData[kAccompStaff].AccompFlag = 1;
    score.StaffData[kAccompStaff].Program = 24;
    for (int16_t m = 1; m <= 12; ++m) {
        const int32_t chord = test::AppendSymbol(score, 1, m, 0.25f, SymChord, -14.0f);
        ScoreSymbol &c = score.SymbolData[std::size_t(score.ScoreData[std::size_t(chord)].SymbolIndex)];
        c.Source = staves::kChordSource;
        c.ChordBeats = 4.0f;
        for (int16_t s = 1; s <= kChoirStaves; ++s)
            for (const float x : {0.25f, 1.25f, 2.25f, 3.0f})
                test::NoteAt(score, test::AppendNote(score, s, m, x, SymNoteQuarter, 64)).Y = -3.0f;
    }
    for (int16_t m = 1; m <= 12; ++m)
        SortMeasureElements(score, m);
    RebuildStaffMeasureData(score);
    return score;
}

ScoreView PageView()
{
    ScoreView view;
    layout::SetScaleUnits(view, 1.0);
    view.CanvasReady = -1;
    view.CanvasWidth = 916;
    view.CanvasHeight = 1311;
    view.CurrentPage = 1;
    return view;
}

// The key tool's click on a bar of a staff.
edit::ToolClick KeyClick(int16_t staff, int16_t measure)
{
    edit::ToolClick c;
    c.Tool = SymTranspose;
    c.Staff = staff;
    c.Measure = measure;
    return c;
}

// The bar as a key tool that moved the notes of every staff past the header
// inside a line stored it: its notes, chord symbol and end moved right by
// the header's columns.
void MoveAsStoredBefore(Score &score, int16_t measure, int columns)
{
    for (ScoreElement &e : score.ScoreData) {
        if (e.Measure != measure)
            continue;
        if (ScoreNote *n = NoteOf(score, e); n && n->Code != SymTranspose) {
            n->X += float(columns);
            e.X = n->X;
        } else if (ScoreSymbol *sym =
                       e.Kind == kKindSymbol ? ItemAt(score.SymbolData, e.SymbolIndex) : nullptr) {
            sym->X += float(columns);
            e.X = sym->X;
        }
    }
    score.MeasureData[std::size_t(measure)].Width += float(columns);
}

// The smallest stored X of the notes of each staff in the bar.
std::map<int16_t, float> FirstStoredX(const Score &score, int16_t measure)
{
    std::map<int16_t, float> first;
    for (const ScoreElement &e : score.ScoreData)
        if (const ScoreNote *n = e.Measure == measure ? NoteOf(score, e) : nullptr;
            n && IsNoteCode(n->Code)) {
            auto [it, added] = first.emplace(e.Staff, e.X);
            if (!added)
                it->second = std::min(it->second, e.X);
        }
    return first;
}

// Where the ink of each choir staff's first note in the bar is drawn.
std::map<int16_t, double> FirstInk(const render::RecordingTarget &target, const Score &score,
                                   const ScoreView &view, int line, int16_t measure)
{
    const int first = view.PageData[1].LineFirstMeasure[std::size_t(line)];
    const double left = layout::MeasureLeftX(score, view, 1, first, measure);
    const double right = left + layout::DrawnMeasureWidth(score, view, measure) * view.XUnit;
    std::map<int16_t, double> out;
    for (const test::GlyphInk &g : test::InkOf(target, {SymNoteQuarter})) {
        if (g.Ink.left() < left || g.Ink.left() >= right)
            continue;
        for (int16_t s = 1; s <= kChoirStaves; ++s) {
            double top = view.LineStaffY.Cell(line, s) ? *view.LineStaffY.Cell(line, s) : 0.0;
            const ScoreStaff &st = score.StaffData[std::size_t(s)];
            const double bottom = top + (st.SpaceAbove + 8 + st.SpaceBelow) * view.StepHeight;
            if (g.Ink.center().y() < top || g.Ink.center().y() > bottom)
                continue;
            auto [it, added] = out.emplace(s, g.Ink.left());
            if (!added)
                it->second = std::min(it->second, g.Ink.left());
        }
    }
    return out;
}

render::RecordingTarget DrawnPage(Score &score, ScoreView &view)
{
    render::RecordingTarget target(float(view.CanvasWidth), float(view.CanvasHeight));
    render::PageSymbolsWindow window;
    render::DrawScorePage(score, view, render::kRenderScreen, target, 1, window);
    return target;
}

} // namespace

TEST(KeyChangeRoom, FirstBeatsStandInLineOnEveryStaffAfterAKeyChangeAndTheAccompaniment)
{
    InitNaturalNoteTables();
    // Where a line's first note stands from its line's start, where no key
    // changes.
    double lineStartGap = 0.0;
    {
        Score score = ChoirScore(false);
        ScoreView view = PageView();
        layout::LayoutPages(score, view);
        const render::RecordingTarget target = DrawnPage(score, view);
        lineStartGap = FirstInk(target, score, view, 2, view.PageData[1].LineFirstMeasure[2]).at(1) -
                       layout::MeasureLeftX(score, view, 1, view.PageData[1].LineFirstMeasure[2],
                                            view.PageData[1].LineFirstMeasure[2]);
    }

    for (const bool pair : {false, true})
        for (const bool lineStart : {false, true})
            for (const bool storedBefore : {false, true}) {
                const int16_t staff = pair ? 2 : 1;
                Score score = ChoirScore(pair);
                ScoreView view = PageView();
                layout::LayoutPages(score, view);
                const int16_t bar = lineStart ? view.PageData[1].LineFirstMeasure[2] : 3;
                const std::string label = std::string(pair ? "on the pair" : "on staff 1") +
                                          (lineStart ? ", at a line's start" : ", inside a line") +
                                          (storedBefore ? ", notes moved when stored" : "");
                SCOPED_TRACE(label);

                ASSERT_TRUE(
                    edit::InsertKeyChange(score, view, KeyClick(staff, bar), kTwoFlats, false).Changed);
                if (storedBefore && FirstStoredX(score, bar).at(1) < 1.0f)
                    MoveAsStoredBefore(score, bar,
                                       layout::HeaderWidthAtMeasure(score, staff, bar, kTwoFlats));
                layout::LayoutPages(score, view);
                staves::GenerateAccompaniment(score, view, bar, kAccompStaff,
                                              {staves::kDefaultAccompSpacing, -1}, {});
                layout::LayoutPages(score, view);
                const int line = score.MeasureData[std::size_t(bar)].LineNo;
                ASSERT_EQ(view.PageData[1].LineFirstMeasure[std::size_t(line)] == bar, lineStart);

                // The same stored place on every staff: the layout moves the
                // bar's content alike on all of them.
                const std::map<int16_t, float> stored = FirstStoredX(score, bar);
                ASSERT_EQ(stored.size(), 4u);
                for (const auto &[s, x] : stored)
                    EXPECT_EQ(x, stored.at(1)) << "staff " << s;

                const render::RecordingTarget target = DrawnPage(score, view);
                const std::map<int16_t, double> drawn = FirstInk(target, score, view, line, bar);
                ASSERT_EQ(drawn.size(), 3u);
                for (const auto &[s, x] : drawn)
                    EXPECT_NEAR(x, drawn.at(1), 1e-3) << "staff " << s;
                const double left = layout::MeasureLeftX(
                    score, view, 1, view.PageData[1].LineFirstMeasure[std::size_t(line)], bar);
                if (lineStart) {
                    EXPECT_NEAR(drawn.at(1) - left, lineStartGap, 1e-3)
                        << "no room kept after the line's header";
                } else {
                    // Clear of the header's ink inside the line, and no
                    // further than a column past it.
                    render::RecordingTarget frame(float(view.CanvasWidth), float(view.CanvasHeight));
                    render::DrawPageFrame(score, view, render::kRenderScreen, frame, 1);
                    std::vector<test::GlyphInk> header =
                        test::InkOf(frame, {SymFlat, SymClefTreble, SymDigit4, SymNatural});
                    double headerEnd = 0.0;
                    for (const test::GlyphInk &g : header)
                        if (g.Ink.left() >= left && g.Ink.left() < drawn.at(1))
                            headerEnd = std::max(headerEnd, g.Ink.right());
                    ASSERT_GT(headerEnd, left) << "the header inside the line";
                    EXPECT_GE(drawn.at(1) - headerEnd, 0.25 * view.XUnit - 1e-3);
                    EXPECT_LT(drawn.at(1) - headerEnd, 1.25 * view.XUnit);
                }
            }
}
