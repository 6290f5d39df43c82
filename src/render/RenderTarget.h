#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrino::render {

// Colours are the classic 24-bit values 0x00BBGGRR (red in the low byte).
using Colour = std::int32_t;

constexpr Colour Rgb(int r, int g, int b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// DrawMode values: only the XOR pen and the copy pen are used by the renderers.
constexpr int DrawModeXorPen = 7;
constexpr int DrawModeCopyPen = 13;

// DrawStyle values.
constexpr int DrawStyleSolid = 0;
constexpr int DrawStyleDash = 1;
constexpr int DrawStyleDot = 2;

// FillStyle values: 0 solid fill of Circle, 1 transparent (the default).
constexpr int FillStyleSolid = 0;
constexpr int FillStyleTransparent = 1;

// Name of the music font: Print in this font goes through the glyph layer.
inline constexpr std::string_view MusicFontName = "Tavrino";

// What Line draws between its two corners. A glyph box is filled as the
// music glyphs' rectangles are, its edges smoothed as theirs (a piece of a
// bracket line shorter than the glyph's own, in line with it).
enum class LineShape { Line, Box, FilledBox, GlyphBox };

struct DevicePoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The properties of a drawing surface, read and written directly like the
// picture box and printer they stand for. Drawing calls read them at the moment
// of the call.
struct RenderState
{
    float CurrentX = 0;
    float CurrentY = 0;
    std::string FontName; // UTF-8; "" = the default text face
    float FontSize = 9;   // points
    bool FontBold = false;
    bool FontItalic = false;
    bool FontTransparent = true; // text draws no background box when true
    Colour ForeColor = 0;
    Colour BackColor = Rgb(255, 255, 255);
    int DrawWidth = 1; // pen width in device pixels (cosmetic)
    int DrawMode = DrawModeCopyPen;
    int DrawStyle = DrawStyleSolid;
    int FillStyle = FillStyleTransparent;
    Colour FillColor = 0;
    bool AutoRedraw = true;
};

// The one drawing surface of both page renderers: a screen canvas, a page image,
// the printer, or a recorder for tests. Coordinates are canvas units (pixels of
// the score canvas); font sizes are points, turned into canvas units by
// UnitsPerPoint (96/72 on the screen and page images, so the music font at size
// 24 has an em of 32 units).
class RenderTarget : public RenderState
{
public:
    virtual ~RenderTarget() = default;

    // Prints text with the top-left corner of its character cell at
    // (CurrentX, CurrentY) in the current font and ForeColor; afterwards CurrentX
    // has advanced by TextWidth(text) and CurrentY is unchanged. In the music
    // font every character goes through the glyph layer.
    virtual void Print(std::string_view utf8) = 0;

    // Print followed by a line break: the pen goes to x 0 of the next text line.
    void PrintLine(std::string_view utf8);

    // Line from (x1, y1) to (x2, y2) in colour (ForeColor when none), or the box
    // with those corners, outlined or filled. The pen ends at (x2, y2).
    virtual void Line(float x1, float y1, float x2, float y2, std::optional<Colour> colour = std::nullopt,
                      LineShape shape = LineShape::Line) = 0;

    // Circle or ellipse centred at (x, y). With aspect below 1 the radius is
    // horizontal and the vertical radius is radius x aspect; with aspect 1 or
    // more the radius is vertical and the horizontal one is radius / aspect.
    // Filled with FillColor when FillStyle is FillStyleSolid. The pen ends at the centre.
    virtual void Circle(float x, float y, float radius, std::optional<Colour> colour = std::nullopt,
                        float aspect = 1.0f) = 0;

    // Cubic Bezier curves through points given in device pixels (canvas units x
    // DeviceScaleX/Y): 1 + 3n points, in ForeColor with DrawWidth.
    virtual void PolyBezier(std::span<const DevicePoint> points) = 0;

    // Width and height of text in the current font, in canvas units.
    virtual double TextWidth(std::string_view utf8) const = 0;
    virtual double TextHeight(std::string_view utf8) const = 0;

    // Clears to BackColor and puts the pen at (0, 0).
    virtual void Cls() = 0;

    // Size of the drawing area in canvas units.
    virtual float ScaleWidth() const = 0;
    virtual float ScaleHeight() const = 0;

    // Device pixels per canvas unit (1 on the canvas and page images).
    virtual double DeviceScaleX() const { return 1.0; }
    virtual double DeviceScaleY() const { return 1.0; }

    double UnitsPerPoint() const { return unitsPerPoint_; }
    void SetUnitsPerPoint(double unitsPerPoint) { unitsPerPoint_ = unitsPerPoint; }

    // The current font's size in canvas units (the em of the music font).
    double FontSizeUnits() const { return FontSize * unitsPerPoint_; }

    bool IsMusicFont() const;

private:
    double unitsPerPoint_ = 96.0 / 72.0;
};

// True for the name of the music font ("Tavrino", in any letter case).
bool IsMusicFontName(std::string_view fontName);

// The one-character text of a symbol-table glyph code: the low 16 bits are the
// UTF-16 code unit (the table holds U+AC10 as -21488). repeat > 1 gives a run.
std::string GlyphString(std::int32_t glyphChar, int repeat = 1);

} // namespace tavrino::render
