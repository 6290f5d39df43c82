// A bar whose chord names crowd each other is drawn with its content spread
// under them. What chooses a place on the page finds it where that bar draws
// it: the box takes what it covers, a click on a head finds the head's
// place, the tool's ghost stands where the click puts the note, the input
// cursor and the velocity bars stand at their notes, a tie dragged between
// two heads binds them. A rest drawn on its line is boxed there.

#include "CanvasFixture.h"
#include "common/ScoreFixtures.h"
#include "edit/DrawnPlace.h"
#include "edit/GraphicPlacement.h"
#include "edit/InputCursor.h"
#include "edit/PointerGhost.h"
#include "edit/PointerLocation.h"
#include "edit/RectangleSelection.h"
#include "edit/VelocityBars.h"
#include "layout/PageFlow.h"
#include "layout/TieAnchors.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "render/ElementInk.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"
#include "render/RiseFlow.h"

#include <QRectF>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;

namespace {

constexpr int kSpread = 2;    // the bar whose names crowd each other
constexpr int kReference = 4; // the same notes with no names
const float kPlaces[] = {0.25f, 0.75f, 1.25f, 1.75f, 2.25f, 2.75f, 3.25f, 3.75f};

// Staff 1 of four bars on one line: eighths in bars 2 and 4, a name over each eighth of
// bar 2 with a sharp, a dynamic, a lyric and a tie among them, and a whole
// rest written on the middle line in bar 3; flowed and drawn as the screen
// draws it.
struct SpreadPage : canvastest::LaidOutPage
{
    std::vector<int32_t> eighths[5]; // note records, by bar
    int32_t sharp = 0, rest = 0, lyric = 0, dynamic = 0;

    SpreadPage() : LaidOutPage(1, 4)
    {
        score.MeasureData[1].Width = 2.0f;
        score.MeasureData[3].Width = 2.0f;
        const int chords[] = {7, 42, 28, 35, 11, 48, 32, 2};
        for (const int m : {kSpread, kReference})
            for (int k = 0; k < 8; ++k) {
                test::AppendNote(score, 1, int16_t(m), kPlaces[k], SymNoteEighth, uint8_t(64 + k % 3));
                score.NoteData.back().Y = float(-4 - k % 3);
                eighths[m].push_back(UpperBound(score.NoteData));
            }
        for (int k = 0; k < 8; ++k) {
            test::AppendSymbol(score, 1, kSpread, kPlaces[k], SymChord, -13.0f);
            score.SymbolData.back().ArgB = chords[k];
        }
        test::AppendNote(score, 1, kSpread, 1.0f, SymSharp, 0);
        score.NoteData.back().Y = -5.0f;
        sharp = UpperBound(score.NoteData);
        test::AppendNote(score, 1, 3, 0.5f, SymRestWhole, 0);
        score.NoteData.back().Y = -6.0f;
        rest = UpperBound(score.NoteData);
        test::AppendSymbol(score, 1, kSpread, 0.25f, SymDynamics, 8.0f);
        score.SymbolData.back().ArgB = int16_t(0xACB0);
        dynamic = UpperBound(score.SymbolData);
        test::AppendText(score, 1, kSpread, "la");
        ScoreText &t = score.StringData.back();
        t.X = 3.25f;
        t.Y = 2.0f;
        t.FontName = "바탕";
        t.FontSize = 10;
        lyric = UpperBound(score.StringData);
        test::AppendGraphic(score, 1, kSpread, SymTie);
        ScoreGraphic &g = score.GraphicData.back();
        g.X1 = 2.25f * view.XUnit + 6.0f;
        g.X2 = 2.75f * view.XUnit + 2.0f;
        g.Y1 = g.Y2 = -7.0f;
        RebuildStaffMeasureData(score);
        std::stable_sort(score.ScoreData.begin() + 1, score.ScoreData.end(),
                         [](const ScoreElement &a, const ScoreElement &b) { return a.Measure < b.Measure; });
        for (int m = 1; m <= score.MeasureCount; ++m)
            SortMeasureElements(score, int16_t(m));
        render::FlowPages(score, view);
        view.CurrentPage = 1;
        render::RecordingTarget target(float(view.CanvasWidth), float(view.CanvasHeight));
        render::PageSymbolsWindow window;
        render::DrawScorePage(score, view, render::kRenderScreen, target, 1, window);
        inks = render::ScreenInkOfElements(score, view, 1);
    }

    std::vector<std::optional<QRectF>> inks;

