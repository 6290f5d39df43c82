#pragma once

// The insertions a left click makes with a palette tool. The canvas
// dispatcher locates the click, computes its pointer values and calls the
// one insertion its tool code belongs to; each returns true when it changed
// the score (the dispatcher then goes back to the arrow for the tools that
// ask for it).

#include "edit/ToolClick.h"

namespace tavrino::shell {

class ScoreForm;

// Slurs, ties, hairpins, lines and ellipses (501..550) from the
// mouse-down anchor to the click.
bool InsertTwoAnchorGraphic(ScoreForm &form, const edit::ToolClick &click);
// Text (66): opens the in-place text box at the click.
bool StartTextEntry(ScoreForm &form, const edit::ToolClick &click);
// Dynamics (201), marks (202..498) and chord symbols (700, through the
// chord dialog).
bool InsertMark(ScoreForm &form, const edit::ToolClick &click);
// True when a clef, repeat sign or controller 150 like the tool's already
// stands at the click.
bool IsDuplicateAtPoint(const ScoreForm &form, const edit::ToolClick &click);
// Clefs (12, 13, 86, 14, 87), repeat signs (68) and key changes (133).
bool InsertClefRepeatOrKey(ScoreForm &form, const edit::ToolClick &click);
// Every other code: notes, rests, accidentals, grace forms and controller
// events, or one more note of a chord at the click. Takes its own undo
// snapshot, which also covers the room it makes when the click lies just
// left of a note (so the dispatcher does not move notes itself).
bool InsertDefaultElement(ScoreForm &form, const edit::ToolClick &click);

// The insertion a click with the tool makes, chosen as the canvas
// dispatcher chooses it (graphics, text, dynamics and chord symbols, marks,
// a refused duplicate, clefs, repeat signs and key changes, then the
// default insertion). For callers that replay clicks without the canvas.
bool InsertWithTool(ScoreForm &form, const edit::ToolClick &click);

} // namespace tavrino::shell
