/*
 * Holds the drawing metrics of each symbol code: glyph, offsets, width, flag and click box.
 * InitSymbolTable expands the compact run list kRows into a flat table indexed by code, after
 * building the pitch staff table. SymbolTable and SymbolGlyph read that table, so until
 * InitSymbolTable has run every row reads as zeros. Codes outside the table's range get a shared
 * all-zero row rather than an out-of-bounds read.
 */
#include "model/SymbolTable.h"

#include "model/PitchTables.h"
#include "model/SymbolCodes.h"

#include <array>

namespace tavrino::model {

namespace {

// Indexed directly by symbol code from 0 to SymbolTableLast; a code that no run covers keeps
// all-zero metrics.
std::array<SymbolMetrics, SymbolTableLast + 1> gSymbolTable{};

// Rows first..last get glyphs glyph, glyph + 1, ... and the same other columns.
struct RowRun
{
    // Inclusive range of codes; RowsFitTheTable checks that first <= last and that both ends lie
    // in the table.
    int first;
    int last;
    // Glyph of code `first`; code first + k gets glyph + k.
    char16_t glyph;
    std::int16_t offsetX;
    std::int16_t offsetY;
    float width;
    std::uint8_t flag;
    std::int16_t boxX0, boxX1, boxY0, boxY1; // all 0 = no click box
};

// clang-format off
constexpr RowRun kRows[] = {
    //  codes          glyph   offX  offY  width flag  click box
    {0,    9,    u'\uAC10', 8, -66, 1.0f,  0, 0, 0, 0, 0},
    {10,   10,   u'\uAC1D', 0, -58, 1.0f,  0, 0, 0, 0, 0},
    {11,   11,   u'\uAC00', 0, -58, 0.5f,  0, 0, 0, 0, 0},
    {12,   12,   u'\uAC91', 4, -66, 1.0f,  0, 0, 0, 0, 0},
    {13,   13,   u'\uAC92', 4, -82, 1.0f,  0, 0, 0, 0, 0},
    {14,   14,   u'\uAC93', 0, -74, 1.0f,  0, 0, 0, 0, 0},
    {15,   15,   u'\uAC01', 0, -50, 0.25f, 1, 0, 10, 30, 50},
    {16,   16,   u'\uAC02', 0, -50, 0.25f, 1, 0, 10, 25, 45},
    {17,   17,   u'\uAC03', 0, -50, 0.25f, 1, 0, 10, 22, 42},
    {18,   18,   u'\uAC04', 0, -50, 0.25f, 1, 0, 10, 26, 36},
    {19,   19,   u'\uAC05', 0, -50, 0.25f, 1, 0, 10, 16, 36},
    {20,   20,   u'\uAC21', 0, -50, 0.5f,  1, 0, 12, 34, 46},
    {21,   26,   u'\uAC22', 0, -50, 0.5f,  1, 0, 10, 36, 44},
    {27,   30,   u'\uAC29', 0, -50, 0.5f,  1, 0, 0, 0, 0},
    {31,   36,   u'\uAC32', 0, -50, 0.5f,  1, 0, 10, 36, 44},
    {37,   40,   u'\uAC39', 0, -50, 0.5f,  1, 0, 0, 0, 0},
    {41,   41,   u'\uAC41', 0, -50, 0.5f,  1, 0, 10, 31, 36},
    {42,   42,   u'\uAC42', 0, -50, 0.5f,  1, 0, 10, 36, 41},
    {43,   43,   u'\uAC43', 0, -50, 0.5f,  1, 0, 10, 25, 55},
    {44,   44,   u'\uAC44', 0, -50, 0.5f,  1, 0, 10, 35, 55},
    {45,   45,   u'\uAC45', 0, -50, 0.5f,  1, 0, 10, 30, 55},
    {46,   46,   u'\uAC46', 0, -50, 0.5f,  1, 0, 15, 22, 55},
    {47,   47,   u'\uAC47', 0, -50, 0.5f,  1, 0, 15, 13, 55},
    {48,   48,   u'\uAC4E', -2, -49, 0.5f, 1, 0, 0, 0, 0},
    {49,   49,   u'\uACAA', -8, -58, 0.5f, 0, 0, 0, 0, 0},
    {50,   50,   u'\uAC54', 0, -50, 0.5f,  1, 0, 0, 0, 0},
    {51,   54,   u'\uAC29', 0, -50, 0.5f,  1, 0, 0, 0, 0},
    {55,   58,   u'\uAC39', 0, -50, 0.5f,  1, 0, 0, 0, 0},
    {59,   59,   u'\uAC5C', 0, -50, 0.5f,  1, 0, 0, 0, 0},
    {60,   60,   u'\uAC41', 0, -50, 0.5f,  0, 0, 0, 0, 0},
    {61,   62,   u'\uAC4A', 0, -50, 0.5f,  0, 0, 0, 0, 0},
    {63,   63,   u'\uACA1', 0, -50, 0.5f,  0, 0, 0, 0, 0},
    {64,   65,   u'\uAC1E', 0, -50, 0.5f,  0, 0, 0, 0, 0},
    {67,   68,   u'\uACD8', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {69,   70,   u'\uACDC', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {71,   75,   u'\uACDF', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {76,   77,   u'\uACE5', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {78,   78,   u'\uACC0', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {79,   79,   u'\uAC84', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {80,   80,   u'\uACEC', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {81,   81,   u'\uACC1', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {82,   82,   u'\uACE8', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {83,   85,   u'\uACED', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {95,   95,   u'\uAC0B', 0, -50, 0.25f, 1, 0, 5, 25, 40},
    {96,   96,   u'\uAC0C', 0, -50, 0.25f, 1, 0, 5, 25, 35},
    {97,   97,   u'\uAC0D', 0, -50, 0.25f, 1, 0, 5, 25, 45},
    {98,   99,   u'\uAC0E', 0, -50, 0.25f, 1, 0, 5, 25, 35},
    {100,  105,  u'\uACF0', 0, -51, 0.25f, 1, 0, 8, 30, 37},
    {121,  121,  u'\uACF7', 0, -44, 0.5f,  1, 0, 8, 30, 37},
    {122,  123,  u'\uACF8', 0, -50, 0.5f,  1, 0, 8, 28, 37},
    {124,  125,  u'\uACFA', 0, -57, 0.25f, 1, 0, 8, 25, 42},
    {126,  126,  u'\uACFC', 0, -57, 0.25f, 1, 0, 8, 20, 42},
    {130,  130,  u'\uAC7F', 0, -50, 0.5f,  0, 0, 0, 0, 0},
    {131,  131,  u'\uAC8B', 0, -50, 0.5f,  0, 0, 0, 0, 0},
    {132,  132,  u'\uAC8C', 0, -40, 0.5f,  0, 0, 0, 0, 0},
    {134,  134,  u'\uACAA', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {135,  135,  u'\uACC8', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {150,  150,  u'\uAD02', 0, -44, 0.5f,  0, 0, 13, 30, 42},
    {201,  201,  u'\uACAE', 0, -50, 1.0f,  0, 0, 0, 0, 0},
    {202,  202,  u'\uAD00', 0, -50, 0.5f,  0, 0, 8, 25, 45},
    {203,  203,  u'\uACC1', 0, -50, 0.5f,  0, 0, 20, 25, 45},
    {204,  204,  u'\uACC2', 0, -50, 0.5f,  0, 0, 20, 40, 50},
    {205,  205,  u'\uAC6E', 0, -50, 1.0f,  0, 0, 28, 15, 32},
    {206,  206,  u'\uAC6F', 0, -50, 1.0f,  0, 0, 13, 20, 32},
    {700,  700,  u'\uAD03', 0, -50, 1.0f,  0, 0, 25, 25, 42},
    {1000, 1000, u'\uAD35', 8, -66, 1.0f,  0, 0, 0, 0, 0},
    {1012, 1012, u'\uAD36', 8, -66, 1.0f,  0, 0, 0, 0, 0},
    {1016, 1016, u'\uAD37', 8, -66, 1.0f,  0, 0, 0, 0, 0},
    {2011, 2011, u'\uACA9', 0, -58, 0.5f,  0, 0, 0, 0, 0},
};
// clang-format on

constexpr bool RowsFitTheTable()
{
    // Checked at compile time, so InitSymbolTable's indexing by code stays inside gSymbolTable
    // even though it does no bounds check at run time.
    for (const RowRun &r : kRows)
        if (r.first > r.last || !IsSymbolTableCode(r.first) || !IsSymbolTableCode(r.last))
            return false;
    return true;
}
static_assert(RowsFitTheTable());

// Returned by reference for codes outside the table, so callers always get an object; its all-zero
// box means it has no click box.
const SymbolMetrics kNoRow{};

} // namespace

void InitSymbolTable()
{
    // Staff positions first: nothing below depends on them, but callers rely on
    // this one call leaving both tables ready.
    BuildPitchStaffTable();

    // The symbol codes and the glyph pairs are compile-time constants (SymbolCodes.h),
    // so there is nothing to set for them here.

    gSymbolTable.fill(SymbolMetrics{});
    // The fill above clears earlier contents, so a repeated call yields the same table. Runs apply
    // in list order, so a later run would overwrite any code an earlier one set.
    for (const RowRun &r : kRows) {
        for (int code = r.first; code <= r.last; ++code) {
            SymbolMetrics &m = gSymbolTable[std::size_t(code)];
            // For example, code 23 in the run 21..26 gets that run's glyph + 2.
            m.GlyphChar = GlyphCode(char16_t(r.glyph + (code - r.first)));
            m.OffsetX = r.offsetX;
            m.OffsetY = r.offsetY;
            m.Width = r.width;
            m.Flag = r.flag;
            m.BoxX0 = r.boxX0;
            m.BoxX1 = r.boxX1;
            m.BoxY0 = r.boxY0;
            m.BoxY1 = r.boxY1;
        }
    }
}

const SymbolMetrics &SymbolTable(int code)
{
    // Negative or too-large codes, such as the tool states -1 and -2, get the shared zero row.
    if (!IsSymbolTableCode(code))
        return kNoRow;
    return gSymbolTable[std::size_t(code)];
}

std::int32_t SymbolGlyph(int code, std::int32_t argB)
{
    // An ArgB of 0 selects the table's own glyph for the code, whatever the code.
    if (argB == 0)
        return SymbolTable(code).GlyphChar;
    // For a chord, a nonzero ArgB is an offset from the chord row's glyph.
    if (code == SymChord) {
        // Chord glyphs follow the chord row's glyph; wrap in 16 bits as the font
        // code unit does, never overflow on a damaged ArgB.
        const std::uint32_t sum = std::uint32_t(SymbolTable(code).GlyphChar) + std::uint32_t(argB);
        // A sum of 0x10003 keeps only its low 16 bits and becomes 0x0003.
        return GlyphCode(char16_t(sum & 0xFFFFu));
    }
    // For any other code, a nonzero ArgB is itself the glyph returned, and the code's row is never
    // read.
    return argB;
}

} // namespace tavrino::model
