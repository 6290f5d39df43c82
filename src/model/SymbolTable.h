#pragma once

#include <cstdint>

namespace tavrino::model {

// One row of the symbol table: how the music font draws a symbol code, how wide
// the layout counts it and where a click hits it.
struct SymbolMetrics
{
    // Character of the music font; codes above U+7FFF are held sign-extended
    // (U+AC10 is -21488), the form score files store in ArgB. 0 = no glyph.
    std::int32_t GlyphChar = 0;
    std::int16_t OffsetX = 0; // pixels from the anchor to the print position
    std::int16_t OffsetY = 0;
    float Width = 0;        // horizontal units (XUnit canvas pixels each)
    std::uint8_t Flag = 0;  // 1 = shifted by the staff's clef in line headers
    std::int16_t BoxX0 = 0; // click box, pixels from the print position, inclusive
    std::int16_t BoxX1 = 0;
    std::int16_t BoxY0 = 0;
    std::int16_t BoxY1 = 0;
};

inline constexpr int SymbolTableFirst = 0;
inline constexpr int SymbolTableLast = 2100;

// Builds the pitch-to-staff-position table and every row of the symbol table.
// Run once at start-up before any score window exists; the tables are read-only
// afterwards, so readers need no locking. Running it again rewrites the same values.
void InitSymbolTable();

// The row of a code. A code outside 0..2100 is a programming error; it gets an
// all-zero row rather than a read past the table.
const SymbolMetrics &SymbolTable(int code);
constexpr bool IsSymbolTableCode(int code)
{
    return code >= SymbolTableFirst && code <= SymbolTableLast;
}

// The held (sign-extended 16-bit) form of a font character, and back.
constexpr std::int32_t GlyphCode(char16_t unit)
{
    return std::int16_t(unit);
}
constexpr char16_t GlyphUnit(std::int32_t glyph)
{
    return char16_t(std::uint32_t(glyph) & 0xFFFFu);
}

// The glyph a glyph symbol prints, from its code and its ArgB: ArgB 0 takes the
// row's glyph; a chord symbol adds ArgB (its palette variant) to its row's glyph;
// any other code prints ArgB itself. The result is in the held form.
std::int32_t SymbolGlyph(int code, std::int32_t argB);

// Whether a click at (px, py) hits a symbol printed at (qx, qy). A row without a
// click box is hit only at its print position.
constexpr bool HitsClickBox(const SymbolMetrics &m, int px, int py, int qx, int qy)
{
    const std::int64_t dx = std::int64_t(px) - qx;
    const std::int64_t dy = std::int64_t(py) - qy;
    return m.BoxX0 <= dx && dx <= m.BoxX1 && m.BoxY0 <= dy && dy <= m.BoxY1;
}

} // namespace tavrino::model
