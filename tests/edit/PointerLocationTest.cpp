#include "edit/PointerLocation.h"

#include "CanvasFixture.h"
#include "edit/ElementAtPointer.h"
#include "edit/InputCursor.h"
#include "edit/RectangleSelection.h"
#include "edit/VelocityBars.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/PitchTables.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace tavrino;
using edit::CanvasArea;

namespace {

// Two treble staves (10 steps above and below), 80 measures of 4 columns at
// zoom 1: page 1's lines start at 16, each line is 224 high (staff 1's band
// 112, its lines at 56..88 on line 1), measure 1 starts at x 128 and every
// measure is 128 wide.
struct Located : canvastest::LaidOutPage
{
    Located() : LaidOutPage(2, 80) {}
    CanvasArea Canvas() const { return {float(view.CanvasWidth), float(view.CanvasHeight)}; }
    std::optional<edit::PointerHit> At(float x, float y, int page = 1)
    {
        return edit::LocatePointer(score, view, Canvas(), page, 1, x, y);
    }
    // The last measure of line 1 and the x of its right barline.
    int LastOfLine1() const
    {
        return view.PageData[1].LineFirstMeasure[1] + view.PageData[1].LineMeasureCount[1] - 1;
    }
    float Line1End() const { return 128.0f + 128.0f * float(LastOfLine1()); }
};

} // namespace

// Staff 2 in four flats over staff 1 in C, and staff 1 in seven sharps from
// line 2 on: each line's measures begin after its widest header on every
// staff, and the hit test, the input cursor's staff frame and the velocity
// bars find them there, whichever staff is current.
TEST(PointerLocation, EveryStaffFindsTheMeasuresWhereTheSystemDrawsThem)
{
    Located f;
    for (int m = 1; m <= 80; ++m)
        f.SetKey(2, m, 11);
    layout::LayoutPages(f.score, f.view);
    const int second = f.view.PageData[1].LineFirstMeasure[2];
    for (int m = second; m <= 80; ++m)
        f.SetKey(1, m, 7);
    layout::LayoutPages(f.score, f.view);
    ASSERT_EQ(f.view.PageData[1].LineFirstMeasure[2], second);
    layout::CalcLineStaffY(f.score, f.view, 1);
    for (int line = 1; line <= 2; ++line) {
        const int first = f.view.PageData[1].LineFirstMeasure[line];
        const float lineStart = layout::CalcMeasurePos(f.score, f.view, int16_t(first));
        const float next = layout::CalcMeasurePos(f.score, f.view, int16_t(first + 1));
        ASSERT_FLOAT_EQ(lineStart, (2 + (line == 1 ? 3 : 4)) * 32.0f);
        for (int staff = 1; staff <= 2; ++staff) {
            const std::string label = "line " + std::to_string(line) + " staff " + std::to_string(staff);
            const float y = 16.0f + 224.0f * float(line - 1) + 112.0f * float(staff - 1) + 50.0f;
            for (const int current : {1, 2}) {
                const auto before =
                    edit::LocatePointer(f.score, f.view, f.Canvas(), 1, current, next - 16, y);
                const auto after = edit::LocatePointer(f.score, f.view, f.Canvas(), 1, current, next + 16, y);
                ASSERT_TRUE(before && after) << label;
                EXPECT_EQ(before->Measure, first) << label << " current staff " << current;
                EXPECT_EQ(after->Measure, first + 1) << label << " current staff " << current;
                EXPECT_EQ(before->Staff, staff) << label;
            }
            f.view.CurrentPage = 1;
            edit::SetInputCursor(f.score, f.view, int16_t(staff), int16_t(first + 1), 0.5f, y, 0.5f,
                                 uint8_t(line));
            EXPECT_FLOAT_EQ(f.view.StaffShapeLeft, lineStart) << label;
            EXPECT_FLOAT_EQ(
                edit::VelocityBarLeft(f.score, f.view, int16_t(staff), line, int16_t(first + 1), 0.0f), next)
                << label;
        }
    }
}

