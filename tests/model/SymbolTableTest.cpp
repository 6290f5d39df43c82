/*
 * Tests the symbol table built by InitSymbolTable, whose per-code metrics rows hold a glyph, print
 * offsets, a width, a flag and a click box. It also tests helpers that convert glyphs between
 * signed 16-bit storage and UTF-16 units, pick a symbol's glyph from its argument, test clicks
 * against a box and sort codes into families. The fixture builds the table once per suite, and
 * every test reads it through SymbolTable and the helpers.
 */
#include "model/SymbolTable.h"

#include "model/PitchTables.h"
#include "model/SymbolCodes.h"

#include <climits>
#include <gtest/gtest.h>

using namespace tavrino::model;

namespace {

class SymbolTableTest : public ::testing::Test
{
protected:
    // The table is filled once before any test of the suite runs, and every test here reads from
    // it.
    static void SetUpTestSuite() { InitSymbolTable(); }
};

bool IsAllZero(const SymbolMetrics &m)
{
    // A row counts as absent only when all nine fields are zero.
    return m.GlyphChar == 0 && m.OffsetX == 0 && m.OffsetY == 0 && m.Width == 0.0f && m.Flag == 0 &&
           m.BoxX0 == 0 && m.BoxX1 == 0 && m.BoxY0 == 0 && m.BoxY1 == 0;
}

} // namespace

TEST_F(SymbolTableTest, RowsHoldTheListedValues)
{
    struct Case
    {
        int code;
        char16_t glyph;
        int offsetX, offsetY;
        float width;
        int flag;
        int box[4];
    };
    // Expected rows for a sample of codes, with the box given as X0, X1, Y0, Y1.
    const Case cases[] = {
        {0, u'\uAC10', 8, -66, 1.0f, 0, {0, 0, 0, 0}},
        {9, u'\uAC19', 8, -66, 1.0f, 0, {0, 0, 0, 0}},
        {10, u'\uAC1D', 0, -58, 1.0f, 0, {0, 0, 0, 0}},
        {11, u'\uAC00', 0, -58, 0.5f, 0, {0, 0, 0, 0}},
        {13, u'\uAC92', 4, -82, 1.0f, 0, {0, 0, 0, 0}},
        {14, u'\uAC93', 0, -74, 1.0f, 0, {0, 0, 0, 0}},
        {15, u'\uAC01', 0, -50, 0.25f, 1, {0, 10, 30, 50}},
        {19, u'\uAC05', 0, -50, 0.25f, 1, {0, 10, 16, 36}},
        {20, u'\uAC21', 0, -50, 0.5f, 1, {0, 12, 34, 46}},
        {26, u'\uAC27', 0, -50, 0.5f, 1, {0, 10, 36, 44}},
        {30, u'\uAC2C', 0, -50, 0.5f, 1, {0, 0, 0, 0}},
        {33, u'\uAC34', 0, -50, 0.5f, 1, {0, 10, 36, 44}},
        {40, u'\uAC3C', 0, -50, 0.5f, 1, {0, 0, 0, 0}},
        {46, u'\uAC46', 0, -50, 0.5f, 1, {0, 15, 22, 55}},
        {47, u'\uAC47', 0, -50, 0.5f, 1, {0, 15, 13, 55}},
        {48, u'\uAC4E', -2, -49, 0.5f, 1, {0, 0, 0, 0}},
        {49, u'\uACAA', -8, -58, 0.5f, 0, {0, 0, 0, 0}},
        {54, u'\uAC2C', 0, -50, 0.5f, 1, {0, 0, 0, 0}},
        {58, u'\uAC3C', 0, -50, 0.5f, 1, {0, 0, 0, 0}},
        {62, u'\uAC4B', 0, -50, 0.5f, 0, {0, 0, 0, 0}},
        {65, u'\uAC1F', 0, -50, 0.5f, 0, {0, 0, 0, 0}},
        {75, u'\uACE3', 0, -50, 1.0f, 0, {0, 0, 0, 0}},
        {79, u'\uAC84', 0, -50, 1.0f, 0, {0, 0, 0, 0}},
        {85, u'\uACEF', 0, -50, 1.0f, 0, {0, 0, 0, 0}},
        {97, u'\uAC0D', 0, -50, 0.25f, 1, {0, 5, 25, 45}},
        {99, u'\uAC0F', 0, -50, 0.25f, 1, {0, 5, 25, 35}},
        {105, u'\uACF5', 0, -51, 0.25f, 1, {0, 8, 30, 37}},
        {121, u'\uACF7', 0, -44, 0.5f, 1, {0, 8, 30, 37}},
        {125, u'\uACFB', 0, -57, 0.25f, 1, {0, 8, 25, 42}},
        {126, u'\uACFC', 0, -57, 0.25f, 1, {0, 8, 20, 42}},
        {132, u'\uAC8C', 0, -40, 0.5f, 0, {0, 0, 0, 0}},
        {135, u'\uACC8', 0, -50, 1.0f, 0, {0, 0, 0, 0}},
        {150, u'\uAD02', 0, -44, 0.5f, 0, {0, 13, 30, 42}},
        {205, u'\uAC6E', 0, -50, 1.0f, 0, {0, 28, 15, 32}},
        {700, u'\uAD03', 0, -50, 1.0f, 0, {0, 25, 25, 42}},
        {1000, u'\uAD35', 8, -66, 1.0f, 0, {0, 0, 0, 0}},
        {1012, u'\uAD36', 8, -66, 1.0f, 0, {0, 0, 0, 0}},
        {1016, u'\uAD37', 8, -66, 1.0f, 0, {0, 0, 0, 0}},
        {2011, u'\uACA9', 0, -58, 0.5f, 0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        const SymbolMetrics &m = SymbolTable(c.code);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GlyphUnit(m.GlyphChar), c.glyph);
        // Every sampled glyph lies above U+7FFF, so its stored signed value is negative.
        EXPECT_LT(m.GlyphChar, 0) << "glyphs above U+7FFF are held sign-extended";
        EXPECT_EQ(m.OffsetX, c.offsetX);
        EXPECT_EQ(m.OffsetY, c.offsetY);
        EXPECT_EQ(m.Width, c.width);
        EXPECT_EQ(m.Flag, c.flag);
        EXPECT_EQ(m.BoxX0, c.box[0]);
        EXPECT_EQ(m.BoxX1, c.box[1]);
        EXPECT_EQ(m.BoxY0, c.box[2]);
        EXPECT_EQ(m.BoxY1, c.box[3]);
    }
}

