/*
 * Measures where a page's symbols would put ink by running the symbol walk on a target that
 * records boxes instead of drawing, then sorts that ink by line and staff. InkTarget turns each
 * drawing call into a canvas-unit box and hands it to Sink. PageInk's Sink asks PageInkWatch which
 * element is drawing and files the box as title text, a chord symbol above its staff, a joining
 * graphic, or staff content. StepsToClear and RiseOver turn content tops into whole-step rises,
 * and ChordSymbolLift reads a stored rise back for one printed chord symbol.
 */
#include "render/ContentInk.h"

#include "model/SymbolCodes.h"
#include "render/PageExtent.h"
#include "render/TextFaces.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrino::render {

using namespace model;

std::optional<QRectF> PrintInk(const RenderTarget &target, std::string_view utf8, double x, double y)
{
    // The face's ink is relative to the pen, so it is moved to (x, y) afterwards.
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    std::optional<QRectF> ink = TextFace::For(target, target.UnitsPerPoint()).Ink(text);
    if (ink)
        ink->translate(x, y);
    return ink;
}

InkTarget::InkTarget(const RenderTarget &like)
    : scaleWidth_(like.ScaleWidth()), scaleHeight_(like.ScaleHeight()), deviceScaleX_(like.DeviceScaleX()),
      deviceScaleY_(like.DeviceScaleY())
{
    // Copies only the RenderState part of `like` (font, pen, position); units per point are then
    // set explicitly.
    static_cast<RenderState &>(*this) = like;
    SetUnitsPerPoint(like.UnitsPerPoint());
}

InkTarget::InkTarget(float scaleWidth, float scaleHeight, double deviceScaleX, double deviceScaleY)
    : scaleWidth_(scaleWidth), scaleHeight_(scaleHeight), deviceScaleX_(deviceScaleX),
      deviceScaleY_(deviceScaleY)
{
}

// Without a Sink, boxes are dropped.
void InkTarget::Ink(const QRectF &box)
{
    if (Sink)
        Sink(box);
}

const TextFace &InkTarget::Face() const
{
    // The cache is rebuilt only when there is no face yet or the font's name, size, bold or italic
    // differ from the state it was made for.
    if (!face_ || faceState_.FontName != FontName || faceState_.FontSize != FontSize ||
        faceState_.FontBold != FontBold || faceState_.FontItalic != FontItalic) {
        face_ = TextFace::For(*this, UnitsPerPoint());
        faceState_ = *this;
    }
    return *face_;
}

void InkTarget::Print(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (std::optional<QRectF> ink = Face().Ink(text)) {
        ink->translate(CurrentX, CurrentY);
        Ink(*ink);
    }
    // The pen advances by the text's width even when the text has no ink, such as a space, so
    // later prints land where a real target would put them.
    CurrentX = static_cast<float>(CurrentX + Face().Width(text));
}

void InkTarget::Line(float x1, float y1, float x2, float y2, std::optional<Colour>, LineShape)
{
    // The pen's width is in device pixels, half of it each side.
    const double hx = 0.5 * DrawWidth / (deviceScaleX_ > 0 ? deviceScaleX_ : 1.0);
    // DrawWidth is in device pixels, so it is divided by the device scale; for example, a pen 2
    // wide at scale 2 adds 0.5 canvas units each side. A scale of 0 or below counts as 1.
    const double hy = 0.5 * DrawWidth / (deviceScaleY_ > 0 ? deviceScaleY_ : 1.0);
    Ink(QRectF(QPointF(std::min(x1, x2) - hx, std::min(y1, y2) - hy),
               QPointF(std::max(x1, x2) + hx, std::max(y1, y2) + hy)));
    // Colour and shape do not change the box; the pen ends at the line's far end, as on a drawing
    // target.
    CurrentX = x2;
    CurrentY = y2;
}

void InkTarget::Circle(float x, float y, float radius, std::optional<Colour>, float aspect)
{
    double rx = radius, ry = radius;
    // An aspect below 1 flattens the height (radius 10, aspect 0.5: ry 5, rx 10); any other
    // positive aspect narrows the width (aspect 2: rx 5, ry 10). The box adds no pen width.
    if (aspect < 1.0f)
        ry = radius * aspect;
    else if (aspect > 0.0f)
        rx = radius / aspect;
    Ink(QRectF(QPointF(x - rx, y - ry), QPointF(x + rx, y + ry)));
    CurrentX = x;
    CurrentY = y;
}

