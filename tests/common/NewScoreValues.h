#pragma once

// The new-score wizard's hand-over values for a score window made in a test.

#include "model/ScoreInfoHandOver.h"

#include <cstdint>

namespace tavrino::test {

// Wizard hand-over values of a new score: `staves` single staves (treble),
// 4/4, tempo 120, the given staff spaces and empty author, composer and
// subtitle lines.
inline void SetNewScoreValues(int staves = 1, uint8_t space = 10)
{
    auto &setup = model::TheScoreInfoHandOver();
    setup.InfoTitle = "Title";
    setup.InfoComposer.clear();
    setup.InfoAuthor.clear();
    setup.InfoSubtitle.clear();
    setup.InfoTempo = 120;
    setup.InfoShowTitle = 1;
    setup.InfoTimeNumerator = 4;
    setup.InfoTimeDenominator = 4;
    setup.InfoSpaceAbove = space;
    setup.InfoSpaceBelow = space;
    setup.StaffCount = int16_t(staves);
    for (int i = 1; i <= staves; ++i) {
        auto &e = setup.StaffTable[std::size_t(i)];
        e.StaffKind = 1;
        e.Clef = -1;
        e.Program = 0;
        e.Volume = 100;
        e.Pan = 64;
        e.Velocity = 96;
        e.Channel = uint8_t(i - 1);
    }
}

} // namespace tavrino::test
