/*
 * Builds the shared pen-moving, font-name and glyph-text helpers of every drawing target on top of
 * its virtual calls.
 */
#include "render/RenderTarget.h"

#include <QString>

namespace tavrino::render {

void RenderTarget::PrintLine(std::string_view utf8)
{
    // The pen steps down by this text's own height in the current font, then returns to x 0.
    const double height = TextHeight(utf8);
    Print(utf8);
    CurrentX = 0;
    CurrentY = static_cast<float>(CurrentY + height);
}

bool RenderTarget::IsMusicFont() const
{
    return IsMusicFontName(FontName);
}

bool IsMusicFontName(std::string_view fontName)
{
    // Only names of equal length are compared letter by letter, folding only ASCII capitals.
    if (fontName.size() != MusicFontName.size())
        return false;
    for (size_t i = 0; i < fontName.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(fontName[i]) != lower(MusicFontName[i]))
            return false;
    }
    return true;
}

std::string GlyphString(std::int32_t glyphChar, int repeat)
{
    const char16_t unit = static_cast<char16_t>(static_cast<std::uint32_t>(glyphChar) & 0xFFFF);
    // A repeat of zero or less gives an empty string, not one character.
    if (repeat <= 0)
        return {};
    const QString one(QChar{unit});
    return one.repeated(repeat).toStdString();
}

} // namespace tavrino::render
