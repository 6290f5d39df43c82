#pragma once

// Where the music glyphs of a recorded drawing put their ink on the page, by
// the glyph layer's ink boxes: for tests that check that two drawn things do
// not overlap (a note head under a header's time signature, a repeat sign
// through it) or stand a distance apart.

#include "model/SymbolTable.h"
#include "render/MusicGlyphs.h"
#include "render/RecordingTarget.h"
#include "render/RenderTarget.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <cstddef>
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

// Where one recorded call put its ink (canvas units): a print in the music
// font by the glyph layer, a text by its font's outline, a line or box by
// its corners, a circle by its radii, a curve by points along it; empty for
// a call that puts none.
inline std::optional<QRectF> InkOfCall(const render::RecordingTarget &target, const render::DrawCall &c)
{
    switch (c.op) {
    case render::DrawCall::Op::Print: {
        const QString text = QString::fromStdString(c.text);
        const double em = c.state.FontSize * target.UnitsPerPoint();
        if (render::IsMusicFontName(c.state.FontName)) {
            std::optional<QRectF> ink = render::MusicGlyphs::Instance().TextInkBox(text, em);
            if (ink)
                ink->translate(c.state.CurrentX, c.state.CurrentY);
            return ink;
        }
        QFont font(QString::fromStdString(c.state.FontName));
        font.setPixelSize(128);
        font.setBold(c.state.FontBold);
        font.setItalic(c.state.FontItalic);
        const QFontMetricsF metrics(font);
        const QRectF r = metrics.tightBoundingRect(text);
        if (r.isEmpty())
            return std::nullopt;
        const double k = em / 128.0;
        return QRectF(c.state.CurrentX + r.x() * k, c.state.CurrentY + (metrics.ascent() + r.y()) * k,
                      r.width() * k, r.height() * k);
    }
    case render::DrawCall::Op::Line:
        return QRectF(QPointF(c.x1, c.y1), QPointF(c.x2, c.y2)).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    case render::DrawCall::Op::Circle:
        return QRectF(c.x1 - c.radius, c.y1 - c.radius, 2 * c.radius, 2 * c.radius);
    case render::DrawCall::Op::PolyBezier: {
        if (c.points.size() < 4)
            return std::nullopt;
        const double sx = target.DeviceScaleX(), sy = target.DeviceScaleY();
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        const auto &p = c.points;
        for (std::size_t i = 0; i + 3 < p.size(); i += 3)
            for (int k = 0; k <= 32; ++k) {
                const double t = k / 32.0, u = 1 - t;
                const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
                const double x = (a * p[i].x + b * p[i + 1].x + d * p[i + 2].x + e * p[i + 3].x) / sx;
                const double y = (a * p[i].y + b * p[i + 1].y + d * p[i + 2].y + e * p[i + 3].y) / sy;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        return QRectF(QPointF(left - 0.5, top - 0.5), QPointF(right + 0.5, bottom + 0.5));
    }
    case render::DrawCall::Op::Cls:
        break;
    }
    return std::nullopt;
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