TEST(PointerLocation, BoundariesBelongToTheUpperBandAndTheLeftMeasure)
{
    Located f;
    ASSERT_GE(f.view.PageCount, 2);
    struct Case
    {
        float x, y;
        int line, staff, measure; // 0: no hit
    };
    const int last = f.LastOfLine1();
    const Case cases[] = {
        {130, 60, 1, 1, 1},
        {256, 60, 1, 1, 1}, // on the barline between measures 1 and 2
        {257, 60, 1, 1, 2},
        {130, 128, 1, 1, 1}, // on the border of the two staff bands
        {130, 129, 1, 2, 1},
        {130, 240, 1, 2, 1}, // on the border of lines 1 and 2
        {130, 241, 2, 1, f.view.PageData[1].LineFirstMeasure[2]},
        {100, 60, 0, 0, 0},                 // in the line header
        {130, 15, 0, 0, 0},                 // in the title area
        {f.Line1End() - 1, 60, 1, 1, last}, // the line's last measure up to the line's end
        {f.Line1End() + 10, 60, 0, 0, 0},   // right of the staff's end
    };
    for (const Case &c : cases) {
        const auto hit = f.At(c.x, c.y);
        if (c.measure == 0) {
            EXPECT_FALSE(hit) << c.x << "," << c.y;
            continue;
        }
        ASSERT_TRUE(hit) << c.x << "," << c.y;
        EXPECT_EQ(hit->Line, c.line) << c.x << "," << c.y;
        EXPECT_EQ(hit->Staff, c.staff) << c.x << "," << c.y;
        EXPECT_EQ(hit->Measure, c.measure) << c.x << "," << c.y;
    }
}

// A line's last measure is drawn on to the line's end, past its stored
// width: the mouse-down, the mouse-up and the pointer's moves find it there,
// as the play box covers it, and not beyond the staff's end.
TEST(PointerLocation, ALinesLastMeasureReachesTheLinesEndAsDrawn)
{
    Located f;
    const int last = f.LastOfLine1();
    f.score.MeasureData[std::size_t(last)].Width = 2.0f; // its stored width ends at 832
    const double lineEnd = layout::LineRightX(f.score, f.view, 1, last);
    ASSERT_EQ(lineEnd, 896.0);
    ASSERT_GT(f.view.CanvasWidth, lineEnd + 10);
    const struct
    {
        double x;
        int measure; // 0: no hit
    } cases[] = {{831, last}, {840, last}, {lineEnd, last}, {lineEnd + 1, 0}, {lineEnd + 10, 0}};
    for (const auto &c : cases) {
        const auto hit = f.At(float(c.x), 60);
        EXPECT_EQ(hit ? hit->Measure : 0, c.measure) << c.x;
        edit::DragState drag;
        ASSERT_TRUE(edit::MouseDownLocate(f.score, f.view, drag, f.Canvas(), false, float(c.x), 60));
        EXPECT_EQ(drag.StartMeasure, c.measure) << "mouse-down at " << c.x;
    }
}

TEST(PointerLocation, LaterPagesStartFortyUnitsDownAtAnyZoom)
{
    Located f;
    EXPECT_FLOAT_EQ(edit::PageTop(f.view, 1), 16.0f);
    EXPECT_FLOAT_EQ(edit::PageTop(f.view, 2), 40.0f);
    f.view.StepHeight = 8.0f;
    EXPECT_FLOAT_EQ(edit::PageTop(f.view, 1), 32.0f);
    EXPECT_FLOAT_EQ(edit::PageTop(f.view, 2), 40.0f);
    f.view.StepHeight = 4.0f;
    const auto hit = f.At(130, 41, 2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Line, 1);
    EXPECT_EQ(hit->Measure, f.view.PageData[2].LineFirstMeasure[1]);
    EXPECT_FALSE(f.At(130, 39, 2));
    EXPECT_FALSE(edit::InsideWritingArea(f.score, f.view, f.Canvas(), 2, 130, 39));
}

