/*
 * Tests how a canvas point is resolved to the note, chord note, controller or text under it, with
 * the measure as the fallback. They also cover where the inspection panels are placed, which
 * picture the note panel shows for a code, and how a text dialog's choice is applied. Inspect lays
 * out two staves and appends elements into measure 2. Order must run before any lookup, because
 * Find and the inspection both walk the element list in its stored order. TenPerChar stands in for
 * font measuring, so text widths come out as round numbers.
 */
#include "edit/ElementAtPointer.h"

#include "edit/CanvasFixture.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::edit;

namespace {

TextExtent TenPerChar(std::string_view text, const std::string &, float size, bool bold)
{
    return {float(text.size()) * 10.0f + (bold ? 1.0f : 0.0f), size};
}

// Two staves of measures 4 columns wide; the pointer located in measure 2
// on line 1. Measure 2 starts at x 256; staff 1's step 0 lies at y 96.
struct Inspect : canvastest::LaidOutPage
{
    // Measure 2 becomes current, so every x below counts from its start at 256, with 32 units per
    // column in a 128-wide, 4-column measure.
    Inspect() : LaidOutPage(2, 6) { view.CurrentMeasure = 2; }

    // Appends an element with the given code to measure 2 of `staff` at column `x`, sets its
    // note's step to `y`, and returns the element index.
    int32_t Note(int16_t staff, float x, float y, int code = model::SymNoteQuarter)
    {
        const int32_t i = test::AppendNote(score, staff, 2, x, code);
        NoteOf(i).Y = y;
        return i;
    }
    // A text "ff" on staff 1, measure 2, with its stored box. A width and height of 0 make
    // inspection measure it instead.
    int32_t Text(float x, float y, float width, float height)
    {
        const int32_t i = test::AppendText(score, 1, 2, "ff");
        model::ScoreText &t = score.StringData.back();
        t.X = x;
        t.Y = y;
        t.Width = width;
        t.Height = height;
        return i;
    }
    model::ScoreNote &NoteOf(int32_t i)
    {
        // Goes from the element to its note record through NoteIndex, so `i` must be a note
        // element.
        return score.NoteData[std::size_t(score.ScoreData[std::size_t(i)].NoteIndex)];
    }
    // The list in measure order, as the editing keeps it (appended
    // elements keep their order within a measure).
    void Order()
    {
        // Sorts from index 1, so element 0 stays where it is. The stable sort keeps append order
        // within a measure, and that order decides which overlapping element wins.
        std::stable_sort(
            score.ScoreData.begin() + 1, score.ScoreData.end(),
            [](const model::ScoreElement &a, const model::ScoreElement &b) { return a.Measure < b.Measure; });
    }
    // Returns the `nth` (0-based) element of `kind`, or 0 if there is none. `nth` counts down only
    // on a matching kind, because `&&` short-circuits.
    int32_t Find(uint8_t kind, int nth = 0) const
    {
        for (int32_t i = 1; i <= model::UpperBound(score.ScoreData); ++i)
            if (score.ScoreData[std::size_t(i)].Kind == kind && nth-- == 0)
                return i;
        return 0;
    }
    Inspection At(float x, float y) const { return InspectAt(score, view, x, y); }
};

} // namespace

TEST(Inspection, NoteBoxIsTheCodesClickBoxAtTheNotesStepEdgesIncluded)
{
    Inspect f;
    f.Note(1, 1.0f, 0.0f);
    f.Order();
    const int32_t e = f.Find(model::kKindNote);
    // Quarter note: box 0..10 across and 36..44 below its print position,
    // which stands 50 above the staff step's line (step 0 at 96, +1 unit).
    const HitBox box = NoteHitBox(f.score, f.view, f.score.ScoreData[std::size_t(e)], f.NoteOf(e), 0.0f);
    // Column 1.0 gives x = 256 + 1 × 32 = 288, and the box's 10 units across give 298.
    EXPECT_FLOAT_EQ(box.Left, 288.0f);
    EXPECT_FLOAT_EQ(box.Right, 298.0f);
    EXPECT_FLOAT_EQ(box.Top, 91.0f);
    EXPECT_FLOAT_EQ(box.Bottom, 99.0f);

    // Both box edges count as inside. One unit past the right or bottom edge falls through to the
    // measure.
    const Inspection hit = f.At(298.0f, 99.0f);
    EXPECT_EQ(hit.What, Inspected::Note);
    EXPECT_EQ(hit.Element, e);
    EXPECT_EQ(hit.Slot, kSlotSingle);
    EXPECT_EQ(f.At(288.0f, 91.0f).What, Inspected::Note);
    EXPECT_EQ(f.At(299.0f, 99.0f).What, Inspected::Measure);
    EXPECT_EQ(f.At(298.0f, 100.0f).What, Inspected::Measure);
}

