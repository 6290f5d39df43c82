/*
 * Builds the staff-by-measure grid of a score and tells whether two scores would give that grid
 * the same key signatures. RebuildStaffMeasureData first copies each staff's record into every
 * measure of its row. It then collects the key-change notes per row and sweeps each row once, so
 * that the latest change in list order that has already started sets a cell's key. SameKeyInputs
 * compares the measure bound, the staves' keys and pairing, and the key-change notes in order, so
 * a caller can skip the rebuild when these match.
 */
#include "model/StaffMeasureGrid.h"

#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavrino::model {

using namespace tavrino::model;

namespace {

// A staff with this StaffKind is one half of a pair: Part 1 is the upper staff and Part 2 the
// lower, and the other half sits in the next or previous row.
constexpr uint8_t kTwoStaffPart = 2;
constexpr uint8_t kUpperPart = 1;
constexpr uint8_t kLowerPart = 2;

// Takes the fields a grid cell holds from a staff record; the rebuild writes this same value into
// every measure of the staff's row before any key change overrides KeySignature.
StaffMeasureState StateOf(const ScoreStaff &staff)
{
    StaffMeasureState cell;
    cell.StaffKind = staff.StaffKind;
    cell.Part = staff.Part;
    cell.Program = staff.Program;
    cell.Clef = staff.Clef;
    cell.OctaveShift = staff.OctaveShift;
    cell.KeySignature = staff.KeySignature;
    cell.TimeNumerator = staff.TimeNumerator;
    cell.TimeDenominator = staff.TimeDenominator;
    cell.Volume = staff.Volume;
    cell.Pan = staff.Pan;
    cell.Velocity = staff.Velocity;
    return cell;
}

// One key change as it reaches one grid row: from measure `from` on, unless a
// change later in the list (higher order) covers the measure too.
struct RowChange
{
    // First measure the change reaches, never below 0 because reach clamps it.
    int from;
    // Rank of the note among the key-change notes of the list, counted from 1; when two changes
    // have both started, the higher rank wins.
    int order;
    uint8_t key;
};

} // namespace

