#include "render/GraphicPainters.h"

#include "layout/PageFlow.h"
#include "layout/TieAnchors.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <cmath>

namespace tavrino::render {

using namespace model;

const char *const GraphicDataErrorText = "그래픽 데이터에 오류가 있습니다\r\n나중에 점검해보시기 바랍니다";
const char *const GraphicDataErrorTitle = "확인";

namespace {

int32_t Device(double v)
{
    return RoundTo<int32_t>(v);
}

// One curve painted four times: the end points stay, the control points'
// y moves by `thicken` device pixels in passes 2 to 4.
BezierPointArray PaintCurve(RenderTarget &target, float x1, float y1, float x2, float y2, double cy,
                            Colour colour, uint8_t width, float scaleX, float scaleY, double thicken)
{
    const double dx = double(x2) - x1;
    BezierPointArray p{};
    p[0] = {Device(double(x1) * scaleX), Device(double(y1) * scaleY)};
    p[1] = {Device((x1 + 0.1 * dx) * scaleX), Device(cy * scaleY)};
    p[2] = {Device((x1 + 0.9 * dx) * scaleX), Device(cy * scaleY)};
    p[3] = {Device(double(x2) * scaleX), Device(double(y2) * scaleY)};

    const int savedWidth = target.DrawWidth;
    target.ForeColor = colour;
    SetWhenDifferent(target.DrawWidth, int(width));
    const int32_t plain = Device(cy * scaleY);
    const int32_t moved = Device(cy * scaleY + thicken);
    const int32_t passes[4][2] = {{plain, plain}, {moved, moved}, {plain, moved}, {moved, plain}};
    for (const auto &pass : passes) {
        p[1].y = pass[0];
        p[2].y = pass[1];
        target.PolyBezier(p);
    }
    SetWhenDifferent(target.DrawWidth, savedWidth);
    return p;
}

// One edge of a hairpin's mouth around the point's height `centre`: the
// other anchor's height, pushed out to at least minMouth from the centre. A
// hairpin dragged straight across has both anchors at one height and would
// otherwise close into a single line.
float MouthEdge(float centre, float edge, float minMouth)
{
    if (std::fabs(edge - centre) >= minMouth)
        return edge;
    return edge < centre ? centre - minMouth : centre + minMouth;
}

// The stem of the note at a graphic's anchor: true for a stem down, nullopt
// without a note there or for a note without a stem.
std::optional<bool> StemDownAt(const Score &score, const ScoreView &view, const layout::GraphicAnchor &a)
{
    const ScoreMeasure *measure = ItemAt(score.MeasureData, a.Measure);
    if (!measure)
        return std::nullopt;
    const int32_t upper = UpperBound(score.ScoreData);
    int32_t i = measure->FirstElement;
    if (i < 1 || i > upper || score.ScoreData[std::size_t(i)].Measure != a.Measure)
        i = FindMeasureInsertIndex(score, a.Measure);
    while (i > 1 && i <= upper && score.ScoreData[std::size_t(i - 1)].Measure == a.Measure)
        --i;
    const double column = view.XUnit;
    const ScoreNote *nearest = nullptr;
    double distance = column;
    for (; i >= 1 && i <= upper; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure != a.Measure)
            break;
        if (e.Kind != kKindNote || e.Staff != a.Staff)
            continue;
        const ScoreNote *note = NoteOf(score, e);
        if (!note || !(IsNoteCode(note->Code) || IsGraceNoteCode(note->Code)))
            continue;
        const double d = std::fabs(double(note->X) * column - a.X);
        if (nearest ? d < distance : d <= distance) {
            nearest = note;
            distance = d;
        }
    }
    if (!nearest || nearest->Code == SymNoteWhole || nearest->Code == SymGraceWhole)
        return std::nullopt;
    // Grace notes have no stem-down form.
    return IsGraceNoteCode(nearest->Code) ? false : nearest->StemDown != 0;
}

// The side a tie of a chord curves to: up for a head of the chord's upper
// half, down for one of its lower half, by the head its first end (else its
// second) lies on. nullopt for a single note, the middle head of an odd
// count, or an end on no note: those curve as a single note's tie does.
std::optional<CurveSide> ChordTieSide(const Score &score, const ScoreView &view,
                                      const layout::GraphicAnchor &a1, const layout::GraphicAnchor &a2)
{
    std::optional<layout::AnchoredNote> on = layout::NoteAtAnchor(score, a1, view.XUnit);
    if (!on)
        on = layout::NoteAtAnchor(score, a2, view.XUnit);
    const ScoreElement *e = on ? ItemAt(score.ScoreData, on->Element) : nullptr;
    const ScoreNote *note = e ? NoteOf(score, *e) : nullptr;
    if (!note)
        return std::nullopt;
    // Heads above the tie's head (smaller steps lie higher) and below it.
    int above = 0, below = 0;
    auto count = [&](double step) {
        if (step < on->Step)
            ++above;
        else if (step > on->Step)
            ++below;
    };
    count(note->Y);
    for (int16_t pos : note->ChordY) {
        if (pos == kChordSlotEmpty)
            break;
        count(pos);
    }
    if (above == below)
        return std::nullopt;
    return above < below ? CurveSide::Above : CurveSide::Below;
}

// What a graphic draws next stands on its piece's line.
void OnPieceLine(PageWalk &walk, const layout::GraphicPiece &piece)
{
    if (walk.Watch)
        walk.Watch->Line = piece.Line;
}

void PaintHairpin(PageWalk &walk, bool crescendo, const layout::GraphicAnchor &a1,
                  const layout::GraphicAnchor &a2, const std::vector<layout::GraphicPiece> &pieces,
                  Colour colour, uint8_t width)
{
    const float minMouth = HairpinMinMouth(walk.View);
    if (pieces.size() == 1 && pieces[0].FromAnchor1 && pieces[0].ToAnchor2) {
        OnPieceLine(walk, pieces[0]);
        const layout::GraphicSegment &s = pieces[0].Segment;
        if (crescendo)
            DrawCrescendo(walk.Target, s.X1, s.Y1, s.X2, s.Y2, colour, width, minMouth);
        else
            DrawDecrescendo(walk.Target, s.X1, s.Y1, s.X2, s.Y2, colour, width, minMouth);
        return;
    }
    // The hairpin's point stands at anchor 1's height (crescendo) or anchor
    // 2's; the other anchor's height gives the mouth. Every piece starts at
    // anchor 1's height on its line.
    const float rise = (a2.Y - a1.Y) * walk.View.StepHeight;
    const float mouth = MouthEdge(0.0f, crescendo ? rise : -rise, minMouth);
    for (const layout::GraphicPiece &piece : pieces) {
        OnPieceLine(walk, piece);
        const layout::GraphicSegment &s = piece.Segment;
        DrawHairpinPiece(walk.Target, crescendo, s.X1, s.X2, crescendo ? s.Y1 : s.Y1 + rise, mouth,
                         piece.From, piece.To, colour, width);
    }
}

} // namespace

