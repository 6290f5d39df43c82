#include "SymbolPageFixture.h"
#include "common/GlyphInk.h"
#include "model/Clefs.h"
#include "model/SymbolTable.h"
#include "render/PageWalk.h"
#include "render/TupletMarks.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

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

// The stretch of staff positions the stem of the one note or chord on the
// page is drawn over: the stems of the note glyphs (7 steps from the head)
// and the stem pieces (7 steps from their anchor), which must join.
std::pair<float, float> StemSpan(const NotePage &p, bool down)
{
    std::vector<std::pair<float, float>> parts;
    auto add = [&](int row, int offsetRow) {
        for (const DrawCall &c : p.PrintsOf(char16_t(SymbolTable(row).GlyphChar))) {
            const float at = p.PosForY(c.state.CurrentY - SymbolTable(offsetRow).OffsetY);
            parts.push_back(down ? std::pair{at, at + 7} : std::pair{at - 7, at});
        }
    };
    for (int row = SymNoteHalf; row <= SymNote64th; ++row)
        add(down ? row + StemDownGlyphOffset : row, row);
    add(down ? SymGlyph62 : SymGlyph61, down ? SymGlyph62 : SymGlyph61);
    EXPECT_TRUE(p.PrintsOf(char16_t(SymbolTable(down ? SymGlyph61 : SymGlyph62).GlyphChar)).empty());
    if (parts.empty())
        return {0, 0};
    std::sort(parts.begin(), parts.end());
    std::pair<float, float> span = parts[0];
    for (const auto &[from, to] : parts) {
        EXPECT_LE(from, span.second) << "a gap in the stem";
        span.second = std::max(span.second, to);
    }
    return span;
}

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
        // On the middle line: no ledger lines, a stem of the glyph's own length.
        // A clef opening a line's first measure is the header's: clefs go in
        // measure 2 (4 columns on).
        const bool clef = ClefOfSymbolCode(c.code).has_value();
        p.AddNote(1, clef ? 2 : 1, 0, -6, c.code, 60, c.stemDown);
        p.Render();
        const auto prints = p.Prints();
        ASSERT_EQ(prints.size(), 1u);
        const DrawCall &last = prints.back();
        EXPECT_EQ(last.text, Row(c.row));
        EXPECT_FLOAT_EQ(last.state.CurrentX, clef ? 100 + 4 * 32 : 100);
        EXPECT_FLOAT_EQ(last.state.CurrentY, p.NoteY(-6) + SymbolTable(c.offsetOf).OffsetY + c.extra);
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
        // In measure 2: a clef opening the line's first measure is the header's.
        p.AddNote(1, 2, 0.5f, 0, c.code); // clefs stand at 0, as in the line header
        p.AddNote(1, 2, 2, -6);
        p.Render();
        const auto prints = p.Prints();
        ASSERT_EQ(prints.size(), 2u) << c.code;
        const DrawCall &clef = prints[0];
        EXPECT_EQ(clef.text, Row(c.row)) << c.code;
        EXPECT_FLOAT_EQ(clef.state.CurrentX, 100 + 4 * 32 + 16) << c.code;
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

