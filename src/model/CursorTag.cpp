/*
 * Reads and writes the cursor tag text. LeadingNumber takes the number off the front of a field,
 * and ParseCursorTag applies it to each comma-separated part. GetCursorMeasure takes the measure
 * only from the well-formed shape, and MakeCursorTag writes the four fields back.
 */
#include "model/CursorTag.h"

#include "model/Rounding.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tavrino::model {

double LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    // This records whether any digit appeared, so a lone "-" or "." reads as 0 instead of reaching
    // strtod.
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    return std::strtod(number.c_str(), nullptr);
}

CursorTagFields ParseCursorTag(std::string_view tag)
{
    CursorTagFields f;
    f.Staff = LeadingNumber(tag);
    const std::size_t c1 = tag.find(',');
    if (c1 == std::string_view::npos)
        return f;
    f.HasComma = true;
    const std::string_view rest = tag.substr(c1 + 1);
    f.Measure = LeadingNumber(rest);
    const std::size_t c2 = rest.find(',');
    // c2 is an offset into rest, so c2 >= 1 needs at least one character between the first two
    // commas. ",12,4,1" fails because c1 is 0.
    f.WellFormed = c1 >= 1 && c2 != std::string_view::npos && c2 >= 1;
    if (c2 != std::string_view::npos)
        f.X = LeadingNumber(rest.substr(c2 + 1));
    // The line comes from after the last comma. For "3,12" that comma is the first one, so Line
    // reads 12, the measure again.
    f.Line = LeadingNumber(tag.substr(tag.rfind(',') + 1));
    return f;
}

int16_t GetCursorMeasure(std::string_view tag)
{
    const CursorTagFields f = ParseCursorTag(tag);
    return f.WellFormed ? RoundTo<int16_t>(f.Measure) : int16_t(1);
}

std::string MakeCursorTag(int16_t staff, int16_t measure, float xInMeasure, int line)
{
    std::array<char, 64> buf{};
    // NaN or infinity is written as 0, so the tag always holds a number.
    if (!std::isfinite(xInMeasure))
        xInMeasure = 0.0f;
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), xInMeasure, std::chars_format::fixed);
    std::string x(buf.data(), r.ptr);
    // A negative zero would print as "-0", so it is written as "0".
    if (x == "-0")
        x = "0";
    return std::to_string(staff) + "," + std::to_string(measure) + "," + x + "," + std::to_string(line);
}

} // namespace tavrino::model
