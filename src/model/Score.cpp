#include "model/Score.h"

namespace tavrino::model {

void Score::Clear()
{
    ForEachArray([](auto &a) { ResetToSpare(a); });
    StaffMeasureData.Reset(0);
    FileInfo = ScoreFileInfo{};
    StaffDataCount = 0;
    MeasureCount = 0;
    FileInfoFixedBuffer.fill(0);
    파일명 = kNewScoreFileName;
    ScoreModified = 0;
}

bool Score::CountsMatchArrays() const
{
    // Every array holds its spare entry and stays within 16-bit indexes
    // (measures and staves are bounded again by their counts below).
    bool arraysSound = true;
    ForEachArray(
        [&](const auto &a) { arraysSound = arraysSound && !a.empty() && UpperBound(a) <= kMaxUpperBound; });
    return arraysSound && StaffDataCount == UpperBound(StaffData) &&
           MeasureCount == UpperBound(MeasureData) && StaffMeasureData.MeasureUpperBound() == MeasureCount &&
           StaffDataCount <= StaffMeasureGrid::kStaffUpperBound;
}

} // namespace tavrino::model
