/*
 * Shows a loaded picture and hands its mouse events, with buttons as bits, to the handlers set by
 * SetMouseHandlers. Each DrawLine or DrawCircle goes through Draw, which paints the shape into
 * picture_ when persistent drawing is on and a picture exists, and otherwise queues it in overlay_
 * until Repaint or SetPicture clears it. paintEvent draws the exposed part of the picture, then
 * the queued shapes over a copy of that part, then the crosshair on top.
 */
#include "scanui/ScanCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace tavrino::shell {

namespace {

int ButtonBits(Qt::MouseButtons b)
{
    // Left and middle held together give 1 | 4 = 5.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

} // namespace

ScanCanvas::ScanCanvas(QWidget *parent) : QWidget(parent)
{
    // Without tracking, the move handler would only hear moves while a button is held; with it,
    // moves arrive with buttons 0.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScanCanvas::SetMouseHandlers(MouseHandler press, MouseHandler move, MouseHandler release)
{
    onPress_ = std::move(press);
    onMove_ = std::move(move);
    onRelease_ = std::move(release);
}

void ScanCanvas::SetPicture(const QImage &image)
{
    picture_ = image.convertToFormat(QImage::Format_RGB32);
    overlay_.clear();
    // The widget takes the picture's size, so widget coordinates are image pixels.
    resize(picture_.size());
    update();
}

void ScanCanvas::Repaint()
{
    overlay_.clear();
    update();
}

void ScanCanvas::DrawLine(const QLineF &line, const QColor &color)
{
    Shape s;
    s.line = line;
    s.color = color;
    s.xorMode = xorMode_;
    Draw(s);
}

void ScanCanvas::DrawCircle(const QPointF &center, qreal radius, const QColor &color)
{
    Shape s;
    s.circle = true;
    s.center = center;
    s.radius = radius;
    s.color = color;
    s.xorMode = xorMode_;
    Draw(s);
}

void ScanCanvas::Draw(const Shape &shape)
{
    // With no picture loaded the shape is queued even in persistent mode, and the next SetPicture
    // drops it.
    if (autoRedraw_ && !picture_.isNull()) {
        QPainter p(&picture_);
        PaintShape(p, shape);
    } else {
        overlay_.push_back(shape);
    }
    update();
}

void ScanCanvas::PaintShape(QPainter &p, const Shape &shape)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    // With the XOR raster op, painting the same shape twice gives back the original pixels.
    p.setCompositionMode(shape.xorMode ? QPainter::RasterOp_SourceXorDestination
                                       : QPainter::CompositionMode_SourceOver);
    QPen pen(shape.color);
    pen.setWidth(0); // one pixel whatever the scale
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (shape.circle)
        p.drawEllipse(shape.center, shape.radius, shape.radius);
    else
        p.drawLine(shape.line);
}

void ScanCanvas::SetCrosshair(const QPointF &pos)
{
    cross_ = pos;
    crossVisible_ = true;
    update();
}

void ScanCanvas::HideCrosshair()
{
    crossVisible_ = false;
    update();
}

QImage ScanCanvas::Displayed() const
{
    QImage image = picture_;
    // The queued shapes go onto a copy, so picture_ is unchanged; the crosshair is not included.
    QPainter p(&image);
    for (const Shape &s : overlay_)
        PaintShape(p, s);
    return image;
}

void ScanCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect r = event->rect();
    p.fillRect(r, palette().window());
    if (picture_.isNull())
        return;
    // Nothing is queued, so the exposed rectangle is copied straight from the picture.
    if (overlay_.empty()) {
        p.drawImage(r.topLeft(), picture_, r);
    } else {
        // XOR over the screen would invert the window's own background:
        // compose the exposed part first, then show it.
        QImage part = picture_.copy(r);
        QPainter q(&part);
        // Shapes are in image coordinates; shifting by the part's origin puts a point at (r.x,
        // r.y) on the copy's (0, 0).
        q.translate(-r.topLeft());
        for (const Shape &s : overlay_)
            PaintShape(q, s);
        q.end();
        p.drawImage(r.topLeft(), part);
    }
    // The crosshair is drawn only on screen, never into the picture, so moving it needs no
    // erasing.
    if (crossVisible_) {
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(QLineF(0, cross_.y(), picture_.width(), cross_.y()));
        p.drawLine(QLineF(cross_.x(), 0, cross_.x(), picture_.height()));
    }
}

void ScanCanvas::mousePressEvent(QMouseEvent *event)
{
    // Press and release report the one button that changed, while move reports every button held.
    if (onPress_)
        onPress_(ButtonBits(event->button()), event->position());
}

void ScanCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (onMove_)
        onMove_(ButtonBits(event->buttons()), event->position());
}

void ScanCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (onRelease_)
        onRelease_(ButtonBits(event->button()), event->position());
}

} // namespace tavrino::shell
