#pragma once

// Where the page draws each element, for what chooses an element there (the
// selection box): most elements stand at their stored step, in the column
// their measure draws their stored place at (spread under crowded chord
// names, layout/ContentSpread.h), but a key change is drawn by its header, a
// clef on its line (or by the line's header when it opens the line), a
// whole or half rest on its line, a chord symbol and a fermata raised over
// the notes under them and a text a quarter column in below its pen. The
// renderer answers for what the symbol walk draws
// (render::ScreenInkOfElements), the header layout for what the headers
// draw.

#include "edit/PointerLocation.h"
#include "layout/PageFlow.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavrino::edit {

// The drawn places of the elements of one page, as it was last drawn (its
// frame drawn: view.LineStaffY and what it raised).
class DrawnPlaces
{
public:
    DrawnPlaces(model::Score &score, model::ScoreView &view, int page);

    // The canvas point that stands for element `index`, whose measure stands
    // on `line` of the page: a note's, rest's, accidental's or controller
    // event's head at its column and step, a placed symbol's anchor, a
    // graphic's first anchor; the middle of the ink the page draws for a
    // clef among the notes, a whole or half rest, a chord symbol, a fermata
    // and a measure's text; the middle
    // of the key signature a key change's header draws (the line's header
    // at a line's start), on the staff's middle line; the line header's clef
    // for a clef that header draws in its place. Nothing for a measure
    // marker. Throws std::out_of_range for an element that names no record.
    std::optional<CanvasPoint> Of(int32_t index, int line);

private:
    const layout::LineOfMeasures &Line(int line);
    const std::optional<QRectF> &Ink(int32_t index);

    model::Score &score_;
    model::ScoreView &view_;
    int page_;
    int line_ = 0;
    std::optional<layout::LineOfMeasures> measures_;
    std::optional<std::vector<std::optional<QRectF>>> inks_; // walked once, when first needed
};

} // namespace tavrino::edit
