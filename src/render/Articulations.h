#pragma once

// Accent, tenuto and staccato marks of a note.

#include "render/PageWalk.h"

namespace tavrino::render {

// Offsets in canvas units (they do not follow the zoom) from the head's y
// plus each mark's own vertical offset; positive values put the marks below.
struct ArticulationOffsets
{
    float Accent = 0;
    float Tenuto = 0;
    float Staccato = 0;
};

// Marks below a stem-up single note, above a stem-down one.
inline constexpr ArticulationOffsets SingleStemUpMarks{10, 10, 10};
inline constexpr ArticulationOffsets SingleStemDownMarks{-20, -10, -7};
// Marks of a chord: below the lowest head with the stem up, above the highest
// with the stem down.
inline constexpr ArticulationOffsets ChordStemUpMarks{12, 12, 12};
inline constexpr ArticulationOffsets ChordStemDownMarks{-17, -12, -6};
// Members of a beamed tuplet group: below the lowest head with stems up,
// above the highest with stems down.
inline constexpr ArticulationOffsets GroupedStemUpMarks{10, 10, 10};
inline constexpr ArticulationOffsets GroupedStemDownMarks{-20, -10, -9};

// Prints the marks the walked note carries (flag exactly 1) at ArticX and
// their own y, accent first, then tenuto, then staccato. Font and colour are
// the caller's.
void PrintArticulations(PageWalk &walk);

// Sets ArticX and the marks' y for a head at (x, y), then prints them. A
// staccato moves all three marks 2 units right.
void PlaceArticulations(PageWalk &walk, const model::ScoreNote &note, float x, float y,
                        const ArticulationOffsets &offsets);

} // namespace tavrino::render