TEST(PointerLocation, WritingAreaAndInsertArea)
{
    Located f;
    const CanvasArea c = f.Canvas();
    EXPECT_FALSE(edit::InsideWritingArea(f.score, f.view, c, 1, 63, 60)); // left of the margin
    EXPECT_TRUE(edit::InsideWritingArea(f.score, f.view, c, 1, 64, 60));
    EXPECT_FALSE(edit::InsideWritingArea(f.score, f.view, c, 1, c.ScaleWidth + 1, 60));
    // The pointer rule's bottom lies below the canvas when the lines are taller than the page top.
    EXPECT_TRUE(edit::InsideWritingArea(f.score, f.view, c, 1, 130, c.ScaleHeight - 1));
    // An insertion keeps the bottom margin of 9 steps free.
    EXPECT_TRUE(edit::InsideInsertArea(f.view, c, 1, 130, c.ScaleHeight - 36));
    EXPECT_FALSE(edit::InsideInsertArea(f.view, c, 1, 130, c.ScaleHeight - 35));
}

TEST(PointerLocation, ClickKeysFollowTheClefInForce)
{
    struct Case
    {
        const char *what;
        int16_t staff;
        float y;
        int clef; // clef of the staff attributes
        int part; // 2: lower staff of a pair
        int octaveShift;
        int key;
    };
    // Staff 1's lines lie at 56..88, staff 2's at 168..200.
    const Case cases[] = {
        {"treble bottom line", 1, 88, -1, 1, 0, 64},
        {"treble top line", 1, 56, -1, 1, 0, 77},
        {"alto bottom line", 2, 200, 1, 1, 0, 53},
        {"alto top line", 2, 168, 1, 1, 0, 67},
        {"octave up", 1, 88, -1, 1, 1, 76},
        {"lower staff of a pair", 2, 200, -1, 2, 0, 43},
        {"octave down, low", 1, 88 + 4 * 30, -2, 1, -1, 1},
    };
    for (const Case &c : cases) {
        Located f;
        model::StaffMeasureState &cell = *f.score.GridCell(c.staff, 1);
        cell.Clef = int16_t(c.clef);
        cell.Part = uint8_t(c.part);
        f.score.StaffData[std::size_t(c.staff)].OctaveShift = int16_t(c.octaveShift);
        f.view.CurrentStaff = c.staff;
        edit::ToolClick click;
        ASSERT_EQ(edit::ComputeClickValues(f.score, f.view, model::SymNoteQuarter, 200, c.y, {}, click),
                  edit::ClickOutcome::Ok)
            << c.what;
        edit::StaffClefTable table{};
        EXPECT_EQ(edit::ClickKey(f.score, c.staff, 1, click.InsertX, click.Step, table), c.key) << c.what;
    }
}

TEST(PointerLocation, ClefElementChangesTheKeyOfLaterClicksOnly)
{
    Located f;
    const int32_t i = test::AppendNote(f.score, 1, 1, 1.5f, model::SymClefBass, 0);
    model::PlaceElementInOrder(f.score, i);
    model::SortMeasureElements(f.score, 1);
    edit::StaffClefTable table{};
    // Bottom line: G under the bass clef, E under the treble clef.
    EXPECT_EQ(edit::ClickKey(f.score, 1, 1, 2.0f, -2, table), 43);
    EXPECT_EQ(table[1], -2);
    EXPECT_EQ(edit::ClickKey(f.score, 1, 1, 1.0f, -2, table), 64);
    EXPECT_EQ(table[1], edit::kNoClefFound);
    EXPECT_EQ(edit::ClickKey(f.score, 1, 2, 0.0f, -2, table), 43);
}