// A note on or beyond the second ledger line, its stem towards the staff,
// carries its stem on to the middle line (position -6) in stem pieces, and a
// flag hangs at the stem's end; nearer notes keep the glyph's own stem.
TEST(SingleNotes, AStemFromBeyondTheSecondLedgerLineReachesTheMiddleLine)
{
    struct Case
    {
        int code;
        uint8_t down;
        float y;
        int glyph; // the note row printed
        float tip; // where the stem ends
    };
    const Case cases[] = {
        {SymNoteQuarter, 0, 0, 22, -7},                                   // C4, first ledger line
        {SymNoteQuarter, 0, 1, 22, -6},                                   // B3: the glyph's stem just reaches
        {SymNoteQuarter, 0, 2, 22, -6},                                   // A3, second ledger line
        {SymNoteHalf, 0, 9, 21, -6},                                      // two pieces
        {SymNoteEighth, 0, 6, 22, -6},                                    // the flag at the middle line
        {SymNoteEighth, 1, -12, 33, -5},                                  // A5, first ledger line
        {SymNoteQuarter, 1, -14, 32, -6},                                 // C6, second ledger line
        {SymNote16th, 1, -18, 32, -6},    {SymNoteQuarter, 1, 4, 32, 11}, // the stem away from the staff
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " down " << int(c.down) << " at " << c.y);
        NotePage p;
        p.AddNote(1, 1, 0, c.y, c.code, 60, c.down);
        p.Render();
        const auto notes = p.PrintsOf(char16_t(SymbolTable(c.glyph).GlyphChar));
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_FLOAT_EQ(p.PosForY(notes[0].state.CurrentY - SymbolTable(c.code).OffsetY), c.y);
        const auto [from, to] = StemSpan(p, c.down);
        EXPECT_FLOAT_EQ(c.down ? to : from, c.tip);
        EXPECT_FLOAT_EQ(c.down ? from : to, c.y);
        if (c.code >= SymNoteEighth && c.glyph <= SymNoteQuarter + StemDownGlyphOffset) {
            const int flag = (c.down ? SymFlagDown8th : SymFlagUp8th) + (c.code - SymNoteEighth);
            const auto flags = p.PrintsOf(char16_t(SymbolTable(flag).GlyphChar));
            ASSERT_EQ(flags.size(), 1u);
            EXPECT_FLOAT_EQ(p.PosForY(flags[0].state.CurrentY - SymbolTable(flag).OffsetY),
                            c.down ? c.tip - 7 : c.tip + 7);
        }
    }
}

