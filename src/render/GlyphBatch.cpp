#include "render/GlyphBatch.h"

#include <QGlyphRun>
#include <QPainter>
#include <cmath>

namespace tavrino::render {

namespace {
// Scaled fonts kept at most; zooms and odd sizes beyond are dropped when
// their runs are empty.
constexpr std::size_t kMaxRuns = 64;
// Boxes looked back on for one to lengthen, and the seam (user units) under
// which two boxes on a line count as touching.
constexpr std::size_t kJoinWindow = 8;
constexpr double kJoinGap = 1e-6;
} // namespace

void GlyphBatch::SetColour(QPainter &painter, const QColor &colour)
{
    if (colour == colour_)
        return;
    Flush(painter);
    colour_ = colour;
}

GlyphBatch::Run &GlyphBatch::RunFor(const QRawFont &font, double pixelSize)
{
    // Runs of one page come in long stretches of the same font and size.
    if (lastRun_ < runs_.size() && runs_[lastRun_].pixelSize == pixelSize && runs_[lastRun_].base == font)
        return runs_[lastRun_];
    for (std::size_t i = 0; i < runs_.size(); ++i)
        if (runs_[i].pixelSize == pixelSize && runs_[i].base == font) {
            lastRun_ = i;
            return runs_[i];
        }
    if (runs_.size() >= kMaxRuns)
        std::erase_if(runs_, [](const Run &r) { return r.glyphs.isEmpty(); });
    Run run;
    run.base = font;
    run.pixelSize = pixelSize;
    run.font = font;
    run.font.setPixelSize(pixelSize);
    runs_.push_back(std::move(run));
    lastRun_ = runs_.size() - 1;
    return runs_.back();
}

void GlyphBatch::AddGlyph(const QRawFont &font, double pixelSize, quint32 index, QPointF origin)
{
    Run &run = RunFor(font, pixelSize);
    run.glyphs.append(index);
    run.positions.append(origin);
    empty_ = false;
}

void GlyphBatch::AddBox(const QRectF &box)
{
    empty_ = false;
    // Staff lines come as five boxes per column: a box that carries on one of
    // the last few along its line lengthens it, so a line is one fill.
    const std::size_t from = boxes_.size() > kJoinWindow ? boxes_.size() - kJoinWindow : 0;
    for (std::size_t i = boxes_.size(); i-- > from;) {
        QRectF &b = boxes_[i];
        if (b.top() == box.top() && b.height() == box.height() &&
            std::abs(b.right() - box.left()) < kJoinGap && box.right() > b.right()) {
            b.setRight(box.right());
            return;
        }
    }
    boxes_.push_back(box);
}

void GlyphBatch::Flush(QPainter &painter)
{
    if (empty_)
        return;
    empty_ = true;
    // Pen and brush are set only when they differ: every change costs the
    // PDF page a new graphics state.
    if (!boxes_.empty()) {
        painter.setPen(Qt::NoPen);
        if (painter.brush().style() != Qt::SolidPattern || painter.brush().color() != colour_)
            painter.setBrush(colour_);
        // One fill per box, as each was drawn alone: PDF viewers widen a lone
        // thin rectangle to a whole pixel but shade thin rectangles of a
        // shared fill grey. In device units, so that the writer does not wrap
        // each in a transform of its own.
        const QTransform world = painter.worldTransform();
        const bool moved = !world.isIdentity();
        if (moved)
            painter.setWorldTransform(QTransform());
        for (const QRectF &box : boxes_)
            painter.drawRect(world.mapRect(box));
        if (moved)
            painter.setWorldTransform(world);
        boxes_.clear();
    }
    for (Run &run : runs_) {
        if (run.glyphs.isEmpty())
            continue;
        // Glyph runs are filled with the pen's colour.
        painter.setPen(colour_);
        {
            QGlyphRun glyphs;
            glyphs.setRawFont(run.font);
            glyphs.setGlyphIndexes(run.glyphs);
            glyphs.setPositions(run.positions);
            painter.drawGlyphRun(QPointF(0, 0), glyphs);
        }
        // Emptied in place once the run has let go of them, so the next
        // batch reuses the lists' room.
        run.glyphs.resize(0);
        run.positions.resize(0);
    }
}

} // namespace tavrino::render
