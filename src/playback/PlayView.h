#pragma once

// Where the playing line and measure lie on the page canvas: the scroll that
// brings the playing line into view, the box over the playing measure, and
// the staff set-up sent before a performance.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "playback/SoundingNotes.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tavrino::playback {

struct PlayBoxRect
{
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;

    bool operator==(const PlayBoxRect &) const = default;
};

// Canvas top (0 or negative) that puts the row of the page at the top of the
// view: its first staff band and what rises over it (layout::LineReachAbove);
// none for a row the staff offsets do not hold (above 64).
std::optional<float> RowCanvasTop(const model::ScoreView &view, int16_t page, int16_t row);

// The canvas top after a new measure on `row` came into play, with the
// canvas at `top` and `viewHeight` of it visible: the line's own top when its
// lower edge is not fully visible or its upper edge is at or above the view's
// top; otherwise (or for a row out of range) `top`.
float PlayScrollTop(const model::Score &score, const model::ScoreView &view, int16_t page, int16_t row,
                    float top, float viewHeight);

// The box over a measure on a row of the page, in canvas units (the row's
// staff offsets must be those of the page); none for a row out of range.
// At most the 31 measures from the line's first one are passed over.
std::optional<PlayBoxRect> PlayBoxOf(const model::Score &score, const model::ScoreView &view, int16_t page,
                                     int16_t row, int16_t measure);

// Program change, pan and volume of every staff on its channel, in that
// order per staff, noting each program in staffProgram (index = staff).
void SendStaffSetup(const model::Score &score, const ShortMessageSink &send,
                    std::span<std::uint8_t> staffProgram);

} // namespace tavrino::playback
