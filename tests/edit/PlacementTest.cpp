// Clefs, repeat signs, key changes, marks, chord symbols, two-anchor
// graphics, typed texts and the scanned-note clicks.
#include "ToolClickFixture.h"
#include "common/GlyphInk.h"
#include "edit/GraphicPlacement.h"
#include "edit/NoteEntry.h"
#include "edit/ScanReplay.h"
#include "edit/StaffMarks.h"
#include "edit/SymbolPlacement.h"
#include "edit/TypedText.h"
#include "layout/PageFlow.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

using namespace tavrino;
using namespace tavrino::model;
using edit::ToolClick;

namespace {

struct PlacementWindow : test::ToolWindow
{
    void Note(float x, int16_t measure = 1, int key = 60)
    {
        edit::NoteToolState s;
        ASSERT_TRUE(
            edit::InsertDefaultElement(score, view, At(SymNoteQuarter, x, measure, 1, 0, key), s).Changed);
    }

    std::vector<float> NoteXs(int16_t staff, int16_t measure) const
    {
        std::vector<float> xs;
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
            const ScoreElement &e = score.ScoreData[i];
            if (e.Staff == staff && e.Measure == measure && e.Kind == kKindNote)
                xs.push_back(e.X);
        }
        return xs;
    }

    // A drag on the current page from measure m1 at canvas x1 (from the
    // measure start) and step y1 to measure m2 at x2, y2.
    ToolClick Drag(int16_t tool, int16_t m1, float x1, float y1, int16_t m2, float x2, float y2,
                   int16_t staff1 = 1, int16_t staff2 = 1)
    {
        ToolClick c = At(tool, 1.0f, m2, staff2, int(y2));
        const float down = layout::CalcMeasurePos(score, view, m1) + x1;
        c.X = layout::CalcMeasurePos(score, view, m2) + x2;
        c.Y = 100.0f + y2;
        c.Drag.DownX = down;
        c.Drag.DownY = 100.0f + y1;
        c.Drag.StartMeasure = m1;
        c.Drag.StartXInMeasure = x1;
        c.Drag.StartStep = y1;
        c.Drag.StartStaff = staff1;
        return c;
    }
};

} // namespace

TEST(StaffMarks, ClefMovesTheStaffsNotesAColumnRight)
{
    PlacementWindow w;
    w.Note(2.0f);
    w.Note(3.0f, 1, 62);
    bool added = true;
    ASSERT_TRUE(edit::InsertClef(w.score, w.view, PlacementWindow::At(SymClefTreble, 2.0f), added).Changed);
    EXPECT_FALSE(added);
    EXPECT_EQ(w.NoteXs(1, 1), (std::vector<float>{2.25f, 3.0f, 4.0f}));
    const ScoreNote &clef = w.score.NoteData.back();
    EXPECT_EQ(clef.Code, SymClefTreble);
    EXPECT_EQ(clef.Key, 0);
    EXPECT_EQ(clef.SortPriority, 1);
    EXPECT_FLOAT_EQ(w.score.MeasureData[1].Width, 5.0f);
}

// A clef makes room for itself and the notes it moves a column right, and
// never takes room a measure had: an empty measure wider than its clef, or
// one wider than its notes, keeps its width.
TEST(StaffMarks, AClefNeverNarrowsItsMeasure)
{
    struct Case
    {
        float width;
        std::vector<float> notes;
        float clefAt;
        float after;
    };
    const Case cases[] = {
        {4.0f, {}, 0.5f, 4.0f},     // empty: the clef alone needs 2
        {8.0f, {}, 3.0f, 8.0f},     // empty, the clef further in
        {6.0f, {1.0f}, 0.5f, 6.0f}, // the moved note still fits
        {2.0f, {}, 1.5f, 3.0f},     // a clef past the edge widens
        {3.0f, {2.0f}, 1.0f, 4.0f}, // so does a note moved past it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", clef at " << c.clefAt);
        PlacementWindow w;
        for (float x : c.notes)
            w.Note(x);
        w.score.MeasureData[1].Width = c.width;
        bool added = false;
        ASSERT_TRUE(
            edit::InsertClef(w.score, w.view, PlacementWindow::At(SymClefBass, c.clefAt), added).Changed);
        EXPECT_FLOAT_EQ(w.score.MeasureData[1].Width, c.after);
    }
}

