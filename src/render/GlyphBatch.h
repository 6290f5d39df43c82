#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <vector>

class QPainter;

namespace tavrino::render {

// Glyphs and boxes gathered for a vector device (printer, PDF) and drawn in a
// few painter calls: the glyphs of each font and size as one glyph run, the
// boxes as one list of rectangles. A PDF page then holds one text object per
// font size instead of one per glyph, each with its own graphics state.
//
// Everything gathered is filled with one opaque colour, so the order inside
// the batch cannot show; a new colour, and any drawing that does not go
// through the batch, must draw the batch first (Flush).
class GlyphBatch
{
public:
    // Gathers from here on in `colour`; what was gathered in another colour
    // is drawn first.
    void SetColour(QPainter &painter, const QColor &colour);

    // Glyph `index` of `font` at `pixelSize`, its origin at `origin` (the
    // painter's user units). `font` must stay the same object (or a copy of
    // it) for every glyph of that font: its scaled forms are kept.
    void AddGlyph(const QRawFont &font, double pixelSize, quint32 index, QPointF origin);
    void AddBox(const QRectF &box);

    // Draws what was gathered and empties the batch. Leaves the painter's pen
    // and brush set to the batch's colour.
    void Flush(QPainter &painter);

    bool Empty() const { return empty_; }

private:
    struct Run
    {
        QRawFont base;
        double pixelSize = 0;
        QRawFont font; // base at pixelSize
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    Run &RunFor(const QRawFont &font, double pixelSize);

    QColor colour_ = Qt::black;
    std::vector<Run> runs_; // kept across flushes, with their scaled fonts
    std::size_t lastRun_ = 0;
    std::vector<QRectF> boxes_;
    bool empty_ = true;
};

} // namespace tavrino::render