TEST_F(SymbolTableTest, GlyphsAreHeldSignExtended)
{
    // 0xAC10 is 44048; held in a signed 16-bit value it reads 44048 - 65536 = -21488, and
    // GlyphUnit reverses the mapping. Glyphs up to U+7FFF, such as U+0041, keep their value.
    EXPECT_EQ(SymbolTable(SymDigit0).GlyphChar, -21488); // U+AC10
    EXPECT_EQ(GlyphCode(u'\uAC10'), -21488);
    EXPECT_EQ(GlyphUnit(-21488), u'\uAC10');
    EXPECT_EQ(GlyphCode(u'\u0041'), 0x41);
}

TEST_F(SymbolTableTest, CodesWithoutRowsAreAllZero)
{
    // The list includes gaps beside listed rows, such as 1010, 1011 and 1013 to 1015 around 1012,
    // so a row written one place off would show here.
    const int codes[] = {66,   86,   87,   106,  127,  133, 501, 502, 503,  504,  505,  506,  507,
                         1010, 1011, 1013, 1014, 1015, 90,  94,  107, 120,  128,  129,  136,  149,
                         151,  199,  200,  207,  499,  699, 701, 999, 1001, 1017, 2010, 2012, 2100};
    for (int code : codes)
        EXPECT_TRUE(IsAllZero(SymbolTable(code))) << code;
}

TEST_F(SymbolTableTest, OnlyTheListedCodesHaveRows)
{
    // A stray or missing row shifts a glyph or a width somewhere unseen.
    int rows = 0;
    // The scan covers every code from SymbolTableFirst to SymbolTableLast. Exactly 119 rows are
    // non-empty, and each of those has a nonzero glyph.
    for (int code = SymbolTableFirst; code <= SymbolTableLast; ++code)
        if (!IsAllZero(SymbolTable(code))) {
            ++rows;
            EXPECT_NE(SymbolTable(code).GlyphChar, 0) << code;
        }
    EXPECT_EQ(rows, 119);
}

TEST_F(SymbolTableTest, OutOfRangeCodesReadAnEmptyRow)
{
    // Codes outside the table, down to INT_MIN and up to INT_MAX, read as an empty row instead of
    // indexing past it. 2100 is the last code IsSymbolTableCode accepts.
    for (int code : {-1, -2, SymbolTableLast + 1, 32767, -32768, INT_MAX, INT_MIN})
        EXPECT_TRUE(IsAllZero(SymbolTable(code))) << code;
    EXPECT_FALSE(IsSymbolTableCode(-1));
    EXPECT_FALSE(IsSymbolTableCode(2101));
    EXPECT_TRUE(IsSymbolTableCode(2100));
}

