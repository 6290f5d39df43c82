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
    TextBytesAsRead.Clear();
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

void TextsAsRead::Clear()
{
    byPlace_.clear();
    byText_.clear();
}

void TextsAsRead::Add(int record, int index, std::size_t offset, const std::string &text,
                      const std::string &bytes)
{
    byPlace_[{record, index, offset}] = Entry{text, bytes};
    const auto [at, added] = byText_.try_emplace({record, offset, text}, bytes);
    if (!added && at->second != bytes)
        at->second.clear();
}

const std::string *TextsAsRead::Find(int record, int index, std::size_t offset, std::size_t width,
                                     const std::string &text) const
{
    if (byPlace_.empty())
        return nullptr;
    if (const auto at = byPlace_.find({record, index, offset});
        at != byPlace_.end() && at->second.Text == text && at->second.Bytes.size() == width)
        return &at->second.Bytes;
    if (text.find_first_not_of(' ') == std::string::npos)
        return nullptr;
    const auto at = byText_.find({record, offset, text});
    if (at == byText_.end() || at->second.size() != width)
        return nullptr;
    return &at->second;
}

} // namespace tavrino::model
