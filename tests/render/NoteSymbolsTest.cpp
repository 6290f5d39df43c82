#include "SymbolPageFixture.h"
#include "model/SymbolTable.h"
#include "render/PageWalk.h"
#include "render/TupletMarks.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;
using render::DrawCall;
using symtest::Glyph;
using symtest::SymbolPage;

namespace {

std::string Row(int row)
{
    return render::GlyphString(SymbolTable(row).GlyphChar);
}

// A page whose first measure starts at canvas x 100 (left margin 1.125
// columns after a header of 2).
struct NotePage : SymbolPage
{
    NotePage(int staves = 1) : SymbolPage(staves)
    {
        view().LeftMargin = 1.125f;
        Layout();
    }
};

} // namespace

TEST(SingleNotes, GlyphRowAndPrintHeightByCodeAndStem)
{
    struct Case
    {
        int code;
        uint8_t stemDown;
        int row;      // row printed
        int offsetOf; // row whose OffsetY the print height takes
        float extra;  // further steps of the C clefs; a clef among the notes
                      // prints at 0.75 size, its 90-unit baseline kept: 22.5 lower
    };
    const Case cases[] = {
        {SymNoteQuarter, 0, 22, 22, 0},
        {SymNoteQuarter, 1, 32, 22, 0},
        {SymNoteEighth, 1, 33, 23, 0},
        {SymNoteWhole, 1, 20, 20, 0},
        {SymRestQuarter, 1, 43, 43, 0},
        {SymSharp, 1, 15, 15, 0},
        {SymGraceQuarter, 1, 102, 102, 0},
        {SymGraceRestEighth, 1, 124, 124, 0},
        {SymClefAlto, 0, 14, 14, 22.5f},
        {SymClefTenor, 0, 14, 14, -8 + 22.5f},
        {SymClefSoprano, 0, 14, 14, 16 + 22.5f},
        {SymController, 0, 150, 150, 0},
        // A controller has no stem-down row: it keeps its own glyph.
        {SymController, 1, 150, 150, 0},
        // A clef is drawn as a clef whatever its stem flag holds.
        {SymClefTreble, 1, 12, 12, 22.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " stem " << int(c.stemDown));
        NotePage p;
        p.AddNote(1, 1, 0, p.PosForY(200), c.code, 60, c.stemDown);
        p.Render();
        const auto prints = p.Prints();
        ASSERT_FALSE(prints.empty());
        const DrawCall &last = prints.back();
        EXPECT_EQ(last.text, Row(c.row));
        EXPECT_FLOAT_EQ(last.state.CurrentX, 100);
        EXPECT_FLOAT_EQ(last.state.CurrentY, 200 + SymbolTable(c.offsetOf).OffsetY + c.extra);
    }
}

// A clef among the notes changes the clef: three quarters of the header
// clef's size, at its own x, the line it names (the clef's baseline) kept on
// that staff line, in steps below the top line.
TEST(SingleNotes, AClefInsideALineIsSmallerAndKeepsItsLine)
{
    const struct
    {
        int code;
        int row;
        int lineSteps;
    } cases[] = {
        {SymClefTreble, 12, 6}, // G on the second line
        {SymClefBass, 13, 2},   // F on the fourth line
        {SymClefAlto, 14, 4},   // C on the middle line
        {SymClefTenor, 14, 2},  // C on the fourth line
        {SymClefSoprano, 14, 8} // C on the bottom line
    };
    for (const auto &c : cases) {
        NotePage p;
        p.AddNote(1, 1, 0.5f, 0, c.code); // clefs stand at 0, as in the line header
        p.AddNote(1, 1, 2, -6);
        p.Render();
        const auto prints = p.Prints();
        ASSERT_EQ(prints.size(), 2u) << c.code;
        const DrawCall &clef = prints[0];
        EXPECT_EQ(clef.text, Row(c.row)) << c.code;
        EXPECT_FLOAT_EQ(clef.state.CurrentX, 100 + 16) << c.code;
        EXPECT_FLOAT_EQ(clef.state.FontSize, 18) << c.code;
        const double em = clef.state.FontSize * p.target.UnitsPerPoint();
        EXPECT_FLOAT_EQ(clef.state.CurrentY + 90 * em / 32, p.NoteY(0) + 4 * c.lineSteps) << c.code;
        EXPECT_FLOAT_EQ(prints[1].state.FontSize, 24) << c.code; // the size given back
    }
}

