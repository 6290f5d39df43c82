#include "render/TextFaces.h"

#include "render/GlyphBatch.h"
#include "render/MusicGlyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tavrino::render {

namespace {
constexpr int RefPx = 128;
}

QColor ToQColor(Colour colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

TextFace TextFace::For(const RenderState &state, double unitsPerPoint)
{
    TextFace f;
    f.em = state.FontSize * unitsPerPoint;
    f.music = IsMusicFontName(state.FontName);
    if (f.music)
        return f;
    f.ref = state.FontName.empty() ? QFont() : QFont(QString::fromStdString(state.FontName));
    f.ref.setPixelSize(RefPx);
    f.ref.setBold(state.FontBold);
    f.ref.setItalic(state.FontItalic);
    f.ref.setHintingPreference(QFont::PreferNoHinting);
    f.k = f.em / RefPx;
    return f;
}

double TextFace::Width(QStringView text) const
{
    if (music)
        return MusicGlyphs::Instance().TextWidth(text, em);
    return QFontMetricsF(ref).horizontalAdvance(text.toString()) * k;
}

double TextFace::Height() const
{
    if (music)
        return MusicGlyphs::CellHeight * em;
    return QFontMetricsF(ref).height() * k;
}

double TextFace::Ascent() const
{
    if (music)
        return MusicGlyphs::CellAscent * em;
    return QFontMetricsF(ref).ascent() * k;
}

std::optional<QRectF> TextFace::Ink(QStringView text) const
{
    if (music)
        return MusicGlyphs::Instance().TextInkBox(text, em);
    const QRectF r = QFontMetricsF(ref).tightBoundingRect(text.toString());
    if (r.isEmpty())
        return std::nullopt;
    return QRectF(r.x() * k, Ascent() + r.y() * k, r.width() * k, r.height() * k);
}

double TextFace::Draw(QPainter &painter, double x, double y, QStringView text, const QColor &colour,
                      bool xorMode, GlyphBatch *batch) const
{
    if (music && batch && !xorMode)
        return MusicGlyphs::Instance().Draw(painter, *batch, x, y, text, em, colour);
    if (batch)
        batch->Flush(painter);
    if (music)
        return MusicGlyphs::Instance().Draw(painter, x, y, text, em, colour, xorMode);
    const QString s = text.toString();
    painter.save();
    painter.translate(x, y + Ascent());
    painter.scale(k, k);
    if (xorMode) {
        // An outline filled without antialiasing touches each pixel once, so a
        // second XOR draw restores the image exactly.
        QPainterPath path;
        path.addText(0, 0, ref, s);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(path, colour);
    } else {
        painter.setFont(ref);
        painter.setPen(colour);
        painter.drawText(QPointF(0, 0), s);
    }
    painter.restore();
    return Width(text);
}

} // namespace tavrino::render