void RebuildStaffMeasureData(Score &score)
{
    // Measures run from 0 to lastMeasure inclusive, so a bound below 0 still leaves measure 0
    // alone.
    const int lastMeasure = std::max(0, UpperBound(score.MeasureData));
    StaffMeasureGrid &grid = score.StaffMeasureData;
    grid.Reset(lastMeasure);

    // The smallest of the declared count, the stored records and the grid's capacity, so neither a
    // stale count nor a short StaffData is indexed past its end.
    const int staves = std::min(
        {int(score.StaffDataCount), UpperBound(score.StaffData), StaffMeasureGrid::kStaffUpperBound});
    for (int s = 1; s <= staves; ++s) {
        const StaffMeasureState cell = StateOf(score.StaffData[std::size_t(s)]);
        for (int m = 0; m <= lastMeasure; ++m)
            *grid.Cell(s, m) = cell;
    }

    // Gather the changes per grid row; applying each to its whole suffix of
    // measures would cost changes x measures.
    std::array<std::vector<RowChange>, StaffMeasureGrid::kStaffSlots> rows;
    int order = 0;
    // Queues a change for one row. It drops rows outside the grid and changes that start after the
    // last measure, and starts a negative measure at 0. It reads the current `order`, so both rows
    // of a pair get the same rank.
    auto reach = [&](int row, int from, uint8_t key) {
        if (row >= 0 && row <= StaffMeasureGrid::kStaffUpperBound && from <= lastMeasure)
            rows[std::size_t(row)].push_back({std::max(from, 0), order, key});
    };
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        const ScoreNote *note = NoteOf(score, e);
        if (!note || note->Code != SymTranspose)
            continue;
        // Counted before the staff checks, so every key-change note gets its own rank even when no
        // row takes it.
        ++order;
        const int s = e.Staff;
        // A staff number out of range gives no record and falls to the single-row branch, where
        // reach still filters the row.
        const ScoreStaff *staff = s >= 1 && s <= score.StaffDataCount ? ItemAt(score.StaffData, s) : nullptr;
        if (staff && staff->StaffKind == kTwoStaffPart) {
            // A two-staff staff whose Part is neither 1 nor 2 takes no change at all.
            if (staff->Part == kUpperPart) {
                reach(s, e.Measure, note->Key);
                reach(s + 1, e.Measure, note->Key);
            } else if (staff->Part == kLowerPart) {
                reach(s, e.Measure, note->Key);
                reach(s - 1, e.Measure, note->Key);
            }
        } else {
            reach(s, e.Measure, note->Key);
        }
    }

    for (int row = 0; row <= StaffMeasureGrid::kStaffUpperBound; ++row) {
        std::vector<RowChange> &changes = rows[std::size_t(row)];
        if (changes.empty())
            continue;
        // Sorting by start measure lets one forward pass per row pick up each change as the sweep
        // reaches it; the stable sort keeps list order among equal starts.
        std::stable_sort(changes.begin(), changes.end(),
                         [](const RowChange &a, const RowChange &b) { return a.from < b.from; });
        // Sweep the measures: the change in force is the latest in list order
        // among those that have started.
        const RowChange *inForce = nullptr;
        std::size_t next = 0;
        for (int m = 0; m <= lastMeasure; ++m) {
            // Example: A (rank 1, from 5) and B (rank 2, from 3) sort to B, A; at measure 3 B
            // takes over, and at measure 5 A's lower rank leaves B in force to the end.
            for (; next < changes.size() && changes[next].from <= m; ++next)
                if (!inForce || changes[next].order > inForce->order)
                    inForce = &changes[next];
            // Measures before the row's first change keep the staff's own key from the fill above.
            if (inForce)
                grid.Cell(row, m)->KeySignature = inForce->key;
        }
    }
}

bool SameKeyInputs(const ScoreArrays &a, const ScoreArrays &b)
{
    // Fails fast on different measure bounds or staff-array sizes, then compares each staff's key,
    // kind and part from slot 1 on.
    if (UpperBound(a.MeasureData) != UpperBound(b.MeasureData) || a.StaffData.size() != b.StaffData.size())
        return false;
    for (std::size_t s = 1; s < a.StaffData.size(); ++s) {
        const ScoreStaff &x = a.StaffData[s];
        const ScoreStaff &y = b.StaffData[s];
        if (x.KeySignature != y.KeySignature || x.StaffKind != y.StaffKind || x.Part != y.Part)
            return false;
    }
    // The key-change notes of each, in list order, as the rebuild applies them.
    auto changeOf = [](const ScoreArrays &score, const ScoreElement &e) -> const ScoreNote * {
        const ScoreNote *note = e.Kind == kKindNote ? ItemAt(score.NoteData, e.NoteIndex) : nullptr;
        return note && note->Code == SymTranspose ? note : nullptr;
    };
    // Post-increments i past the element it returns, so the next call resumes after it; returns
    // null once the list runs out.
    auto next = [&](const ScoreArrays &score, std::size_t &i) -> const ScoreElement * {
        for (; i < score.ScoreData.size(); ++i)
            if (changeOf(score, score.ScoreData[i]))
                return &score.ScoreData[i++];
        return nullptr;
    };
    std::size_t i = 1, j = 1;
    for (;;) {
        const ScoreElement *x = next(a, i);
        const ScoreElement *y = next(b, j);
        // The inputs match only if both lists run out of key-change notes together, since a
        // leftover note means a different number of changes.
        if (!x || !y)
            return !x && !y;
        if (x->Staff != y->Staff || x->Measure != y->Measure || changeOf(a, *x)->Key != changeOf(b, *y)->Key)
            return false;
    }
}

} // namespace tavrino::model