double CurveBow(double a)
{
    if (a < 10)
        return a * 5 / 60;
    if (a < 60)
        return a * 5 / 60 + 5;
    return 15;
}

BezierPointArray DrawCurve(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour,
                           uint8_t width, float scaleX, float scaleY, CurveSide side)
{
    const double h = CurveBow(std::fabs(double(x1) - x2));
    if (side == CurveSide::Below)
        return PaintCurve(target, x1, y1, x2, y2, std::max(y1, y2) + h, colour, width, scaleX, scaleY,
                          -double(scaleY));
    return PaintCurve(target, x1, y1, x2, y2, std::min(y1, y2) - h, colour, width, scaleX, scaleY,
                      double(scaleY));
}

BezierPointArray DrawTie(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour,
                         uint8_t width, float scaleX, float scaleY)
{
    return DrawCurve(target, x1, y1, x2, y2, colour, width, scaleX, scaleY, CurveSide::Below);
}

BezierPointArray DrawSlur(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour,
                          uint8_t width, float scaleX, float scaleY)
{
    return DrawCurve(target, x1, y1, x2, y2, colour, width, scaleX, scaleY, CurveSide::Above);
}

CurveSide GraphicCurveSide(const Score &score, const ScoreView &view, int code,
                           const layout::GraphicAnchor &anchor1, const layout::GraphicAnchor &anchor2)
{
    if (code == SymTie)
        if (const std::optional<CurveSide> side = ChordTieSide(score, view, anchor1, anchor2))
            return *side;
    const std::optional<bool> down1 = StemDownAt(score, view, anchor1);
    const std::optional<bool> down2 = StemDownAt(score, view, anchor2);
    if (down1 && down2 && *down1 == *down2)
        return *down1 ? CurveSide::Above : CurveSide::Below;
    return code == SymTie ? CurveSide::Below : CurveSide::Above;
}

void DrawCrescendo(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour, uint8_t width,
                   float minMouth)
{
    const float mouth = MouthEdge(y1, y2, minMouth);
    const int savedWidth = target.DrawWidth;
    SetWhenDifferent(target.DrawWidth, int(width));
    target.Line(x1, y1, x2, mouth, colour);
    target.Line(x1, y1, x2, 2 * y1 - mouth, colour);
    SetWhenDifferent(target.DrawWidth, savedWidth);
}

void DrawDecrescendo(RenderTarget &target, float x1, float y1, float x2, float y2, Colour colour,
                     uint8_t width, float minMouth)
{
    const float mouth = MouthEdge(y2, y1, minMouth);
    const int savedWidth = target.DrawWidth;
    SetWhenDifferent(target.DrawWidth, int(width));
    target.Line(x1, mouth, x2, y2, colour);
    target.Line(x1, 2 * y2 - mouth, x2, y2, colour);
    SetWhenDifferent(target.DrawWidth, savedWidth);
}