void InkTarget::PolyBezier(std::span<const DevicePoint> points)
{
    // A cubic segment needs four points; fewer yield no ink.
    if (points.size() < 4)
        return;
    // The points are in device pixels and are divided by the device scale into canvas units.
    const double sx = deviceScaleX_ > 0 ? deviceScaleX_ : 1.0;
    const double sy = deviceScaleY_ > 0 ? deviceScaleY_ : 1.0;
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    // The curves pass through the extremes their control points only pull
    // towards: followed closely enough for a pen's width.
    constexpr int kSamples = 24;
    // Each later segment starts on the previous segment's last point, so segments step by 3;
    // trailing points that do not make a full segment are ignored.
    for (std::size_t i = 0; i + 3 < points.size(); i += 3) {
        const DevicePoint *p = &points[i];
        for (int k = 0; k <= kSamples; ++k) {
            const double t = double(k) / kSamples, u = 1.0 - t;
            // Bernstein weights of a cubic at t; 25 samples per segment (t = 0, 1/24, ..., 1).
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            const double x = (a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x) / sx;
            const double y = (a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y) / sy;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const double hx = 0.5 * DrawWidth / sx, hy = 0.5 * DrawWidth / sy;
    Ink(QRectF(QPointF(left - hx, top - hy), QPointF(right + hx, bottom + hy)));
}

double InkTarget::TextWidth(std::string_view utf8) const
{
    return Face().Width(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

double InkTarget::TextHeight(std::string_view) const
{
    return Face().Height();
}

// Nothing is drawn, so clearing only sends the pen home.
void InkTarget::Cls()
{
    CurrentX = 0;
    CurrentY = 0;
}

double LineInk::Top(double x0, double x1) const
{
    double top = std::numeric_limits<double>::infinity();
    for (const QRectF &box : boxes_)
        if (box.right() >= x0 && box.left() <= x1)
            top = std::min(top, box.top());
    return top;
}

int16_t StepsToClear(double bottom, double top, double step)
{
    // A zero, negative or NaN step never rises.
    if (!(step > 0.0))
        return 0;
    // Canvas y grows downward. For bottom 100, top 95 and step 4, reach is 5 + 2 = 7, giving
    // ceil(7/4) = 2 steps. Ink at least half a step below gives 0, and so does no ink at all (top
    // is +infinity).
    const double reach = bottom - top + 0.5 * step;
    if (!(reach > 0.0))
        return 0;
    return static_cast<int16_t>(
        std::min(std::ceil(reach / step), double(std::numeric_limits<int16_t>::max())));
}

int16_t RiseOver(std::span<const QRectF> boxes, const LineInk &under, double step)
{
    int16_t rise = 0;
    for (const QRectF &box : boxes)
        rise = std::max(rise, StepsToClear(box.bottom(), under.Top(box.left(), box.right()), step));
    return rise;
}

bool ChordSymbolAboveStaff(const QRectF &ink, double staffTopY, double step)
{
    // Four steps below the top line is the staff's middle line.
    return ink.center().y() < staffTopY + 4.0 * step;
}

double ChordSymbolLift(const ScoreView &view, const RenderTarget &target, int line, int staff, int32_t glyph,
                       double x, double y, double staffTopY)
{
    const int16_t *rise = view.ChordSymbolRise.Cell(line, staff);
    // A line and staff without a cell, or with no positive rise, is not lifted.
    if (!rise || *rise <= 0)
        return 0.0;
    const std::optional<QRectF> ink = PrintInk(target, GlyphString(glyph), x, y);
    if (!ink || !ChordSymbolAboveStaff(*ink, staffTopY, view.StepHeight))
        return 0.0;
    // The lift is the rise in steps times the step height; for example, rise 3 at StepHeight 5 is
    // 15 canvas units.
    return *rise * double(view.StepHeight);
}

namespace {

// Hands the ink of each element the walk draws to its staff's line.
class PageInkWatch : public ElementWatch
{
public:
    explicit PageInkWatch(const Score &score) : score_(score) {}

    void Drawing(const ScoreElement &element) override
    {
        element_ = &element;
        const ScoreText *text =
            element.Kind == kKindText ? ItemAt(score_.StringData, element.TextIndex) : nullptr;
        const ScoreSymbol *symbol =
            element.Kind == kKindSymbol ? ItemAt(score_.SymbolData, element.SymbolIndex) : nullptr;
        const ScoreGraphic *graphic =
            element.Kind == kKindGraphic ? ItemAt(score_.GraphicData, element.GraphicIndex) : nullptr;
        // Flags are reset for every element, so a box is always filed by the element currently
        // drawing it.
        title_ = text && text->Kind == -1;
        chord_ = symbol && symbol->Code == SymChord;
        // A graphic joins staves only when both of its staves are set and they differ.
        joins_ =
            graphic && graphic->Staff1 >= 1 && graphic->Staff2 >= 1 && graphic->Staff1 != graphic->Staff2;
    }

    const ScoreElement *element_ = nullptr;
    bool title_ = false;
    bool chord_ = false;
    bool joins_ = false;

private:
    const Score &score_;
};

} // namespace

PageInk::PageInk(Score &score, ScoreView &view, RenderMode mode, const RenderTarget &like, int page,
                 int lines, const RenderOptions &options)
    : lines_(std::max(lines, 0)),
      staves_(std::clamp<int>(std::min<int>(score.StaffDataCount, UpperBound(score.StaffData)), 0,
                              kStaffYSlots - 1))
{
    // Cells are line-major: one row of staves_ cells per line.
    cells_.resize(std::size_t(lines_) * std::size_t(staves_));
    const double step = view.StepHeight;
    auto staffTop = [&](int line, int staff) {
        const float *band = view.LineStaffY.Cell(line, staff);
        // Where the view has no band for a line and staff, the top counts as 0.
        return band ? *band + double(score.StaffData[std::size_t(staff)].SpaceAbove) * step : 0.0;
    };
    PageInkWatch watch(score);
    InkTarget target(like);
    // What lies beyond the page and its margin is never drawn (PageExtentY),
    // and is not measured either, however far off it a stored position lies.
    const Extent onPage = PageExtentY(like, view);
    target.Sink = [&](const QRectF &drawn) {
        const ScoreElement *e = watch.element_;
        if (!e)
            return;
        // Title texts are kept before the staff check, so they are collected whatever staff the
        // element has.
        if (watch.title_) {
            title_.push_back(drawn);
            return;
        }
        const int staff = e->Staff;
        if (staff < 1 || staff > staves_ || lines_ < 1)
            return;
        // Only the vertical extent is clipped to the page; a box wholly off the page is dropped.
        const double top = std::max(drawn.top(), onPage.Low), bottom = std::min(drawn.bottom(), onPage.High);
        if (!(top <= bottom))
            return;
        const QRectF box(QPointF(drawn.left(), top), QPointF(drawn.right(), bottom));
        // The line of the element that draws it (of a graphic's piece);
        // where the walk names none, the line whose staff stands nearest.
        int line = watch.Line;
        if (line < 1 || line > lines_) {
            line = 1;
            double nearest = std::numeric_limits<double>::infinity();
            for (int l = 1; l <= lines_; ++l) {
                // The nearest line is the one whose staff's middle line lies closest to the box's
                // centre; ties go to the lowest line.
                const double d = std::abs(box.center().y() - (staffTop(l, staff) + 4.0 * step));
                if (d < nearest) {
                    nearest = d;
                    line = l;
                }
            }
        }
        Cell &cell = *At(line, staff);
        // The chord test uses the clipped box.
        if (watch.chord_ && ChordSymbolAboveStaff(box, staffTop(line, staff), step))
            cell.Chords.push_back(box);
        else if (watch.joins_)
            cell.Joins.push_back(box);
        else
            cell.Content.Add(box);
    };
    // The Sink captures locals by reference, so all ink is collected here, during construction.
    WalkPageSymbols(mode, target, page, score, view, options, watch);
}

PageInk::Cell *PageInk::At(int line, int staff)
{
    if (line < 1 || line > lines_ || staff < 1 || staff > staves_)
        return nullptr;
    // Line and staff are 1-based.
    return &cells_[std::size_t(line - 1) * std::size_t(staves_) + std::size_t(staff - 1)];
}

LineInk *PageInk::Content(int line, int staff)
{
    Cell *cell = At(line, staff);
    return cell ? &cell->Content : nullptr;
}

const std::vector<QRectF> &PageInk::ChordSymbols(int line, int staff) const
{
    // A shared empty vector lets out-of-range queries still return a valid reference.
    static const std::vector<QRectF> none;
    if (line < 1 || line > lines_ || staff < 1 || staff > staves_)
        return none;
    return cells_[std::size_t(line - 1) * std::size_t(staves_) + std::size_t(staff - 1)].Chords;
}

const std::vector<QRectF> &PageInk::Joining(int line, int staff) const
{
    static const std::vector<QRectF> none;
    if (line < 1 || line > lines_ || staff < 1 || staff > staves_)
        return none;
    return cells_[std::size_t(line - 1) * std::size_t(staves_) + std::size_t(staff - 1)].Joins;
}

} // namespace tavrino::render
