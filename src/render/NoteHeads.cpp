#include "render/NoteHeads.h"

#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "render/LedgerLines.h"
#include "render/PageExtent.h"

#include <algorithm>
#include <cmath>

namespace tavrino::render {

using namespace model;

float HeadWiderThanFilled(int code, float stepHeight)
{
    return code == SymNoteWhole ? (kWholeHeadWidthSteps - kHeadWidthSteps) * stepHeight : 0.0f;
}

int HeadRow(int code)
{
    if (code == SymNoteWhole)
        return SymNoteWhole;
    return code == SymNoteHalf ? SymHeadOpen : SymHeadFilled;
}

double MiddleLinePosition(const ScoreView &view)
{
    // A head at position p stands 40 canvas units below the y of p; the
    // middle line lies 4 steps below the top line (position 0's y).
    return 4.0 - 40.0 / double(view.StepHeight);
}

namespace {

// Steps above the position its row prints it for where the glyph layer
// hangs a whole rest (a space; the small one 0.7 of a space) or sets a half
// rest (on the position).
std::optional<double> RestHangSteps(int code)
{
    switch (code) {
    case SymRestWhole:
        return 2.0;
    case SymGraceRestWhole:
        return 1.4;
    case SymRestHalf:
    case SymGraceRestHalf:
        return 0.0;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<double> RestLine(int code, double p, const ScoreView &view)
{
    if (!RestHangSteps(code) || !std::isfinite(p))
        return std::nullopt;
    // Lines lie an even number of steps from the middle line.
    const double middle = MiddleLinePosition(view);
    const double q = RoundHalfEven(p - middle);
    const bool whole = code == SymRestWhole || code == SymGraceRestWhole;
    return middle + 2.0 * (whole ? std::floor((q - 1.0) / 2.0) : std::ceil(q / 2.0));
}

double RestDrop(int code, double p, const ScoreView &view)
{
    const std::optional<double> line = RestLine(code, p, view);
    return line ? *line - (p - *RestHangSteps(code)) : 0.0;
}

bool LineOutsideStaff(double p, const ScoreView &view)
{
    return std::abs(p - MiddleLinePosition(view)) > 4.0;
}

void PrintRest(PageWalk &walk, int staff, int code, double p, float x, float y)
{
    const std::optional<double> line = RestLine(code, p, walk.View);
    if (line && LineOutsideStaff(*line, walk.View))
        DrawLedgerLineAt(walk.Target, walk.View, x, walk.StaffPosY(staff, *line) + 40.0);
    PrintRowChar(walk.Target, code, x, y + float(RestDrop(code, p, walk.View) * walk.View.StepHeight));
}

double GroupBeamPosition(const ScoreNote &member, bool up, const ScoreView &view)
{
    const double middle = MiddleLinePosition(view);
    return up ? std::min(double(member.TupletMin), middle + 7.0)
              : std::max(double(member.TupletMax), middle - 7.0);
}

void BridgeChordStem(PageWalk &walk, int staff, float x, bool up, int top, int bottom)
{
    if (bottom - top < 8)
        return;
    const float step = walk.View.StepHeight;
    const Extent page = walk.PositionsOnPage(staff);
    // Each up piece reaches 7 steps up from where it is printed, each down
    // piece 7 steps down.
    if (up) {
        for (int steps : {8, 4})
            PrintGlyphRow(walk.Target, SymGlyph61, x, walk.StaffPosY(staff, top) + float(steps) * step);
        const IndexRange on = IndicesWithin(top + 15, 7, page);
        for (long long j = std::max(0LL, on.First); j <= on.Last && top + 15 + 7 * j < bottom; ++j)
            PrintGlyphRow(walk.Target, SymGlyph61, x, walk.StaffPosY(staff, double(top + 15 + 7 * j)));
    } else {
        for (int steps : {8, 4})
            PrintGlyphRow(walk.Target, SymGlyph62, x, walk.StaffPosY(staff, bottom) - float(steps) * step);
        const IndexRange on = IndicesWithin(bottom - 15, -7, page);
        for (long long j = std::max(0LL, on.First); j <= on.Last && bottom - 15 - 7 * j > top; ++j)
            PrintGlyphRow(walk.Target, SymGlyph62, x, walk.StaffPosY(staff, double(bottom - 15 - 7 * j)));
    }
}

void LengthenStem(PageWalk &walk, int staff, float x, bool up, double reach, double tip)
{
    // The pieces of a stem reaching off the page are left out.
    const Extent page = walk.PositionsOnPage(staff);
    if (up) {
        const IndexRange on = IndicesWithin(tip + 7, 7, page);
        long long j = std::max(0LL, on.First);
        for (double q = tip + 7 + 7.0 * double(j); q - 7 < reach && j <= on.Last; q += 7, ++j)
            PrintGlyphRow(walk.Target, SymGlyph61, x, walk.StaffPosY(staff, q));
    } else {
        const IndexRange on = IndicesWithin(tip - 7, -7, page);
        long long j = std::max(0LL, on.First);
        for (double q = tip - 7 - 7.0 * double(j); q + 7 > reach && j <= on.Last; q -= 7, ++j)
            PrintGlyphRow(walk.Target, SymGlyph62, x, walk.StaffPosY(staff, q));
    }
}

int FlagRow(int code, bool up)
{
    return (up ? SymFlagUp8th : SymFlagDown8th) + FlagHooks(code) - 1;
}

double FlagRowPosition(bool up, double tip)
{
    return up ? tip + 7.0 : tip - 7.0;
}

void PrintFlag(PageWalk &walk, int staff, float x, int code, bool up, double tip)
{
    PrintGlyphRow(walk.Target, FlagRow(code, up), x, walk.StaffPosY(staff, FlagRowPosition(up, tip)));
}

double ChordDownFlagClearance(int code)
{
    return FlagHooks(code) >= 2 ? 2.0 : 0.0;
}

} // namespace tavrino::render
