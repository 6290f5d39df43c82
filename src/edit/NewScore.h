#pragma once

// The default empty score of a new score window: one page with one line
// from measure 1, the time-signature column (measure 0) with every staff's
// time signature, an empty measure 1 at the wizard's tempo, the grid cell
// of measure 1, the line headers, the widths, the staff offsets, the title
// block and the page flow. Runs after SetStaffInformation and the canvas
// set-up, before page 1 is drawn.

#include "edit/TextObjects.h"
#include "model/Score.h"
#include "model/ScoreInfoHandOver.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::edit {

// Title-block font and sizes.
inline constexpr const char *kTitleFontName = "바탕";
constexpr float kTitleFontSize = 18.0f;
constexpr float kTitleLineFontSize = 12.0f;

// Tempo of a new measure when the given one is outside 32..360.
constexpr int16_t kDefaultTempo = 120;
constexpr int16_t kMinTempo = 32;
constexpr int16_t kMaxTempo = 360;

// The tempo box's text as a tempo: its leading number rounded, 120 when
// outside 32..360.
int16_t NewScoreTempo(const model::ScoreView &view);

// Room kept below the lowest title-block text, in steps.
constexpr double kTitleAreaGapSteps = 4.0;

// Page 1's title area, one rule for a new score and a score read from a
// file: down to kTitleAreaGapSteps below the lowest title-block text (a page
// text with a title role in measure 0 or 1, at its stored place and stored
// height; a text of no stored height is measured), in steps at the
// window's zoom, so the first line never runs into the title block. Texts
// are not moved. A score without title-block texts keeps TitleAreaSteps.
void SetTitleArea(const model::Score &score, model::ScoreView &view,
                  const TextMeasurer &measure = MeasureTextOnCanvas);

// Builds the default score in place (see above). Writes the trimmed title
// back into setup.InfoTitle. The score is left unmodified (ScoreModified 0).
void InitNewScore(model::Score &score, model::ScoreView &view, model::ScoreInfoHandOver &setup,
                  const TextMeasurer &measure = MeasureTextOnCanvas);

} // namespace tavrino::edit