TEST(StaffMarks, DuplicateTestFindsALikeElementAtThePoint)
{
    PlacementWindow w;
    w.Note(2.0f);
    EXPECT_TRUE(edit::IsDuplicateAt(w.score, PlacementWindow::At(SymClefBass, 2.0f), false));
    EXPECT_FALSE(edit::IsDuplicateAt(w.score, PlacementWindow::At(SymClefBass, 2.0f), true));
    EXPECT_FALSE(edit::IsDuplicateAt(w.score, PlacementWindow::At(SymClefBass, 2.25f), false));
    EXPECT_FALSE(edit::IsDuplicateAt(w.score, PlacementWindow::At(SymClefBass, 2.0f, 1, 1, 0, 62), false));
}

TEST(StaffMarks, RepeatSignsUseTwoSlotsAndTheFirstEndingSpansItsMeasures)
{
    PlacementWindow w;
    ASSERT_TRUE(edit::InsertRepeatMark(w.score, PlacementWindow::At(SymRepeatTool, 1.0f, 2), 0, 1).Changed);
    edit::InsertRepeatMark(w.score, PlacementWindow::At(SymRepeatTool, 1.0f, 2), 1, 1);
    EXPECT_EQ(w.score.MeasureData[2].BarType, 10);
    EXPECT_EQ(w.score.MeasureData[2].SecondBarType, 11);
    edit::InsertRepeatMark(w.score, PlacementWindow::At(SymRepeatTool, 1.0f, 2), 11, 1);
    EXPECT_EQ(w.score.MeasureData[2].BarType, 10);
    EXPECT_EQ(w.score.MeasureData[2].SecondBarType, 19);

    edit::InsertRepeatMark(w.score, PlacementWindow::At(SymRepeatTool, 1.0f, 5), 2, 3);
    for (int m = 5; m <= 7; ++m)
        EXPECT_EQ(w.score.MeasureData[std::size_t(m)].BarType, 12) << m;
    EXPECT_EQ(w.score.MeasureData[5].EndingPosition, 0);
    EXPECT_EQ(w.score.MeasureData[6].EndingPosition, 100);
    EXPECT_EQ(w.score.MeasureData[7].EndingPosition, 3);
    EXPECT_EQ(w.score.MeasureData[8].BarType, 0);

    // Past the last measure: the bracket stops there without its end mark.
    edit::InsertRepeatMark(w.score, PlacementWindow::At(SymRepeatTool, 1.0f, 8), 2, 3);
    EXPECT_EQ(w.score.MeasureData[8].BarType, 12);
    EXPECT_EQ(w.score.MeasureData[8].EndingPosition, 0);

    const edit::EditResult outside =
        edit::InsertRepeatMark(w.score, PlacementWindow::At(SymRepeatTool, 1.0f, 3), 15, 1);
    EXPECT_FALSE(outside.Changed);
    EXPECT_TRUE(outside.Redraw);
    EXPECT_EQ(w.score.MeasureData[3].BarType, 0);
}

