#pragma once

// The insertions a left click makes with a palette tool. The window
// builds the click value (ScoreForm::MakeToolClick) for a mouse-up, the key
// at the input cursor and the scanned-notes import alike, and InsertWithTool
// calls the one insertion its tool code belongs to. Each insertion returns
// true when it changed the score; the tools that end their use with one
// placement (dynamics, chord symbols, clefs, repeat signs, key changes) go
// back to the arrow themselves.

#include "edit/PointerGhost.h"
#include "edit/ToolClick.h"

#include <optional>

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

// What a click's caller does after the insertion.
struct ToolOutcome
{
    bool Changed = false; // the score changed
    // The default insertion entered an element: the dot keys go back up
    // and the click's mouse-down is forgotten.
    bool ElementEntered = false;
    // With the note-colour view, the new element's glyph in the velocity's
    // colour (click.PreviewColour), drawn at once; only when it moved no
    // measure, so it stands where the page will draw it.
    std::optional<edit::EnteredGlyph> Preview;
};

// The insertion a click with the tool makes (Tool >= 0): graphics, text,
// dynamics and chord symbols, marks, a refused duplicate (said), clefs,
// repeat signs and key changes, then the default insertion.
ToolOutcome InsertWithTool(ScoreForm &form, const edit::ToolClick &click);

} // namespace tavrino::shell
