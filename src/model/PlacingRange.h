#pragma once

// How far a stored number that places or sizes something may go: steps,
// columns, canvas units and beats alike. The editor writes steps within a
// few dozen of the staff and positions and widths within a page or a few;
// the file keeps a chord note's step, the staff spacing and every count in
// 16 bits. A number beyond comes from no score, and drawing it would run for
// as long as the number is large, so the reader refuses it (a measure's
// width, never negative, also below 0) and the edits that move or widen by
// steps stop at the bound, so every score the editor makes saves.

#include <algorithm>
#include <cmath>

namespace tavrino::model {

inline constexpr float kMaxPlacingNumber = 32767.0f;

inline bool InPlacingRange(float v)
{
    return std::fabs(v) <= kMaxPlacingNumber;
}

// A measure's `width` grown (or narrowed) by `by`, growing no wider than the
// widest a score file holds: every edit that widens a measure by steps asks
// here. A width past the bound already is not grown further.
inline float GrownWidth(float width, float by)
{
    return std::min(width + by, std::max(width, kMaxPlacingNumber));
}

} // namespace tavrino::model