TEST(SingleNotes, QuarterNoteWorkedExample)
{
    for (uint8_t down : {0, 1}) {
        NotePage p;
        p.AddNote(1, 1, 0, p.PosForY(200), SymNoteQuarter, 60, down);
        p.Render();
        const auto prints = p.PrintsOf(down ? u'\uAC33' : u'\uAC23');
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_FLOAT_EQ(prints[0].state.CurrentY, 150);
        EXPECT_EQ(prints[0].state.FontName, "Tavrino");
        EXPECT_EQ(prints[0].state.FontSize, 24);
    }
}

TEST(Articulations, StemUpMarksBelowStemDownAboveAllAtTheStaccatoX)
{
    NotePage p;
    const int32_t e = p.AddNote(1, 1, 0, p.PosForY(200));
    p.NoteOf(e).Accent = 1;
    p.NoteOf(e).Staccato = 1;
    p.Render();
    auto prints = p.Prints();
    ASSERT_EQ(prints.size(), 3u);
    EXPECT_EQ(prints[1].text, Glyph(u'\uAC8C'));
    EXPECT_FLOAT_EQ(prints[1].state.CurrentX, 102);
    EXPECT_FLOAT_EQ(prints[1].state.CurrentY, 170);
    EXPECT_EQ(prints[2].text, Glyph(u'\uAC7F'));
    EXPECT_FLOAT_EQ(prints[2].state.CurrentX, 102);
    EXPECT_FLOAT_EQ(prints[2].state.CurrentY, 160);

    // All three above a stem-down note, in order accent, tenuto, staccato.
    p.NoteOf(e).StemDown = 1;
    p.NoteOf(e).Tenuto = 1;
    p.Render();
    prints = p.Prints();
    ASSERT_EQ(prints.size(), 4u);
    EXPECT_EQ(prints[1].text, Row(SymAccent));
    EXPECT_FLOAT_EQ(prints[1].state.CurrentY, 200 - 40 - 20);
    EXPECT_EQ(prints[2].text, Row(SymTenuto));
    EXPECT_FLOAT_EQ(prints[2].state.CurrentY, 200 - 50 - 10);
    EXPECT_EQ(prints[3].text, Row(SymStaccato));
    EXPECT_FLOAT_EQ(prints[3].state.CurrentY, 200 - 50 - 7);
    for (int i = 1; i <= 3; ++i)
        EXPECT_FLOAT_EQ(prints[std::size_t(i)].state.CurrentX, 102);

    // A flag other than 1, a rest with its stem down and grace notes get no marks.
    p.NoteOf(e).Accent = 2;
    p.NoteOf(e).Tenuto = 0;
    p.NoteOf(e).Staccato = 0;
    p.Render();
    EXPECT_EQ(p.Prints().size(), 1u);
    p.NoteOf(e).Accent = 1;
    for (int code : {int(SymRestQuarter), int(SymGraceQuarter)}) {
        p.NoteOf(e).Code = code;
        p.Render();
        EXPECT_EQ(p.Prints().size(), 1u) << code;
    }
}

TEST(ChordNotes, SecondsMoveAsideComparedWithTheMemberBefore)
{
    NotePage p;
    const int32_t e = p.AddNote(1, 1, 0, -4, SymNoteQuarter, 60);
    ScoreNote &n = p.NoteOf(e);
    const uint8_t keys[] = {61, 62, 63};
    const int16_t pos[] = {-5, -5, -6};
    for (int k = 0; k < 3; ++k) {
        n.ChordY[std::size_t(k)] = pos[k];
        n.ChordNote[std::size_t(k)].Key = keys[k];
    }
    p.Render();
    const auto prints = p.Prints();
    ASSERT_EQ(prints.size(), 4u);
    EXPECT_EQ(prints[0].text, Row(22));
    EXPECT_FLOAT_EQ(prints[0].state.CurrentX, 100);
    // 61 moved (filled head at x + 8), 62 not (compares with 0), 63 moved again.
    EXPECT_EQ(prints[1].text, Glyph(u'\uAC54'));
    EXPECT_FLOAT_EQ(prints[1].state.CurrentX, 108);
    EXPECT_EQ(prints[2].text, Row(22));
    EXPECT_FLOAT_EQ(prints[2].state.CurrentX, 100);
    EXPECT_EQ(prints[3].text, Glyph(u'\uAC54'));
    EXPECT_FLOAT_EQ(prints[3].state.CurrentX, 108);
    EXPECT_FLOAT_EQ(prints[3].state.CurrentY, p.NoteY(-6) - 50);

    // Stem down: a quarter chord moves to the left by 0.2 column, a half chord
    // prints the open head to the right.
    n.StemDown = 1;
    p.Render();
    EXPECT_EQ(p.Prints()[1].text, Row(SymHeadFilled));
    EXPECT_FLOAT_EQ(p.Prints()[1].state.CurrentX, 100 - 0.2f * 32);
    n.Code = SymNoteHalf;
    p.Render();
    EXPECT_EQ(p.Prints()[0].text, Row(31));
    EXPECT_EQ(p.Prints()[1].text, Row(SymHeadOpen));
    EXPECT_FLOAT_EQ(p.Prints()[1].state.CurrentX, 108);
    n.StemDown = 0;
    p.Render();
    EXPECT_EQ(p.Prints()[1].text, Row(SymNoteWhole));
}

