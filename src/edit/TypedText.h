#pragma once

// Storing a text typed in place on the page: one text object measured in
// its font and one element at the point that was clicked when the typing
// began.

#include "edit/EditResult.h"
#include "edit/TextObjects.h"
#include "model/Score.h"

#include <cstdint>
#include <string>

namespace tavrino::edit {

// Where the text box was opened: recorded at the click, so later changes of
// the window's current staff or measure do not move the text.
struct TextAnchor
{
    int16_t Staff = 1;
    int16_t Measure = 1;
    float X = 0.0f; // columns from the measure start
    float Y = 0.0f; // staff step
};

// The default text font of the window.
struct TextFont
{
    std::string Name;
    float Size = 10.0f;
    int32_t Colour = 0;
    int16_t Bold = 0; // -1 bold
    int16_t Italic = 0;
};

// The typed text without its leading and trailing blanks.
std::string TrimBlanks(const std::string &text);

// Stores the trimmed text at the anchor in the font. A text of blanks only,
// or an anchor whose staff or measure the score no longer has, stores
// nothing.
EditResult InsertTypedText(model::Score &score, const TextAnchor &anchor, const std::string &typed,
                           const TextFont &font, const TextMeasurer &measure = MeasureTextOnCanvas);

} // namespace tavrino::edit
