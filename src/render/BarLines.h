#pragma once

// The measure-mark pass of the page frame: the bar line that closes each
// measure (thin inside a line, a closing bar at the line end, the final bar
// after the score's last measure) carried down to the next staff by
// connector pieces, and the repeat signs, ending brackets and marks above the
// staff that a measure's BarType and SecondBarType ask for. It prints music
// glyphs only and changes no record.

#include "layout/BarMarks.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "render/RenderTarget.h"

#include <QRectF>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrino::render {

class LineInk;

// The values of the page frame in force for one staff and measure.
struct MeasureMarkValues
{
    int16_t Page = 0;
    int StaffIndex = 0;
    int MeasureIndex = 0;
    int LineFirstMeasure = 0;
    int LineLastMeasure = 0;
    int32_t StaffTopY = 0;      // canvas y of the staff's top line
    int16_t ConnectorCount = 0; // pieces that join this staff to the next
    int16_t EndingRise = 0;     // whole steps an ending over the measure stands raised
    // The ink a mark on the endings' row stands clear of (the staff's
    // content, its chord symbols and endings, render/ContentInk.h): it rises
    // by whole steps over what lies under it. Null: marks keep their row.
    const LineInk *Under = nullptr;
    // Where given, the ink of the ending pieces the measure prints is added.
    std::vector<QRectF> *EndingInk = nullptr;
    // Where given, the ink of the marks it prints on the endings' row, as
    // high as they rise, is added.
    std::vector<QRectF> *RowInk = nullptr;
};

// A measure mark that prints a sign on the endings' row over the staff:
// segno, fermata, D.S., D.C. and the two coda signs.
bool IsRowMark(int code);

// Draws the marks of one staff and measure on the target, which carries the
// frame's music font and colour.
void DrawMeasureMarks(const model::Score &score, const model::ScoreView &view, render::RenderTarget &target,
                      const MeasureMarkValues &v);

// The runs of a line's measures (first to last) that one ending spans: a
// first ending from its first measure to its last, cut at the line's ends,
// and each second ending on its own, in line order. Numbered: the run's
// first measure carries the ending's hook and number.
struct EndingRun
{
    int First = 0;
    int Last = 0;
    bool Numbered = false;
};
std::vector<EndingRun> EndingRunsOfLine(const model::Score &score, int lineFirst, int lineLast);

namespace frame {

// The longest run PrintGlyph prints.
inline constexpr int kMaxGlyphRun = 4096;

// The text PrintGlyph prints for `repeat` copies of a code's glyph (empty
// for none).
std::string GlyphText(int code, int repeat = 1);

// Puts the pen at (x, y) and prints `repeat` copies of the glyph of a symbol
// code. The pen moves even when nothing is printed (no glyph, or a count of
// 0 or less), as a print of an empty text would leave it. Runs are cut at
// kMaxGlyphRun.
void PrintGlyph(render::RenderTarget &target, int code, double x, double y, int repeat = 1);

// Pen to (x, y), then the text.
void PrintText(render::RenderTarget &target, std::string_view text, double x, double y);

// The symbol table's print offsets of a code (0 for a code outside it).
int GlyphOffsetX(int code);
int GlyphOffsetY(int code);

} // namespace frame

} // namespace tavrino::render
