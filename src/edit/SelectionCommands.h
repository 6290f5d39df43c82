#pragma once

// The small commands on the selection (elements with Mark 1): the stem
// direction, the tenuto, staccato and accent marks, and marking the
// selection for copying. Each runs inside an edit scope (EditScope.h):
// Changed only when a record really changed, so the undo snapshot is taken
// and the score marked modified exactly then; the page is drawn again
// either way.

#include "edit/EditResult.h"
#include "model/Score.h"

#include <cstdint>

namespace tavrino::edit {

// Stem direction of the selected notes and rests (whole to 64th; grace
// notes, grace rests and controller events keep theirs): 0 up, anything
// else down.
EditResult SetSelectedStems(model::Score &score, int16_t index);

enum class Articulation { Tenuto, Staccato, Accent };

// Toggles the mark on each selected note and grace note on its own: a
// mixed selection ends inverted, not alike. Rests never carry the marks.
EditResult ToggleSelectedArticulation(model::Score &score, Articulation mark);

// The copy command: the selection (and copy marks left from an earlier
// copy) becomes the copy selection on the staff of its first element
// (model::CopyReady). Changed when a mark changed; Undo then gives back
// the selection as it was.
EditResult MarkSelectionForCopy(model::Score &score);

} // namespace tavrino::edit
