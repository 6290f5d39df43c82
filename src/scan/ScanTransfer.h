#pragma once

// Turns the note list of the scanned-score window into the notes handed to
// the score window: positions relative to the first note, optionally spaced
// automatically, and stems optionally chosen by the staff step.

#include "scan/NoteRows.h"
#include "scan/ScanNotes.h"

#include <vector>

namespace tavrino::scan {

struct TransferOptions
{
    bool AutoX = false;    // "x좌표 자동증가": space the notes by the step A instead of their clicks
    bool AutoStem = false; // "꼬리(스템)방향 자동": stems down from the middle line up
    float AutoStep = 2.0f; // A, in half units: a plain advance is A / 2 units
};

// The automatic step as the transfer uses it: a value outside 0.5..3 is 2.
float CorrectedAutoStep(float a);

// Fills `list` (cleared first) from the rows in list order. Returns the number
// of notes stored; it stops storing when the list is full.
int FillScanNotes(const std::vector<NoteRow> &rows, const TransferOptions &options, float unitWidth,
                  ScanNoteList &list);

} // namespace tavrino::scan