TEST_F(SymbolTableTest, SomeGlyphsServeTwoCodes)
{
    // Codes 60, 134 and 203 reuse the glyphs of 41, 49 and 81.
    EXPECT_EQ(SymbolTable(60).GlyphChar, SymbolTable(41).GlyphChar);
    EXPECT_EQ(SymbolTable(134).GlyphChar, SymbolTable(49).GlyphChar);
    EXPECT_EQ(SymbolTable(203).GlyphChar, SymbolTable(81).GlyphChar);
    // The repeated flag rows print the flags' glyphs.
    for (int i = 0; i < 4; ++i) {
        // Codes 27 to 30 repeat the up-flag glyphs and codes 37 to 40 the down-flag glyphs, in the
        // same order.
        EXPECT_EQ(SymbolTable(27 + i).GlyphChar, SymbolTable(SymFlagUp8th + i).GlyphChar);
        EXPECT_EQ(SymbolTable(37 + i).GlyphChar, SymbolTable(SymFlagDown8th + i).GlyphChar);
    }
}

TEST_F(SymbolTableTest, StemDownRowsShareTheStemUpClickBox)
{
    // Every note code from half to 64th has a stem-down row StemDownGlyphOffset codes later. Its
    // glyph is 16 above the stem-up glyph, and its box limits X1, Y0 and Y1 match.
    for (int code = SymNoteHalf; code <= SymNote64th; ++code) {
        const SymbolMetrics &up = SymbolTable(code);
        const SymbolMetrics &down = SymbolTable(code + StemDownGlyphOffset);
        EXPECT_EQ(down.GlyphChar, up.GlyphChar + 16) << code; // U+AC22.. vs U+AC32..
        EXPECT_EQ(down.BoxX1, up.BoxX1);
        EXPECT_EQ(down.BoxY0, up.BoxY0);
        EXPECT_EQ(down.BoxY1, up.BoxY1);
    }
}

TEST_F(SymbolTableTest, GraceSixtyFourthsHaveNoRowsThoughPlainOnesDo)
{
    EXPECT_NE(SymbolTable(SymNote64th).GlyphChar, 0);
    EXPECT_NE(SymbolTable(SymRest64th).GlyphChar, 0);
    // SymGrace64th and SymGraceRest64th have empty rows, though their plain counterparts have
    // glyphs.
    EXPECT_TRUE(IsAllZero(SymbolTable(SymGrace64th)));
    EXPECT_TRUE(IsAllZero(SymbolTable(SymGraceRest64th)));
}

TEST_F(SymbolTableTest, RowsWithAClickBoxPrintAtTheAnchorColumn)
{
    for (int code = SymbolTableFirst; code <= SymbolTableLast; ++code) {
        const SymbolMetrics &m = SymbolTable(code);
        // Any nonzero box limit marks a row with a click box, and each such row has OffsetX 0.
        if (m.BoxX0 || m.BoxX1 || m.BoxY0 || m.BoxY1) {
            EXPECT_EQ(m.OffsetX, 0) << code;
        }
    }
}

TEST_F(SymbolTableTest, GlyphSymbolsTakeTheirGlyphFromArgB)
{
    // Dynamics: ArgB is the glyph itself; 0 means the row's own glyph.
    EXPECT_EQ(GlyphUnit(SymbolGlyph(SymDynamics, GlyphCode(u'\uACB0'))), u'\uACB0');
    EXPECT_EQ(GlyphUnit(SymbolGlyph(SymDynamics, 0)), u'\uACAE');
    // Chords: ArgB is the palette variant added to the chord row's glyph.
    EXPECT_EQ(SymbolGlyph(SymChord, 5), GlyphCode(u'\uAD08'));
    EXPECT_EQ(SymbolGlyph(SymChord, 0), GlyphCode(u'\uAD03'));
    EXPECT_EQ(GlyphUnit(SymbolGlyph(SymWave, 0)), u'\uAD00');
    // A damaged ArgB still yields a 16-bit glyph, never an overflow.
    for (int argB : {INT_MAX, INT_MIN, -1})
        EXPECT_EQ(SymbolGlyph(SymChord, argB), GlyphCode(GlyphUnit(SymbolGlyph(SymChord, argB))));
}

