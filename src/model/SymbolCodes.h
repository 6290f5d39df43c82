#pragma once

#include <array>
#include <cstdint>

namespace tavrino::model {

// Symbol codes name every kind of placed symbol and every input tool. They are
// stored in score files, so their values are fixed for good: a file written with
// other values is a different format. Readers test some families as ranges
// (notes, rests, grace forms, controller events), so the ranges are fixed too.
using SymbolCode = std::int16_t;

// Digits 0..9; a time-signature number n below 10 is stored and drawn as code n.
inline constexpr SymbolCode SymDigit0 = 0;
inline constexpr SymbolCode SymDigit1 = 1;
inline constexpr SymbolCode SymDigit2 = 2;
inline constexpr SymbolCode SymDigit3 = 3;
inline constexpr SymbolCode SymDigit4 = 4;
inline constexpr SymbolCode SymDigit5 = 5;
inline constexpr SymbolCode SymDigit6 = 6;
inline constexpr SymbolCode SymDigit7 = 7;
inline constexpr SymbolCode SymDigit8 = 8;
inline constexpr SymbolCode SymDigit9 = 9;
// A time-signature number n of 10 or more is code 1000 + n; only 12 and 16 have glyphs.
inline constexpr SymbolCode SymNumberBase = 1000;
inline constexpr SymbolCode SymNumber12 = 1012;
inline constexpr SymbolCode SymNumber16 = 1016;

// Page frame pieces.
inline constexpr SymbolCode SymStaffLines = 10;
inline constexpr SymbolCode SymStaffStartLine = 11;
inline constexpr SymbolCode SymLedgerLine = 48;
inline constexpr SymbolCode SymBarLine = 49;
inline constexpr SymbolCode SymLineStartA = 64;
inline constexpr SymbolCode SymLineStartB = 65;
inline constexpr SymbolCode SymGridMark = 2011;

// Clefs. Tenor and soprano have no rows: they print with the alto clef's row.
inline constexpr SymbolCode SymClefTreble = 12;
inline constexpr SymbolCode SymClefBass = 13;
inline constexpr SymbolCode SymClefTenor = 86;
inline constexpr SymbolCode SymClefAlto = 14;
inline constexpr SymbolCode SymClefSoprano = 87;

// Accidentals and their small forms beside grace notes (code + 80).
inline constexpr SymbolCode SymSharp = 15;
inline constexpr SymbolCode SymFlat = 16;
inline constexpr SymbolCode SymNatural = 17;
inline constexpr SymbolCode SymDoubleSharp = 18;
inline constexpr SymbolCode SymDoubleFlat = 19;
inline constexpr SymbolCode SymGraceSharp = 95;
inline constexpr SymbolCode SymGraceFlat = 96;
inline constexpr SymbolCode SymGraceNatural = 97;
inline constexpr SymbolCode SymGraceDoubleSharp = 98;
inline constexpr SymbolCode SymGraceDoubleFlat = 99;

// Notes, rests and their grace forms (code + 80).
inline constexpr SymbolCode SymNoteWhole = 20;
inline constexpr SymbolCode SymNoteHalf = 21;
inline constexpr SymbolCode SymNoteQuarter = 22;
inline constexpr SymbolCode SymNoteEighth = 23;
inline constexpr SymbolCode SymNote16th = 24;
inline constexpr SymbolCode SymNote32nd = 25;
inline constexpr SymbolCode SymNote64th = 26;
inline constexpr SymbolCode SymRestWhole = 41;
inline constexpr SymbolCode SymRestHalf = 42;
inline constexpr SymbolCode SymRestQuarter = 43;
inline constexpr SymbolCode SymRestEighth = 44;
inline constexpr SymbolCode SymRest16th = 45;
inline constexpr SymbolCode SymRest32nd = 46;
inline constexpr SymbolCode SymRest64th = 47;
inline constexpr SymbolCode SymGraceWhole = 100;
inline constexpr SymbolCode SymGraceHalf = 101;
inline constexpr SymbolCode SymGraceQuarter = 102;
inline constexpr SymbolCode SymGraceEighth = 103;
inline constexpr SymbolCode SymGrace16th = 104;
inline constexpr SymbolCode SymGrace32nd = 105;
inline constexpr SymbolCode SymGrace64th = 106;
inline constexpr SymbolCode SymGraceRestWhole = 121;
inline constexpr SymbolCode SymGraceRestHalf = 122;
inline constexpr SymbolCode SymGraceRestQuarter = 123;
inline constexpr SymbolCode SymGraceRestEighth = 124;
inline constexpr SymbolCode SymGraceRest16th = 125;
inline constexpr SymbolCode SymGraceRest32nd = 126;
inline constexpr SymbolCode SymGraceRest64th = 127;

// A note 21..26 drawn with its stem down prints with the row of code + 10
// (31..36); those codes are never stored.
inline constexpr SymbolCode StemDownGlyphOffset = 10;
// Grace notes, grace rests and grace accidentals are the plain code + 80.
inline constexpr SymbolCode GraceCodeOffset = 80;

// Flags and note heads.
inline constexpr SymbolCode SymFlagUp8th = 51;
inline constexpr SymbolCode SymFlagUp16th = 52;
inline constexpr SymbolCode SymFlagUp32nd = 53;
inline constexpr SymbolCode SymFlagUp64th = 54;
inline constexpr SymbolCode SymFlagDown8th = 55;
inline constexpr SymbolCode SymFlagDown16th = 56;
inline constexpr SymbolCode SymFlagDown32nd = 57;
inline constexpr SymbolCode SymFlagDown64th = 58;
inline constexpr SymbolCode SymHeadFilled = 50;
inline constexpr SymbolCode SymHeadOpen = 59;
inline constexpr SymbolCode SymGlyph60 = 60; // short piece of a tuplet group's beam (the whole rest's glyph)
inline constexpr SymbolCode SymGlyph61 = 61; // piece of an up stem, right of the head
inline constexpr SymbolCode SymGlyph62 = 62; // piece of a down stem, left of the head
inline constexpr SymbolCode SymGlyph63 = 63; // the triplet's "3" at the middle of its bracket

// Articulation marks, printed from a note's flags; never stored as codes.
inline constexpr SymbolCode SymStaccato = 130;
inline constexpr SymbolCode SymTenuto = 131;
inline constexpr SymbolCode SymAccent = 132;

// Tools and measure-level records.
inline constexpr SymbolCode SymTextTool = 66;
inline constexpr SymbolCode SymMeasureTool = 67;
inline constexpr SymbolCode SymRepeatTool = 68;
inline constexpr SymbolCode SymTranspose = 133;
inline constexpr SymbolCode SymRepeatBarA = 69;
inline constexpr SymbolCode SymRepeatBarB = 70;
inline constexpr SymbolCode SymRepeatSignA = 134;
inline constexpr SymbolCode SymRepeatSignB = 135;
inline constexpr SymbolCode SymSpare71 = 71;
inline constexpr SymbolCode SymMark76 = 76; // D.S. (dal segno) above the closing bar line
inline constexpr SymbolCode SymMark77 = 77; // D.C. (da capo) above the closing bar line
inline constexpr SymbolCode SymMark78 = 78; // segno sign above the start of the measure
inline constexpr SymbolCode SymMark79 = 79; // unused: nothing draws it
inline constexpr SymbolCode SymMark80 = 80; // unused: nothing draws it
inline constexpr SymbolCode SymMark81 = 81; // fermata above the closing bar line
inline constexpr SymbolCode SymMark82 = 82; // "Fine" below the staff, under that fermata
inline constexpr SymbolCode SymMark83 = 83; // unused: nothing draws it

// Controller events occupy the whole range 150..199; the editor creates 150.
inline constexpr SymbolCode SymController = 150;
inline constexpr SymbolCode SymControllerLast = 199;

// One-glyph symbols.
inline constexpr SymbolCode SymDynamics = 201;
inline constexpr SymbolCode SymWave = 202;
inline constexpr SymbolCode SymFermata1 = 203;
inline constexpr SymbolCode SymFermata2 = 204;
inline constexpr SymbolCode SymPedalDown = 205;
inline constexpr SymbolCode SymPedalUp = 206;
inline constexpr SymbolCode SymChord = 700;

// Two-anchor graphics: drawn by painters, no table rows.
inline constexpr SymbolCode SymCrescendo = 501;
inline constexpr SymbolCode SymDecrescendo = 502;
inline constexpr SymbolCode SymSlur = 503;
inline constexpr SymbolCode SymTie = 504;
inline constexpr SymbolCode SymLine = 505;
inline constexpr SymbolCode SymCircle = 506;
inline constexpr SymbolCode SymSolidLine = 507;

// Tool states that are never stored and have no rows.
inline constexpr SymbolCode SymToolArrow = -1;
inline constexpr SymbolCode SymToolHand = -2;

// Glyph pairs: each entry is a code into the symbol table.
using GlyphPair = std::array<SymbolCode, 2>;
inline constexpr GlyphPair VoltaGlyphs = {72, 73}; // ending bracket: hook, line
inline constexpr GlyphPair MarkGlyphsA = {74, 75}; // repeat tool preview
inline constexpr GlyphPair MarkGlyphsB = {84, 85}; // two further measure marks

// The families that readers test as ranges.
constexpr bool InCodeRange(int code, int lo, int hi)
{
    return code >= lo && code <= hi;
}
constexpr bool IsNoteCode(int code)
{
    return code >= SymNoteWhole && code <= SymNote64th;
}
constexpr bool IsRestCode(int code)
{
    return code >= SymRestWhole && code <= SymRest64th;
}
constexpr bool IsGraceNoteCode(int code)
{
    return code >= SymGraceWhole && code <= SymGrace64th;
}
constexpr bool IsGraceRestCode(int code)
{
    return code >= SymGraceRestWhole && code <= SymGraceRest64th;
}
constexpr bool IsControllerCode(int code)
{
    return code >= SymController && code <= SymControllerLast;
}

// The code of a time-signature number: n below 10 is the digit, otherwise 1000 + n.
constexpr int TimeSignatureNumberCode(int n)
{
    return n < 10 ? n : SymNumberBase + n;
}

} // namespace tavrino::model
