#pragma once

// Where a chord symbol stands along its line. Every two names of a staff on
// a line whose inks share a height keep a staff space of white between them. A name stands over its beat:
// where names would crowd each other, the content of their measure is spread under them (PlanNameSpread,
// before each flow: ScoreView::NameSpreads, read through layout/ContentSpread.h), the white between the notes
// under them widened and the measure drawn wider, so that each name moves with the note it stands over. Names
// that touch nothing leave their measure as stored.
//
// On a line that cannot hold the spread, the white between the names
// shrinks to half a staff space before any name leaves its beat. Where
// names still come closer (two names at one place, a measure its line
// cannot spread enough), they move as little as they can, never left of
// their measure's content nor past the page's edge; a name over a beat past
// the page's edge stays with its note.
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

// The white two chord names of a row keep between their inks, in steps: a
// staff space. What else shares their row (an ending's number) keeps it too.
inline constexpr double kNameWhiteSteps = 2.0;

// Canvas units a chord symbol element is drawn right of where its measure's
// spread puts its stored place on `page` (negative: left of it; 0 for an
// element that is no chord symbol or is on no line of it).
double ChordSymbolShift(const model::Score &score, const model::ScoreView &view, int page, int32_t element);

// How each measure's content is spread under its chord names (indexed by
// measure), and the flow's copy of it.
std::vector<model::NameSpread> NameSpreads(const model::Score &score, const model::ScoreView &view);
void PlanNameSpread(const model::Score &score, model::ScoreView &view);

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
