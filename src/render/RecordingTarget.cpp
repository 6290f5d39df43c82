/*
 * Records every drawing call instead of drawing it, so a page's output can be inspected or
 * compared as JSON. Each of Print, Line, Circle, PolyBezier and Cls appends one DrawCall holding
 * its arguments and a snapshot of the render state, then moves the pen the way a drawing target
 * would, so later calls see the same CurrentX and CurrentY. Text is measured through TextFace, the
 * same way PainterTarget measures it. ToJson turns the calls, in order, into an indented JSON
 * array.
 */
#include "render/RecordingTarget.h"

#include "render/TextFaces.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace tavrino::render {

const char *OpName(DrawCall::Op op)
{
    switch (op) {
    case DrawCall::Op::Print:
        return "Print";
    case DrawCall::Op::Line:
        return "Line";
    case DrawCall::Op::Circle:
        return "Circle";
    case DrawCall::Op::PolyBezier:
        return "PolyBezier";
    case DrawCall::Op::Cls:
        return "Cls";
    }
    // Reached only for a value outside the enumerators; the call is still written, with an empty
    // "op".
    return "";
}

RecordingTarget::RecordingTarget(float scaleWidth, float scaleHeight)
    : scaleWidth_(scaleWidth), scaleHeight_(scaleHeight)
{
}

// Stored as given, with no check and no transform: recorded coordinates stay in canvas units.
void RecordingTarget::SetScale(float scaleWidth, float scaleHeight)
{
    scaleWidth_ = scaleWidth;
    scaleHeight_ = scaleHeight;
}

void RecordingTarget::SetDeviceScale(double sx, double sy)
{
    deviceScaleX_ = sx;
    deviceScaleY_ = sy;
}

void RecordingTarget::Print(std::string_view utf8)
{
    DrawCall c;
    c.op = DrawCall::Op::Print;
    c.text = std::string(utf8);
    // Captured before the pen advances, so the recorded x and y are where the text starts.
    c.state = *this;
    // Measured with the same TextFace::For(*this, UnitsPerPoint()) call that TextWidth uses, so
    // the pen moves exactly as far as a later TextWidth of the same text reports.
    c.advance = TextWidth(utf8);
    CurrentX = static_cast<float>(CurrentX + c.advance);
    calls_.push_back(std::move(c));
}

void RecordingTarget::Line(float x1, float y1, float x2, float y2, std::optional<Colour> colour,
                           LineShape shape)
{
    DrawCall c;
    c.op = DrawCall::Op::Line;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.colour = colour.value_or(ForeColor);
    // Keeps apart a call that named ForeColor from one that passed no colour, since both store the
    // same colour value.
    c.colourGiven = colour.has_value();
    c.shape = shape;
    // The state is taken before CurrentX and CurrentY move to the line's end.
    c.state = *this;
    calls_.push_back(std::move(c));
    CurrentX = x2;
    CurrentY = y2;
}

void RecordingTarget::Circle(float x, float y, float radius, std::optional<Colour> colour, float aspect)
{
    DrawCall c;
    c.op = DrawCall::Op::Circle;
    c.x1 = x;
    c.y1 = y;
    c.radius = radius;
    c.aspect = aspect;
    c.colour = colour.value_or(ForeColor);
    c.colourGiven = colour.has_value();
    c.state = *this;
    calls_.push_back(std::move(c));
    CurrentX = x;
    CurrentY = y;
}

void RecordingTarget::PolyBezier(std::span<const DevicePoint> points)
{
    DrawCall c;
    c.op = DrawCall::Op::PolyBezier;
    c.points.assign(points.begin(), points.end());
    c.colour = ForeColor;
    c.state = *this;
    // Unlike the other calls, this one leaves the pen where it was.
    calls_.push_back(std::move(c));
}

