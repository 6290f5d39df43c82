#pragma once

// The last steps of a note element: the bracket of a finished triplet group,
// the controller rings and the augmentation dots.

#include "render/PageWalk.h"

namespace tavrino::render {

// The bracket step, entered from the beam steps of tuplet groups: draws the
// bracket and number of a triplet once its group has closed (GroupClosedX set
// and the element at CurrentElement a triplet member) and clears the bracket
// state, then goes on with FinishNoteMarks.
void DrawTupletBracket(PageWalk &walk);

// Where a triplet's bracket line stands: just beyond the group's beam line
// (staff position beamAt, GroupBeamPosition) on the stems' side. y gives the
// canvas y of a staff position of the group's staff.
template <typename StaffY> float TupletBracketY(StaffY y, double beamAt, bool up, float step)
{
    return up ? y(beamAt) + 0.5f * step : y(beamAt + 8) + step + 40.0f;
}

// The row a triplet's number is printed on (before the glyph's offset) over
// its bracket line at bracketY: above the line with stems up.
float TupletNumberRow(float bracketY, bool up, float step);

// Controller rings (canvas renders only, not for print or JPEG output) and
// augmentation dots of the walked note and its chord members.
void FinishNoteMarks(PageWalk &walk);

} // namespace tavrino::render
