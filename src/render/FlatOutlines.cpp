#include "render/FlatOutlines.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <vector>

// The raster engine's own curve splitter and scale measure. QtGui exports both
// but declares them only in its private headers, which are not installed;
// calling the engine's code rather than a copy of it keeps the cut points bit
// for bit those the engine computes while filling.
class QBezier
{
public:
    void addToPolygon(QPolygonF *polygon, qreal flatteningThreshold) const;
    qreal x1, y1, x2, y2, x3, y3, x4, y4;
};
bool qt_scaleForTransform(const QTransform &transform, qreal *scale);

namespace tavrino::render {

double FlatteningScale(const QTransform &deviceTransform)
{
    qreal scale = 0;
    qt_scaleForTransform(deviceTransform, &scale);
    return scale;
}

QPainterPath FlattenLikeRaster(const QPainterPath &path, double scale)
{
    // The engine's tolerance for the distance of the control points from the chord.
    const double threshold = scale == 0 ? 0.25 : 0.25 / scale;
    const int n = path.elementCount();
    std::vector<QPointF> points;
    std::vector<bool> moves;
    points.reserve(static_cast<std::size_t>(n) * 2);
    moves.reserve(static_cast<std::size_t>(n) * 2);
    QPolygonF cut;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
        case QPainterPath::LineToElement:
            points.emplace_back(e.x, e.y);
            moves.push_back(e.type == QPainterPath::MoveToElement);
            break;
        case QPainterPath::CurveToElement: {
            if (points.empty() || i + 2 >= n)
                return path;
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            // The curve starts where the engine's point list ends: the last point added.
            const QBezier b{points.back().x(), points.back().y(), e.x, e.y, c2.x, c2.y, end.x, end.y};
            cut.clear();
            b.addToPolygon(&cut, threshold);
            for (const QPointF &p : cut) {
                points.push_back(p);
                moves.push_back(false);
            }
            i += 2;
            break;
        }
        default:
            return path;
        }
    }

    // QPainterPath drops a line to (nearly) the previous point and merges
    // consecutive moves, where the engine keeps every point: build the element
    // list from distinct stand-ins and then give each element its point.
    QPainterPath out;
    out.setFillRule(path.fillRule());
    out.reserve(static_cast<int>(points.size()));
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (moves[k])
            out.moveTo(static_cast<qreal>(k), 0);
        else
            out.lineTo(static_cast<qreal>(k), 0);
    }
    if (out.elementCount() != static_cast<int>(points.size()))
        return path;
    for (std::size_t k = 0; k < points.size(); ++k)
        out.setElementPositionAt(static_cast<int>(k), points[k].x(), points[k].y());
    return out;
}

bool CanFillFlattened(const QPainter &painter, const QRectF &controlRect)
{
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = painter.device();
    if (!engine || !device || engine->type() != QPaintEngine::Raster)
        return false; // vector devices keep their curves
    const QTransform &t = painter.deviceTransform();
    if (t.type() >= QTransform::TxProject)
        return false;
    // A pixel of margin keeps rounding in the engine's own bounds test harmless.
    const QRectF inside = QRectF(0, 0, device->width(), device->height()).adjusted(1, 1, -1, -1);
    return inside.contains(t.mapRect(controlRect));
}

} // namespace tavrino::render
