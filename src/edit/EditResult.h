#pragma once

// What an editing operation hands back to the edit scope around it. An
// operation changes the score and says so; the scope takes care of undo,
// the modified flag, the page flow and the redraw.

#include <cstdint>
#include <optional>
#include <string>

namespace tavrino::edit {

// Range of the horizontal scroll bar, in measures; the bar keeps its value.
struct HScrollRange
{
    int32_t Min = 1;
    int32_t Max = 1;
    int32_t SmallChange = 1;
    int32_t LargeChange = 1;

    bool operator==(const HScrollRange &) const = default;
};

// Where the input cursor goes once the pages are flowed again: X columns
// into the measure on the staff, on the line of the current page that holds
// the measure, else on Line.
struct CursorTarget
{
    int16_t Staff = 1;
    int16_t Measure = 1;
    float X = 0.5f;
    float XInMeasure = 0.5f;
    uint8_t Line = 1;
};

struct EditResult
{
    // The score changed: the scope keeps the undo snapshot, marks the score
    // modified, flows the pages again and redraws.
    bool Changed = false;
    // Draw the page again although the score content did not change.
    bool Redraw = false;
    std::optional<HScrollRange> HScroll;
    std::optional<CursorTarget> Cursor;
    // For the user (a refused command); the window shows it after the redraw.
    std::string Message;
};

} // namespace tavrino::edit