TEST_F(SymbolTableTest, ClickBoxLimitsAreInclusive)
{
    const SymbolMetrics &sharp = SymbolTable(SymSharp); // 0 10 30 50
    const int qx = 100, qy = 200;
    // Sharp's box spans 0 to 10 in X and 30 to 50 in Y from the print position. With qx 100 and qy
    // 200, the points (100, 230) and (110, 250) hit, while 99, 111, 229 and 251 each fall one
    // outside.
    EXPECT_TRUE(HitsClickBox(sharp, qx, qy + 30, qx, qy));
    EXPECT_TRUE(HitsClickBox(sharp, qx + 10, qy + 50, qx, qy));
    EXPECT_FALSE(HitsClickBox(sharp, qx - 1, qy + 40, qx, qy));
    EXPECT_FALSE(HitsClickBox(sharp, qx + 11, qy + 40, qx, qy));
    EXPECT_FALSE(HitsClickBox(sharp, qx + 5, qy + 29, qx, qy));
    EXPECT_FALSE(HitsClickBox(sharp, qx + 5, qy + 51, qx, qy));
    // Without a box only the print position itself hits.
    const SymbolMetrics &none = SymbolTable(SymTextTool);
    EXPECT_TRUE(HitsClickBox(none, qx, qy, qx, qy));
    EXPECT_FALSE(HitsClickBox(none, qx + 1, qy, qx, qy));
    // Coordinates at opposite integer extremes give a miss, not a wrapped-around hit.
    EXPECT_FALSE(HitsClickBox(sharp, INT_MAX, INT_MAX, INT_MIN, INT_MIN));
}

TEST_F(SymbolTableTest, TimeSignatureNumbersAboveNineUseTheNumberBase)
{
    // Up to 9 the number is its own code. 12 and 16 map to SymNumber12 and SymNumber16, while the
    // code for 13 has an empty row.
    EXPECT_EQ(TimeSignatureNumberCode(4), 4);
    EXPECT_EQ(TimeSignatureNumberCode(9), 9);
    EXPECT_EQ(TimeSignatureNumberCode(12), SymNumber12);
    EXPECT_EQ(TimeSignatureNumberCode(16), SymNumber16);
    EXPECT_TRUE(IsAllZero(SymbolTable(TimeSignatureNumberCode(13))));
}

TEST_F(SymbolTableTest, CodeFamiliesKeepTheirRanges)
{
    // Families are inclusive ranges: notes 20 to 26, rests 41 to 47, grace notes up to 106, grace
    // rests up to 127 and controllers 150 to 199. The codes just outside are checked too.
    EXPECT_TRUE(IsNoteCode(20) && IsNoteCode(26) && !IsNoteCode(27) && !IsNoteCode(19));
    EXPECT_TRUE(IsRestCode(41) && IsRestCode(47) && !IsRestCode(48) && !IsRestCode(40));
    EXPECT_TRUE(IsGraceNoteCode(SymNoteWhole + GraceCodeOffset) && IsGraceNoteCode(106) &&
                !IsGraceNoteCode(107));
    EXPECT_TRUE(IsGraceRestCode(SymRestWhole + GraceCodeOffset) && IsGraceRestCode(127) &&
                !IsGraceRestCode(128));
    EXPECT_TRUE(IsControllerCode(150) && IsControllerCode(199) && !IsControllerCode(200) &&
                !IsControllerCode(149));
    // Grace accidentals sit GraceCodeOffset above the plain ones, as grace notes and grace rests
    // do.
    EXPECT_EQ(SymGraceSharp, SymSharp + GraceCodeOffset);
    EXPECT_EQ(SymGraceDoubleFlat, SymDoubleFlat + GraceCodeOffset);
    EXPECT_EQ(VoltaGlyphs[0], 72);
    EXPECT_EQ(VoltaGlyphs[1], 73);
    EXPECT_EQ(MarkGlyphsA[1], 75);
    EXPECT_EQ(MarkGlyphsB[0], 84);
}

TEST_F(SymbolTableTest, BuildingTheSymbolTableAlsoPlacesPitches)
{
    // InitSymbolTable also fills the pitch table, so pitch 60 maps to staff position 0 and pitch 0
    // to 35 without another setup call.
    EXPECT_EQ(PitchToStaffPos(60), 0);
    EXPECT_EQ(PitchToStaffPos(0), 35);
}