TEST(Inspection, ChordMainNoteFirstThenChordNotesInSlotOrder)
{
    Inspect f;
    f.Note(1, 1.0f, 0.0f);
    f.Order();
    const int32_t e = f.Find(model::kKindNote);
    model::ScoreNote &n = f.NoteOf(e);
    // Each step is 4 units, so slot 0 at step -2 covers 83..91 and slot 1 at -4 covers 75..83.
    // Slot 3 holds 127 and the scan stops there, which is why slot 4 at -8 (59..67) is never
    // found.
    n.ChordY = {-2, -4, 0, 127, -8, 127, 127}; // slot 2 shares the main note's step
    // The main note's box is 91..99; a step is 4 units.
    EXPECT_EQ(f.At(290.0f, 95.0f).Slot, kSlotChordMain) << "main note before chord note 2";
    EXPECT_EQ(f.At(290.0f, 91.0f).Slot, kSlotChordMain) << "shared edge with chord note 0";
    EXPECT_EQ(f.At(290.0f, 87.0f).Slot, 0);
    EXPECT_EQ(f.At(290.0f, 79.0f).Slot, 1);
    const Inspection past = f.At(290.0f, 63.0f); // slot 4 lies beyond the empty slot 3
    EXPECT_EQ(past.What, Inspected::Measure);
}

TEST(Inspection, ControllerTextAndOverlapsInListOrder)
{
    Inspect f;
    // The controller is appended before the staff-1 note in the same measure, so after the stable
    // sort Find(kKindNote, 0) returns the controller.
    f.Note(2, 1.0f, 0.0f, model::SymController);
    f.Text(1.0f, 0.0f, 40.0f, 12.0f);
    f.Note(1, 1.0f, 0.0f);
    test::AppendSymbol(f.score, 1, 2, 3.0f, model::SymDynamics);
    f.Order();
    const int32_t controller = f.Find(model::kKindNote, 0);
    const int32_t text = f.Find(model::kKindText);

    // The controller on staff 2 (band from 128): its box -44+30..-44+42.
    const Inspection c = f.At(296.0f, 128.0f + 1.0f + 88.0f - 44.0f + 36.0f);
    EXPECT_EQ(c.What, Inspected::Controller);
    EXPECT_EQ(c.Element, controller);
    EXPECT_EQ(c.Slot, kSlotSingle);

    // Staff 1: the text (288..336 across, as it is drawn from 296 and 40
    // wide; 96..117 down) covers part of the note after it: the text wins.
    const Inspection t = f.At(298.0f, 97.0f);
    EXPECT_EQ(t.What, Inspected::Text);
    EXPECT_EQ(t.Element, text);
    // The bottom edge is 96 + 12 high + 2 steps × 4 + 1 unit = 117, and the right edge is 296 + 40
    // = 336.
    EXPECT_EQ(f.At(336.0f, 117.0f).What, Inspected::Text) << "two steps and a unit below its height";
    EXPECT_EQ(f.At(337.0f, 110.0f).What, Inspected::Measure);
    EXPECT_EQ(f.At(300.0f, 118.0f).What, Inspected::Measure);
    EXPECT_EQ(f.At(287.0f, 100.0f).What, Inspected::Measure);

    // A symbol alone is never inspected: the measure panel opens.
    EXPECT_EQ(f.At(352.0f, 96.0f).What, Inspected::Measure);
}

TEST(Inspection, TextStoredWithoutItsSizeIsMeasuredForItsBox)
{
    Inspect f;
    f.Text(1.0f, 0.0f, 0.0f, 0.0f);
    f.score.StringData.back().FontSize = 12.0f;
    f.Order();
    // "ff": 20 wide, 12 high, drawn from 296: 288..316 across, 96..117 down.
    EXPECT_EQ(InspectAt(f.score, f.view, 316.0f, 117.0f, TenPerChar).What, Inspected::Text);
    EXPECT_EQ(InspectAt(f.score, f.view, 317.0f, 117.0f, TenPerChar).What, Inspected::Measure);
    EXPECT_EQ(f.score.StringData.back().Width, 0.0f) << "the record is left as it is";
}

TEST(Inspection, PanelsStayInsideTheCanvasAndTheShownPart)
{
    const CanvasArea canvas{916.0f, 1311.0f};
    HitBox box{700.0f, 100.0f, 706.0f, 110.0f};
    EXPECT_FLOAT_EQ(NotePanelPlace(box, 200.0f, 300.0f, canvas).Left, 706.0f)
        << "exactly one width from the edge";
    box.Right = 906.0f;
    // Here 906 + 200 runs past 916, so the panel is pulled back to 916 − 200 = 716.
    EXPECT_FLOAT_EQ(NotePanelPlace(box, 200.0f, 300.0f, canvas).Left, 716.0f);
    box.Bottom = 1200.0f;
    // Likewise 1200 + 300 runs past 1311, so the top becomes 1311 − 300 = 1011.
    EXPECT_FLOAT_EQ(NotePanelPlace(box, 200.0f, 300.0f, canvas).Top, 1011.0f);

    // Within the part on the screen, scrolled down by 400.
    const HitBox shown{0.0f, 400.0f, 600.0f, 900.0f};
    // The visible area ends at 600 across and 900 down. So 500 + 200 gives a left of 600 − 200 =
    // 400, and 800 + 300 gives a top of 900 − 300 = 600.
    const PanelPlace low = KeepInView({500.0f, 800.0f}, 200.0f, 300.0f, shown);
    EXPECT_FLOAT_EQ(low.Left, 400.0f);
    EXPECT_FLOAT_EQ(low.Top, 600.0f);
    // The panel is 600 tall but only 500 is shown, so it is pinned to the visible top of 400.
    EXPECT_FLOAT_EQ(KeepInView({10.0f, 420.0f}, 200.0f, 600.0f, shown).Top, 400.0f)
        << "too tall: its top shows";
}

