// The insertion tools on a real score window, driven with hand-made clicks
// as the window builds them, and the tool-choosing operations of the
// palettes with their dialogs.
#include "scorewin/ToolInsertions.h"

#include "common/Controls.h"
#include "common/GlyphInk.h"
#include "common/VirtualClock.h"
#include "dialogs/ChordForm.h"
#include "dialogs/ControlEffectForm.h"
#include "dialogs/FastSymbolForm.h"
#include "dialogs/RepeatForm.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/DialogHandOver.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "platform/Clock.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"
#include "scan/ScanNotes.h"
#include "scorewin/ScanImport.h"
#include "scorewin/ScoreWindowFixture.h"
#include "scorewin/TextEntryBox.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace scorewintest;
using namespace tavrino;
using model::ScoreElement;
using model::ScoreNote;
using shell::ScoreForm;
using tavrino::test::Control;

namespace {

// Each test gets a new score window with two staves in use (the tests place notes on staves 1 and
// 2) and at least eight measures, so tools can reach measure 7, and with the arrow counter
// cleared.
class ToolInsertionsTest : public ScoreWindowTest
{
protected:
    // The steps run in order: the base fixture first, then the new-score values, which must be set
    // before AddNewScoreWindow because the window is built from them.
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        SetNewScoreValues(2);
        form = AddNewScoreWindow();
        // Measures are added through the same named operation the menu uses, one per call, until
        // MeasureCount reaches 8. The repeat test later writes MeasureData[7], so fewer measures
        // would leave it reading past the score.
        while (form->Score().MeasureCount < 8)
            form->CallOperation(QStringLiteral("AddMeasure"), {});
        // Presses made while the window was being built are dropped, so ArrowPressed reports only
        // what the test's own tool calls caused.
        main.arrowShown = 0;
    }

    // Builds the click the window would make for a point `x` columns into `measure` on `staff`.
    // InsertX and FineX hold the column, and X holds the matching pixel. Velocity, duration and
    // line are fixed. For example, a measure starting at pixel 400 with an XUnit of 32 gives X =
    // 400 + 1.5 * 32 = 448 for x = 1.5.
    edit::ToolClick Click(int16_t tool, float x, int key = 60, int step = 0, int16_t measure = 1,
                          int16_t staff = 1) const
    {
        edit::ToolClick c;
        c.Tool = tool;
        c.Staff = staff;
        c.Measure = measure;
        c.Line = 1;
        c.InsertX = x;
        c.FineX = x;
        c.Step = step;
        c.Key = key;
        c.Velocity = 90;
        c.Duration = 120;
        // The pixel X is derived from the current layout, so it stays consistent with InsertX
        // after measures have been added. A tool that reads either field sees the same point.
        c.X = layout::CalcMeasurePos(form->Score(), form->View(), measure) + x * form->View().XUnit;
        c.Y = 300.0f;
        return c;
    }

    // The window has shown the arrow key pressed since the last look.
    bool ArrowPressed()
    {
        // Reading the counter also resets it. Two calls in a row report false the second time
        // unless another arrow press was shown in between.
        const bool shown = main.arrowShown > 0;
        main.arrowShown = 0;
        return shown;
    }

    // Used only to compare the score before and after an insertion, to tell whether a tool added
    // an element.
    int Elements() const { return model::UpperBound(form->Score().ScoreData); }

    // Set in SetUp. KeyChangeMakesRoomForTheNaturalsItDraws replaces it with a new window for each
    // case.
    ScoreForm *form = nullptr;
};

} // namespace

// A second identical quarter note at the same point is refused. The element count stays the same,
// one message box is shown, and the palette keeps its symbol, stem and dot settings.
TEST_F(ToolInsertionsTest, NoteTwiceAtOnePointIsRefusedWithAMessage)
{
    auto &palette = tavrino::shell::ThePaletteState();
    palette.CurrentInputSymbol = model::SymNoteQuarter;
    palette.StemDirection = 1;
    palette.DotMode = 1;
    // The first insertion must succeed and mark both the score as modified and undo as available.
    // Both flags use -1 for set.
    ASSERT_TRUE(shell::InsertDefaultElement(*form, Click(model::SymNoteQuarter, 1.0f, 64, -2)));
    EXPECT_EQ(form->Score().ScoreModified, -1);
    EXPECT_EQ(form->View().UndoAvailable, -1);
    const int count = Elements();
    EXPECT_FALSE(shell::InsertDefaultElement(*form, Click(model::SymNoteQuarter, 1.0f, 64, -2)));
    EXPECT_EQ(Elements(), count);
    // The refusal shows exactly one message box, and its text is compared as it stands.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("중복 "));
    // The tool and its state stay for the next click.
    EXPECT_EQ(palette.CurrentInputSymbol, model::SymNoteQuarter);
    EXPECT_EQ(palette.StemDirection, 1);
    EXPECT_EQ(palette.DotMode, 1);

    // The added-note box makes one more element and is cleared by it.
    main.addedNote = true;
    // With both the window's added-note flag and the palette's checkbox set, the same click is
    // accepted as one more element. Both flags are then cleared, so the next identical click would
    // be refused again.
    palette.AddedNoteChecked = true;
    EXPECT_TRUE(shell::InsertDefaultElement(*form, Click(model::SymNoteQuarter, 1.0f, 64, -2)));
    EXPECT_EQ(Elements(), count + 1);
    EXPECT_FALSE(main.addedNote);
    EXPECT_FALSE(palette.AddedNoteChecked);
}

