/*
 * Makes text objects and measures them. MeasureTextOnCanvas sets a temporary recording target's
 * font and reads its text width and height. AddTextObject fills a ScoreText, stores the measured
 * extent, appends it and returns its index.
 */
#include "edit/TextObjects.h"

#include "render/RecordingTarget.h"

namespace tavrino::edit {

TextExtent MeasureTextOnCanvas(std::string_view text, const std::string &fontName, float size, bool bold)
{
    render::RecordingTarget box;
    box.FontName = fontName;
    box.FontSize = size;
    box.FontBold = bold;
    return {static_cast<float>(box.TextWidth(text)), static_cast<float>(box.TextHeight(text))};
}

int32_t AddTextObject(model::Score &score, int16_t kind, float x, float y, const std::string &text,
                      const std::string &fontName, float size, int32_t colour, int16_t bold, int16_t italic,
                      const TextMeasurer &measure)
{
    // The capacity check comes first, so a full list is left untouched.
    if (model::UpperBound(score.StringData) >= model::kMaxUpperBound)
        return 0;
    model::ScoreText t;
    t.Kind = kind;
    t.X = x;
    t.Y = y;
    t.Text = text;
    t.FontName = fontName;
    t.FontSize = size;
    t.Color = colour;
    t.Bold = bold;
    t.Italic = italic;
    t.DeleteMark = 0;
    // An empty measurer gives a width and height of 0.
    const TextExtent extent = measure ? measure(text, fontName, size, bold != 0) : TextExtent{};
    t.Width = extent.Width;
    t.Height = extent.Height;
    score.StringData.push_back(std::move(t));
    // The index returned is the list's upper bound after the push.
    return model::UpperBound(score.StringData);
}

} // namespace tavrino::edit