TEST(ChordNotes, FlagAtTheStemEndStemPiecesAndMarksOnTheHeadSide)
{
    NotePage p;
    const int32_t e = p.AddNote(1, 1, 0, -10, SymNoteEighth, 72);
    ScoreNote &n = p.NoteOf(e);
    n.ChordY[0] = -2; // 8 steps below the main note: a wide chord
    n.ChordNote[0].Key = 60;
    n.ChordY[2] = -6; // behind the first empty slot: ignored
    n.Accent = 1;
    n.Staccato = 1;
    p.Render();
    auto prints = p.Prints();
    // main, member, accent, staccato, flag, two stem pieces
    ASSERT_EQ(prints.size(), 7u);
    EXPECT_EQ(prints[0].text, Row(22));
    EXPECT_EQ(prints[1].text, Row(22));
    EXPECT_FLOAT_EQ(prints[2].state.CurrentX, 102);
    EXPECT_FLOAT_EQ(prints[2].state.CurrentY, p.NoteY(-2) - 40 + 12);
    EXPECT_FLOAT_EQ(prints[3].state.CurrentY, p.NoteY(-2) - 50 + 12);
    EXPECT_EQ(prints[4].text, Row(SymFlagUp8th));
    EXPECT_FLOAT_EQ(prints[4].state.CurrentY, p.NoteY(-10) - 50);
    EXPECT_EQ(prints[5].text, Row(61));
    EXPECT_FLOAT_EQ(prints[5].state.CurrentY, p.NoteY(-10) + 32 + SymbolTable(61).OffsetY);
    EXPECT_FLOAT_EQ(prints[6].state.CurrentY, p.NoteY(-10) + 16 + SymbolTable(61).OffsetY);

    n.StemDown = 1;
    n.ChordY[0] = -3; // 7 steps: no stem pieces
    p.Render();
    prints = p.Prints();
    ASSERT_EQ(prints.size(), 5u);
    EXPECT_EQ(prints[0].text, Row(32));
    EXPECT_FLOAT_EQ(prints[2].state.CurrentY, p.NoteY(-10) - 40 - 17);
    EXPECT_FLOAT_EQ(prints[3].state.CurrentY, p.NoteY(-10) - 50 - 6);
    EXPECT_EQ(prints[4].text, Row(SymFlagDown8th));
    EXPECT_FLOAT_EQ(prints[4].state.CurrentY, p.NoteY(-3) - 50);
}

// Down flags of two or more hooks reach up past a plain stem end into the
// lowest head; they hang a staff space lower on a lengthened stem. Up flags
// and single-hook down flags stay at the plain stem end.
TEST(ChordNotes, DownFlagsOfSixteenthsAndShorterClearTheLowestHead)
{
    struct Case
    {
        int code;
        uint8_t stemDown;
        float flagSteps; // flag below the plain stem end of the extreme head
    };
    const Case cases[] = {
        {SymNote16th, 1, 2}, {SymNote64th, 1, 2}, {SymNoteEighth, 1, 0}, {SymNote16th, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code * 10 + c.stemDown);
        NotePage p;
        const float step = p.view().StepHeight;
        const int32_t e = p.AddNote(1, 1, 0, -10, c.code, 72);
        ScoreNote &n = p.NoteOf(e);
        n.StemDown = c.stemDown;
        n.ChordY[0] = -5;
        n.ChordNote[0].Key = 65;
        n.ChordY[1] = -7;
        n.ChordNote[1].Key = 69;
        p.Render();
        const auto prints = p.Prints();
        const int flagRow = (c.stemDown ? SymFlagDown8th : SymFlagUp8th) + (c.code - SymNoteEighth);
        const auto flag = std::find_if(prints.begin(), prints.end(),
                                       [&](const DrawCall &d) { return d.text == Row(flagRow); });
        ASSERT_NE(flag, prints.end());
        const float extreme = p.NoteY(c.stemDown ? -5 : -10);
        EXPECT_FLOAT_EQ(flag->state.CurrentY, extreme + c.flagSteps * step - 50);
        // The lengthened stem reaches the flag: a down stem piece ends where it hangs.
        const bool piece = std::any_of(prints.begin(), prints.end(), [&](const DrawCall &d) {
            return d.text == Row(62) && d.state.CurrentY == extreme + c.flagSteps * step - 50;
        });
        EXPECT_EQ(piece, c.flagSteps > 0);
    }
}

