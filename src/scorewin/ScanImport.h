#pragma once

// The scanned-notes import: each note the scan window handed over becomes a
// left click at its place (ScoreForm::ToolClickAt, the path of a click by
// hand) with the main window's tool and note boxes set from the note, so
// every rule of entering a note by hand applies to it.

#include "scan/ScanNotes.h"

namespace tavrino::shell {

class ScoreForm;

// Replays notes 1..ScanNoteCount from the input cursor's staff, measure,
// position and line. The window is busy meanwhile (no close, no click can
// come between the notes), the input cursor stays where it is, and the
// tool, the note boxes, the dots and the stem direction are the user's
// again afterwards.
void InsertOCRData(ScoreForm &form, scan::ScanNoteList &notes);

// Puts the note boxes of windows without a main window back to their
// start-up values (velocity 64, duration 120, timing 0).
void ResetLooseNoteBoxes();

} // namespace tavrino::shell
