/*
 * Stores text typed on the page as one text object plus one placed element. It trims the text,
 * checks that the anchor's staff and measure still exist and that the element list has room, and
 * measures the object in the given font with the caller's measurer.
 */
#include "edit/TypedText.h"

#include "edit/PlacedElement.h"
#include "model/ElementOrder.h"

namespace tavrino::edit {

namespace {

constexpr int16_t kTypedTextKind = 0;

} // namespace

std::string TrimBlanks(const std::string &text)
{
    // Only spaces are trimmed, not tabs. For "  ab " first is 2 and last is 3, giving "ab".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

EditResult InsertTypedText(model::Score &score, const TextAnchor &anchor, const std::string &typed,
                           const TextFont &font, const TextMeasurer &measure)
{
    EditResult result;
    const std::string text = TrimBlanks(typed);
    if (text.empty() || anchor.Staff < 1 || anchor.Staff > score.StaffDataCount || anchor.Measure < 1 ||
        anchor.Measure > score.MeasureCount || ElementListFull(score))
        return result;
    const int32_t index = AddTextObject(score, kTypedTextKind, anchor.X, anchor.Y, text, font.Name, font.Size,
                                        font.Colour, font.Bold, font.Italic, measure);
    // An index of 0 means no text object was stored, so no element is placed and Changed stays
    // false.
    if (index == 0)
        return result;
    AppendPlacedElement(score, model::kKindText, anchor.Staff, anchor.Measure, anchor.X, index);
    // Sorting after the append puts the new element into the measure's element order.
    model::SortMeasureElements(score, anchor.Measure);
    result.Changed = true;
    return result;
}

} // namespace tavrino::edit
