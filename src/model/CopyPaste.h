#pragma once

// The data side of copy and paste. Copying marks elements (Mark 2); a paste
// takes the copy-marked elements, with the records they point at, from a
// source of records indexed as in the score they came from: a copy of the
// score's own records, taken as the paste begins, for a paste within the
// score, or a staging area filled from the main window's copy buffers for a
// paste between score windows. Neither is the undo snapshot, which keeps
// the last edit until the paste changes the score.
// The insertion itself (PasteData) needs the layout and lives with the
// editing commands.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/UndoSnapshot.h"

#include <cstdint>

namespace tavrino::model {

constexpr uint8_t kMarkNone = 0;
constexpr uint8_t kMarkSelected = 1;
constexpr uint8_t kMarkCopy = 2;

// Clears the selection mark (1) of every element; copy marks (2) stay.
// Stores the number cleared in view.SelectionCount and returns it.
int32_t UnselectAll(Score &score, ScoreView &view);

// Clears the copy mark (2) of every element; selections (1) stay. Stores
// the number cleared in view.SelectionCount and returns it.
int32_t ClearCopyMarks(Score &score, ScoreView &view);

// Turns the selection into the copy selection: every element marked 1 or 2
// becomes copy-marked when it lies on the staff of the first such element
// in list order and is not a graphic; the others lose their mark. Elements
// without a mark are not touched. The caller redraws.
void CopyReady(Score &score);

// The main window's copy buffers between score windows, one per record kind,
// each with its spare entry 0 and the records of the last score sent at
// 1..n under their source indices, so the indices inside the copied
// elements still name the right records. The main window owns one instance
// for the whole process.
struct InterScoreCopyBuffers
{
    // Copy.ScoreData is the element buffer, Copy.SymbolData the symbol
    // buffer, and so on; Copy.MeasureData is never filled.
    ScoreRecords Copy;

    // Upper bounds of the buffers as of the last CalcCopyNum.
    int32_t 악보자료_백업_갯수 = 0;
    int32_t 심볼자료_백업_갯수 = 0;
    int32_t 노트자료_백업_갯수 = 0;
    int32_t 마디자료_백업_갯수 = 0;
    int32_t 스태프자료_백업_갯수 = 0;
    int32_t 페이지자료_백업_갯수 = 0;
    int32_t 문자열자료_백업_갯수 = 0;
    int32_t 그래픽자료_백업_갯수 = 0;

    // Empties all eight buffers (each back to its spare entry 0).
    void ResetCopyData();
    // Publishes the upper bounds of the buffers in the count fields.
    void CalcCopyNum();
};

// Sends the whole score into the buffers, which are emptied first: its
// elements (with their marks), symbols, notes, texts, graphics, staves and
// the view's pages.
void CopyFromNote(const Score &score, const ScoreView &view, InterScoreCopyBuffers &buffers);

// What a paste inserts from: the records of the source score under their
// source indices (held elsewhere). Its staves matter too: a note that plays
// the instrument of the staff it came from takes the instrument of the staff
// it lands on.
using PasteRecords = ScoreArrays;

// The records of an undo snapshot, as a paste source.
const PasteRecords &RecordsOf(const UndoSnapshot &snapshot);

// Staging area of a paste between score windows, kept apart from the undo
// snapshot so that Undo after such a paste returns to this score as it was.
// It holds what a paste reads, the score's arrays; the pages stay in the
// buffers.
using PasteStaging = ScoreArrays;

// Publishes the buffer counts and copies the buffers of the score's arrays
// into the staging area (the measures come out as the spare entry only).
void FetchCopyBuffers(InterScoreCopyBuffers &buffers, PasteStaging &staging);

// Gap from the copy-marked note at source element i to the next copy-marked
// note of the same source measure (their notes' X); 0 when there is none or
// a note record is missing.
float NoteGapAfter(const PasteRecords &source, int32_t i);

// Columns the copy-marked notes of source element i's measure, from i on,
// take where they are pasted (i a copy-marked note): from i's X to the last
// one's, and room after the last for what it displaces, the gap that
// followed it in the source (to the next note of its staff in its measure),
// else the last gap between them, else a column. 0 when i is no
// copy-marked note.
float PastedRunWidth(const PasteRecords &source, int32_t i);

} // namespace tavrino::model