TEST(StaffMarks, KeyChangeRunsUntilAnotherKeyAndReachesThePartner)
{
    PlacementWindow w;
    // Measure 6 already changed to one flat.
    for (int m = 6; m <= 8; ++m)
        w.score.StaffMeasureData.At(1, m).KeySignature = 8;
    w.Note(1.0f, 4, 65); // an F, natural until the change
    ASSERT_TRUE(
        edit::InsertKeyChange(w.score, w.view, PlacementWindow::At(SymTranspose, 2.0f, 3), 2, false).Changed);
    const std::vector<int> expected{0, 0, 0, 2, 2, 2, 8, 8, 8};
    for (int m = 1; m <= 8; ++m)
        EXPECT_EQ(w.score.StaffMeasureData.At(1, m).KeySignature, expected[std::size_t(m)]) << m;
    EXPECT_EQ(w.score.StaffMeasureData.At(2, 3).KeySignature, 0); // a single staff has no partner
    // The F of measure 4 sounds sharp at once.
    for (std::size_t i = 1; i < w.score.ScoreData.size(); ++i) {
        if (w.score.ScoreData[i].Measure == 4) {
            EXPECT_EQ(w.score.NoteData[std::size_t(w.score.ScoreData[i].NoteIndex)].Alter, 1);
        }
    }

    // The lower staff of a piano pair takes its upper partner along.
    PlacementWindow p;
    p.score.StaffData[1].StaffKind = 2;
    p.score.StaffData[1].Part = 1;
    p.score.StaffData[2].StaffKind = 2;
    p.score.StaffData[2].Part = 2;
    ASSERT_TRUE(
        edit::InsertKeyChange(p.score, p.view, PlacementWindow::At(SymTranspose, 0.0f, 2, 2), 9, false)
            .Changed);
    EXPECT_EQ(p.score.StaffMeasureData.At(1, 2).KeySignature, 9);
    EXPECT_EQ(p.score.StaffMeasureData.At(2, 8).KeySignature, 9);
    EXPECT_EQ(p.score.StaffMeasureData.At(1, 1).KeySignature, 0);

    // A cancelled key dialog changes nothing.
    const std::size_t before = p.score.ScoreData.size();
    EXPECT_FALSE(
        edit::InsertKeyChange(p.score, p.view, PlacementWindow::At(SymTranspose, 0.0f, 2, 2), -1, false)
            .Changed);
    EXPECT_EQ(p.score.ScoreData.size(), before);
}

