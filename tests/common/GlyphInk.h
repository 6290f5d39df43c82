#pragma once

// Where the music glyphs of a recorded drawing put their ink on the page, by
// the glyph layer's ink boxes: for tests that check that two drawn things do
// not overlap (a note head under a header's time signature, a repeat sign
// through it) or stand a distance apart.

#include "model/SymbolTable.h"
#include "render/MusicGlyphs.h"
#include "render/RecordingTarget.h"
#include "render/RenderTarget.h"

#include <QRectF>
#include <QString>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavrino::test {

struct GlyphInk
{
    int Code = 0; // symbol code of the glyph (the lowest code that prints it)
    QRectF Ink;   // canvas units
};

// The ink of every music-font character printed on `target` whose symbol
// code is among `codes`.
inline std::vector<GlyphInk> InkOf(const render::RecordingTarget &target, const std::set<int> &codes)
{
    const render::MusicGlyphs &glyphs = render::MusicGlyphs::Instance();
    std::vector<GlyphInk> out;
    for (const render::DrawCall &c : target.Calls()) {
        if (c.op != render::DrawCall::Op::Print || !render::IsMusicFontName(c.state.FontName))
            continue;
        const double em = c.state.FontSize * target.UnitsPerPoint();
        const double scale = em / render::MusicGlyphs::DesignEm;
        double x = c.state.CurrentX;
        for (const QChar ch : QString::fromStdString(c.text)) {
            for (const int code : codes) {
                if (char16_t(model::SymbolTable(code).GlyphChar) != ch.unicode())
                    continue;
                if (const std::optional<QRectF> box = glyphs.InkBox(ch.unicode()))
                    out.push_back({code, QRectF(x + box->x() * scale, c.state.CurrentY + box->y() * scale,
                                                box->width() * scale, box->height() * scale)});
                break;
            }
            x += glyphs.Advance(ch.unicode(), em);
        }
    }
    return out;
}

// Each glyph of `b` whose ink overlaps a glyph of `a`, as "<b's code> under
// <a's code>"; empty when they stay apart.
inline std::vector<std::string> Overlaps(const std::vector<GlyphInk> &a, const std::vector<GlyphInk> &b)
{
    std::vector<std::string> out;
    for (const GlyphInk &p : a)
        for (const GlyphInk &q : b)
            if (p.Ink.intersects(q.Ink))
                out.push_back(std::to_string(q.Code) + " under " + std::to_string(p.Code));
    return out;
}

// Each glyph of `after` that begins less than `gap` canvas units right of
// where a glyph of `before` ends, of those that begin left of it on its
// line (within `reach` units above or below it), as "<after's code> at <x>
// only <distance> after <before's code>"; empty when every one stands clear.
inline std::vector<std::string> CloserThan(const std::vector<GlyphInk> &before,
                                           const std::vector<GlyphInk> &after, double gap,
                                           double reach = 40.0)
{
    std::vector<std::string> out;
    for (const GlyphInk &q : after)
        for (const GlyphInk &p : before) {
            const bool beside = p.Ink.top() < q.Ink.bottom() + reach && q.Ink.top() < p.Ink.bottom() + reach;
            const double distance = q.Ink.left() - p.Ink.right();
            if (beside && p.Ink.left() <= q.Ink.left() && distance < gap)
                out.push_back(std::to_string(q.Code) + " at " + std::to_string(q.Ink.left()) + " only " +
                              std::to_string(distance) + " after " + std::to_string(p.Code));
        }
    return out;
}

} // namespace tavrino::test
