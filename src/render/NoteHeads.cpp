#include "render/NoteHeads.h"

#include "model/SymbolCodes.h"
#include "render/PageExtent.h"

#include <algorithm>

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