TEST(Articulations, StemUpMarksBelowStemDownAboveAllAtTheStaccatoX)
{
    NotePage p;
    const int32_t e = p.AddNote(1, 1, 0, -6);
    const float y = p.NoteY(-6);
    p.NoteOf(e).Accent = 1;
    p.NoteOf(e).Staccato = 1;
    p.Render();
    auto prints = p.Prints();
    ASSERT_EQ(prints.size(), 3u);
    EXPECT_EQ(prints[1].text, Glyph(u'\uAC8C'));
    EXPECT_FLOAT_EQ(prints[1].state.CurrentX, 102);
    EXPECT_FLOAT_EQ(prints[1].state.CurrentY, y - 40 + 10);
    EXPECT_EQ(prints[2].text, Glyph(u'\uAC7F'));
    EXPECT_FLOAT_EQ(prints[2].state.CurrentX, 102);
    EXPECT_FLOAT_EQ(prints[2].state.CurrentY, y - 50 + 10);

    // All three above a stem-down note, in order accent, tenuto, staccato.
    p.NoteOf(e).StemDown = 1;
    p.NoteOf(e).Tenuto = 1;
    p.Render();
    prints = p.Prints();
    ASSERT_EQ(prints.size(), 4u);
    EXPECT_EQ(prints[1].text, Row(SymAccent));
    EXPECT_FLOAT_EQ(prints[1].state.CurrentY, y - 40 - 20);
    EXPECT_EQ(prints[2].text, Row(SymTenuto));
    EXPECT_FLOAT_EQ(prints[2].state.CurrentY, y - 50 - 10);
    EXPECT_EQ(prints[3].text, Row(SymStaccato));
    EXPECT_FLOAT_EQ(prints[3].state.CurrentY, y - 50 - 7);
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

// Seconds by staff position, whatever order the notes were entered in: the
// upper head of a second stands right of the lower, a full head width apart;
// the displaced head goes right of an up stem and left of a down stem, runs
// of steps alternate from the head farthest from the stem's tip, and the stem
// reaches 7 steps beyond the outermost head.
TEST(ChordNotes, SecondsStandBesideTheStemByStaffPosition)
{
    struct Head
    {
        int16_t pos;
        uint8_t key;
        int side; // -1 left of the stem, 0 at the stem, 1 right of it
    };
    struct Case
    {
        const char *name;
        int code;
        uint8_t down;
        std::vector<Head> heads; // as entered: the main note first
    };
    const std::vector<Case> cases = {
        {"A4-B4 down, the lower entered first", SymNoteQuarter, 1, {{-5, 69, -1}, {-6, 71, 0}}},
        {"A4-B4 up, the upper entered first", SymNoteQuarter, 0, {{-6, 71, 1}, {-5, 69, 0}}},
        {"half A4-B4 down", SymNoteHalf, 1, {{-5, 69, -1}, {-6, 71, 0}}},
        {"half A4-B4 up", SymNoteHalf, 0, {{-5, 69, 0}, {-6, 71, 1}}},
        {"D5, F5, then C5, up", SymNoteQuarter, 0, {{-8, 74, 1}, {-10, 77, 0}, {-7, 72, 0}}},
        {"D5, F5, then C5, down", SymNoteQuarter, 1, {{-8, 74, 0}, {-10, 77, 0}, {-7, 72, -1}}},
        {"a run of steps, up", SymNote16th, 0, {{-2, 64, 0}, {-3, 65, 1}, {-4, 67, 0}, {-5, 69, 1}}},
        {"a run of steps, down", SymNote16th, 1, {{-2, 64, -1}, {-3, 65, 0}, {-4, 67, -1}, {-5, 69, 0}}},
        {"whole notes, whatever the stem flag", SymNoteWhole, 1, {{-4, 67, 0}, {-5, 69, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NotePage p;
        const int32_t e = p.AddNote(1, 1, 0, c.heads[0].pos, c.code, c.heads[0].key, c.down);
        for (std::size_t k = 1; k < c.heads.size(); ++k) {
            p.NoteOf(e).ChordY[k - 1] = c.heads[k].pos;
            p.NoteOf(e).ChordNote[k - 1].Key = c.heads[k].key;
        }
        p.Render();
        const float width = (c.code == SymNoteWhole ? 3.376f : 2.36f) * p.view().StepHeight;
        // A displaced head is a head alone; the others carry the stem (none for
        // a whole note).
        const int alone = c.code == SymNoteWhole  ? SymNoteWhole
                          : c.code == SymNoteHalf ? SymHeadOpen
                                                  : SymHeadFilled;
        const int stemmed = c.code == SymNoteWhole    ? SymNoteWhole
                            : c.code > SymNoteQuarter ? SymNoteQuarter + (c.down ? StemDownGlyphOffset : 0)
                                                      : c.code + (c.down ? StemDownGlyphOffset : 0);
        std::vector<std::pair<float, float>> want, got; // (position, x)
        for (const Head &h : c.heads)
            want.push_back({h.pos, 100 + float(h.side) * width});
        for (int row : std::set<int>{alone, stemmed})
            for (const DrawCall &d : p.PrintsOf(char16_t(SymbolTable(row).GlyphChar))) {
                const float pos = p.PosForY(d.state.CurrentY - SymbolTable(c.code).OffsetY);
                got.push_back({pos, d.state.CurrentX});
                if (alone != stemmed) {
                    EXPECT_EQ(row == alone, d.state.CurrentX != 100) << pos;
                }
            }
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
        if (c.code != SymNoteWhole) {
            const auto [from, to] = StemSpan(p, c.down);
            const auto [top, bottom] = std::minmax_element(want.begin(), want.end());
            EXPECT_FLOAT_EQ(from, c.down ? top->first : top->first - 7);
            EXPECT_FLOAT_EQ(to, c.down ? bottom->first + 7 + (c.code >= SymNote16th ? 2 : 0) : bottom->first);
        }
    }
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

// A whole note has no stem, however far its chord spreads.
TEST(ChordNotes, AWideWholeNoteChordGetsNoStemPieces)
{
    for (uint8_t stemDown : {0, 1}) {
        SCOPED_TRACE(int(stemDown));
        NotePage p;
        const int32_t e = p.AddNote(1, 1, 0, -10, SymNoteWhole, 72);
        ScoreNote &n = p.NoteOf(e);
        n.StemDown = stemDown;
        n.ChordY[0] = -2;
        n.ChordNote[0].Key = 60;
        p.Render();
        EXPECT_TRUE(p.PrintsOf(char16_t(SymbolTable(SymGlyph61).GlyphChar)).empty());
        EXPECT_TRUE(p.PrintsOf(char16_t(SymbolTable(SymGlyph62).GlyphChar)).empty());
        EXPECT_EQ(p.PrintsOf(char16_t(SymbolTable(SymNoteWhole).GlyphChar)).size(), 2u);
    }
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
    EXPECT_FLOAT_EQ(circles[4].y1, p.NoteY(-8) + 40 - 4); // in the middle of the space above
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

// Dotted notes and chords: every dot in the middle of a space, one dot to a
// space, each head's dot in its own space or (a head on a line) the space
// above, else below; the column clear of every head, displaced ones included.
TEST(NoteMarks, DotsStandInSpacesRightOfTheRightmostHead)
{
    struct Case
    {
        const char *name;
        int code;
        uint8_t down;
        std::vector<std::pair<int16_t, uint8_t>> heads; // position and key, the main note first
        std::set<int> spaces;                           // the spaces dotted
    };
    const std::vector<Case> cases = {
        {"A4-B4 up", SymNoteQuarter, 0, {{-5, 69}, {-6, 71}}, {-7, -5}},
        {"A4-B4 down", SymNoteQuarter, 1, {{-5, 69}, {-6, 71}}, {-7, -5}},
        {"half B4-C5 up", SymNoteHalf, 0, {{-6, 71}, {-7, 72}}, {-7, -5}},
        {"E4-F4-G4 down", SymNoteEighth, 1, {{-2, 64}, {-3, 65}, {-4, 67}}, {-5, -3, -1}},
        {"a whole note on a line", SymNoteWhole, 0, {{-4, 67}}, {-5}},
        {"whole G4-A4", SymNoteWhole, 0, {{-4, 67}, {-5, 69}}, {-5, -3}},
        {"a cluster of four shares",
         SymNoteQuarter,
         0,
         {{-8, 74}, {-7, 72}, {-6, 71}, {-5, 69}},
         {-9, -7, -5}},
    };
    for (const Case &c : cases)
        for (uint8_t dots : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", dots " << int(dots));
            NotePage p;
            const float step = p.view().StepHeight;
            const int32_t e = p.AddNote(1, 1, 0, c.heads[0].first, c.code, c.heads[0].second, c.down);
            for (std::size_t k = 1; k < c.heads.size(); ++k) {
                p.NoteOf(e).ChordY[k - 1] = c.heads[k].first;
                p.NoteOf(e).ChordNote[k - 1].Key = c.heads[k].second;
            }
            p.NoteOf(e).Dots = dots;
            p.Render();
            float headsRight = 0;
            for (int row : {20, 21, 22, 23, 24, 31, 32, 33, 34, int(SymHeadFilled), int(SymHeadOpen)})
                for (const DrawCall &d : p.PrintsOf(char16_t(SymbolTable(row).GlyphChar)))
                    headsRight = std::max(headsRight, d.state.CurrentX + (row == 20 ? 3.376f : 2.36f) * step);
            std::set<int> spaces;
            const auto circles = p.CallsOf(DrawCall::Op::Circle);
            ASSERT_EQ(circles.size(), c.spaces.size() * dots);
            for (const DrawCall &dot : circles) {
                const float pos = p.PosForY(dot.y1 - 40);
                EXPECT_FLOAT_EQ(pos, std::round(pos));
                EXPECT_NE(int(std::round(pos)) % 2, 0) << "a dot on a line at " << pos;
                spaces.insert(int(std::round(pos)));
                EXPECT_GE(dot.x1 - dot.radius - headsRight, 0.5f * step) << "a dot touching a head";
            }
            EXPECT_EQ(spaces, c.spaces);
        }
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

// A whole rest hangs from a line and a half rest sits on one wherever it is
// written, its bar filling the space it was written in (written on a line,
// the space above it, as on the middle line): full size with either stem,
// in a tuplet, and the small forms. Where that line lies outside the staff
// the rest has its one ledger line there, and no other.
TEST(Rests, WholeRestsHangFromALineAndHalfRestsSitOnOneWhereverWritten)
{
    struct Case
    {
        int code;
        float pos;    // written at (the middle line is -6, the staff -10..-2)
        float line;   // the line it hangs from or sits on
        int stemDown; // 0 up, 1 down, 2 a triplet's member
    };
    const Case cases[] = {
        {SymRestWhole, -6, -8, 0},      {SymRestWhole, -5, -6, 0},        {SymRestWhole, -7, -8, 0},
        {SymRestWhole, -10, -12, 0},    {SymRestWhole, -11, -12, 0},      {SymRestWhole, -13, -14, 0},
        {SymRestWhole, -1, -2, 0},      {SymRestWhole, 0, -2, 0},         {SymRestWhole, 1, 0, 0},
        {SymRestWhole, 3, 2, 0},        {SymRestHalf, -6, -6, 0},         {SymRestHalf, -5, -4, 0},
        {SymRestHalf, -11, -10, 0},     {SymRestHalf, -12, -12, 0},       {SymRestHalf, -2, -2, 0},
        {SymRestHalf, -1, 0, 0},        {SymRestHalf, 1, 2, 0},           {SymRestWhole, -5, -6, 1},
        {SymRestHalf, -3, -2, 1},       {SymRestWhole, -5, -6, 2},        {SymRestHalf, -13, -12, 2},
        {SymGraceRestWhole, -5, -6, 0}, {SymGraceRestWhole, -13, -14, 1}, {SymGraceRestHalf, -5, -4, 0},
        {SymGraceRestHalf, 1, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.pos << " stem " << c.stemDown);
        NotePage p;
        const int32_t e = p.AddNote(1, 1, 1.0f, c.pos, c.code, 60, uint8_t(c.stemDown == 1));
        if (c.stemDown == 2) {
            p.NoteOf(e).TupletFlag = 2;
            p.NoteOf(e).TupletId = 7;
        }
        p.Render();
        const std::vector<test::GlyphInk> rest = test::InkOf(p.target, {c.code});
        EXPECT_EQ(rest.size(), 1u);
        if (rest.size() != 1)
            continue;
        const QRectF &ink = rest[0].Ink;
        const double lineY = p.NoteY(c.line) + 40.0;
        const double space = 2.0 * p.view().StepHeight;
        if (c.code == SymRestWhole || c.code == SymGraceRestWhole) {
            EXPECT_NEAR(ink.top(), lineY, 0.5) << "hangs from the line";
            EXPECT_LE(ink.bottom(), lineY + space) << "within the space below it";
        } else {
            EXPECT_NEAR(ink.bottom(), lineY, 0.5) << "sits on the line";
            EXPECT_GE(ink.top(), lineY - space) << "within the space above it";
        }
        const std::vector<test::GlyphInk> ledgers = test::InkOf(p.target, {SymLedgerLine});
        if (c.line < -10 || c.line > -2) {
            EXPECT_EQ(ledgers.size(), 1u) << "the line outside the staff is drawn";
            for (const test::GlyphInk &ledger : ledgers) {
                EXPECT_NEAR(ledger.Ink.center().y(), lineY, 0.5);
                EXPECT_LT(ledger.Ink.left(), ink.left());
                EXPECT_GT(ledger.Ink.right(), ink.right());
            }
        } else {
            EXPECT_TRUE(ledgers.empty());
        }
    }
}
