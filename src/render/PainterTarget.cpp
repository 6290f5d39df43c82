#include "render/PainterTarget.h"

#include "render/GlyphBatch.h"
#include "render/TextFaces.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>

namespace tavrino::render {

PainterTarget::PainterTarget(QImage &image) : image_(&image)
{
    painter_.begin(&image);
    raster_ = true;
    deviceWidth_ = image.width();
    deviceHeight_ = image.height();
    scaleWidth_ = static_cast<float>(deviceWidth_);
    scaleHeight_ = static_cast<float>(deviceHeight_);
    ApplyTransform();
}

PainterTarget::PainterTarget(QPaintDevice &device)
{
    painter_.begin(&device);
    raster_ = device.devType() == QInternal::Image;
    if (device.paintEngine() && device.paintEngine()->type() != QPaintEngine::Raster)
        batch_ = std::make_unique<GlyphBatch>();
    deviceWidth_ = device.width();
    deviceHeight_ = device.height();
    scaleWidth_ = static_cast<float>(deviceWidth_);
    scaleHeight_ = static_cast<float>(deviceHeight_);
    ApplyTransform();
}

PainterTarget::~PainterTarget()
{
    if (painter_.isActive()) {
        Flush();
        painter_.end();
    }
}

void PainterTarget::Flush()
{
    if (batch_ && painter_.isActive())
        batch_->Flush(painter_);
}

void PainterTarget::SetScale(float scaleWidth, float scaleHeight)
{
    if (scaleWidth <= 0 || scaleHeight <= 0)
        return;
    scaleWidth_ = scaleWidth;
    scaleHeight_ = scaleHeight;
    ApplyTransform();
}

void PainterTarget::ApplyTransform()
{
    Flush(); // gathered in the old units
    const double scale = std::min(deviceWidth_ / scaleWidth_, deviceHeight_ / scaleHeight_);
    sx_ = scale;
    sy_ = scale;
    originX_ = (deviceWidth_ - scale * scaleWidth_) / 2.0;
    originY_ = (deviceHeight_ - scale * scaleHeight_) / 2.0;
    painter_.setWorldTransform(QTransform(scale, 0, 0, scale, originX_, originY_));
}

QPen PainterTarget::CosmeticPen(Colour colour) const
{
    QPen pen(ToQColor(colour));
    pen.setCosmetic(true); // DrawWidth counts device pixels
    pen.setWidthF(DrawWidth < 1 ? 1 : DrawWidth);
    switch (DrawStyle) {
    case DrawStyleDash:
        pen.setStyle(Qt::DashLine);
        break;
    case DrawStyleDot:
        pen.setStyle(Qt::DotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void PainterTarget::BeginMode()
{
    // XOR must touch each pixel exactly once to be undone by a second draw, so
    // it is drawn without antialiasing.
    painter_.setCompositionMode(Xor() ? QPainter::RasterOp_SourceXorDestination
                                      : QPainter::CompositionMode_SourceOver);
    // Set only on a change: a PDF writer repeats its whole graphics state
    // after every hint set, changed or not.
    if (painter_.testRenderHint(QPainter::Antialiasing) == Xor())
        painter_.setRenderHint(QPainter::Antialiasing, !Xor());
}

void PainterTarget::Print(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const TextFace face = TextFace::For(*this, UnitsPerPoint());
    BeginMode();
    if (!FontTransparent && !face.music) {
        Flush();
        painter_.fillRect(QRectF(CurrentX, CurrentY, face.Width(text), face.Height()), ToQColor(BackColor));
    }
    const double advance =
        face.Draw(painter_, CurrentX, CurrentY, text, ToQColor(ForeColor), Xor(), batch_.get());
    CurrentX = static_cast<float>(CurrentX + advance);
}

void PainterTarget::Line(float x1, float y1, float x2, float y2, std::optional<Colour> colour,
                         LineShape shape)
{
    const Colour c = colour.value_or(ForeColor);
    const QRectF box = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    // A glyph box goes with the glyphs it stands among (a ledger line beside
    // the glyphs' own): a printer's batch keeps gathering.
    if (shape == LineShape::GlyphBox && batch_ && !Xor()) {
        batch_->SetColour(painter_, ToQColor(c));
        batch_->AddBox(box);
        CurrentX = x2;
        CurrentY = y2;
        return;
    }
    Flush();
    BeginMode();
    switch (shape) {
    case LineShape::Line:
        // Level and upright lines (staff and bar lines) fill whole pixel rows
        // and columns and stay crisp; antialiasing would smear a 1-pixel
        // line over two. A slanted line (a hairpin's leg, a drawn line)
        // would otherwise step from row to row, so it is smoothed, except
        // under XOR, which must touch each pixel once.
        painter_.setRenderHint(QPainter::Antialiasing, !Xor() && x1 != x2 && y1 != y2);
        painter_.setPen(CosmeticPen(c));
        painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
        break;
    case LineShape::Box:
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setPen(CosmeticPen(c));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(box);
        break;
    case LineShape::FilledBox:
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.fillRect(box, ToQColor(c));
        break;
    case LineShape::GlyphBox:
        painter_.setRenderHint(QPainter::Antialiasing, !Xor());
        painter_.fillRect(box, ToQColor(c));
        break;
    }
    CurrentX = x2;
    CurrentY = y2;
}

void PainterTarget::Circle(float x, float y, float radius, std::optional<Colour> colour, float aspect)
{
    Flush();
    const Colour c = colour.value_or(ForeColor);
    BeginMode();
    double rx = radius, ry = radius;
    if (aspect < 1.0f)
        ry = radius * aspect;
    else if (aspect > 1.0f)
        rx = radius / aspect;
    painter_.setPen(CosmeticPen(c));
    if (FillStyle == FillStyleSolid)
        painter_.setBrush(ToQColor(FillColor));
    else
        painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(QPointF(x, y), rx, ry);
    CurrentX = x;
    CurrentY = y;
}

void PainterTarget::PolyBezier(std::span<const DevicePoint> points)
{
    Flush();
    if (points.size() < 4)
        return;
    BeginMode();
    QPainterPath path(QPointF(points[0].x, points[0].y));
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(QPointF(points[i].x, points[i].y), QPointF(points[i + 1].x, points[i + 1].y),
                     QPointF(points[i + 2].x, points[i + 2].y));
    // The points are device pixels already, counted from the drawing area's corner.
    painter_.save();
    painter_.setWorldTransform(QTransform::fromTranslate(originX_, originY_));
    painter_.setPen(CosmeticPen(ForeColor));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(path);
    painter_.restore();
}

double PainterTarget::TextWidth(std::string_view utf8) const
{
    return TextFace::For(*this, UnitsPerPoint())
        .Width(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

double PainterTarget::TextHeight(std::string_view) const
{
    return TextFace::For(*this, UnitsPerPoint()).Height();
}

void PainterTarget::Cls()
{
    Flush();
    // A printer page cannot be cleared; only images are.
    if (raster_) {
        painter_.save();
        painter_.resetTransform();
        painter_.setCompositionMode(QPainter::CompositionMode_Source);
        painter_.fillRect(QRectF(0, 0, deviceWidth_, deviceHeight_), ToQColor(BackColor));
        painter_.restore();
    }
    CurrentX = 0;
    CurrentY = 0;
}

} // namespace tavrino::render