// The duplicate check answers per tool for the same point. After a clef is inserted, the tool goes
// back to -1, the arrow is shown pressed, and the stored note positions in measure 1 are pinned.
TEST_F(ToolInsertionsTest, ClefIsRefusedOnATakenPointAndReturnsToTheArrow)
{
    auto &palette = tavrino::shell::ThePaletteState();
    ASSERT_TRUE(shell::InsertDefaultElement(*form, Click(model::SymNoteQuarter, 2.0f)));
    ASSERT_TRUE(shell::InsertDefaultElement(*form, Click(model::SymNoteQuarter, 3.0f, 62, -1)));
    palette.CurrentInputSymbol = model::SymClefBass;
    // Column 2 already holds a quarter note. A bass clef there counts as a duplicate, while a
    // quarter-note click at the same point does not.
    EXPECT_TRUE(shell::IsDuplicateAtPoint(*form, Click(model::SymClefBass, 2.0f)));
    EXPECT_FALSE(shell::IsDuplicateAtPoint(*form, Click(model::SymNoteQuarter, 2.0f)));

    ASSERT_TRUE(shell::InsertClefRepeatOrKey(*form, Click(model::SymClefTreble, 2.0f, 64)));
    EXPECT_EQ(palette.CurrentInputSymbol, -1);
    EXPECT_TRUE(ArrowPressed());
    // The positions are collected in ScoreData order, so the expected list depends on that order
    // as well as on the values.
    std::vector<float> xs;
    for (const ScoreElement &e : form->Score().ScoreData)
        if (e.Kind == model::kKindNote && e.Measure == 1 && e.Staff == 1)
            xs.push_back(e.X);
    EXPECT_EQ(xs, (std::vector<float>{2.25f, 3.0f, 4.0f}));
}

