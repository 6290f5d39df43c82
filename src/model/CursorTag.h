#pragma once

// The insertion cursor's tag, "staff,measure,xInMeasure,line": the measure
// commands, the paste and the scanned-note import read their target from it.
// It is plain text on the cursor, so every reader parses it defensively.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrino::model {

// The number a text starts with: optional blanks, an optional sign, digits
// with an optional decimal part. 0 when the text starts with no number
// ("12abc" 12, "abc" 0, " -3.5x" -3.5).
double LeadingNumber(std::string_view text);

struct CursorTagFields
{
    // The tag holds a comma somewhere.
    bool HasComma = false;
    // Its first comma is not the first character, and the text after it has
    // its own first comma at its second character or later: the form the
    // measure commands and the paste accept.
    bool WellFormed = false;
    double Staff = 0.0;   // number at the start of the tag
    double Measure = 0.0; // number at the start of the text after the 1st comma
    double X = 0.0;       // number at the start of the text after the 2nd comma
    double Line = 0.0;    // number after the last comma
};

CursorTagFields ParseCursorTag(std::string_view tag);

// The measure a tag names: its measure field rounded, or 1 when the tag is
// not in the well-formed shape ("3,12,0.5,2" 12; "7", "3,12", ",12,4,1" 1).
int16_t GetCursorMeasure(std::string_view tag);

// The tag SetInputCursor writes: the four numbers in plain decimal, joined
// by commas; the x as the shortest text that reads back as the same float.
std::string MakeCursorTag(int16_t staff, int16_t measure, float xInMeasure, int line);

} // namespace tavrino::model
