#pragma once

// Slurs, ties, hairpins, lines and ellipses (codes 501..550) dragged from a
// mouse-down to the release point.

#include "edit/EditResult.h"
#include "edit/ToolClick.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::edit {

inline constexpr const char *kGraphicOffPageMessage = "그래픽 범위를 벗어났습니다";

// True for the graphic tools 501..550.
bool IsGraphicTool(int code);

// Appends a graphic record with these anchors, colour and line width and
// returns its index; 0 when GraphicData is full.
int32_t AddGraphicData(model::Score &score, int32_t code, int16_t staff1, int16_t measure1, float x1,
                       float y1, int16_t staff2, int16_t measure2, float x2, float y2, int32_t colour,
                       int32_t width);

// The graphic of the click's tool from the mouse-down anchor (click.Drag)
// to the release point. Nothing happens without a mouse-down on a measure,
// for a drag of 4 canvas units or less, or for a hairpin dragged less than
// 10 units sideways. The anchors are ordered (earlier measure, then smaller
// x, first), each keeping its own staff and step, and the element stands on
// the first anchor's staff and measure. A graphic with no part on the
// current page is refused with a message. A tie into a measure of another
// key keeps the pitch it holds on the page (KeepTiedPitch).
EditResult PlaceGraphic(model::Score &score, model::ScoreView &view, const ToolClick &click);

} // namespace tavrino::edit