// A key change inside a line draws the clef, the new key and the time
// signature at the start of its measure: the measure is drawn with room for
// them before its notes on every staff, so no note head stands under the
// header, while the notes stay stored where they were placed.
TEST_F(ToolInsertionsTest, KeyChangeMakesRoomForTheHeaderItDraws)
{
    // The same half note is placed at column 0.5 of measure 3 on both staves before the key change
    // goes in at column 1. The check is that drawing, not storage, makes room for the header.
    auto &palette = tavrino::shell::ThePaletteState();
    palette.CurrentInputSymbol = model::SymNoteHalf;
    for (const int16_t staff : {1, 2})
        ASSERT_TRUE(shell::InsertDefaultElement(*form, Click(model::SymNoteHalf, 0.5f, 74, -6, 3, staff)));
    // Reads the stored X of every half note in measure 3. Each element is followed through
    // NoteIndex into NoteData to get its code.
    const auto halfNoteXs = [this] {
        std::vector<float> xs;
        for (const ScoreElement &e : form->Score().ScoreData)
            if (e.Kind == model::kKindNote && e.Measure == 3 &&
                form->Score().NoteData[std::size_t(e.NoteIndex)].Code == model::SymNoteHalf)
                xs.push_back(e.X);
        return xs;
    };
    // The measure's stored width is taken before the change, to show later that the header does
    // not widen the measure.
    const float width = form->Score().MeasureData[3].Width;
    shell::TheChosenToolValues().KeyChangeKey = 10; // three flats
    palette.CurrentInputSymbol = model::SymTranspose;
    ASSERT_TRUE(shell::InsertClefRepeatOrKey(*form, Click(model::SymTranspose, 1.0f, 60, 0, 3, 1)));
    // Everything after this relies on measure 3 sharing measure 2's line. Only there is the header
    // drawn in the middle of a line rather than at its start.
    ASSERT_EQ(layout::FindMeasurePageLine(form->View(), 3).Line,
              layout::FindMeasurePageLine(form->View(), 2).Line)
        << "the change stands inside the line";

    // Both stored positions are still 0.5, the width is unchanged, and MeasureContentShift reports
    // at least three columns of drawing offset. The room for the header exists only at draw time.
    EXPECT_EQ(halfNoteXs(), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(form->Score().MeasureData[3].Width, width);
    EXPECT_GE(layout::MeasureContentShift(form->View(), 3), 3);

    // Page 1 is drawn into a recording target so that the ink boxes of header glyphs and note
    // heads can be compared.
    render::RecordingTarget target;
    render::PageSymbolsWindow window;
    render::DrawScorePage(form->Score(), form->View(), render::kRenderScreen, target, 1, window);
    const std::set<int> header{model::SymClefTreble, model::SymFlat, model::SymDigit4};
    // Both codes count as head ink. Two heads are expected, one per staff, and Overlaps must
    // return no pair of touching boxes.
    const std::set<int> heads{model::SymNoteHalf, model::SymNoteHalf + 10};
    ASSERT_EQ(test::InkOf(target, heads).size(), 2u);
    EXPECT_EQ(test::Overlaps(test::InkOf(target, header), test::InkOf(target, heads)),
              std::vector<std::string>{});

    // A second change in the measure moves nothing either.
    shell::TheChosenToolValues().KeyChangeKey = 9;
    // A second key change at the same click, with KeyChangeKey now 9, is accepted and still leaves
    // the stored note positions at 0.5.
    ASSERT_TRUE(shell::InsertClefRepeatOrKey(*form, Click(model::SymTranspose, 1.0f, 60, 0, 3, 1)));
    EXPECT_EQ(halfNoteXs(), (std::vector<float>{0.5f, 0.5f}));
}

namespace {

// A two-anchor graphic dragged from a point `col1` columns into measure m1
// to one `col2` columns into m2, both 8 units right of the column (on the
// head of a note standing there).
edit::ToolClick GraphicDrag(const ScoreForm &form, int16_t tool, int16_t staff, int16_t m1, float col1,
                            int16_t m2, float col2)
{
    // The end of the drag is the click itself, at `col2` in m2. The start is carried in Drag, at
    // `col1` in m1. Both ends use step -6 and lie 8 pixels right of their column. For example,
    // with XUnit 32 and col1 0.5, StartXInMeasure is 24 and DownX is m1's start plus 24.
    const float unit = form.View().XUnit;
    edit::ToolClick c;
    c.Tool = tool;
    c.Staff = staff;
    // Measure names the end measure. The start measure is carried only in Drag.StartMeasure.
    c.Measure = m2;
    c.Line = 1;
    c.InsertX = col2;
    c.Step = -6;
    c.X = layout::CalcMeasurePos(form.Score(), form.View(), m2) + col2 * unit + 8.0f;
    c.Y = 300.0f;
    c.Drag.StartMeasure = m1;
    c.Drag.StartXInMeasure = col1 * unit + 8.0f;
    c.Drag.DownX = layout::CalcMeasurePos(form.Score(), form.View(), m1) + c.Drag.StartXInMeasure;
    c.Drag.DownY = c.Y;
    c.Drag.StartStep = -6;
    c.Drag.StartStaff = staff;
    return c;
}

// Where page 1 prints each music glyph of `glyphs` and where its curves
// start and end, in drawing order.
struct DrawnPlaces
{
    // Keyed by glyph character. Each entry holds the CurrentX of every print of that glyph, in
    // drawing order, so index i before and after refers to the same item as long as the drawing
    // order is unchanged.
    std::map<char16_t, std::vector<float>> Glyphs;
    // The x of the first and last control points of each distinct curve, in drawing order.
    std::vector<std::pair<int32_t, int32_t>> CurveEnds;
};

// Draws page 1 and records where the chosen glyphs are printed and where curves start and end. It
// works from the recorded calls alone.
DrawnPlaces DrawPlaces(ScoreForm &form, const std::set<char16_t> &glyphs)
{
    render::RecordingTarget target;
    render::PageSymbolsWindow window;
    render::DrawScorePage(form.Score(), form.View(), render::kRenderScreen, target, 1, window);
    DrawnPlaces out;
    for (const render::DrawCall &c : target.Calls()) {
        // Only four-point PolyBezier calls count as curves. Consecutive calls with equal ends are
        // collapsed, so two different curves with identical ends drawn back to back would also
        // count as one.
        if (c.op == render::DrawCall::Op::PolyBezier && c.points.size() == 4) {
            const std::pair<int32_t, int32_t> ends{c.points[0].x, c.points[3].x};
            // Each curve is painted four times over.
            if (out.CurveEnds.empty() || out.CurveEnds.back() != ends)
                out.CurveEnds.push_back(ends);
        }
        // Only prints in a music font count. Text prints with the same first character are
        // skipped.
        if (c.op != render::DrawCall::Op::Print || !render::IsMusicFontName(c.state.FontName))
            continue;
        // Each print is filed under its first character only. Empty prints are ignored.
        const QString text = QString::fromStdString(c.text);
        if (!text.isEmpty() && glyphs.contains(text[0].unicode()))
            out.Glyphs[text[0].unicode()].push_back(c.state.CurrentX);
    }
    return out;
}

// Gives the per-item shift between two drawings, stopping at the shorter list. For example, before
// {10, 50} and after {10, 120, 300} give {0, 70}. A glyph that appears or disappears is dropped
// silently, so callers check the list sizes.
std::vector<float> Moved(const std::vector<float> &before, const std::vector<float> &after)
{
    std::vector<float> out;
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        out.push_back(after[i] - before[i]);
    return out;
}

} // namespace

// A key change inside a line draws its measure's notes clear of the header;
// the slurs, ties, hairpins, dynamics, chord symbols and marks that lie in
// the measure go with them on every staff, and a graphic that starts in an
// earlier measure keeps that end. What is stored stays.
TEST_F(ToolInsertionsTest, KeyChangeTakesWhatBelongsToItsNotesAlong)
{
    auto &palette = tavrino::shell::ThePaletteState();
    palette.CurrentInputSymbol = model::SymNoteHalf;
    // One note position per entry: staff, measure and column.
    struct NoteAt
    {
        int16_t staff, measure;
        float column;
    };
    // There are four half notes: one in measure 2 on staff 1, two in measure 3 on staff 1 at
    // columns 0.5 and 2.5, and one in measure 3 on staff 2.
    for (const NoteAt n : {NoteAt{1, 2, 0.5f}, NoteAt{1, 3, 0.5f}, NoteAt{1, 3, 2.5f}, NoteAt{2, 3, 0.5f}})
        ASSERT_TRUE(shell::InsertDefaultElement(
            *form, Click(model::SymNoteHalf, n.column, 67, -1, n.measure, n.staff)));
    // The graphics are a tie from measure 2 into measure 3 on staff 1, a slur within measure 3 on
    // staff 1, and a crescendo within measure 3 on staff 2. The crescendo is inserted last, so it
    // ends up as GraphicData's last entry.
    for (const edit::ToolClick &g : {GraphicDrag(*form, model::SymTie, 1, 2, 0.5f, 3, 0.5f),
                                     GraphicDrag(*form, model::SymSlur, 1, 3, 0.5f, 3, 2.5f),
                                     GraphicDrag(*form, model::SymCrescendo, 2, 3, 0.5f, 3, 2.5f)}) {
        // The palette must name the graphic's tool before each insertion.
        palette.CurrentInputSymbol = g.Tool;
        ASSERT_TRUE(shell::InsertTwoAnchorGraphic(*form, g));
    }
    // A dynamics mark goes on staff 2, and a fermata and a chord symbol on staff 1, all inside
    // measure 3.
    ASSERT_TRUE(shell::InsertMark(*form, Click(model::SymDynamics, 0.5f, 60, 10, 3, 2)));
    ASSERT_TRUE(shell::InsertMark(*form, Click(model::SymFermata1, 2.5f, 60, -12, 3, 1)));
    // The chord dialog opens with variant 12 and is accepted with Command1. The chord glyph below
    // is looked up with the same variant.
    model::TheDialogHandOver().CurrentSymbolVariant = 12;
    driveDialog = [](QDialog &d) { dynamic_cast<shell::ChordForm &>(d).Command1_Click(); };
    ASSERT_TRUE(shell::InsertMark(*form, Click(model::SymChord, 2.5f, 60, -16, 3, 1)));

    // The glyph characters come from the symbol table rather than being written out, so the test
    // follows the table.
    const char16_t half = char16_t(model::SymbolTable(model::SymNoteHalf).GlyphChar);
    const char16_t dynamics = char16_t(model::SymbolTable(model::SymDynamics).GlyphChar);
    const char16_t fermata = char16_t(model::SymbolTable(model::SymFermata1).GlyphChar);
    const char16_t chord = char16_t(model::SymbolGlyph(model::SymChord, 12));
    const std::set<char16_t> glyphs{half, dynamics, fermata, chord};
    const DrawnPlaces before = DrawPlaces(*form, glyphs);
    // This is a copy of the crescendo's stored anchors, taken before the key change, for
    // comparison afterwards.
    const model::ScoreGraphic hairpin = form->Score().GraphicData.back();

    shell::TheChosenToolValues().KeyChangeKey = 10; // three flats
    palette.CurrentInputSymbol = model::SymTranspose;
    ASSERT_TRUE(shell::InsertClefRepeatOrKey(*form, Click(model::SymTranspose, 1.0f, 60, 0, 3, 1)));
    ASSERT_EQ(layout::FindMeasurePageLine(form->View(), 3).Line,
              layout::FindMeasurePageLine(form->View(), 2).Line)
        << "the change stands inside the line";
    const DrawnPlaces after = DrawPlaces(*form, glyphs);

    // The heads in drawing order: measure 2's, then measure 3's three.
    const std::vector<float> heads = Moved(before.Glyphs.at(half), after.Glyphs.at(half));
    // There are four heads: measure 2's first, then measure 3's three.
    ASSERT_EQ(heads.size(), 4u);
    const float inMeasure2 = heads[0];
    const float inMeasure3 = heads[1];
    // Measure 3's notes must be shifted more than 64 pixels beyond whatever shift measure 2 gets.
    ASSERT_GT(inMeasure3, inMeasure2 + 64.0f) << "measure 3's notes moved clear of the header";
    // Every head of measure 3, on both staves, moves by the same amount.
    EXPECT_EQ(heads, (std::vector<float>{inMeasure2, inMeasure3, inMeasure3, inMeasure3}));
    // Each mark appears once and moves by exactly measure 3's shift.
    for (const char16_t g : {dynamics, fermata, chord})
        EXPECT_EQ(Moved(before.Glyphs.at(g), after.Glyphs.at(g)), std::vector<float>{inMeasure3})
            << "glyph " << int(g);

    // The tie keeps its start in measure 2 and ends on the moved note, in
    // two pieces broken over the header; the slur moves whole.
    ASSERT_EQ(before.CurveEnds.size(), 2u);
    // Before the change there are two curves, tie then slur. After it there are three, because the
    // tie is drawn as two pieces around the header.
    ASSERT_EQ(after.CurveEnds.size(), 3u);
    // Curve points are integers, so the float shifts are rounded before being added to them.
    const int32_t d2 = int32_t(std::lround(inMeasure2)), d3 = int32_t(std::lround(inMeasure3));
    // The first piece of the tie starts where the tie started, moved by measure 2's shift. The
    // second piece ends where the tie ended, moved by measure 3's shift. The pieces leave a gap
    // between them.
    EXPECT_EQ(after.CurveEnds[0].first, before.CurveEnds[0].first + d2);
    EXPECT_EQ(after.CurveEnds[1].second, before.CurveEnds[0].second + d3);
    EXPECT_LT(after.CurveEnds[0].second, after.CurveEnds[1].first);
    // The slur lies wholly in measure 3, so both of its ends move by measure 3's shift.
    EXPECT_EQ(after.CurveEnds[2],
              std::make_pair(before.CurveEnds[1].first + d3, before.CurveEnds[1].second + d3));

    // The lower staff's hairpin keeps its anchors, drawn with the notes.
    EXPECT_FLOAT_EQ(form->Score().GraphicData.back().X1, hairpin.X1);
    EXPECT_FLOAT_EQ(form->Score().GraphicData.back().X2, hairpin.X2);
}

// The clef tool moves the notes of its staff at or right of the click a
// column right; what belongs to them goes along, what stands left of the
// clef or on another staff stays.
TEST_F(ToolInsertionsTest, ClefTakesWhatBelongsToTheNotesItMovesAlong)
{
    // Three quarter notes go in measure 2 on staff 1, at columns 1, 2 and 3. A bass clef is then
    // clicked at column 2.
    auto &palette = tavrino::shell::ThePaletteState();
    for (const float column : {1.0f, 2.0f, 3.0f})
        ASSERT_TRUE(shell::InsertDefaultElement(*form, Click(model::SymNoteQuarter, column, 67, -1, 2, 1)));
    // The graphics are a slur on staff 1 from column 1 to 3, a tie on staff 1 from column 3 into
    // measure 3, and a slur on staff 2, which has no notes, from column 2 to 3.
    for (const edit::ToolClick &g : {GraphicDrag(*form, model::SymSlur, 1, 2, 1.0f, 2, 3.0f),
                                     GraphicDrag(*form, model::SymTie, 1, 2, 3.0f, 3, 0.5f),
                                     GraphicDrag(*form, model::SymSlur, 2, 2, 2.0f, 2, 3.0f)}) {
        palette.CurrentInputSymbol = g.Tool;
        ASSERT_TRUE(shell::InsertTwoAnchorGraphic(*form, g));
    }
    struct Mark
    {
        int16_t staff;
        float column;
        // A fermata at column 1 stays, those at columns 2 and 3 on staff 1 move one column right,
        // and the one on staff 2 stays.
        float expected; // after the clef at column 2
    };
    const std::vector<Mark> marks{{1, 1.0f, 1.0f}, {1, 2.0f, 3.0f}, {1, 3.0f, 4.0f}, {2, 3.0f, 3.0f}};
    for (const Mark &m : marks)
        ASSERT_TRUE(shell::InsertMark(*form, Click(model::SymFermata1, m.column, 60, -12, 2, m.staff)));
    // The last three graphics are copied before the clef. Indexing them again afterwards assumes
    // the clef adds no graphic.
    const std::vector<model::ScoreGraphic> graphics(form->Score().GraphicData.end() - 3,
                                                    form->Score().GraphicData.end());

    palette.CurrentInputSymbol = model::SymClefBass;
    ASSERT_TRUE(shell::InsertClefRepeatOrKey(*form, Click(model::SymClefBass, 2.0f, 60, 0, 2, 1)));

    std::vector<std::pair<int16_t, float>> fermatas;
    for (const ScoreElement &e : form->Score().ScoreData)
        if (e.Kind == model::kKindSymbol && e.Measure == 2) {
            const model::ScoreSymbol &s = form->Score().SymbolData[std::size_t(e.SymbolIndex)];
            EXPECT_EQ(s.X, e.X);
            fermatas.emplace_back(e.Staff, s.X);
        }
    // The pairs are sorted by staff and then column so the check does not depend on ScoreData
    // order. The expected list is already in that order.
    std::sort(fermatas.begin(), fermatas.end());
    std::vector<std::pair<int16_t, float>> expected;
    for (const Mark &m : marks)
        expected.emplace_back(m.staff, m.expected);
    EXPECT_EQ(fermatas, expected);

    const float unit = form->View().XUnit;
    const auto &now = form->Score().GraphicData;
    const std::size_t first = now.size() - 3;
    // The slur from the note left of the clef keeps its start.
    EXPECT_FLOAT_EQ(now[first].X1, graphics[0].X1);
    // The slur's end note moved from column 3 to 4, so its end moves one XUnit and its start, left
    // of the clef, stays.
    EXPECT_FLOAT_EQ(now[first].X2, graphics[0].X2 + unit);
    // The tie into measure 3 keeps its end there.
    EXPECT_FLOAT_EQ(now[first + 1].X1, graphics[1].X1 + unit);
    // The tie's start note moved, but its end in measure 3 is outside the clef's reach.
    EXPECT_FLOAT_EQ(now[first + 1].X2, graphics[1].X2);
    // The other staff's slur stays.
    EXPECT_FLOAT_EQ(now[first + 2].X1, graphics[2].X1);
    EXPECT_FLOAT_EQ(now[first + 2].X2, graphics[2].X2);
}

// The key-change hint asks for the measure to start from: it goes once the
// change is placed, or at the first pointer move once another tool is chosen.
TEST_F(ToolInsertionsTest, KeyChangeHintGoesWhenThePlacementEnds)
{
    auto &palette = tavrino::shell::ThePaletteState();
    shell::TheChosenToolValues().KeyChangeKey = 2;
    // The hint label is looked up by its object name on each call, and the lookup is null until
    // ShowKeyChangeHint has made it.
    const auto hint = [this] { return form->findChild<QLabel *>(QStringLiteral("조옮김Label")); };
    const edit::ToolClick click = Click(model::SymTranspose, 1.0f, 60, 0, 2, 1);

    palette.CurrentInputSymbol = model::SymTranspose;
    form->ShowKeyChangeHint();
    ASSERT_NE(hint(), nullptr);
    // A pointer move while the key tool is still chosen leaves the hint shown.
    form->bgPic_MouseMove(0, 0, click.X, click.Y);
    EXPECT_FALSE(hint()->isHidden()) << "the key tool is still chosen";
    // Placing the change hides the hint.
    ASSERT_TRUE(shell::InsertClefRepeatOrKey(*form, click));
    EXPECT_TRUE(hint()->isHidden());

    palette.CurrentInputSymbol = model::SymTranspose;
    form->ShowKeyChangeHint();
    // After switching to another tool, the first pointer move hides the hint even though nothing
    // was placed.
    palette.CurrentInputSymbol = model::SymNoteQuarter;
    form->bgPic_MouseMove(0, 0, click.X, click.Y);
    EXPECT_TRUE(hint()->isHidden());
}

// A change to fewer accidentals cancels the dropped ones with naturals
// before the new key: the room the measure is drawn with holds them too.
TEST_F(ToolInsertionsTest, KeyChangeMakesRoomForTheNaturalsItDraws)
{
    struct Case
    {
        // The key both staves start in, written straight into StaffData.
        uint8_t before;
        int16_t after;
        int16_t room; // the columns the header takes
    };
    // Seven sharps to C: clef, seven naturals and 4/4 take four columns; to
    // two sharps, five naturals and two sharps as many; two flats to C, three.
    for (const Case c : {Case{7, 0, 4}, Case{7, 2, 4}, Case{9, 0, 3}}) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.before) << " to " << c.after);
        form = AddNewScoreWindow();
        while (form->Score().MeasureCount < 8)
            form->CallOperation(QStringLiteral("AddMeasure"), {});
        for (const int16_t staff : {1, 2})
            form->Score().StaffData[std::size_t(staff)].KeySignature = c.before;
        // The staff-by-measure table is rebuilt after the staff keys change. Without this the
        // table would still show the old key.
        model::RebuildStaffMeasureData(form->Score());
        auto &palette = tavrino::shell::ThePaletteState();
        palette.CurrentInputSymbol = model::SymNoteHalf;
        ASSERT_TRUE(shell::InsertDefaultElement(*form, Click(model::SymNoteHalf, 0.5f, 74, -6, 3, 1)));
        shell::TheChosenToolValues().KeyChangeKey = c.after;
        palette.CurrentInputSymbol = model::SymTranspose;
        // The change goes at column 1 of measure 3 on staff 1, with the same in-line check as in
        // the other key-change tests.
        ASSERT_TRUE(shell::InsertClefRepeatOrKey(*form, Click(model::SymTranspose, 1.0f, 60, 0, 3, 1)));
        ASSERT_EQ(layout::FindMeasurePageLine(form->View(), 3).Line,
                  layout::FindMeasurePageLine(form->View(), 2).Line);
        float x = 0;
        for (const ScoreElement &e : form->Score().ScoreData)
            if (e.Measure == 3 && form->Score().NoteData[std::size_t(e.NoteIndex)].Code == model::SymNoteHalf)
                x = e.X;
        EXPECT_FLOAT_EQ(x, 0.5f) << "stored where it was placed";
        // The drawing offset must cover at least the columns the header takes, naturals included.
        EXPECT_GE(layout::MeasureContentShift(form->View(), 3), c.room) << "drawn after the header";

        render::RecordingTarget target;
        render::PageSymbolsWindow window;
        render::DrawScorePage(form->Score(), form->View(), render::kRenderScreen, target, 1, window);
        // The header ink includes naturals, sharps and flats, so cancelled accidentals are also
        // checked against the head.
        const std::set<int> header{model::SymClefTreble, model::SymNatural, model::SymSharp, model::SymFlat,
                                   model::SymDigit4};
        const std::set<int> heads{model::SymNoteHalf, model::SymNoteHalf + 10};
        // There is one head, on staff 1, and it must not overlap any header glyph.
        ASSERT_EQ(test::InkOf(target, heads).size(), 1u);
        EXPECT_EQ(test::Overlaps(test::InkOf(target, header), test::InkOf(target, heads)),
                  std::vector<std::string>{});
    }
}

