#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <vector>

namespace tavrino::shell {

// The image canvas of the scanned-score window. What is drawn on it either
// becomes part of the image (persistent drawing on: reference lines, note
// marks, measuring paths) or lies over it until the next repaint (the
// previews that follow the pointer). In XOR mode a drawing inverts what is
// below it, so drawing the same line twice removes it.
class ScanCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit ScanCanvas(QWidget *parent = nullptr);

    // The loaded picture together with everything drawn on it persistently.
    const QImage &Picture() const { return picture_; }
    // Persistent drawing: what is drawn becomes part of the picture.
    void SetAutoRedraw(bool on) { autoRedraw_ = on; }
    bool AutoRedraw() const { return autoRedraw_; }
    void SetXorMode(bool on) { xorMode_ = on; }
    bool XorMode() const { return xorMode_; }

    // Mouse events in image pixels; buttons as bits (1 left, 2 right, 4 middle).
    using MouseHandler = std::function<void(int buttons, QPointF pos)>;
    void SetMouseHandlers(MouseHandler press, MouseHandler move, MouseHandler release);

    void SetPicture(const QImage &image);
    // Drops what lies over the image.
    void Repaint();
    void DrawLine(const QLineF &line, const QColor &color);
    void DrawCircle(const QPointF &center, qreal radius, const QColor &color);

    // The crosshair of note input.
    void SetCrosshair(const QPointF &pos);
    void HideCrosshair();
    bool CrosshairVisible() const { return crossVisible_; }

    // What is on screen: the picture with the drawings that lie over it.
    QImage Displayed() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Shape
    {
        bool circle = false;
        QLineF line;
        QPointF center;
        qreal radius = 0;
        QColor color;
        bool xorMode = false;
    };
    void Draw(const Shape &shape);
    static void PaintShape(QPainter &p, const Shape &shape);

    QImage picture_;
    bool autoRedraw_ = false;
    bool xorMode_ = false;
    MouseHandler onPress_;
    MouseHandler onMove_;
    MouseHandler onRelease_;
    std::vector<Shape> overlay_;
    QPointF cross_;
    bool crossVisible_ = false;
};

} // namespace tavrino::shell