TEST(Inspection, PicturesOfTheNotePanel)
{
    EXPECT_EQ(NotePictureIndex(model::SymRestEighth), 18);
    EXPECT_STREQ(NotePictureKey(18), "팔분쉼표");
    EXPECT_EQ(NotePictureCode(18), model::SymRestEighth);
    EXPECT_EQ(NotePictureIndex(model::SymNoteWhole), 2);
    EXPECT_EQ(NotePictureIndex(model::SymSharp), 16);
    EXPECT_EQ(NotePictureIndex(model::SymNote64th), 0) << "keeps the previous picture";
    EXPECT_EQ(NotePictureIndex(model::SymRest64th), 0);
    EXPECT_STREQ(NotePictureKey(1), "");
}

namespace {

struct TextStep : Inspect
{
    TextStep()
    {
        Note(1, 1.0f, 0.0f);
        Text(0.0f, 0.0f, 20.0f, 12.0f);
        Order();
        text = Find(model::kKindText);
        note = Find(model::kKindNote);
    }
    // The target pairs the text's index with a copy of its element taken now. A later change to
    // the record can then be detected against that copy.
    EditResult Apply(bool remove, const TextFontValues &choice)
    {
        return ApplyTextFontChoice(score, view, {text, score.ScoreData[std::size_t(text)]}, remove, choice,
                                   TenPerChar);
    }
    int32_t text = 0;
    int32_t note = 0;
};

} // namespace

TEST(TextFontStep, DeleteButtonRemovesOnlyTheTextATypedDeleteIsKept)
{
    TextStep f;
    f.score.ScoreData[std::size_t(f.note)].Mark = model::kMarkSelected;
    f.view.SelectionCount = 1;
    const std::size_t elements = f.score.ScoreData.size();
    EXPECT_TRUE(f.Apply(true, {}).Changed);
    EXPECT_EQ(f.score.ScoreData.size(), elements - 1);
    EXPECT_EQ(f.Find(model::kKindText), 0);
    EXPECT_NE(f.Find(model::kKindNote), 0) << "the selected note stays";
    EXPECT_EQ(f.score.ScoreData[std::size_t(f.Find(model::kKindNote))].Mark, model::kMarkNone);
    EXPECT_EQ(f.view.SelectionCount, 0);

    TextStep g;
    // The wording "DELETE" is typed text, not a delete command. The bold choice makes its measured
    // width 6 × 10 + 1 = 61.
    const EditResult kept = g.Apply(false, {"DELETE", "바탕", 12.0f, 255, -1, 0});
    EXPECT_TRUE(kept.Changed);
    const model::ScoreText &t = g.score.StringData.back();
    EXPECT_EQ(t.Text, "DELETE");
    EXPECT_EQ(t.FontName, "바탕");
    EXPECT_EQ(t.Bold, -1);
    EXPECT_EQ(t.Color, 255);
    EXPECT_FLOAT_EQ(t.Width, 61.0f) << "measured again in its new wording";
    EXPECT_FLOAT_EQ(t.Height, 12.0f);
}

TEST(TextFontStep, EmptiedWordingKeepsTheOldCancelAndAMovedTextChangeNothing)
{
    TextStep f;
    // Empty wording keeps "ff" but still applies the other choices: italic 1 is stored as -1. The
    // box is remeasured as 20 wide and, from font size 20, 20 high.
    EXPECT_TRUE(f.Apply(false, {"", "굴림", 20.0f, 0, 0, 1}).Changed);
    const model::ScoreText &t = f.score.StringData.back();
    EXPECT_EQ(t.Text, "ff");
    EXPECT_EQ(t.FontName, "굴림");
    EXPECT_EQ(t.Italic, -1);
    EXPECT_FLOAT_EQ(t.Width, 20.0f);
    EXPECT_FLOAT_EQ(t.Height, 20.0f);

    const model::Score before = f.score;
    // An empty font name with size 0 counts as a cancel. Applying the values already stored then
    // reports no change.
    EXPECT_FALSE(f.Apply(false, {"new", "", 0.0f, 0, 0, 0}).Changed) << "cancelled";
    EXPECT_FALSE(f.Apply(false, {"", "굴림", 20.0f, 0, 0, 1}).Changed) << "nothing new";
    // `old` is captured before the text moves, so the delete is refused and the text keeps its
    // index.
    const TextTarget old{f.text, f.score.ScoreData[std::size_t(f.text)]};
    f.score.ScoreData[std::size_t(f.text)].X = 2.0f; // moved while the dialog was open
    EXPECT_FALSE(ApplyTextFontChoice(f.score, f.view, old, true, {}, TenPerChar).Changed);
    EXPECT_EQ(f.Find(model::kKindText), f.text);
}