TEST_F(ToolInsertionsTest, PaletteOperationsChooseTheirTools)
{
    auto &palette = tavrino::shell::ThePaletteState();
    // Each named operation must leave the palette holding the listed code. The names are used as
    // they stand.
    const struct
    {
        const char *name;
        int16_t code;
    } direct[] = {{"점점세게", 501},
                  {"점점여리게", 502},
                  {"InsertHighClerf", 12},
                  {"InsertLowClerf", 13},
                  {"InsertMidClerf", 14}};
    for (const auto &d : direct) {
        // The tool is reset before each call, so a value left over from the previous operation
        // cannot pass the check.
        palette.CurrentInputSymbol = -1;
        ASSERT_TRUE(form->CallOperation(QString::fromUtf8(d.name), {}));
        EXPECT_EQ(palette.CurrentInputSymbol, d.code) << d.name;
    }

    // Dynamics: cancelled leaves everything, OK takes the preview's glyph.
    palette.CurrentInputSymbol = 13;
    // Command2 closes the dialog without effect. Both the tool and the document's dynamics glyph
    // keep their previous values.
    driveDialog = [](QDialog &d) { dynamic_cast<shell::FastSymbolForm &>(d).Command2_Click(); };
    form->CallOperation(QStringLiteral("셈여림처리"), {});
    EXPECT_EQ(palette.CurrentInputSymbol, 13);
    EXPECT_EQ(form->Document().DynamicsGlyph(), 0);
    // Picking image 3 and accepting chooses the dynamics tool and stores the tag value of image 3
    // as the document's glyph.
    driveDialog = [](QDialog &d) {
        auto &f = dynamic_cast<shell::FastSymbolForm &>(d);
        f.Image1_Click(3);
        f.Command1_Click();
    };
    form->CallOperation(QStringLiteral("셈여림처리"), {});
    EXPECT_EQ(palette.CurrentInputSymbol, model::SymDynamics);
    EXPECT_EQ(form->Document().DynamicsGlyph(),
              shell::FastSymbolForm::TagValue(shell::FastSymbolForm::Tag(3)));
    // The inserted mark carries that glyph in ArgB. The dynamics tool then returns to the arrow.
    ASSERT_TRUE(shell::InsertMark(*form, Click(model::SymDynamics, 1.0f, 60, -14, 2)));
    EXPECT_EQ(form->Score().SymbolData.back().ArgB, form->Document().DynamicsGlyph());
    EXPECT_EQ(palette.CurrentInputSymbol, -1);
    EXPECT_TRUE(ArrowPressed());

    // A mark stays chosen.
    palette.CurrentInputSymbol = 203;
    // Code 203 keeps its tool after insertion, unlike dynamics.
    ASSERT_TRUE(shell::InsertMark(*form, Click(203, 1.5f, 60, -14, 2)));
    EXPECT_EQ(palette.CurrentInputSymbol, 203);
}

