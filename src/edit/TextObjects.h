#pragma once

// Text objects of a score (StringData) and the measuring of their size.
// A text's Width and Height are measured once, when it is made, in the font
// it is drawn in, with the metrics the page renderer draws with.

#include "model/Score.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavrino::edit {

struct TextExtent
{
    float Width = 0.0f;  // canvas units
    float Height = 0.0f; // canvas units (one text line)
};

// Measures a text in a font (name, size in points, bold).
using TextMeasurer =
    std::function<TextExtent(std::string_view text, const std::string &fontName, float size, bool bold)>;

// The measurer of the page canvas: a render target's text metrics at the
// screen's 96/72 canvas units per point, as drawing uses them.
TextExtent MeasureTextOnCanvas(std::string_view text, const std::string &fontName, float size, bool bold);

// Appends a text object with these values (DeleteMark 0) whose Width and
// Height are its measured size in the font name, size and boldness (-1 or
// any non-zero value is bold), and returns its index. Returns 0 and changes
// nothing when StringData is full.
int32_t AddTextObject(model::Score &score, int16_t kind, float x, float y, const std::string &text,
                      const std::string &fontName, float size, int32_t colour, int16_t bold, int16_t italic,
                      const TextMeasurer &measure = MeasureTextOnCanvas);

} // namespace tavrino::edit
