#pragma once

// Where a chord symbol stands along its line. A name is printed from its
// stored place unless its ink would come within a step of a name before it
// on the same staff and line whose ink shares its height: it then moves
// right to stand a staff space clear of that name. Names read left to right
// in their stored order, so a name is never moved left of one stored before
// it. A measure whose own names, so spaced, would reach past its bar line is
// drawn wider at its end by whole columns (ScoreView::ChordNameRoom, planned
// before each flow by PlanChordNameRoom), so that they end a space short of
// it; names that touch nothing stand where they always stood and their
// measures keep their widths.
//
// The one answer of where a chord symbol is drawn along the line: the symbol
// walk prints it there (on the screen, on paper and in the page pictures
// alike, at the music font's one em), the ink the page frame raises it by is
// measured there, and the pointer's boxes read it through ChordSymbolShift.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tavrino::render {

// Canvas units a chord symbol element is drawn right of its stored place on
// `page` (0 for an element that is no chord symbol or is on no line of it).
double ChordSymbolShift(const model::Score &score, const model::ScoreView &view, int page, int32_t element);

// Whole columns each measure's chord names need beyond its stored width
// (indexed by measure, 0 for none), and the flow's copy of it.
std::vector<int16_t> ChordNameRoom(const model::Score &score, const model::ScoreView &view);
void PlanChordNameRoom(const model::Score &score, model::ScoreView &view);

// The shifts of the chord symbols of each staff on each line of one page,
// worked out for a line and staff once, when the first of its names is asked.
class ChordSymbolRows
{
public:
    double Shift(const model::Score &score, const model::ScoreView &view, int page, int line, int staff,
                 int32_t element);

private:
    struct Row
    {
        int Line = 0;
        int Staff = 0;
        std::vector<std::pair<int32_t, double>> Shifts; // element, canvas units; moved names only
    };
    std::vector<Row> rows_;
};

} // namespace tavrino::render