TEST_F(ToolInsertionsTest, ToolsKeepTheDialogValuesChosenWithThem)
{
    auto &palette = tavrino::shell::ThePaletteState();
    auto &dialogs = tavrino::model::TheDialogHandOver();
    // A first ending of three measures.
    driveDialog = [](QDialog &d) {
        auto &f = dynamic_cast<shell::RepeatForm &>(d);
        f.RepeatOption_Click(2);
        Control<QLineEdit>(f, "eaText")->setText(QStringLiteral("3"));
        f.Command1_Click();
    };
    form->CallOperation(QStringLiteral("Insertrepeat"), {});
    EXPECT_EQ(palette.CurrentInputSymbol, model::SymRepeatTool);
    // The controller dialog, cancelled, writes -1 into the shared results.
    driveDialog = [](QDialog &d) { dynamic_cast<shell::ControlEffectForm &>(d).reject(); };
    // Cancelling the controller dialog writes -1 into the shared results but leaves the repeat
    // tool chosen.
    form->CallOperation(QStringLiteral("SetControlEffect"), {});
    EXPECT_EQ(dialogs.DialogParam1, -1);
    EXPECT_EQ(palette.CurrentInputSymbol, model::SymRepeatTool);
    // The repeat inserted at measure 5 writes the bar type there and ending positions into
    // measures 6 and 7. The tool then returns to the arrow.
    ASSERT_TRUE(shell::InsertClefRepeatOrKey(*form, Click(model::SymRepeatTool, 1.0f, 60, 0, 5)));
    EXPECT_EQ(form->Score().MeasureData[5].BarType, 12);
    EXPECT_EQ(form->Score().MeasureData[6].EndingPosition, 100);
    EXPECT_EQ(form->Score().MeasureData[7].EndingPosition, 3);
    EXPECT_EQ(palette.CurrentInputSymbol, -1);

    // Controller 10, value 100; a later dialog does not change the tool's values.
    driveDialog = [](QDialog &d) {
        // Controller 10 with value 100 is entered and accepted, and the controller tool is chosen.
        auto &f = dynamic_cast<shell::ControlEffectForm &>(d);
        Control<QLineEdit>(f, "ControlNumberText")->setText(QStringLiteral("10"));
        Control<QLineEdit>(f, "FirstDataText")->setText(QStringLiteral("100"));
        f.Command1_Click();
    };
    form->CallOperation(QStringLiteral("SetControlEffect"), {});
    EXPECT_EQ(palette.CurrentInputSymbol, model::SymController);
    // The shared dialog results are overwritten before the click. The stored note still takes 10
    // and 100, so the tool uses the values captured when it was chosen.
    dialogs.DialogParam1 = 3;
    dialogs.DialogParam2 = -1;
    ASSERT_TRUE(shell::InsertDefaultElement(*form, Click(model::SymController, 1.0f, 60, 0, 2)));
    EXPECT_EQ(form->Score().NoteData.back().Key, 10);
    EXPECT_EQ(form->Score().NoteData.back().Velocity, 100);
    // A controller click with key 10 at the same point counts as a duplicate.
    EXPECT_TRUE(shell::IsDuplicateAtPoint(*form, Click(model::SymController, 1.0f, 10, 0, 2)));
}