double RecordingTarget::TextWidth(std::string_view utf8) const
{
    return TextFace::For(*this, UnitsPerPoint())
        .Width(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

double RecordingTarget::TextHeight(std::string_view) const
{
    return TextFace::For(*this, UnitsPerPoint()).Height();
}

void RecordingTarget::Cls()
{
    DrawCall c;
    c.op = DrawCall::Op::Cls;
    // The clear is recorded with the background colour it would fill; the pen then returns to the
    // corner.
    c.colour = BackColor;
    c.state = *this;
    calls_.push_back(std::move(c));
    CurrentX = 0;
    CurrentY = 0;
}

namespace {
QString Hex(Colour c)
{
    // Only the low 24 bits are written, as six zero-padded hex digits: 255 gives "#0000ff".
    return QStringLiteral("#%1").arg(static_cast<uint>(c) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

QJsonObject StateJson(const RenderState &s)
{
    // Holds the pen and the font and line settings; BackColor and FillColor are not written.
    QJsonObject o;
    o[QStringLiteral("x")] = s.CurrentX;
    o[QStringLiteral("y")] = s.CurrentY;
    o[QStringLiteral("font")] = QString::fromStdString(s.FontName);
    o[QStringLiteral("size")] = s.FontSize;
    o[QStringLiteral("bold")] = s.FontBold;
    o[QStringLiteral("italic")] = s.FontItalic;
    o[QStringLiteral("foreColor")] = Hex(s.ForeColor);
    o[QStringLiteral("drawWidth")] = s.DrawWidth;
    o[QStringLiteral("drawMode")] = s.DrawMode;
    o[QStringLiteral("drawStyle")] = s.DrawStyle;
    o[QStringLiteral("fillStyle")] = s.FillStyle;
    return o;
}
} // namespace

std::string RecordingTarget::ToJson() const
{
    QJsonArray calls;
    for (const DrawCall &c : calls_) {
        QJsonObject o;
        o[QStringLiteral("op")] = QLatin1String(OpName(c.op));
        switch (c.op) {
        case DrawCall::Op::Print: {
            const QString text = QString::fromStdString(c.text);
            o[QStringLiteral("text")] = text;
            // Music glyphs are easier to read as code points.
            QJsonArray codes;
            // Iterates UTF-16 units, so a character beyond the basic plane shows as two codes; 'A'
            // gives "U+0041" once upper-cased.
            for (QChar ch : text)
                codes.append(QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper());
            o[QStringLiteral("codes")] = codes;
            o[QStringLiteral("advance")] = c.advance;
            break;
        }
        case DrawCall::Op::Line:
            o[QStringLiteral("x1")] = c.x1;
            o[QStringLiteral("y1")] = c.y1;
            o[QStringLiteral("x2")] = c.x2;
            o[QStringLiteral("y2")] = c.y2;
            o[QStringLiteral("colour")] = Hex(c.colour);
            o[QStringLiteral("shape")] = c.shape == LineShape::Line        ? QStringLiteral("line")
                                         : c.shape == LineShape::Box       ? QStringLiteral("box")
                                         : c.shape == LineShape::FilledBox ? QStringLiteral("filledBox")
                                                                           : QStringLiteral("glyphBox");
            break;
        case DrawCall::Op::Circle:
            o[QStringLiteral("x")] = c.x1;
            o[QStringLiteral("y")] = c.y1;
            o[QStringLiteral("radius")] = c.radius;
            o[QStringLiteral("aspect")] = c.aspect;
            o[QStringLiteral("colour")] = Hex(c.colour);
            break;
        case DrawCall::Op::PolyBezier: {
            QJsonArray pts;
            for (const DevicePoint &p : c.points)
                pts.append(QJsonArray{p.x, p.y});
            o[QStringLiteral("points")] = pts;
            break;
        }
        case DrawCall::Op::Cls:
            o[QStringLiteral("colour")] = Hex(c.colour);
            break;
        }
        o[QStringLiteral("state")] = StateJson(c.state);
        calls.append(o);
    }
    // An empty recording gives an empty array, "[]".
    return QJsonDocument(calls).toJson(QJsonDocument::Indented).toStdString();
}

} // namespace tavrino::render
