#pragma once

// Clefs, key changes and repeat signs placed with a click. Clefs and key
// changes are note records of their own; repeat signs, endings and jump
// marks are bar marks of the clicked measure.

#include "edit/EditResult.h"
#include "edit/ToolClick.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::edit {

// True for the clef tools 12, 13, 86, 14 and 87.
bool IsClefTool(int code);

// A clef element at InsertX + 0.25 after moving the staff's notes at or
// right of InsertX one column right. The notes it reads, up to the staff's
// next clef, keep their pitch and stand where the new clef writes it
// (FollowClefChange). Uses up the added-note flag.
EditResult InsertClef(model::Score &score, model::ScoreView &view, const ToolClick &click, bool &addedNote);

// The repeat sign of the dialog's option: a bar mark by the slot rule (the
// second slot when the first holds a mark), and for the first ending (option
// 2) the bracket over `endingLength` measures. An option outside 0..14 sets
// nothing and only redraws.
EditResult InsertRepeatMark(model::Score &score, const ToolClick &click, int16_t option,
                            int16_t endingLength);

// A key-change element at the start of the measure; the key signature runs
// from the measure on (on both staves of a two-staff part) until a measure
// that had another key, and the alterations of those measures are set anew.
// A key outside 0..14 (a cancelled dialog) changes nothing.
EditResult InsertKeyChange(model::Score &score, model::ScoreView &view, const ToolClick &click, int16_t key,
                           bool addedNote);

} // namespace tavrino::edit
