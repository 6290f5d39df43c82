#pragma once

// How high the ink of a staff's content reaches, for what stands over it and
// must stay clear of it: an ending's bracket and number and the marks on
// their row (drawn by the page frame, before the notes), and the chord
// symbols above the staff. There is one answer: the page's symbols are drawn
// by their own drawing code on a target that measures instead of drawing
// (InkTarget), so that whatever the walk draws (heads, stems, flags, beams,
// a tuplet's number, the marks of a note, grace notes, texts, dynamics,
// fermatas, slurs) counts where it is drawn; the frame adds its headers.
// Whatever is raised over that ink rises by whole steps until it clears it
// with half a step of white (StepsToClear).

#include "model/Score.h"
#include "model/ScoreView.h"
#include "render/PageSymbols.h"
#include "render/RenderOptions.h"
#include "render/RenderTarget.h"
#include "render/TextFaces.h"

#include <QRectF>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tavrino::render {

// Where a text printed in the target's current font with the pen at (x, y)
// puts its ink, in canvas units; empty for a text without ink.
std::optional<QRectF> PrintInk(const RenderTarget &target, std::string_view utf8, double x, double y);

// A target that draws nothing and hands where each drawing call would put
// its ink to `Sink` (canvas units): texts and glyphs as PrintInk, lines,
// boxes, circles and curves by their extent and pen. It takes the scale,
// units per point, device scale and state of the target it stands for.
class InkTarget : public RenderTarget
{
public:
    explicit InkTarget(const RenderTarget &like);
    // One for a canvas of that size, in its default state, with that many
    // device pixels a canvas unit.
    InkTarget(float scaleWidth, float scaleHeight, double deviceScaleX = 1.0, double deviceScaleY = 1.0);

    std::function<void(const QRectF &)> Sink;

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

private:
    void Ink(const QRectF &box);
    // The face of the current font, made anew only when the font changes:
    // a measuring walk prints thousands of glyphs in a few fonts.
    const TextFace &Face() const;

    float scaleWidth_, scaleHeight_;
    double deviceScaleX_, deviceScaleY_;
    mutable std::optional<TextFace> face_;
    mutable RenderState faceState_;
};

// The ink over one staff on one line: boxes in canvas units.
class LineInk
{
public:
    void Add(const QRectF &box) { boxes_.push_back(box); }
    // Moves all of it down by dy.
    void Translate(double dy)
    {
        for (QRectF &box : boxes_)
            box.translate(0, dy);
    }
    // The highest ink between x0 and x1 (canvas y); +infinity for none.
    double Top(double x0, double x1) const;
    const std::vector<QRectF> &Boxes() const { return boxes_; }

private:
    std::vector<QRectF> boxes_;
};

// The whole steps something whose ink ends at `bottom` rises so that half
// a step of white stands between it and ink whose top is at `top`.
int16_t StepsToClear(double bottom, double top, double step);

// The most any of the boxes needs to rise (StepsToClear) over the ink under
// its own width; 0 where nothing reaches them.
int16_t RiseOver(std::span<const QRectF> boxes, const LineInk &under, double step);

// A chord symbol whose ink lies so stands above its staff, whose top line is
// at staffTopY: its middle above the staff's middle line. Only those rise.
bool ChordSymbolAboveStaff(const QRectF &ink, double staffTopY, double step);

// How far (canvas units) the frame has raised a chord symbol printed as
// `glyph` with the pen at (x, y) on staff `staff` of line `line`: the rise of
// its line's chord symbols (ScoreView::ChordSymbolRise), for one above the
// staff; 0 for any other.
double ChordSymbolLift(const model::ScoreView &view, const RenderTarget &target, int line, int staff,
                       int32_t glyph, double x, double y, double staffTopY);

// The ink of a page's symbols, line by line and staff by staff, drawn as the
// symbol walk draws them (WalkPageSymbols) on a target like `like`. A chord
// symbol above its staff is kept apart (it rises itself), as are the
// title-block texts (placed on the canvas, not on a staff) and the graphics
// that join their staff to another (they lie between the two by design);
// everything else an element draws counts on its own line (a slur's or
// tie's piece on the line it is drawn on), and only as far as it lies on the
// page.
class PageInk
{
public:
    PageInk(model::Score &score, model::ScoreView &view, RenderMode mode, const RenderTarget &like, int page,
            int lines, const RenderOptions &options);

    // Null outside the page's lines and the score's staves.
    LineInk *Content(int line, int staff);
    const std::vector<QRectF> &ChordSymbols(int line, int staff) const;
    const std::vector<QRectF> &Joining(int line, int staff) const;
    const std::vector<QRectF> &TitleTexts() const { return title_; }

private:
    struct Cell
    {
        LineInk Content;
        std::vector<QRectF> Chords;
        std::vector<QRectF> Joins;
    };
    Cell *At(int line, int staff);

    int lines_ = 0;
    int staves_ = 0;
    std::vector<Cell> cells_;
    std::vector<QRectF> title_;
};

} // namespace tavrino::render