    int32_t ElementOfNote(int32_t record) const
    {
        for (int32_t i = 1; i <= UpperBound(score.ScoreData); ++i)
            if (score.ScoreData[std::size_t(i)].Kind == kKindNote &&
                score.ScoreData[std::size_t(i)].NoteIndex == record)
                return i;
        return 0;
    }
    QRectF InkOf(int32_t element) const { return inks.at(std::size_t(element)).value_or(QRectF()); }
    // Where a click on the note drawn there stands: on its head's middle
    // row, a quarter column into its column.
    QPointF OnHead(int32_t record) const
    {
        const QRectF ink = InkOf(ElementOfNote(record));
        const double step = view.StepHeight;
        const double y =
            edit::StaffBandTop(score, view, 1, 1, 1) +
            (score.StaffData[1].SpaceAbove + 10.0 + score.NoteData[std::size_t(record)].Y) * step;
        return {ink.left() + 0.25 * view.XUnit, y};
    }
    // The click of `tool` at canvas point p, found as the canvas finds it.
    edit::ToolClick Click(int16_t tool, QPointF p)
    {
        const edit::CanvasArea canvas{float(view.CanvasWidth), float(view.CanvasHeight)};
        const auto hit = edit::LocatePointer(score, view, canvas, 1, 1, float(p.x()), float(p.y()));
        EXPECT_TRUE(hit.has_value());
        edit::ToolClick click;
        click.Tool = tool;
        if (!hit)
            return click;
        view.CurrentMeasure = hit->Measure;
        view.CurrentStaff = hit->Staff;
        view.CurrentLine = hit->Line;
        EXPECT_EQ(
            edit::ComputeClickValues(score, view, tool, float(p.x()), float(p.y()), std::nullopt, click),
            edit::ClickOutcome::Ok);
        click.Page = 1;
        click.Staff = hit->Staff;
        click.Measure = hit->Measure;
        click.Line = hit->Line;
        return click;
    }
    std::set<int32_t> Selected() const
    {
        std::set<int32_t> out;
        for (int32_t i = 1; i <= UpperBound(score.ScoreData); ++i)
            if (score.ScoreData[std::size_t(i)].Mark == kMarkSelected)
                out.insert(i);
        return out;
    }
};

} // namespace

// The bar is drawn spread: its eighths stand further apart than those of
// the bar without names.
TEST(SpreadBar, TheCrowdedBarIsDrawnSpreadUnderItsNames)
{
    SpreadPage f;
    const auto gap = [&](int m, int k) {
        return f.InkOf(f.ElementOfNote(f.eighths[m][std::size_t(k + 1)])).left() -
               f.InkOf(f.ElementOfNote(f.eighths[m][std::size_t(k)])).left();
    };
    for (int k = 0; k + 1 < 8; ++k)
        EXPECT_GT(gap(kSpread, k), gap(kReference, k) + 1.0) << "eighths " << k << " and " << k + 1;
}

// A small box around whatever the page draws takes it, and a band over the
// spread bar's second half takes just what is drawn inside it.
TEST(SpreadBar, ABoxTakesWhatThePageDrawsInsideIt)
{
    SpreadPage f;
    for (int32_t i = 1; i <= UpperBound(f.score.ScoreData); ++i) {
        const ScoreElement &e = f.score.ScoreData[std::size_t(i)];
        if (e.Kind == kKindMeasureMarker || e.Kind == kKindGraphic || !f.inks[std::size_t(i)])
            continue;
        const QRectF box = f.InkOf(i).adjusted(-1, -1, 1, 1);
        edit::SelectInRectangle(f.score, f.view, 1, float(box.left()), float(box.top()), float(box.right()),
                                float(box.bottom()));
        EXPECT_TRUE(f.Selected().count(i)) << "element " << i << " of bar " << e.Measure << " (kind "
                                           << int(e.Kind) << ") is not boxed where it is drawn";
    }
    // From between the fourth and fifth eighth to just past the bar's end
    // (its last flag), over the names and down to the staff band's foot.
    const double left = (f.InkOf(f.ElementOfNote(f.eighths[kSpread][3])).right() +
                         f.InkOf(f.ElementOfNote(f.eighths[kSpread][4])).left()) /
                        2.0;
    const double right = layout::MeasureRightX(f.score, f.view, 1, 1, 4, kSpread) + 0.375 * f.view.XUnit;
    const double bottom = edit::StaffBandTop(f.score, f.view, 1, 1, 1) +
                          edit::BandHeight(f.score.StaffData[1], f.view.StepHeight) - 1.0;
    edit::SelectInRectangle(f.score, f.view, 1, float(left), 0.0f, float(right), float(bottom));
    std::set<int32_t> inside;
    for (int32_t i = 1; i <= UpperBound(f.score.ScoreData); ++i) {
        const ScoreElement &e = f.score.ScoreData[std::size_t(i)];
        if (e.Kind != kKindMeasureMarker && f.inks[std::size_t(i)] && f.InkOf(i).center().x() > left &&
            f.InkOf(i).center().x() < right)
            inside.insert(i);
    }
    EXPECT_EQ(f.Selected(), inside);
}