TEST(PointerLocation, ClefLookupTakesTheLastClefOfTheStaffUpToX)
{
    model::Score score = test::MakeScore(2, 6);
    auto add = [&](int16_t staff, int16_t measure, float x, int code) {
        model::PlaceElementInOrder(score, test::AppendNote(score, staff, measure, x, code, 0));
    };
    add(1, 4, 2.25f, model::SymClefTreble);
    add(2, 4, 1.0f, model::SymClefBass);
    edit::StaffClefTable table{};
    table.fill(5);
    edit::FindClefsAtPosition(score, 4, 1, 3.0f, table);
    EXPECT_EQ(table[1], -1);
    EXPECT_EQ(table[2], edit::kNoClefFound); // only the asked staff is set
    EXPECT_EQ(table[256], edit::kNoClefFound);
    EXPECT_EQ(table[0], 5); // entry 0 is not touched
    edit::FindClefsAtPosition(score, 4, 1, 2.0f, table);
    EXPECT_EQ(table[1], edit::kNoClefFound);
    edit::FindClefsAtPosition(score, 5, 1, 0.0f, table);
    EXPECT_EQ(table[1], -1);
    add(1, 4, 2.5f, model::SymClefAlto);
    edit::FindClefsAtPosition(score, 5, 1, 0.0f, table);
    EXPECT_EQ(table[1], 1); // the later one wins
}

TEST(PointerLocation, BadIndexesGoToTheErrorPath)
{
    Located f;
    edit::StaffClefTable table{};
    // A staff beyond the staff-by-measure grid, a clef the table does not know,
    // an element pointing at no note record.
    EXPECT_THROW(edit::ClickKey(f.score, 300, 1, 0.0f, -2, table), std::out_of_range);
    f.score.GridCell(1, 1)->Clef = 7;
    EXPECT_THROW(edit::ClickKey(f.score, 1, 1, 0.0f, -2, table), std::out_of_range);
    f.score.GridCell(1, 1)->Clef = -1;
    EXPECT_THROW(edit::ClickKey(f.score, 1, 1, 0.0f, -60, table), std::out_of_range); // index 110
    const int32_t i = test::AppendNote(f.score, 1, 1, 0.5f);
    f.score.ScoreData[std::size_t(i)].NoteIndex = 999;
    model::PlaceElementInOrder(f.score, i);
    EXPECT_THROW(edit::ClickKey(f.score, 1, 1, 1.0f, -2, table), std::out_of_range);
}

TEST(PointerLocation, ClicksTooFarFromTheStaffAreIgnoredAndLeftOfTheContentTakeItsFirstPlace)
{
    Located f;
    edit::ToolClick click;
    f.view.CurrentLine = 2; // staff 1 of line 2: band top 240
    EXPECT_EQ(edit::ComputeClickValues(f.score, f.view, model::SymNoteQuarter, 200, 16, {}, click),
              edit::ClickOutcome::StepOutOfRange);
    f.view.CurrentLine = 1;
    // The arrow's glyph offset is -8: a click at the barline lands left of
    // the measure's content, and takes its first place: a quarter column in
    // after the line's header, and after the bar line of a plain measure.
    ASSERT_EQ(edit::ComputeClickValues(f.score, f.view, -1, 128, 60, {}, click), edit::ClickOutcome::Ok);
    EXPECT_FLOAT_EQ(click.InsertX, 0.25f);
    EXPECT_FLOAT_EQ(click.FineX, 0.25f);
    EXPECT_FLOAT_EQ(click.GlyphX, 136.0f);
    EXPECT_FLOAT_EQ(click.FineGlyphX, 136.0f);
    EXPECT_FLOAT_EQ(click.SnapX, 144.0f);
    f.view.CurrentMeasure = 2;
    ASSERT_EQ(edit::ComputeClickValues(f.score, f.view, -1, 256, 60, {}, click), edit::ClickOutcome::Ok);
    EXPECT_FLOAT_EQ(click.InsertX, 0.25f);
    EXPECT_FLOAT_EQ(click.GlyphX, 264.0f);
    EXPECT_FLOAT_EQ(click.SnapX, 272.0f);
    f.view.CurrentMeasure = 1;
    // The scanned-score import replaces the insertion x after that test.
    ASSERT_EQ(edit::ComputeClickValues(f.score, f.view, -1, 200, 60, 3.25f, click), edit::ClickOutcome::Ok);
    EXPECT_FLOAT_EQ(click.InsertX, 3.25f);
    EXPECT_FLOAT_EQ(click.SnapX, 200.0f);
    EXPECT_FLOAT_EQ(click.CursorX, (200.0f - 8 - 128) / 32);
    EXPECT_FLOAT_EQ(click.SnapY, 60.0f);
}

