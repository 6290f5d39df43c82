#pragma once

// How far the ink of a staff may reach out of its lines, told from where its
// elements are stored, without drawing them. Staves move apart wherever the
// ink of one would come within a staff space of the staff above it
// (layout/RiseRoom.h), which only the page's drawing measures exactly; the
// flow has a page drawn for that only where this estimate finds that it may
// happen, so that a score whose staves keep their distance costs the flow no
// drawing. The estimate errs towards measuring: it takes each note's stem,
// beam and tuplet number at their longest, a mark's glyph whole (a fermata
// as high as it may rise), a text at its printed height and a curve at its
// widest bow.

#include "model/Score.h"
#include "model/ScoreView.h"

namespace tavrino::render {

// Whether the ink of some staff on the lines of `page` (as view.PageData
// holds them) may come within a staff space of the ink of the staff above
// it in its line, or of the line before it on the page. With page 0, of the
// whole score on any lines the flow may cut.
bool StavesMayCrowd(const model::Score &score, const model::ScoreView &view, int page);

} // namespace tavrino::render
