#pragma once

#include "render/RenderTarget.h"

#include <string>
#include <vector>

namespace tavrino::render {

// One drawing call: what was called, its arguments and the target's state at
// that moment (for Print the state before the pen moved).
struct DrawCall
{
    enum class Op { Print, Line, Circle, PolyBezier, Cls };
    Op op = Op::Print;
    std::string text;             // Print
    float x1 = 0, y1 = 0;         // Line start, Circle centre
    float x2 = 0, y2 = 0;         // Line end
    float radius = 0, aspect = 1; // Circle
    Colour colour = 0;            // Line and Circle: the colour used (ForeColor when none was given)
    bool colourGiven = false;
    LineShape shape = LineShape::Line;
    std::vector<DevicePoint> points; // PolyBezier
    double advance = 0;              // Print: how far the pen moved
    RenderState state;
};

const char *OpName(DrawCall::Op op);

// A target that draws nothing and keeps every call, for tests and the
// developer tool. It measures text with the same font metrics and glyph layer
// as the painter target, so layouts computed against it match real drawing.
class RecordingTarget : public RenderTarget
{
public:
    explicit RecordingTarget(float scaleWidth = 916, float scaleHeight = 1311);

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
    double DeviceScaleX() const override { return deviceScaleX_; }
    double DeviceScaleY() const override { return deviceScaleY_; }

    void SetScale(float scaleWidth, float scaleHeight);
    void SetDeviceScale(double sx, double sy);

    const std::vector<DrawCall> &Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

    // The calls as a JSON array, one object per call with its arguments and state.
    std::string ToJson() const;

private:
    std::vector<DrawCall> calls_;
    float scaleWidth_, scaleHeight_;
    double deviceScaleX_ = 1, deviceScaleY_ = 1;
};

} // namespace tavrino::render