// A click on a drawn head finds its place as in the bar without names; a
// click in the white between two spread heads finds a place between them;
// the tool's ghost stands where the click draws its note; the input cursor
// and the velocity bars stand at the notes as in the bar without names.
TEST(SpreadBar, APointerFindsThePlaceTheBarDrawsThere)
{
    SpreadPage f;
    // How far right of a head's ink the cursor and a velocity bar stand, in
    // the bar without names.
    const int32_t firstReference = f.eighths[kReference][0];
    const double headInk = f.InkOf(f.ElementOfNote(firstReference)).left();
    edit::SetInputCursor(f.score, f.view, 1, kReference, kPlaces[0], 0.0f, kPlaces[0], 1);
    const double cursorOff = f.view.CursorLeft - headInk;
    const double barOff = edit::VelocityBarLeft(f.score, f.view, 1, 1, kReference, kPlaces[0]) - headInk;
    // Where a click on a head places a note, from the head's place.
    const double placeOff = f.Click(SymNoteQuarter, f.OnHead(firstReference)).InsertX - kPlaces[0];
    for (const int m : {kReference, kSpread})
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE("bar " + std::to_string(m) + ", eighth " + std::to_string(k));
            const int32_t note = f.eighths[m][std::size_t(k)];
            const double ink = f.InkOf(f.ElementOfNote(note)).left();
            const edit::ToolClick click = f.Click(SymNoteQuarter, f.OnHead(note));
            EXPECT_NEAR(click.InsertX - kPlaces[k], placeOff, 1e-4);
            edit::GhostTools tools;
            tools.Tool = SymNoteQuarter;
            const QPointF at = f.OnHead(note);
            const edit::GhostPlan ghost =
                edit::PlanGhost(f.score, f.view, tools, {}, float(at.x()), float(at.y()));
            ASSERT_FALSE(ghost.Glyphs.empty());
            EXPECT_NEAR(ghost.Glyphs[0].X, click.GlyphX, 1e-3);
            edit::SetInputCursor(f.score, f.view, 1, int16_t(m), kPlaces[k], 0.0f, kPlaces[k], 1);
            EXPECT_NEAR(f.view.CursorLeft - ink, cursorOff, 0.01);
            EXPECT_NEAR(edit::VelocityBarLeft(f.score, f.view, 1, 1, int16_t(m), kPlaces[k]) - ink, barOff,
                        0.01);
            if (k + 1 < 8) {
                const QPointF next = f.OnHead(f.eighths[m][std::size_t(k + 1)]);
                const edit::ToolClick between =
                    f.Click(SymNoteQuarter, QPointF((at.x() + next.x()) / 2.0, at.y()));
                const edit::GhostPlan there = edit::PlanGhost(
                    f.score, f.view, tools, {}, float((at.x() + next.x()) / 2.0), float(at.y()));
                ASSERT_FALSE(there.Glyphs.empty());
                EXPECT_NEAR(there.Glyphs[0].X, between.GlyphX, 1e-3);
                EXPECT_GT(between.InsertX, kPlaces[k]);
                EXPECT_LT(between.InsertX, kPlaces[k + 1]);
            }
        }
}

// A tie dragged from one drawn head to the next binds those two notes.
TEST(SpreadBar, ATieDraggedBetweenTwoDrawnHeadsBindsThem)
{
    for (int k = 0; k + 1 < 8; ++k) {
        SCOPED_TRACE("eighths " + std::to_string(k) + " and " + std::to_string(k + 1));
        SpreadPage f;
        const int32_t from = f.eighths[kSpread][std::size_t(k)], to = f.eighths[kSpread][std::size_t(k + 1)];
        const QPointF a = f.OnHead(from), b = f.OnHead(to);
        edit::DragState drag;
        ASSERT_TRUE(edit::MouseDownLocate(f.score, f.view, drag,
                                          {float(f.view.CanvasWidth), float(f.view.CanvasHeight)}, false,
                                          float(a.x()), float(a.y())));
        edit::ToolClick click = f.Click(SymTie, b);
        click.Drag = drag;
        const std::size_t before = f.score.GraphicData.size();
        ASSERT_TRUE(edit::PlaceGraphic(f.score, f.view, click).Changed);
        ASSERT_EQ(f.score.GraphicData.size(), before + 1);
        const ScoreGraphic &g = f.score.GraphicData.back();
        const auto first = layout::NoteAtAnchor(f.score, {g.Staff1, g.Measure1, g.X1, g.Y1}, f.view.XUnit);
        const auto second = layout::NoteAtAnchor(f.score, {g.Staff1, g.Measure2, g.X2, g.Y2}, f.view.XUnit);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(f.score.ScoreData[std::size_t(first->Element)].NoteIndex, from);
        EXPECT_EQ(f.score.ScoreData[std::size_t(second->Element)].NoteIndex, to);
    }
}
