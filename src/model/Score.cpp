#include "model/Score.h"

namespace tavrino::model {

void Score::Clear()
{
    ResetToSpare(ScoreData);
    ResetToSpare(SymbolData);
    ResetToSpare(NoteData);
    ResetToSpare(StringData);
    ResetToSpare(GraphicData);
    ResetToSpare(MeasureData);
    ResetToSpare(StaffData);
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
    const bool allHoldSpare = !ScoreData.empty() && !SymbolData.empty() && !NoteData.empty() &&
                              !StringData.empty() && !GraphicData.empty() && !MeasureData.empty() &&
                              !StaffData.empty();
    return allHoldSpare && StaffDataCount == UpperBound(StaffData) &&
           MeasureCount == UpperBound(MeasureData) && StaffMeasureData.MeasureUpperBound() == MeasureCount &&
           StaffDataCount <= StaffMeasureGrid::kStaffUpperBound && UpperBound(ScoreData) <= kMaxUpperBound &&
           UpperBound(SymbolData) <= kMaxUpperBound && UpperBound(NoteData) <= kMaxUpperBound &&
           UpperBound(StringData) <= kMaxUpperBound && UpperBound(GraphicData) <= kMaxUpperBound;
}

} // namespace tavrino::model