TEST(PointerLocation, MouseDownRecordsTheDragStart)
{
    flowtest::FlowScore f(1, 10, 4.0f, 916, 1311, 60, 10);
    layout::LayoutPages(f.score, f.view);
    f.view.CurrentPage = 1;
    f.view.CurrentStaff = 1;
    const CanvasArea canvas{float(f.view.CanvasWidth), float(f.view.CanvasHeight)};
    edit::DragState drag;
    // Far above a staff with a large space above.
    ASSERT_TRUE(edit::MouseDownLocate(f.score, f.view, drag, canvas, false, 200, 20));
    EXPECT_EQ(drag.StartMeasure, 1);
    EXPECT_EQ(drag.StartStaff, 1);
    EXPECT_FLOAT_EQ(drag.StartXInMeasure, 200 - 128);
    EXPECT_FLOAT_EQ(drag.StartStep, -49);
    EXPECT_FLOAT_EQ(drag.BoundaryX, -999.0f);
    // Right of the line's last barline the mouse-down locates nothing.
    ASSERT_TRUE(
        edit::MouseDownLocate(f.score, f.view, drag, canvas, true, float(f.view.CanvasWidth) - 2, 300));
    EXPECT_EQ(drag.StartMeasure, 0);
    EXPECT_FLOAT_EQ(drag.StartXInMeasure, -1.0f);
    EXPECT_EQ(f.view.CurrentMeasure, -1);
    EXPECT_FLOAT_EQ(drag.StartStep, -49); // kept
    EXPECT_FLOAT_EQ(drag.BoundaryX, float(f.view.CanvasWidth) - 2);
    // Refused outside the writing area, the drag start still recorded.
    EXPECT_FALSE(edit::MouseDownLocate(f.score, f.view, drag, canvas, false, 10, 300));
    EXPECT_FLOAT_EQ(drag.DownX, 10);
    EXPECT_FLOAT_EQ(drag.BandOriginY, 300);
}

TEST(PointerLocation, NoteValuesPreviewInTheShadeOfTheirVelocity)
{
    auto rgb = [](int r, int g, int b) { return int32_t(r | g << 8 | b << 16); };
    EXPECT_EQ(edit::NotePreviewColour(true, model::SymNoteQuarter, 127), rgb(0, 64, 0));
    EXPECT_EQ(edit::NotePreviewColour(true, model::SymNoteQuarter, 0), rgb(0, 255, 254));
    EXPECT_EQ(edit::NotePreviewColour(true, model::SymNote64th, 0), 0); // the 64th note stays black
    EXPECT_EQ(edit::NotePreviewColour(true, 40, 0), 0);                 // a rest too
    EXPECT_EQ(edit::NotePreviewColour(false, model::SymNoteQuarter, 0), 0);
}

