#pragma once

// Where a measure's content is drawn along its line. Stored positions (X, in
// columns from the measure's content origin) never change; a measure whose
// chord names would crowd each other is drawn wider and its content spread
// under them (ScoreView::NameSpreads, planned by render/ChordSymbolPlace.h
// before each flow), so that each name stands over its beat. DrawnColumn is
// the one mapping from a stored column to where it is drawn: every drawer of
// a measure's content (notes, rests, accidentals, beams, curves, texts,
// symbols, chord names), the selection box, the velocity bars and the
// pointer ask it, and StoredColumn takes a drawn place back (a click).

#include "model/ScoreView.h"

namespace tavrino::layout {

// A measure is drawn wider for its names by whole quarter columns, the grid
// a click snaps to, so that the measures after it on its line keep their
// places on that grid.
inline constexpr double kSpreadStep = 0.25;

// Columns right of a measure's content origin where stored column x is
// drawn: x where the measure spreads nothing.
double DrawnColumn(const model::ScoreView &view, int measure, double x);

// The stored column drawn at `drawn` columns right of the measure's content
// origin (DrawnColumn's inverse: the spread only ever widens).
double StoredColumn(const model::ScoreView &view, int measure, double drawn);

// Columns a measure is drawn wider than stored for its names, as the flow
// took them: its own names' share and, where the measure after it stands on
// its line, the room for that measure's first names.
double SpreadRoom(const model::ScoreView &view, int measure);

// What the spread asks of a measure's width, the line not yet known: its own
// names' room (Inner at its end), the least of it (Least at its end: the
// names with the least white between them) and the room for the next
// measure's names.
double InnerRoom(const model::NameSpread &spread);
double LeastRoom(const model::NameSpread &spread);
double TailRoom(const model::NameSpread &spread);

// Canvas x at which the chord names of a line end at the latest: a staff
// space inside the page's right edge.
double NamesRightLimit(const model::ScoreView &view);

} // namespace tavrino::layout