float HairpinMinMouth(const model::ScoreView &view)
{
    return float(view.StepHeight);
}

void DrawHairpinPiece(RenderTarget &target, bool crescendo, float x1, float x2, float centre, float mouth,
                      double from, double to, Colour colour, uint8_t width)
{
    auto opening = [&](double at) { return static_cast<float>(mouth * (crescendo ? at : 1.0 - at)); };
    const float open1 = opening(from);
    const float open2 = opening(to);
    const int savedWidth = target.DrawWidth;
    SetWhenDifferent(target.DrawWidth, int(width));
    target.Line(x1, centre + open1, x2, centre + open2, colour);
    target.Line(x1, centre - open1, x2, centre - open2, colour);
    SetWhenDifferent(target.DrawWidth, savedWidth);
}

void DrawLineShape(RenderTarget &target, int code, float x1, float y1, float x2, float y2, Colour colour,
                   uint8_t width)
{
    const int savedWidth = target.DrawWidth;
    SetWhenDifferent(target.DrawWidth, int(width));
    const float r = std::max(std::fabs(x2 - x1), 1.0f);
    const float e = std::fabs(y2 - y1);
    const int savedFill = target.FillStyle;
    SetWhenDifferent(target.FillStyle, FillStyleTransparent);
    switch (code) {
    case SymLine: {
        const int savedStyle = target.DrawStyle;
        SetWhenDifferent(target.DrawStyle, DrawStyleDot);
        target.Line(x1, y1, x2, y2, colour);
        SetWhenDifferent(target.DrawStyle, savedStyle);
        break;
    }
    case SymCircle:
        target.Circle(x1, y1, r, colour, e / r);
        break;
    case SymSolidLine:
        target.Line(x1, y1, x2, y2, colour);
        break;
    default:
        break;
    }
    SetWhenDifferent(target.FillStyle, savedFill);
    SetWhenDifferent(target.DrawWidth, savedWidth);
}

void DrawGraphicElement(PageWalk &walk, const ScoreElement &element)
{
    const ScoreGraphic *record = ItemAt(walk.Score.GraphicData, element.GraphicIndex);
    if (!record)
        return;
    // The geometry may reorder the anchors it is given: it gets a copy.
    const ScoreGraphic g = *record;
    layout::GraphicAnchor a1{g.Staff1, g.Measure1, g.X1, g.Y1};
    layout::GraphicAnchor a2{g.Staff2, g.Measure2, g.X2, g.Y2};
    layout::GraphicSegment s1, s2;
    layout::CalcGraphicSegments(layout::kGraphicWriteBack, walk.Score, walk.View, walk.Page, a1, a2, s1, s2);
    // An ellipse stands around its first anchor; the other graphics have a
    // piece on every line they pass through.
    std::vector<layout::GraphicPiece> pieces;
    if (g.Code != SymCircle)
        pieces = layout::CalcGraphicPieces(walk.Score, walk.View, walk.Page, a1, a2, g.Code == SymTie);

    Colour colour = g.Param1;
    if (walk.ShownMark(element) > 0)
        colour = SelectedColor;

    // Nothing placed: painting the empty segment would only leave a mark at
    // the origin. The window shows the message after the paint.
    if (g.Code == SymCircle ? (s1.X1 == 0 && s1.X2 == 0) : pieces.empty()) {
        walk.Window.PendingRenderMessages.push_back({GraphicDataErrorText, GraphicDataErrorTitle});
        return;
    }

    const int mode = int(walk.Mode);
    const int extra = g.Code == SymCircle ? 2 * mode : mode;
    const uint8_t width = Saturate<uint8_t>(int64_t(g.Param2) + extra);
    switch (g.Code) {
    case SymSlur:
    case SymTie: {
        const CurveSide side = GraphicCurveSide(walk.Score, walk.View, g.Code, a1, a2);
        for (const layout::GraphicPiece &piece : pieces) {
            OnPieceLine(walk, piece);
            const layout::GraphicSegment &s = piece.Segment;
            DrawCurve(walk.Target, s.X1, s.Y1, s.X2, s.Y2, colour, width, walk.DeviceScaleX,
                      walk.DeviceScaleY, side);
        }
        break;
    }
    case SymCrescendo:
    case SymDecrescendo:
        PaintHairpin(walk, g.Code == SymCrescendo, a1, a2, pieces, colour, width);
        break;
    case SymLine:
    case SymSolidLine:
        for (const layout::GraphicPiece &piece : pieces) {
            OnPieceLine(walk, piece);
            const layout::GraphicSegment &s = piece.Segment;
            DrawLineShape(walk.Target, g.Code, s.X1, s.Y1, s.X2, s.Y2, colour, width);
        }
        break;
    case SymCircle:
        DrawLineShape(walk.Target, g.Code, s1.X1, s1.Y1, s1.X2, s1.Y2, colour, width);
        break;
    default:
        break;
    }
}

} // namespace tavrino::render
