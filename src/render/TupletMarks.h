#pragma once

// The last steps of a note element: the bracket of a finished triplet group,
// the controller rings and the augmentation dots.

#include "render/PageWalk.h"

namespace tavrino::render {

// The bracket step, entered from the beam steps of tuplet groups: draws the
// bracket and number of a triplet once its group has closed (GroupClosedX set
// and the element at CurrentElement a triplet member) and clears the bracket
// state, then goes on with FinishNoteMarks.
void DrawTupletBracket(PageWalk &walk);

// Controller rings (canvas renders only, not for print or JPEG output) and
// augmentation dots of the walked note and its chord members.
void FinishNoteMarks(PageWalk &walk);

} // namespace tavrino::render
