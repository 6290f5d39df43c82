#pragma once

// Entering notes, rests, accidentals, grace forms and controller events with
// a click: one new element with its note record, or one more note of a chord
// standing at the click. The shell hands over the click (ToolClick) and the
// main window's tool state (NoteToolState); nothing here changes either.

#include "edit/EditResult.h"
#include "edit/ToolClick.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::edit {

// What a click with a note tool reads of the main window.
struct NoteToolState
{
    uint8_t StemDown = 0;   // 0 up, 1 down
    uint8_t Dots = 0;       // 0, 1 or 2
    bool AddedNote = false; // the added-note box: the next click a new element
    // The controller number and value chosen with the controller tool;
    // -1 while none was chosen.
    int16_t ControllerNumber = -1;
    int16_t ControllerValue = -1;
};

// Refusal of a click at a point where an element of the same pitch stands.
inline constexpr const char *kDuplicateNoteMessage = "중복 ";
// Refusal of a clef, repeat sign or controller event at such a point.
inline constexpr const char *kDuplicateInputMessage = "중복 입력 했습니다";
// A controller click before any controller was chosen.
inline constexpr const char *kNoControllerMessage = "컨트롤러 번호와 값을 먼저 선택하세요";

// True when the staff and measure of the click name a staff and a measure
// 1.. of the score.
bool ClickInScore(const model::Score &score, const ToolClick &click);

// The duplicate test: with the added-note box clear, an element of the
// click's staff and measure at exactly InsertX whose key is the click's Key.
bool IsDuplicateAt(const model::Score &score, const ToolClick &click, bool addedNote);

// When the first note record of the staff right of InsertX stands less than
// an eighth of a column away, moves it and the later notes of the staff half
// a column right, rebuilds the measure width and sorts the measure. Only for
// accidentals, notes and the grace forms. True when it moved something.
bool MakeRoomBeforeNote(model::Score &score, const model::ScoreView &view, const ToolClick &click);

// The default insertion of a click (any tool code the other placements do
// not take): refuses a duplicate ("중복 "), makes room before a note, then
// adds a chord note to an equal note at the point (same code, position and
// stem; never for rests, accidentals, controllers or an added note) or
// appends a new element, widens the measure as needed and sets the
// alterations of the staff in the measure. A new element uses up the
// added-note flag: tool.AddedNote becomes false.
EditResult InsertDefaultElement(model::Score &score, model::ScoreView &view, const ToolClick &click,
                                NoteToolState &tool);

} // namespace tavrino::edit
