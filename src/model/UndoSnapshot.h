#pragma once

// The one-level undo of a score window: a copy of the score content, its
// information (tempo, title, ...) and twelve view fields taken just before an
// edit, put back by Undo. There is no redo. The header lists, the staff
// offsets, the scale units, the file name, ScoreModified, the cursor and the
// tool state are not part of it, nor is anything the page flow derives from
// the score (the pages, the measures' widening, the room kept between
// lines): after an undo the pages are flowed again from the score as it now
// stands (edit::UndoChange), as after every other change.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tavrino::model {

struct UndoSnapshot
{
    // The twins of the stored record arrays: Backup.ScoreData is
    // ScoreDataBackup, and so on for every array the score file holds
    // (Backup.PageData, the flow's, stays empty).
    ScoreRecords Backup;
    StaffMeasureGrid StaffMeasureDataBackup;
    // The tempo box edits the score's tempo: Undo has to put it back too.
    ScoreFileInfo FileInfoBackup;

    // StaffDataCount, SpareStaffIndex, CurrentStaff, CurrentPage, PageCount,
    // FirstPageButton, LinesPerPage, MeasureCount, CurrentMeasure,
    // FirstVisibleMeasure, LastVisibleMeasure, CurrentLine.
    std::array<int16_t, 12> ViewStateBackup{};
};

// Takes the snapshot (replacing the previous one whole) and sets
// view.UndoAvailable to -1. Grid cells are copied for the staves
// 0..upper bound of StaffData and the measures 0..upper bound of
// MeasureData that the live grid holds; the others stay empty.
void BackUPArray(const Score &score, const ScoreView &view, UndoSnapshot &snapshot, int16_t &undoAvailable);
inline void BackUPArray(const Score &score, ScoreView &view, UndoSnapshot &snapshot)
{
    BackUPArray(score, view, snapshot, view.UndoAvailable);
}

// Puts the snapshot back when one is available (view.UndoAvailable -1):
// every array, the grid sized to the snapshot's measures, the twelve view
// fields (the two byte fields saturated back into their range) and
// StaffDataCount/MeasureCount of the score. Marks the score modified and
// clears UndoAvailable, so a second Undo does nothing. Returns true when it
// restored; the caller then flows the pages of the score it restored and
// redraws them (edit::UndoChange does both for the windows). The snapshot
// stays as it is.
bool Undo(Score &score, ScoreView &view, const UndoSnapshot &snapshot);

} // namespace tavrino::model
