#pragma once

// Appending records with the defaults of their kind, and deleting the
// selected elements together with their records. Records refer to each other
// by index, so removing records renumbers every element index that points
// into the shortened arrays.
//
// Counts and indexes are 16-bit in the score file, so an array never grows
// beyond 32,767 records: an add at that size is refused and returns 0 (the
// spare entry, "no record") without changing anything.

#include "model/DialogHandOver.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <vector>

namespace tavrino::model {

// The controller number and value a controller event of code 150 takes in
// place of its key and velocity.
struct ControllerValues
{
    int16_t Number = 0;
    int16_t Value = 0;
};

// The values the controller dialog left (DialogParam1, DialogParam2).
inline ControllerValues DialogController(const DialogHandOver &dialogs)
{
    return {dialogs.DialogParam1, dialogs.DialogParam2};
}

// An id no note of the score uses for a tuplet group: the largest in use
// plus one (the smallest free positive id once the largest possible one is
// taken).
int32_t NextTupletId(const Score &score);

// Appends a NoteData record for a note, rest, accidental, clef change, key
// change or controller event and returns its index (also left in
// view.LastAddedNote); 0 when NoteData is full.
//
// The record's stem direction and dots are cleared where the code cannot
// carry them (the caller's tool state is never touched): controller events
// (150..199) lose both, the grace range (95..127) loses the stem direction,
// and every code outside 20..47 and 100..127 loses its dots. The velocity is
// kept for notes (20..26) and grace notes (100..106); a controller event of
// code 150 takes `controller` (saturated into bytes) instead of key and
// velocity; everything else gets velocity 127. The articulation and origin
// flags of the window (NewNoteStaccato, ...) apply to every new record.
int32_t AddNoteData(Score &score, ScoreView &view, int16_t code, float x, float y, uint8_t key,
                    uint8_t velocity, uint16_t duration, int16_t startTiming, uint8_t stemDown, uint8_t dots,
                    uint8_t sortPriority, uint8_t program, ControllerValues controller = {});

// Appends a SymbolData record and returns its index; 0 when SymbolData is
// full. Right after the chord dialog was confirmed (dialogs.DialogResult 7) the
// record carries the chord fields of the dialog and the palette.
int16_t AddSymbolRecord(Score &score, int16_t code, float x, float y, float argA, int32_t argB,
                        const DialogHandOver &dialogs = TheDialogHandOver());

// Old-to-new index maps of the last purge, one per typed array, entries
// 0..the array's old upper bound. A kept record's entry is its new index; a
// removed record's entry is the new index of the kept record before it (0
// when none).
struct RecordIndexMaps
{
    std::vector<int32_t> NoteIndexMap;
    std::vector<int32_t> SymbolIndexMap;
    std::vector<int32_t> TextIndexMap;
    std::vector<int32_t> GraphicIndexMap;
};

// Removes every element whose Mark is 1 and, through PurgeDeletedRecords,
// the records they point at. Returns the number of elements removed; when
// it is 0 nothing at all has changed (and the caller need not redraw). When
// something was removed and maps is given, it receives the purge's maps.
// The caller redraws; no widths or layout are recomputed here.
int32_t DeleteSelectedElements(Score &score, RecordIndexMaps *maps = nullptr);

// Removes the records whose DeleteMark is 1 from NoteData, SymbolData,
// StringData and GraphicData (in that order) and renumbers the index fields
// of the elements of each kind through that array's map. Arrays without a
// marked record, and their elements, are left as they are. Uses DrawState of
// the elements as its scratch flag.
RecordIndexMaps PurgeDeletedRecords(Score &score);

} // namespace tavrino::model
