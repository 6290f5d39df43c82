/*
 * Takes and restores the one-level undo snapshot. BackUPArray copies each record array that
 * ScoreArrays::ForEachMember hands over, then the file information, the staff-measure grid and
 * twelve view fields; Undo writes them back in the same order. The grid is first reset to a
 * measure count, then filled by CopyGridCells. The view fields are kept by position in a fixed
 * array.
 */
#include "model/UndoSnapshot.h"

#include "model/Rounding.h"

#include <algorithm>

namespace tavrino::model {

namespace {

// Copies the cells (s, m), s = 0..staffUpper, m = 0..measureUpper, that
// both grids hold. The grids are measure-major, so each measure's staves
// are one contiguous run.
void CopyGridCells(const StaffMeasureGrid &from, StaffMeasureGrid &to, int staffUpper, int measureUpper)
{
    // Clamped to the grid's own staff bound; staffUpper 5 copies six cells (staves 0..5) per
    // measure.
    const int staves = std::min(staffUpper, StaffMeasureGrid::kStaffUpperBound);
    // No staves to copy, so no cell is asked for.
    if (staves < 0)
        return;
    // Limited by both grids, so neither is read or written past its last measure.
    const int measures = std::min({measureUpper, from.MeasureUpperBound(), to.MeasureUpperBound()});
    for (int m = 0; m <= measures; ++m) {
        const StaffMeasureState *src = from.Cell(0, m);
        StaffMeasureState *dst = to.Cell(0, m);
        std::copy(src, src + staves + 1, dst);
    }
}

} // namespace

void BackUPArray(const Score &score, const ScoreView &view, UndoSnapshot &snapshot, int16_t &undoAvailable)
{
    undoAvailable = -1;
    ScoreArrays::ForEachMember([&](const char *, auto array) { snapshot.Backup.*array = score.*array; });
    snapshot.FileInfoBackup = score.FileInfo;

    const int measureUpper = UpperBound(score.MeasureData);
    // The snapshot grid is sized to the live measures before the cells go in.
    snapshot.StaffMeasureDataBackup.Reset(measureUpper);
    CopyGridCells(score.StaffMeasureData, snapshot.StaffMeasureDataBackup, UpperBound(score.StaffData),
                  measureUpper);

    // The order here must match the v[0]..v[11] reads in Undo.
    snapshot.ViewStateBackup = {score.StaffDataCount,     view.SpareStaffIndex,    view.CurrentStaff,
                                view.CurrentPage,         view.PageCount,          view.FirstPageButton,
                                view.LinesPerPage,        score.MeasureCount,      view.CurrentMeasure,
                                view.FirstVisibleMeasure, view.LastVisibleMeasure, view.CurrentLine};
}

bool Undo(Score &score, ScoreView &view, const UndoSnapshot &snapshot)
{
    if (view.UndoAvailable == 0)
        return false;
    // Cleared before restoring, so a second Undo returns false.
    view.UndoAvailable = 0;

    // An array is never left without its entry 0, even if the snapshot was
    // damaged, so readers can always rely on the spare entry.
    auto restore = [](auto &live, const auto &twin) {
        live = twin;
        if (live.empty())
            live.resize(1);
    };
    ScoreArrays::ForEachMember(
        [&](const char *, auto array) { restore(score.*array, snapshot.Backup.*array); });
    score.FileInfo = snapshot.FileInfoBackup;

    const int measureUpper = UpperBound(snapshot.Backup.MeasureData);
    score.StaffMeasureData.Reset(measureUpper);
    // Staves come from StaffData as just restored.
    CopyGridCells(snapshot.StaffMeasureDataBackup, score.StaffMeasureData, UpperBound(score.StaffData),
                  measureUpper);

    const auto &v = snapshot.ViewStateBackup;
    score.StaffDataCount = v[0];
    view.SpareStaffIndex = v[1];
    view.CurrentStaff = v[2];
    view.CurrentPage = v[3];
    view.PageCount = v[4];
    view.FirstPageButton = v[5];
    // Stored as int16 but the field is one byte, hence the saturation.
    view.LinesPerPage = Saturate<uint8_t>(v[6]);
    score.MeasureCount = v[7];
    view.CurrentMeasure = v[8];
    view.FirstVisibleMeasure = v[9];
    view.LastVisibleMeasure = v[10];
    view.CurrentLine = Saturate<uint8_t>(v[11]);

    score.ScoreModified = -1;
    return true;
}

} // namespace tavrino::model
