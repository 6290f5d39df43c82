#pragma once

#include <QPainterPath>
#include <QTransform>

class QPainter;

namespace tavrino::render {

// Curve flattening done ahead of the raster paint engine.
//
// When the raster engine fills a path it cuts every curve into lines, in the
// path's own coordinates, finely enough for the scale of the device transform,
// then maps the points to the device. The cut depends only on the curve and on
// that scale, so a glyph outline cut once per scale and filled as lines gives
// the engine exactly the points it would have made itself: the same pixels,
// without the splitting on every fill.

// The scale measure the raster engine derives from a device transform to choose
// how finely it cuts curves.
double FlatteningScale(const QTransform &deviceTransform);

// The path with each curve replaced by the lines the raster engine cuts it into
// at that scale; other elements are kept as they are. A path the engine would
// not read the same way comes back unchanged.
QPainterPath FlattenLikeRaster(const QPainterPath &path, double scale);

// True when filling a path whose control points span controlRect (path
// coordinates) on this painter may use the flattened form: a raster engine,
// an affine transform, and the path well inside the device (the engine draws
// curves wholly outside the device as straight lines).
bool CanFillFlattened(const QPainter &painter, const QRectF &controlRect);

} // namespace tavrino::render