TEST(NoteMarks, DotsForEveryHeadAndControllerRingsOnlyOnTheScreen)
{
    NotePage p;
    const int32_t e = p.AddNote(1, 1, 0, -4, SymNoteQuarter, 60);
    ScoreNote &n = p.NoteOf(e);
    n.ChordY[0] = -6;
    n.ChordNote[0].Key = 64;
    n.ChordY[1] = -8;
    n.ChordNote[1].Key = 67;
    n.ChordY[3] = -9; // behind an empty slot
    n.Dots = 1;
    n.CtrlNumber = 7;
    p.Render();
    auto circles = p.CallsOf(DrawCall::Op::Circle);
    ASSERT_EQ(circles.size(), 2u + 3u);
    EXPECT_FLOAT_EQ(circles[0].x1, 100 - 3.2f);
    EXPECT_FLOAT_EQ(circles[0].y1, p.NoteY(-4) + 40 - 2.8f);
    EXPECT_FLOAT_EQ(circles[0].radius, 2);
    EXPECT_EQ(circles[0].colour, render::CopyMarkColor);
    EXPECT_FLOAT_EQ(circles[1].radius, 1.2f);
    EXPECT_FLOAT_EQ(circles[2].x1, 100 + 12.8f);
    EXPECT_FLOAT_EQ(circles[4].y1, p.NoteY(-8) + 40 - 2.8f);
    EXPECT_FALSE(circles[2].colourGiven);
    EXPECT_EQ(circles[2].state.FillStyle, render::FillStyleSolid); // a dot, not a ring
    EXPECT_EQ(circles[2].state.FillColor, circles[2].state.ForeColor);
    EXPECT_EQ(p.target.FillStyle, render::FillStyleTransparent);

    n.Dots = 2;
    p.window.RenderingForOutput = 1;
    p.Render();
    circles = p.CallsOf(DrawCall::Op::Circle);
    ASSERT_EQ(circles.size(), 6u);
    EXPECT_FLOAT_EQ(circles[1].x1, 100 + 25.6f);

    n.Dots = 3;
    p.Render();
    EXPECT_TRUE(p.CallsOf(DrawCall::Op::Circle).empty());

    // Heads in spaces (odd positions, above and below the staff too) keep
    // their dots in their own space, off the line above.
    n.Y = -5;
    n.ChordY[0] = -9;
    n.ChordY[1] = 1;
    n.Dots = 1;
    p.Render();
    circles = p.CallsOf(DrawCall::Op::Circle);
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_FLOAT_EQ(circles[0].y1, p.NoteY(-5) + 40);
    EXPECT_FLOAT_EQ(circles[1].y1, p.NoteY(-9) + 40);
    EXPECT_FLOAT_EQ(circles[2].y1, p.NoteY(1) + 40);
}

