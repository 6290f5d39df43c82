#pragma once

// How far drawing on a page reaches. A stem, ledger lines or beam pieces
// repeat a piece as often as their stored positions ask; a position far off
// the page would print without end, so each run of pieces prints only the
// pieces that can show: those within the page and a margin around it.

#include "model/ScoreView.h"
#include "render/RenderTarget.h"

namespace tavrino::render {

// A closed range of canvas units (or staff positions).
struct Extent
{
    double Low = 0.0;
    double High = 0.0;
};

// The canvas y and x a page's ink can show at: the target's drawing area and
// the page's own size, whichever is larger, with a margin on every side
// farther than a piece's ink reaches from where it is printed.
Extent PageExtentY(const RenderTarget &target, const model::ScoreView &view);
Extent PageExtentX(const RenderTarget &target, const model::ScoreView &view);

// The indices j of a run of pieces at from + j * stride (stride not 0) whose
// place lies within `within`: [First, Last], empty when First > Last. The
// caller keeps its own first and last index and its own end test.
struct IndexRange
{
    long long First = 0;
    long long Last = -1;
};
IndexRange IndicesWithin(double from, double stride, Extent within);

// First..last clipped to the indices that lie within.
IndexRange ClipIndices(long long first, long long last, double from, double stride, Extent within);

} // namespace tavrino::render
