#pragma once

#include "render/RenderTarget.h"

#include <QImage>
#include <QPainter>
#include <memory>

class QPaintDevice;

namespace tavrino::render {

class GlyphBatch;

// The render target over a QPainter: a page image or the screen canvas's backing
// image (both QImage), or a printer or PDF device. Drawing is in canvas units;
// SetScale fits a canvas of the given size onto the device, as the printer is
// given the canvas's ScaleWidth and ScaleHeight before printing.
class PainterTarget : public RenderTarget
{
public:
    // Draws on an image, one canvas unit per pixel. The image must outlive the target.
    explicit PainterTarget(QImage &image);
    // Draws on any paint device (printer, PDF writer), one canvas unit per device
    // pixel until SetScale is called.
    explicit PainterTarget(QPaintDevice &device);
    ~PainterTarget() override;

    PainterTarget(const PainterTarget &) = delete;
    PainterTarget &operator=(const PainterTarget &) = delete;

    void Print(std::string_view utf8) override;
    void Line(float x1, float y1, float x2, float y2, std::optional<Colour> colour = std::nullopt,
              LineShape shape = LineShape::Line) override;
    void Circle(float x, float y, float radius, std::optional<Colour> colour = std::nullopt,
                float aspect = 1.0f) override;
    void PolyBezier(std::span<const DevicePoint> points) override;
    double TextWidth(std::string_view utf8) const override;
    double TextHeight(std::string_view utf8) const override;
    void Cls() override;
    float ScaleWidth() const override { return scaleWidth_; }
    float ScaleHeight() const override { return scaleHeight_; }
    double DeviceScaleX() const override { return sx_; }
    double DeviceScaleY() const override { return sy_; }

    // Gives the drawing area a size in canvas units. It is scaled evenly (one
    // scale across and down, so a page keeps its proportions on paper of any
    // shape) to the largest size the device holds, and centred on it.
    void SetScale(float scaleWidth, float scaleHeight);

    // The painter, for device operations outside the drawing surface (a new
    // printer page); what is gathered for a vector device is drawn first.
    QPainter &Painter()
    {
        Flush();
        return painter_;
    }

    // Draws the music gathered for a vector device (see GlyphBatch); before
    // a new page and the end of the document.
    void Flush();

    // True when XOR drawing is possible (raster devices); elsewhere DrawMode 7 draws as copy.
    bool SupportsXor() const { return raster_; }

private:
    void ApplyTransform();
    QPen CosmeticPen(Colour colour) const;
    bool Xor() const { return raster_ && DrawMode == DrawModeXorPen; }
    void BeginMode();

    QPainter painter_;
    // Vector devices only: music glyphs and boxes waiting to be drawn.
    std::unique_ptr<GlyphBatch> batch_;
    QImage *image_ = nullptr;
    bool raster_ = false;
    double deviceWidth_ = 0, deviceHeight_ = 0;
    float scaleWidth_ = 0, scaleHeight_ = 0;
    double sx_ = 1, sy_ = 1;
    // Where the drawing area's top left corner lies on the device, in device pixels.
    double originX_ = 0, originY_ = 0;
};

} // namespace tavrino::render
