#pragma once

// The marks a measure record carries over its bar lines (BarType and
// SecondBarType share the codes) and where a measure stands in a first
// ending (EndingPosition). The page frame draws them, playback walks them
// and the measure edits write and keep them: each reads them here.

#include "model/Records.h"

#include <cstdint>

namespace tavrino::layout {

// Mark codes of BarType and SecondBarType.
inline constexpr int kMarkEndRepeat = 10;
inline constexpr int kMarkStartRepeat = 11;
inline constexpr int kMarkFirstEnding = 12;
inline constexpr int kMarkSecondEnding = 13;
inline constexpr int kMarkSegno = 18;
// The fermata over the closing bar line, with "Fine" under it.
inline constexpr int kMarkFine = 19;
inline constexpr int kMarkDalSegno = 20;
inline constexpr int kMarkDaCapo = 22;
inline constexpr int kMarkToCoda = 23;
inline constexpr int kMarkCoda = 24;

// EndingPosition of the measures of a first ending: its first measure holds
// 0, its inner ones 100, its last the ending's length in measures (1 to 99;
// a one-measure ending's only measure holds 1).
inline constexpr int16_t kEndingFirstMeasure = 0;
inline constexpr int16_t kEndingInnerMeasure = 100;
inline constexpr int16_t kLongestEnding = 99;

// The measure carries a first ending's mark, in either slot.
inline bool HasFirstEnding(const model::ScoreMeasure &m)
{
    return m.BarType == kMarkFirstEnding || m.SecondBarType == kMarkFirstEnding;
}

// A first ending's bracket starts over the measure (its hook and number).
inline bool OpensEnding(int endingPosition)
{
    return endingPosition == kEndingFirstMeasure || endingPosition == 1;
}

// A first ending's bracket ends over the measure, which closes with the
// end-repeat sign.
inline bool ClosesEnding(int endingPosition)
{
    return endingPosition >= 1 && endingPosition <= kLongestEnding;
}

// One first ending's bracket runs on from `before` into the measure after
// it, `at`: both carry its mark, `before` does not close it and `at` does not
// open another.
inline bool EndingRunsOn(const model::ScoreMeasure &before, const model::ScoreMeasure &at)
{
    return HasFirstEnding(before) && !ClosesEnding(before.EndingPosition) && HasFirstEnding(at) &&
           !OpensEnding(at.EndingPosition);
}

// EndingPosition of the count-th measure (from 1) of a first ending `length`
// measures long.
inline int16_t EndingPositionAt(int count, int length)
{
    if (count == length)
        return static_cast<int16_t>(length);
    return count == 1 ? kEndingFirstMeasure : kEndingInnerMeasure;
}

} // namespace tavrino::layout