TEST(NoteColours, ShadeBySelectionCopyMarkAndVelocity)
{
    NotePage p;
    const int32_t e = p.AddNote(1, 1, 0, -6);
    const int32_t s = p.AddSymbol(1, 1, 2, 0, SymFermata1);
    struct Case
    {
        uint8_t mark;
        uint8_t velocity;
        bool noteColour;
        render::Colour note;
        render::Colour symbol;
    };
    const Case cases[] = {
        {0, 100, false, 0, 0},
        {0, 64, true, render::Rgb(125, 125, 125), 0},
        {0, 127, true, render::Rgb(32, 32, 32), 0},
        {0, 0, true, 0, 0},
        {1, 64, true, render::SelectedColor, render::SelectedColor},
        {2, 64, false, render::CopyMarkColor, render::CopyMarkColor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mark " << int(c.mark) << " velocity " << int(c.velocity));
        p.window.Options.NoteColorChecked = c.noteColour;
        p.score().ScoreData[std::size_t(e)].Mark = c.mark;
        p.score().ScoreData[std::size_t(s)].Mark = c.mark;
        p.NoteOf(e).Velocity = c.velocity;
        p.window.CopyReadyFlag = 0;
        p.Render();
        const auto prints = p.Prints();
        ASSERT_EQ(prints.size(), 2u);
        EXPECT_EQ(prints[0].state.ForeColor, c.note);
        EXPECT_EQ(prints[1].state.ForeColor, c.symbol);
        EXPECT_EQ(p.window.CopyReadyFlag, c.mark == 2 ? 1 : 0);
    }
}

TEST(TupletBracket, DrawnOnceWhenATripletClosesThenClearsTheBracketState)
{
    NotePage p;
    const int32_t e = p.AddNote(1, 1, 0, -6, SymNoteEighth);
    p.NoteOf(e).TupletFlag = 2;
    p.NoteOf(e).TupletId = 3;
    p.Render(); // fills LineStaffY
    render::PageWalk walk(render::RenderMode::Canvas, p.target, 1, p.score(), p.view(), p.window);
    walk.ElementIndex = walk.CurrentElement = e;
    walk.WalkLine = 1;
    walk.GroupStartX = 100;
    walk.GroupEndX = 160;
    walk.GroupStartY = 60;
    walk.GroupClosedX = 160;
    walk.BracketSide = 1;
    walk.OpenTupletId = 3;
    p.target.Clear();
    render::DrawTupletBracket(walk);
    const auto lines = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].x1, 100);
    EXPECT_EQ(lines[0].x2, 160);
    EXPECT_EQ(lines[1].y2, 64); // hooks one step toward the notes
    EXPECT_EQ(lines[2].x1, 160);
    EXPECT_EQ(lines[0].colour, 0);
    const auto prints = p.PrintsOf(char16_t(SymbolTable(SymGlyph63).GlyphChar));
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_FLOAT_EQ(prints[0].state.CurrentX, 130);
    EXPECT_FLOAT_EQ(prints[0].state.CurrentY, 60 - 44 + SymbolTable(SymGlyph63).OffsetY);
    EXPECT_EQ(walk.GroupStartX, 0);
    EXPECT_EQ(walk.GroupClosedX, 0);
    EXPECT_EQ(walk.OpenTupletId, -1);

    // A group of TupletFlag 1 gets none; a bracket below starts at the first rest.
    p.target.Clear();
    walk.GroupClosedX = 160;
    walk.GroupEndX = 160;
    walk.GroupStartY = 60;
    walk.TupletStartX = 90;
    walk.BracketSide = 0;
    p.NoteOf(e).TupletFlag = 1;
    render::DrawTupletBracket(walk);
    EXPECT_TRUE(p.CallsOf(DrawCall::Op::Line).empty());
    p.NoteOf(e).TupletFlag = 2;
    render::DrawTupletBracket(walk);
    const auto below = p.CallsOf(DrawCall::Op::Line);
    ASSERT_EQ(below.size(), 3u);
    EXPECT_EQ(below[0].x1, 90);
    EXPECT_EQ(below[1].y2, 56);
}

TEST(TupletMembers, PassThroughTheGroupHookWithoutStallingTheWalk)
{
    NotePage p;
    for (int i = 0; i < 3; ++i) {
        const int32_t e = p.AddNote(1, 1, float(i), -6, SymNoteEighth);
        p.NoteOf(e).TupletFlag = 2;
        p.NoteOf(e).TupletId = 1;
    }
    p.AddNote(1, 2, 0, -6);
    p.Render();
    for (std::size_t i = 1; i < p.score().ScoreData.size(); ++i)
        EXPECT_EQ(p.score().ScoreData[i].DrawState, 1) << i;
    // Three grouped heads and the quarter note after them.
    EXPECT_EQ(p.PrintsOf(char16_t(SymbolTable(SymHeadFilled).GlyphChar)).size(), 3u);
    EXPECT_EQ(p.PrintsOf(char16_t(SymbolTable(SymNoteQuarter).GlyphChar)).size(), 1u);
}