namespace {

// Where a measure drawn wider or narrower than stored stands on line `line`
// of page 1 (its left edge, its content, its note, the next measure's
// start): the pointer, the measure's place for clicks and the input cursor,
// the note's click box, the inspection, the velocity bars and the rectangle
// selection all find it there.
struct DrawnPlace
{
    int line;
    int16_t measure;
    float left, content, noteX, next;
};

void ExpectFoundWhereDrawn(model::Score &score, model::ScoreView &view, const DrawnPlace &p, int32_t note,
                           float noteColumn)
{
    view.CurrentPage = 1;
    view.CurrentLine = int16_t(p.line);
    view.CurrentStaff = 1;
    const float top = 112.0f * float(p.line - 1);
    const CanvasArea canvas{float(view.CanvasWidth), float(view.CanvasHeight)};
    auto measureAt = [&](float x) {
        const auto hit = edit::LocatePointer(score, view, canvas, 1, 1, x, 70 + top);
        return hit ? hit->Measure : int16_t(0);
    };
    EXPECT_EQ(measureAt(p.left + 2), p.measure);
    EXPECT_EQ(measureAt(p.next - 4), p.measure);
    EXPECT_EQ(measureAt(p.next + 2), p.measure + 1);

    view.CurrentMeasure = p.measure;
    EXPECT_FLOAT_EQ(layout::CalcMeasurePos(score, view, p.measure), p.content);
    EXPECT_FLOAT_EQ(layout::CalcMeasurePos(score, view, p.measure + 1), p.next);
    const model::ScoreElement &e = score.ScoreData[std::size_t(note)];
    const model::ScoreNote &n = test::NoteAt(score, note);
    const edit::HitBox box = edit::NoteHitBox(score, view, e, n, n.Y);
    EXPECT_FLOAT_EQ(box.Left, p.noteX + float(model::SymbolTable(n.Code).BoxX0));
    const edit::Inspection found =
        edit::InspectAt(score, view, (box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    EXPECT_EQ(found.What, edit::Inspected::Note);
    EXPECT_EQ(found.Element, note);

    EXPECT_FLOAT_EQ(edit::VelocityBarLeft(score, view, 1, p.line, p.measure, noteColumn), p.noteX);
    EXPECT_EQ(edit::SelectInRectangle(score, view, 1, p.noteX - 14, 20 + top, p.noteX + 16, 120 + top), 1);
    EXPECT_EQ(score.ScoreData[std::size_t(note)].Mark, model::kMarkSelected);
}

} // namespace

// Seven sharps to C major inside line 1, saved when the key tool moved the
// notes two columns (the header now takes four, with its naturals): the
// measure is drawn two columns wider, its notes two columns further right.
// Line 1 starts at x 192 (four header columns after the margin's two), so
// measure 3 starts at 448, its content at 512, its note at column 2.25 is
// drawn at 584 and measure 4 starts at 704 instead of 640.
TEST(PointerLocation, KeyChangeStoredWithTooLittleRoomIsFoundWhereItIsDrawn)
{
    model::InitNaturalNoteTables();
    model::Score score = test::MakeScore(1, 16);
    score.StaffData[1].KeySignature = 7;
    test::AppendNote(score, 1, 2, 0.25f);
    test::AppendNote(score, 1, 3, 0.0f, model::SymTranspose, 0);
    const int32_t note = test::AppendNote(score, 1, 3, 2.25f, model::SymNoteQuarter, 72);
    test::AppendNote(score, 1, 4, 0.25f);
    score.MeasureData[3].Width = 6.0f;
    model::RebuildStaffMeasureData(score);
    model::ScoreView view;
    view.CanvasReady = -1;
    layout::LayoutPages(score, view);
    ASSERT_GE(view.PageData[1].LineMeasureCount[1], 4);
    ExpectFoundWhereDrawn(score, view, {1, 3, 448, 512, 584, 704}, note, 2.25f);
    const auto before =
        edit::LocatePointer(score, view, {float(view.CanvasWidth), float(view.CanvasHeight)}, 1, 1, 447, 70);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->Measure, 2);
}

// Two flats on measure 6, stored as the key tool leaves them inside a line
// (notes three columns in, the measure seven wide), which no longer fits
// line 1 and opens line 2: its header shows the key, so the measure is
// drawn four columns wide from x 160 (three header columns after the
// margin's two), its content starting three columns before that, its note
// at column 3.25 drawn at 168, and measure 7 starts at 288.
TEST(PointerLocation, KeyChangeOpeningALineIsFoundWhereItIsDrawn)
{
    model::InitNaturalNoteTables();
    model::Score score = test::MakeScore(1, 16);
    for (int16_t m = 1; m <= 5; ++m)
        test::AppendNote(score, 1, m, 0.25f);
    test::AppendNote(score, 1, 6, 0.0f, model::SymTranspose, 9);
    const int32_t note = test::AppendNote(score, 1, 6, 3.25f, model::SymNoteQuarter, 72);
    test::AppendNote(score, 1, 7, 0.25f);
    score.MeasureData[6].Width = 7.0f;
    model::RebuildStaffMeasureData(score);
    model::ScoreView view;
    view.CanvasReady = -1;
    layout::LayoutPages(score, view);
    ASSERT_EQ(view.PageData[1].LineFirstMeasure[2], 6);
    ExpectFoundWhereDrawn(score, view, {2, 6, 160, 64, 168, 288}, note, 3.25f);
}

// A chord opening measure 3 with a head beside its down stem at the first
// position, which would cross the thin bar line before it: the measure is
// drawn a column wider. Line 1 starts at x 128 (two header columns after the
// margin's two), so measure 3 starts at 384, its content at 416, the chord
// at column 0.25 is drawn at 424 and measure 4 starts at 544 instead of 512.
TEST(PointerLocation, AMeasureWidenedClearOfTheBarLineBeforeItIsFoundWhereItIsDrawn)
{
    model::Score score = test::MakeScore(1, 16);
    test::AppendNote(score, 1, 2, 0.25f);
    const int32_t chord = test::AppendNote(score, 1, 3, 0.25f, model::SymNoteQuarter, 72);
    model::ScoreNote &n = test::NoteAt(score, chord);
    n.Y = -6.0f;
    n.StemDown = 1;
    n.ChordY[0] = -7;
    test::AppendNote(score, 1, 4, 0.25f);
    model::RebuildStaffMeasureData(score);
    model::ScoreView view;
    view.CanvasReady = -1;
    layout::LayoutPages(score, view);
    ASSERT_GE(view.PageData[1].LineMeasureCount[1], 4);
    EXPECT_EQ(layout::MeasureContentShift(view, 3), 1);
    ExpectFoundWhereDrawn(score, view, {1, 3, 384, 416, 424, 544}, chord, 0.25f);
}

// Where the flow keeps room over a band for what rises over its staff, the
// pointer finds each staff where the page draws it: its band's top is the
// staff offsets' (LineStaffY), and the room above a band belongs to its
// staff, from the middle of the fixed gap down.
TEST(PointerLocation, RoomKeptOverABandBelongsToItsStaff)
{
    Located f;
    model::PageRoom room;
    room.Staves = 2;
    // Room of 20 over line 1's staff 1, 30 more over its staff 2, 40 more
    // over line 2's staff 1; the later lines keep the last.
    const int lines = f.view.PageData[1].LineCount;
    room.Drop.assign(std::size_t(lines) * 2, 90);
    room.Drop[0] = 20;
    room.Drop[1] = 50;
    f.view.PageRooms.resize(2);
    f.view.PageRooms[1] = room;
    layout::CalcLineStaffY(f.score, f.view, 1);
    for (int line = 1; line <= lines; ++line)
        for (int staff = 1; staff <= 2; ++staff)
            EXPECT_FLOAT_EQ(edit::StaffBandTop(f.score, f.view, 1, line, staff),
                            *f.view.LineStaffY.Cell(line, staff))
                << line << "," << staff;
    EXPECT_EQ(edit::PageTop(f.view, 1), 36.0f);
    // Line 1: staff 1's lines at 76..108, staff 2's band at 178 (lines at
    // 218..250); line 2's band at 330, 40 lower again.
    struct Case
    {
        double y;
        int line, staff;
    } cases[] = {
        {36, 1, 1},  {108, 1, 1}, {148, 1, 1}, // to the fixed gap's middle
        {149, 1, 2}, {178, 1, 2}, {218, 1, 2}, // the room over staff 2, its lines
        {290, 1, 2}, {291, 2, 1}, {370, 2, 1}, // line 2 and the room over it
    };
    for (const Case &c : cases) {
        const std::optional<edit::StaffBandAt> band = edit::StaffBandHolding(f.score, f.view, 1, c.y);
        ASSERT_TRUE(band) << c.y;
        EXPECT_EQ(band->Line, c.line) << c.y;
        EXPECT_EQ(band->Staff, c.staff) << c.y;
    }
    const std::optional<edit::PointerHit> hit = f.At(200, float(*f.view.LineStaffY.Cell(2, 2) + 56));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Line, 2);
    EXPECT_EQ(hit->Staff, 2);
}
