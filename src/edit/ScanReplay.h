#pragma once

// Scanned notes replayed as clicks: the tool and note length each scanned
// kind stands for, and the canvas point of its click.

#include "edit/PointerLocation.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <optional>

namespace tavrino::edit {

// Velocity and start timing of every imported note.
inline constexpr uint8_t kScanVelocity = 96;
inline constexpr int16_t kScanStartTiming = 0;

struct ScanTool
{
    int16_t Tool = -1;
    std::optional<int16_t> Duration; // ticks, quarter 120; none keeps the box
};

// Notes and rests whole to 32nd take their tool and their length with the
// dots (0, 1 or 2) by the rule of keyboard entry (DottedLength); accidentals
// their tool; any other kind (the measure separator 1 included) the tool
// that was current when the import began.
ScanTool ScanToolFor(int32_t kind, uint8_t dots, int16_t toolBefore);

// Where the replayed click of a scanned note lands on the current page:
// xInMeasure + xHundredths / 100 columns into the measure (plus the 8 canvas
// units the click's glyph offset takes off again) and `step` steps above
// the reference two steps below the staff's bottom line (top line 10).
// LineStaffY must hold the current page.
CanvasPoint ScanClickPoint(const model::Score &score, const model::ScoreView &view, int16_t staff,
                           int16_t measure, uint8_t line, float xInMeasure, float xHundredths, float step);

} // namespace tavrino::edit