TEST_F(ToolInsertionsTest, ChordSymbolThroughItsDialog)
{
    auto &palette = tavrino::shell::ThePaletteState();
    auto &dialogs = tavrino::model::TheDialogHandOver();
    palette.CurrentInputSymbol = model::SymChord;
    // Variant 12 is what the chord dialog opens with. Its label reads "Db".
    dialogs.CurrentSymbolVariant = 12;
    QString label;
    // The first dialog records its label and cancels. The insertion fails, nothing is added, and
    // the chord tool stays chosen.
    driveDialog = [&](QDialog &d) {
        auto &f = dynamic_cast<shell::ChordForm &>(d);
        label = Control<QLabel>(f, "ChordLabel")->text();
        f.Command2_Click();
    };
    const int count = Elements();
    EXPECT_FALSE(shell::InsertMark(*form, Click(model::SymChord, 1.0f, 60, -16)));
    EXPECT_EQ(Elements(), count);
    EXPECT_EQ(palette.CurrentInputSymbol, model::SymChord);
    EXPECT_EQ(label, QStringLiteral("Db"));

    // The second dialog opens with the start field at 1 and the second field at 4. It picks
    // pattern 3, sets the start to 2 and accepts.
    driveDialog = [&](QDialog &d) {
        auto &f = dynamic_cast<shell::ChordForm &>(d);
        auto *start = Control<QLineEdit>(f, "NoteText");
        EXPECT_EQ(start->text(), QStringLiteral("1"));
        EXPECT_EQ(Control<QLineEdit>(f, "NoteText2")->text(), QStringLiteral("4"));
        f.POption_Click(3);
        start->setText(QStringLiteral("2"));
        f.Command1_Click();
    };
    ASSERT_TRUE(shell::InsertMark(*form, Click(model::SymChord, 1.0f, 60, -16)));
    const model::ScoreSymbol &s = form->Score().SymbolData.back();
    // The stored symbol takes the dialog's pattern, start and length, with the variant in ArgB.
    // The document's dynamics glyph is left untouched.
    EXPECT_EQ(s.Code, 700);
    EXPECT_EQ(s.ArgB, 12);
    EXPECT_EQ(s.Source, 7);
    EXPECT_EQ(s.ChordPattern, 3);
    EXPECT_FLOAT_EQ(s.ChordStart, 2.0f);
    EXPECT_FLOAT_EQ(s.ChordBeats, 4.0f);
    EXPECT_EQ(form->Document().DynamicsGlyph(), 0);
    EXPECT_EQ(palette.CurrentInputSymbol, -1);
    EXPECT_TRUE(ArrowPressed());

    // A dynamics mark right after it carries no chord fields.
    ASSERT_TRUE(shell::InsertMark(*form, Click(model::SymDynamics, 2.0f, 60, -16)));
    EXPECT_EQ(form->Score().SymbolData.back().Source, 0);
    EXPECT_EQ(form->Score().SymbolData.back().ChordPattern, 0);
}

