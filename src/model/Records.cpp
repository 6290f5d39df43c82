/*
 * Counts and cuts UTF-8 text for fixed-width fields, and keeps the bytes each text field of a
 * record was read from. Both counters step through SequenceLength, so they agree on what a
 * character is; StoredTextBytes holds one entry per field offset.
 */
#include "model/Records.h"

namespace tavrino::model {

namespace {

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length in bytes of the well-formed UTF-8 sequence starting at text[i], or 1
// when the byte there does not start one.
std::size_t SequenceLength(std::string_view text, std::size_t i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    // Lead bytes C2..F4 announce 2 to 4 bytes; continuation bytes, C0, C1 and F5..FF stay single.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    // A sequence cut off by the end or missing a continuation byte counts as one byte.
    if (i + n > text.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if (!IsContinuation(static_cast<unsigned char>(text[i + k])))
            return 1;
    return n;
}

} // namespace

std::size_t Utf8CharCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += SequenceLength(text, i))
        ++count;
    return count;
}

std::string FitFixedText(std::string_view text, std::size_t chars)
{
    std::string out;
    out.reserve(chars + 8);
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size() && count < chars) {
        const std::size_t n = SequenceLength(text, i);
        out.append(text.substr(i, n));
        i += n;
        ++count;
    }
    // Pads when the text ran out first: "ab" fitted to 4 gives "ab" and two blanks.
    out.append(chars - count, ' ');
    return out;
}

void StoredTextBytes::Keep(std::size_t offset, std::string text, std::string bytes)
{
    // An existing entry for the offset is replaced, so each field has at most one.
    for (KeptField &f : fields_)
        if (f.Offset == offset) {
            f.Text = std::move(text);
            f.Bytes = std::move(bytes);
            return;
        }
    fields_.push_back(KeptField{offset, std::move(text), std::move(bytes)});
}

const std::string *StoredTextBytes::Find(std::size_t offset, std::size_t width, std::string_view text) const
{
    for (const KeptField &f : fields_)
        if (f.Offset == offset)
            return f.Text == text && f.Bytes.size() == width ? &f.Bytes : nullptr;
    return nullptr;
}

} // namespace tavrino::model