namespace {

// Sixteen measures of four columns, each with three notes, the sixth with
// a chord symbol and a hairpin: six measures to a line of the canvas 916
// wide; line 1 ends with measure 6.
Score KeyFlowScore()
{
    Score s = test::MakeScore(1, 16);
    for (int16_t m = 1; m <= 16; ++m) {
        const float ys[] = {-4.0f, -5.0f, -6.0f};
        for (int i = 0; i < 3; ++i)
            test::NoteAt(s,
                         test::AppendNote(s, 1, m, 0.25f + float(i), i == 2 ? SymNoteHalf : SymNoteQuarter))
                .Y = ys[i];
        if (m == 6) {
            test::AppendSymbol(s, 1, m, 0.25f, SymChord, -14.0f);
            const int32_t hairpin = test::AppendGraphic(s, 1, m, SymCrescendo);
            ScoreGraphic &g = s.GraphicData[std::size_t(s.ScoreData[std::size_t(hairpin)].GraphicIndex)];
            g.X1 = 0.25f * 32.0f;
            g.X2 = 3.0f * 32.0f;
            g.Y1 = g.Y2 = 4.0f;
        }
    }
    RebuildStaffMeasureData(s);
    return s;
}

ScoreView KeyFlowView(int canvasWidth)
{
    ScoreView v;
    v.CanvasWidth = canvasWidth;
    v.CanvasHeight = 1311;
    v.CanvasReady = -1;
    return v;
}

// Every call of page 1 as the screen draws it (kind, text, places), in an
// order of their own: the key tool sorts a measure's elements anew.
std::vector<std::tuple<int, std::string, float, float, float, float>> PageCalls(Score &score, ScoreView &view)
{
    render::RecordingTarget target(float(view.CanvasWidth), float(view.CanvasHeight));
    render::PageSymbolsWindow window;
    render::DrawScorePage(score, view, render::kRenderScreen, target, 1, window);
    std::vector<std::tuple<int, std::string, float, float, float, float>> out;
    for (const render::DrawCall &c : target.Calls()) {
        const bool print = c.op == render::DrawCall::Op::Print;
        out.emplace_back(int(c.op), c.text, print ? c.state.CurrentX : c.x1, print ? c.state.CurrentY : c.y1,
                         c.x2, c.y2);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Two flats placed with the key tool on the last bar of line 1: the flow
// gives the header inside the line its room before the bar's notes, chord
// symbol and hairpin, so the bar no longer fits and opens line 2, where the
// line's header shows the key. There the bar draws none of that room: the
// page draws as for a key change stored at the bar's start. On a canvas
// where the bar still fits at the end of line 1 it stands inside the line
// and takes the room: its notes start a quarter column clear of the
// header's ink. The tool leaves the bar's notes, symbols and width as
// they were.
TEST(StaffMarks, AKeyChangeThatFlowsToALineStartLeavesNoHoleAfterTheHeader)
{
    Score score = KeyFlowScore();
    ScoreView view = KeyFlowView(916);
    layout::LayoutPages(score, view);
    ASSERT_EQ(view.PageData[1].LineFirstMeasure[2], 7);
    ASSERT_TRUE(
        edit::InsertKeyChange(score, view, PlacementWindow::At(SymTranspose, 0.0f, 6), 9, false).Changed);
    layout::LayoutPages(score, view);
    EXPECT_EQ(view.PageData[1].LineFirstMeasure[2], 6);
    const float room = layout::HeaderWidthAtMeasure(score, 1, 6, 9);
    EXPECT_EQ(layout::MeasureContentShift(view, 6), 0);
    const Score placed = KeyFlowScore();

    // The key change stored with no room made.
    Score reference = KeyFlowScore();
    ScoreView referenceView = KeyFlowView(916);
    const int32_t firstOf6 = 1 + 5 * 3;
    reference.ScoreData.insert(reference.ScoreData.begin() + firstOf6,
                               reference.ScoreData[std::size_t(firstOf6)]);
    reference.NoteData.push_back(ScoreNote{});
    reference.NoteData.back().Code = SymTranspose;
    reference.NoteData.back().Key = 9;
    ScoreElement &change = reference.ScoreData[std::size_t(firstOf6)];
    change.X = 0.0f;
    change.NoteIndex = UpperBound(reference.NoteData);
    RebuildStaffMeasureData(reference);
    layout::LayoutPages(reference, referenceView);
    ASSERT_EQ(referenceView.PageData[1].LineFirstMeasure[2], 6);
    EXPECT_EQ(PageCalls(score, view), PageCalls(reference, referenceView));

    // Back inside a line on a wider canvas.
    ScoreView wide = KeyFlowView(1020);
    layout::LayoutPages(score, wide);
    ASSERT_EQ(wide.PageData[1].LineFirstMeasure[2], 7);
    EXPECT_EQ(layout::MeasureContentShift(wide, 6), room);
    render::RecordingTarget frame(1020, 1311), symbols(1020, 1311);
    render::DrawPageFrame(score, wide, render::kRenderScreen, frame, 1);
    render::PageSymbolsWindow window;
    render::DrawPageSymbols(render::RenderMode::Canvas, symbols, 1, score, wide, window);
    EXPECT_EQ(test::CloserThan(test::InkOf(frame, {SymFlat, SymClefTreble, SymDigit4}),
                               test::InkOf(symbols, {SymNoteQuarter, SymHeadOpen, SymNoteHalf}),
                               0.25 * 32 - 1e-3),
              std::vector<std::string>{});
    ASSERT_EQ(score.NoteData.size(), placed.NoteData.size() + 1); // and the key change
    EXPECT_TRUE(std::equal(placed.NoteData.begin(), placed.NoteData.end(), score.NoteData.begin()));
    EXPECT_EQ(score.SymbolData, placed.SymbolData);
    EXPECT_EQ(score.GraphicData, placed.GraphicData);
    EXPECT_EQ(score.MeasureData[6].Width, placed.MeasureData[6].Width);
}

TEST(SymbolPlacement, DynamicsMarksAndChordSymbols)
{
    PlacementWindow w;
    ToolClick c = PlacementWindow::At(SymDynamics, 1.25f, 2, 1, -14);
    c.FineX = 1.375f;
    ASSERT_TRUE(edit::PlaceDynamics(w.score, c, -21328).Changed);
    const ScoreSymbol &dyn = w.score.SymbolData.back();
    EXPECT_EQ(dyn.Code, SymDynamics);
    EXPECT_FLOAT_EQ(dyn.X, 1.25f);
    EXPECT_FLOAT_EQ(dyn.Y, -14.0f);
    EXPECT_EQ(dyn.ArgB, -21328);
    EXPECT_EQ(dyn.Source, 0);

    c.Tool = 204;
    ASSERT_TRUE(edit::PlaceMark(w.score, c).Changed);
    EXPECT_FLOAT_EQ(w.score.SymbolData.back().X, 1.375f);
    EXPECT_EQ(w.score.SymbolData.back().ArgB, 0);

    c.Tool = SymChord;
    ASSERT_TRUE(edit::PlaceChordSymbol(w.score, c, {12, 5, 2.0f, 3.0f}).Changed);
    const ScoreSymbol &chord = w.score.SymbolData.back();
    EXPECT_EQ(chord.Code, 700);
    EXPECT_EQ(chord.ArgB, 12);
    EXPECT_EQ(chord.ChordType, 12);
    EXPECT_EQ(chord.Source, 7);
    EXPECT_EQ(chord.ChordPattern, 5);
    EXPECT_FLOAT_EQ(chord.ChordStart, 2.0f);
    EXPECT_FLOAT_EQ(chord.ChordBeats, 3.0f);
    int placed = 0;
    for (std::size_t i = 1; i < w.score.ScoreData.size(); ++i) {
        const ScoreElement &e = w.score.ScoreData[i];
        placed += e.Kind == kKindSymbol && e.Measure == 2 && e.Staff == 1;
    }
    EXPECT_EQ(placed, 3);
}

TEST(GraphicPlacement, DragLimitsForHairpinsAndOtherGraphics)
{
    const struct
    {
        int16_t tool;
        float dx, dy;
        bool made;
    } cases[] = {
        {SymCrescendo, 9.0f, 40.0f, false}, {SymSlur, 9.0f, 40.0f, true},
        {SymSlur, 4.0f, 4.0f, false},       {SymTie, 5.0f, 0.0f, true},
        {SymCircle, 0.0f, 5.0f, true},      {SymDecrescendo, 10.0f, 0.0f, true},
    };
    for (const auto &c : cases) {
        PlacementWindow w;
        ToolClick click = w.Drag(c.tool, 1, 10.0f, -4.0f, 1, 10.0f + c.dx, -4.0f);
        click.Y = click.Drag.DownY + c.dy;
        EXPECT_EQ(edit::PlaceGraphic(w.score, w.view, click).Changed, c.made) << c.tool << " " << c.dx;
    }
}

TEST(GraphicPlacement, RightToLeftDragStoresTheEarlierAnchorFirstWithItsStaff)
{
    PlacementWindow w;
    // Pressed on staff 2 of measure 3, released on staff 1 of measure 2.
    ToolClick click = w.Drag(SymSlur, 3, 20.0f, -6.0f, 2, 40.0f, -2.0f, 2, 1);
    ASSERT_TRUE(edit::PlaceGraphic(w.score, w.view, click).Changed);
    const ScoreGraphic &g = w.score.GraphicData.back();
    EXPECT_EQ(g.Measure1, 2);
    EXPECT_FLOAT_EQ(g.X1, 40.0f);
    EXPECT_FLOAT_EQ(g.Y1, -2.0f);
    EXPECT_EQ(g.Staff1, 1);
    EXPECT_EQ(g.Measure2, 3);
    EXPECT_FLOAT_EQ(g.X2, 20.0f);
    EXPECT_FLOAT_EQ(g.Y2, -6.0f);
    EXPECT_EQ(g.Staff2, 2);
    EXPECT_EQ(g.Param1, 0);
    EXPECT_EQ(g.Param2, w.view.GraphicPenWidth);
    const ScoreElement &e = w.score.ScoreData.back();
    EXPECT_EQ(e.Kind, kKindGraphic);
    EXPECT_EQ(e.Measure, 2);
    EXPECT_EQ(e.Staff, 1);

    // A press on no measure makes nothing.
    ToolClick none = w.Drag(SymSlur, 1, 10.0f, 0.0f, 1, 60.0f, 0.0f);
    none.Drag.StartXInMeasure = -1.0f;
    EXPECT_FALSE(edit::PlaceGraphic(w.score, w.view, none).Changed);
}

TEST(TypedText, BlanksAroundAreDroppedAndBlankTextIsNotStored)
{
    PlacementWindow w;
    const edit::TextFont font{"바탕체", 10.0f, 0, -1, 0};
    auto measure = [](std::string_view t, const std::string &, float, bool bold) {
        return edit::TextExtent{float(t.size()) * (bold ? 2.0f : 1.0f), 5.0f};
    };
    ASSERT_TRUE(edit::InsertTypedText(w.score, {2, 3, 1.5f, -12.0f}, "  abc  ", font, measure).Changed);
    const ScoreText &t = w.score.StringData.back();
    EXPECT_EQ(t.Text, "abc");
    EXPECT_FLOAT_EQ(t.Width, 6.0f);
    EXPECT_EQ(t.Bold, -1);
    const ScoreElement &e = w.score.ScoreData.back();
    EXPECT_EQ(e.Kind, kKindText);
    EXPECT_EQ(e.Staff, 2);
    EXPECT_EQ(e.Measure, 3);
    EXPECT_FLOAT_EQ(e.X, 1.5f);
    EXPECT_EQ(e.Channel, 1);

    const std::size_t texts = w.score.StringData.size();
    EXPECT_FALSE(edit::InsertTypedText(w.score, {1, 1, 0.0f, 0.0f}, "   ", font, measure).Changed);
    EXPECT_FALSE(edit::InsertTypedText(w.score, {1, 99, 0.0f, 0.0f}, "x", font, measure).Changed);
    EXPECT_EQ(w.score.StringData.size(), texts);
}

TEST(ScanReplay, KindsGiveToolsAndLengths)
{
    // The length with its dots, rounded as keyboard entry rounds it.
    const struct
    {
        int kind;
        uint8_t dots;
        int16_t duration;
    } lengths[] = {{22, 0, 120}, {20, 0, 480}, {46, 0, 15}, {22, 1, 180}, {23, 1, 90},
                   {21, 2, 420}, {43, 1, 180}, {25, 1, 22}, {25, 2, 26}};
    for (const auto &c : lengths) {
        const edit::ScanTool t = edit::ScanToolFor(c.kind, c.dots, 5);
        EXPECT_EQ(t.Tool, c.kind);
        ASSERT_TRUE(t.Duration) << c.kind;
        EXPECT_EQ(*t.Duration, c.duration) << c.kind << " dots " << int(c.dots);
    }
    EXPECT_EQ(edit::ScanToolFor(17, 1, 5).Tool, 17);
    EXPECT_FALSE(edit::ScanToolFor(17, 1, 5).Duration);
    for (int kind : {1, 26, 47})
        EXPECT_EQ(edit::ScanToolFor(kind, 1, 5).Tool, 5) << kind;

    PlacementWindow w;
    const edit::CanvasPoint p = edit::ScanClickPoint(w.score, w.view, 1, 2, 1, 0.5f, 250.0f, 10.0f);
    EXPECT_FLOAT_EQ(p.X, 3.0f * w.view.XUnit + layout::CalcMeasurePos(w.score, w.view, 2) + 8.0f);
    const float top = *w.view.LineStaffY.Cell(1, 1);
    EXPECT_FLOAT_EQ(p.Y, float(w.score.StaffData[1].SpaceAbove) * w.view.StepHeight + top);
}