TEST_F(ToolInsertionsTest, GraphicDraggedOverTwoMeasures)
{
    // The drag starts 20 pixels into measure 1 at step -4 and ends at column 1 of measure 2 at
    // step -6.
    edit::ToolClick c = Click(model::SymSlur, 1.0f, 60, -6, 2);
    c.Drag.DownX = layout::CalcMeasurePos(form->Score(), form->View(), 1) + 20.0f;
    c.Drag.DownY = c.Y;
    c.Drag.StartMeasure = 1;
    c.Drag.StartXInMeasure = 20.0f;
    c.Drag.StartStep = -4;
    c.Drag.StartStaff = 1;
    tavrino::shell::ThePaletteState().CurrentInputSymbol = model::SymSlur;
    ASSERT_TRUE(shell::InsertTwoAnchorGraphic(*form, c));
    // The slur is stored as one graphic element in its start measure, with Measure2 naming the
    // end. The slur tool stays chosen.
    int graphics = 0;
    for (const ScoreElement &e : form->Score().ScoreData)
        graphics += e.Kind == model::kKindGraphic && e.Measure == 1;
    EXPECT_EQ(graphics, 1);
    EXPECT_EQ(form->Score().GraphicData.back().Measure2, 2);
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, model::SymSlur);
}

TEST_F(ToolInsertionsTest, TextTypedInPlaceEndsOnEnterOrEsc)
{
    // StartTextEntry returns false because nothing is stored yet, and it opens the typing box.
    // Sending the key ends entry either way.
    auto type = [&](const QString &text, int key) {
        ASSERT_FALSE(shell::StartTextEntry(*form, Click(model::SymTextTool, 1.5f, 60, -14, 3, 2)));
        ASSERT_TRUE(shell::TextEntryActive(*form));
        QLineEdit *box = form->TextBox();
        box->setText(text);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        EXPECT_FALSE(shell::TextEntryActive(*form));
    };
    const int16_t modified = form->Score().ScoreModified;
    // Escape discards the text, and the modified flag keeps its earlier value.
    type(QStringLiteral("  abc  "), Qt::Key_Escape);
    EXPECT_EQ(form->Score().ScoreModified, modified);
    const int count = Elements();
    // Blank text ended with Return adds nothing.
    type(QStringLiteral("    "), Qt::Key_Return);
    EXPECT_EQ(Elements(), count);
    // Padded text is stored trimmed, in the view's text font, with a positive measured width, and
    // the score is marked modified.
    type(QStringLiteral("  abc  "), Qt::Key_Return);
    ASSERT_EQ(Elements(), count + 1);
    const model::ScoreText &t = form->Score().StringData.back();
    EXPECT_EQ(t.Text, "abc");
    EXPECT_EQ(t.FontName, form->View().TextFontName);
    EXPECT_GT(t.Width, 0.0f);
    EXPECT_EQ(form->Score().ScoreModified, -1);

    // A second click while typing stores the first text at its own point.
    ASSERT_FALSE(shell::StartTextEntry(*form, Click(model::SymTextTool, 1.0f, 60, -14, 2, 1)));
    form->TextBox()->setText(QStringLiteral("first"));
    ASSERT_FALSE(shell::StartTextEntry(*form, Click(model::SymTextTool, 2.0f, 60, -14, 4, 1)));
    EXPECT_EQ(form->Score().StringData.back().Text, "first");
    bool found = false;
    for (const ScoreElement &e : form->Score().ScoreData)
        found |= e.Kind == model::kKindText && e.Measure == 2 && e.X == 1.0f;
    EXPECT_TRUE(found);
    // The second entry is ended here so no typing box is left open after the test.
    dynamic_cast<shell::TextEntryBox *>(form->TextBox())->Finish(false);
}

