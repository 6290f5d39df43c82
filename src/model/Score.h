#pragma once

// The content of one score: what is saved in the score file. Every array is
// indexed from 0; entry 0 of each per-kind array and of StaffData is a spare
// entry that is never saved, while MeasureData(0) is the real time-signature
// column. An array's "upper bound" is size() - 1 and an empty array holds
// entry 0 only (never size 0).

#include "model/Records.h"
#include "model/ScoreRecords.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrino::model {

// Counts and indexes of the score arrays are 16-bit, so no array may grow
// beyond this upper bound.
constexpr int kMaxUpperBound = 32767;

// Upper bound of an array (size - 1): the count of the records at 1..n.
template <typename T> int UpperBound(const std::vector<T> &a)
{
    return static_cast<int>(a.size()) - 1;
}

// Record i of an array, or nullptr when i is outside 0..upper bound.
template <typename T> T *ItemAt(std::vector<T> &a, long long i)
{
    return (i >= 0 && i < static_cast<long long>(a.size())) ? &a[static_cast<std::size_t>(i)] : nullptr;
}
template <typename T> const T *ItemAt(const std::vector<T> &a, long long i)
{
    return (i >= 0 && i < static_cast<long long>(a.size())) ? &a[static_cast<std::size_t>(i)] : nullptr;
}

// Sizes an array to its empty state: entry 0 only, as a fresh record.
template <typename T> void ResetToSpare(std::vector<T> &a)
{
    a.assign(1, T{});
}

// The staff-by-measure grid StaffMeasureData: staves 0..64 by measures
// 0..MeasureUpperBound(). Cells outside are refused (nullptr / exception),
// never read or written past the storage.
class StaffMeasureGrid
{
public:
    static constexpr int kStaffUpperBound = 64;
    static constexpr int kStaffSlots = kStaffUpperBound + 1;

    StaffMeasureGrid() { Reset(0); }

    int MeasureUpperBound() const { return static_cast<int>(cells_.size() / kStaffSlots) - 1; }

    // Re-creates the grid as staves 0..64 by measures 0..measureUpper with
    // every cell fresh (zero). A negative bound is taken as 0.
    void Reset(int measureUpper) { cells_.assign(Slots(measureUpper), StaffMeasureState{}); }

    // Grows or shrinks the measure dimension keeping every cell that stays
    // in range; new cells are fresh.
    void Resize(int measureUpper) { cells_.resize(Slots(measureUpper)); }

    bool Contains(long long staff, long long measure) const
    {
        return staff >= 0 && staff <= kStaffUpperBound && measure >= 0 && measure <= MeasureUpperBound();
    }

    // Cell (staff, measure), or nullptr when outside the grid.
    StaffMeasureState *Cell(long long staff, long long measure)
    {
        return Contains(staff, measure) ? &cells_[Index(staff, measure)] : nullptr;
    }
    const StaffMeasureState *Cell(long long staff, long long measure) const
    {
        return Contains(staff, measure) ? &cells_[Index(staff, measure)] : nullptr;
    }

    // Cell (staff, measure); throws std::out_of_range when outside the grid.
    StaffMeasureState &At(long long staff, long long measure)
    {
        if (!Contains(staff, measure))
            throw std::out_of_range("StaffMeasureData cell out of range");
        return cells_[Index(staff, measure)];
    }
    const StaffMeasureState &At(long long staff, long long measure) const
    {
        if (!Contains(staff, measure))
            throw std::out_of_range("StaffMeasureData cell out of range");
        return cells_[Index(staff, measure)];
    }

    bool operator==(const StaffMeasureGrid &) const = default;

private:
    static std::size_t Slots(int measureUpper)
    {
        const int m = measureUpper < 0 ? 0 : measureUpper;
        return static_cast<std::size_t>(m + 1) * kStaffSlots;
    }
    // Measure-major, so growing the measure dimension keeps every cell.
    static std::size_t Index(long long staff, long long measure)
    {
        return static_cast<std::size_t>(measure) * kStaffSlots + static_cast<std::size_t>(staff);
    }

    std::vector<StaffMeasureState> cells_;
};

constexpr const char *kNewScoreFileName = "NewSong";

// Score content (saved in the score file): the record arrays of ScoreArrays
// and the fields below.
struct Score : ScoreArrays
{
    StaffMeasureGrid StaffMeasureData; // (0..64, 0..MeasureCount)
    ScoreFileInfo FileInfo;

    // Counts kept by the operations that grow and shrink the arrays; a sound
    // score has StaffDataCount == UpperBound(StaffData) and
    // MeasureCount == UpperBound(MeasureData) (see CountsMatchArrays).
    int16_t StaffDataCount = 0;
    int16_t MeasureCount = 0;

    // The information record as last read from a file: the bytes of it that
    // no FileInfo field maps to are written back unchanged on the next save
    // (zeros in a score never read from a file).
    std::array<uint8_t, kScoreFileInfoFileSize> FileInfoFixedBuffer{};

    // Document state: not saved inside the file and not part of the undo
    // snapshot.
    std::string 파일명 = kNewScoreFileName; // full path, "NewSong" until saved
    int16_t ScoreModified = 0;              // -1 after an edit, 0 after saving

    Score() { Clear(); }

    // The empty state of a freshly loaded window: every array entry 0 only,
    // the grid staves 0..64 by measure 0..0, counts 0, blank FileInfo.
    void Clear();

    // True when the counts agree with the array bounds, the grid spans the
    // measures and at most 64 staves exist.
    bool CountsMatchArrays() const;

    // Shorthands for the grid.
    StaffMeasureState *GridCell(long long staff, long long measure)
    {
        return StaffMeasureData.Cell(staff, measure);
    }
    const StaffMeasureState *GridCell(long long staff, long long measure) const
    {
        return StaffMeasureData.Cell(staff, measure);
    }
};

} // namespace tavrino::model
