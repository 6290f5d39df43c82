#pragma once

// Score information and staves handed from the new-score wizard and the
// score-information dialog to the score window that applies them.

#include "model/Records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrino::model {

struct ScoreInfoHandOver
{
    // Texts are UTF-8.
    std::string InfoTitle;
    std::string InfoAuthor;
    std::string InfoComposer;
    std::string InfoSubtitle;
    std::string InfoComment;
    int16_t InfoShowTitle = 0;
    int16_t InfoTempo = 0;
    uint8_t InfoTimeNumerator = 0;
    uint8_t InfoTimeDenominator = 0;
    uint8_t InfoSpaceAbove = 0;
    uint8_t InfoSpaceBelow = 0;

    // Staves of a new or extended score: entries 1..StaffCount (0 is spare).
    // A writer sets only the fields it names; the rest carry over.
    static constexpr int kStaffTableLast = 256;
    std::vector<ScoreStaff> StaffTable = std::vector<ScoreStaff>(kStaffTableLast + 1);
    int16_t StaffCount = 0;
};

// The one instance of the process.
inline ScoreInfoHandOver &TheScoreInfoHandOver()
{
    static ScoreInfoHandOver values;
    return values;
}

} // namespace tavrino::model