TEST_F(ToolInsertionsTest, ScannedNotesLandFromTheCursorWithTheirOwnValues)
{
    // The import runs against a virtual clock for as long as `useClock` lives.
    test::VirtualClock clock;
    platform::ScopedClock useClock(clock);
    auto &palette = tavrino::shell::ThePaletteState();
    // The tool, stem direction, velocity and duration set here must all be restored after the
    // import.
    palette.CurrentInputSymbol = 203;
    palette.StemDirection = 0;
    main.velocity = 70;
    main.duration = 240;
    layout::CalcLineStaffY(form->Score(), form->View(), 1);
    // The cursor is set to measure 2 of staff 1. The imported notes land there, and the cursor
    // must be the same afterwards.
    form->View().CursorTag = model::MakeCursorTag(1, 2, 0.5f, 1);

    scan::ScanNoteList notes;
    // The sharp entry becomes the following eighth note's Alter rather than an element of its own.
    notes.Append({model::SymNoteQuarter, 6.0f, 250.0f, 0, 1, 2, 0});
    notes.Append({model::SymSharp, 8.0f, 300.0f, 0, 0, 0, 0});
    notes.Append({model::SymNoteEighth, 8.0f, 350.0f, 1, 0, 0, 0});
    notes.Append({1, 0.0f, 0.0f, 0, 0, 0, 0});
    shell::InsertOCRData(*form, notes);

    const ScoreNote *quarter = nullptr;
    const ScoreNote *eighth = nullptr;
    for (const ScoreElement &e : form->Score().ScoreData)
        if (e.Kind == model::kKindNote && e.Measure == 2 && e.Staff == 1) {
            const ScoreNote &n = form->Score().NoteData[std::size_t(e.NoteIndex)];
            if (n.Code == model::SymNoteQuarter)
                quarter = &n;
            if (n.Code == model::SymNoteEighth)
                eighth = &n;
        }
    ASSERT_NE(quarter, nullptr);
    // The quarter lands at column 3 and the eighth at column 4, each with the velocity, duration,
    // stem, tenuto and dots the import gives it rather than the window's values.
    EXPECT_FLOAT_EQ(quarter->X, 3.0f);
    EXPECT_EQ(quarter->Velocity, 96);
    EXPECT_EQ(quarter->Duration, 120);
    EXPECT_EQ(quarter->StartTiming, 0);
    EXPECT_EQ(quarter->StemDown, 1);
    EXPECT_EQ(quarter->Tenuto, 1);
    EXPECT_EQ(quarter->Key, 71); // the middle line of a treble staff
    ASSERT_NE(eighth, nullptr);
    EXPECT_FLOAT_EQ(eighth->X, 4.0f);
    EXPECT_EQ(eighth->Tenuto, 0);
    EXPECT_EQ(eighth->Dots, 1);
    EXPECT_EQ(eighth->Duration, 90); // dotted, as every other entry makes it
    EXPECT_EQ(eighth->Key, 74);
    EXPECT_EQ(eighth->Alter, 1); // the sharp before it
    // The separator row clicks with the tool of before: a mark.
    EXPECT_EQ(form->Score().SymbolData.back().Code, 203);
    EXPECT_EQ(palette.CurrentInputSymbol, 203);
    EXPECT_EQ(palette.StemDirection, 0);
    EXPECT_EQ(palette.DotMode, 0);
    EXPECT_EQ(main.velocity, 70);
    EXPECT_EQ(main.duration, 240);
    // The list is emptied by the import. Input-cursor suppression and the cursor tag are restored.
    EXPECT_FALSE(notes.HasPosition());
    EXPECT_EQ(form->View().SuppressInputCursor, 0);
    EXPECT_EQ(form->View().CursorTag, model::MakeCursorTag(1, 2, 0.5f, 1));
}
