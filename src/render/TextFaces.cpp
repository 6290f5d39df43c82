/*
 * Resolves a target's font state into a TextFace that measures and draws text in canvas units,
 * handing the music font to the glyph layer and other faces to Qt. Text faces are built at a fixed
 * reference pixel size, and every measure is scaled by k. A bold face whose file is not bold gets
 * a second print, half a line width to the right, on every target except PDF. The size of that
 * print is cached per thread for each face key.
 */
#include "render/TextFaces.h"

#include "render/GlyphBatch.h"
#include "render/MusicGlyphs.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <unordered_map>

namespace tavrino::render {

namespace {
// Pixel size at which text faces are measured; k scales the results to canvas units.
constexpr int RefPx = 128;
constexpr double kScreenUnitsPerPoint = 96.0 / 72.0;

// Whether the font file a face resolves to is flagged bold, as the font
// engine reads it: the OS/2 table's bold bit, else the head table's.
bool FileIsBold(const QFont &face)
{
    const QRawFont raw = QRawFont::fromFont(face);
    // A font whose tables cannot be read counts as bold, so it gets no second print.
    if (!raw.isValid())
        return true;
    const QByteArray os2 = raw.fontTable("OS/2");
    // Each table's flag is read only when the table is long enough to hold it.
    if (os2.size() >= 64)
        return (quint8(os2[63]) & 0x20) != 0;
    const QByteArray head = raw.fontTable("head");
    return head.size() >= 46 && (quint8(head[45]) & 0x01) != 0;
}

// Half the line thickness of a bold face whose file is not bold (the PDF
// writer's second print), in reference pixels; 0 for any other face.
double SecondStrike(const QFont &face)
{
    if (face.weight() < QFont::Bold)
        return 0.0;
    // Per-thread cache keyed by the face key, so each face's font tables are read only once per
    // thread.
    thread_local std::unordered_map<QString, double> known;
    const QString key = face.key();
    if (const auto it = known.find(key); it != known.end())
        return it->second;
    const double strike = FileIsBold(face) ? 0.0 : 0.5 * QFontMetricsF(face).lineWidth();
    known.emplace(key, strike);
    return strike;
}

bool WritesPdf(const QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;
}
} // namespace

float ScreenSizedPoints(const RenderTarget &target, float points)
{
    // Example: a target with 1.6 units per point gets 12 × (96/72) / 1.6 = 10 points. A target
    // reporting zero or less keeps the size unchanged.
    const double perPoint = target.UnitsPerPoint();
    return perPoint > 0.0 ? float(double(points) * kScreenUnitsPerPoint / perPoint) : points;
}

QColor ToQColor(Colour colour)
{
    // Red comes from the low byte, green from the next and blue from the third, so 0x0000FF gives
    // pure red.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

TextFace TextFace::For(const RenderState &state, double unitsPerPoint)
{
    TextFace f;
    f.em = state.FontSize * unitsPerPoint;
    f.music = IsMusicFontName(state.FontName);
    // A music face keeps its default ref and k; only em is used.
    if (f.music)
        return f;
    f.ref = state.FontName.empty() ? QFont() : QFont(QString::fromStdString(state.FontName));
    f.ref.setPixelSize(RefPx);
    f.ref.setBold(state.FontBold);
    f.ref.setItalic(state.FontItalic);
    f.ref.setHintingPreference(QFont::PreferNoHinting);
    // Example: 12 points at 96/72 units per point gives em 16, so k is 16/128 = 0.125.
    f.k = f.em / RefPx;
    f.strike = SecondStrike(f.ref);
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
    // Qt's ink rectangle is in reference pixels with y measured from the baseline, so Ascent is
    // added to put the origin at the cell's top. The width grows by the strike so the ink box also
    // covers the second print.
    return QRectF(r.x() * k, Ascent() + r.y() * k, (r.width() + strike) * k, r.height() * k);
}

double TextFace::Draw(QPainter &painter, double x, double y, QStringView text, const QColor &colour,
                      bool xorMode, GlyphBatch *batch) const
{
    if (music && batch && !xorMode)
        return MusicGlyphs::Instance().Draw(painter, *batch, x, y, text, em, colour);
    // Glyphs already gathered in the batch are drawn first, so they keep their order under this
    // text.
    if (batch)
        batch->Flush(painter);
    if (music)
        return MusicGlyphs::Instance().Draw(painter, x, y, text, em, colour, xorMode);
    const QString s = text.toString();
    painter.save();
    // drawText places its origin on the baseline, so the cell's top-left at (x, y) moves down by
    // the ascent.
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
        // The PDF writer adds the second print itself, so doing it here too would print the text
        // three times.
        if (strike > 0.0 && !WritesPdf(painter))
            painter.drawText(QPointF(strike, 0), s);
    }
    painter.restore();
    return Width(text);
}

} // namespace tavrino::render
