#include "render/BarLines.h"

#include "layout/MeasureStart.h"
#include "layout/PageFlow.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/ChordSymbolPlace.h"
#include "render/ContentInk.h"
#include "render/MusicGlyphs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrino::render {

namespace frame {

std::string GlyphText(int code, int repeat)
{
    if (!model::IsSymbolTableCode(code) || repeat <= 0)
        return {};
    // A damaged width must not build a text of millions of glyphs; no canvas
    // shows more columns than this.
    repeat = std::min(repeat, kMaxGlyphRun);
    const int32_t glyph = model::SymbolTable(code).GlyphChar;
    if (glyph == 0)
        return {};
    return render::GlyphString(glyph, repeat);
}

void PrintGlyph(render::RenderTarget &target, int code, double x, double y, int repeat)
{
    target.CurrentX = static_cast<float>(x);
    target.CurrentY = static_cast<float>(y);
    const std::string text = GlyphText(code, repeat);
    if (!text.empty())
        target.Print(text);
}

void PrintText(render::RenderTarget &target, std::string_view text, double x, double y)
{
    target.CurrentX = static_cast<float>(x);
    target.CurrentY = static_cast<float>(y);
    if (!text.empty())
        target.Print(text);
}

int GlyphOffsetX(int code)
{
    return model::IsSymbolTableCode(code) ? model::SymbolTable(code).OffsetX : 0;
}

int GlyphOffsetY(int code)
{
    return model::IsSymbolTableCode(code) ? model::SymbolTable(code).OffsetY : 0;
}

} // namespace frame

namespace {

using namespace model;
using namespace layout;
using frame::GlyphOffsetX;
using frame::GlyphOffsetY;
using frame::PrintGlyph;
using frame::PrintText;

// Number of bracket-line glyphs over a measure: its width with the fraction
// dropped; a width that is not a sensible count draws no line.
int BracketCount(double width)
{
    if (!std::isfinite(width) || width < 1.0 || width > std::numeric_limits<int16_t>::max())
        return 0;
    return static_cast<int>(std::trunc(width));
}

bool HasEnding(const ScoreMeasure &m)
{
    return HasFirstEnding(m) || m.BarType == kMarkSecondEnding || m.SecondBarType == kMarkSecondEnding;
}

// The rows of an ending's number (with its hook) and of its bracket line,
// at their own height just above a staff whose top line stands at staffTopY.
double EndingNumberRow(double staffTopY, double step)
{
    return staffTopY + GlyphOffsetY(VoltaGlyphs[0]) - 11.0 * step;
}

double EndingLineRow(double staffTopY, double step)
{
    return staffTopY + GlyphOffsetY(VoltaGlyphs[1]) - 15.0 * step;
}

// Marks that a line end draws no bar line for in their own row; the line
// still closes with a plain bar there.
bool DrawsNothing(int code)
{
    return (code >= 14 && code <= 17) || code == 21 || code >= 25;
}

class MarkPass
{
public:
    MarkPass(const Score &score, const ScoreView &view, render::RenderTarget &target,
             const MeasureMarkValues &v, const ScoreMeasure &measure)
        : score_(score), view_(view), t_(target), v_(v), m_(measure)
    {
        U = view.XUnit;
        S = view.StepHeight;
        W = layout::DrawnMeasureWidth(score, view, v.MeasureIndex);
        StaffGlyphWidth = GlyphWidth(SymStaffLines);
        // Where the notes of the measure are placed from, the bar lines
        // stand: its left edge and its drawn width, and the line's end.
        const layout::LineOfMeasures line(score, view, v.Page, v.LineFirstMeasure);
        MeasureStartX = line.LeftX(v.MeasureIndex);
        MeasureEndX = MeasureStartX + W * U;
        LineEndX = layout::LineRightX(score, view, v.LineFirstMeasure, v.LineLastMeasure);
        BarRowY = v.StaffTopY + GlyphOffsetY(SymStaffLines);
        EndingNumberY = EndingNumberRow(v.StaffTopY, S);
        LowerMarkY = v.StaffTopY + GlyphOffsetY(VoltaGlyphs[0]) + 2.0 * S;
        // An ending stands raised where the notes under it reach its rows.
        VoltaNumberY = EndingNumberY - v.EndingRise * S;
        VoltaLineY = EndingLineRow(v.StaffTopY, S) - v.EndingRise * S;
    }

    void Run()
    {
        const bool lineEnd = v_.MeasureIndex == v_.LineLastMeasure;
        const int first = m_.BarType;
        const int second = m_.SecondBarType;
        if (lineEnd) {
            if (first < 10)
                PlainLineEnd();
            else
                LineEndFirst(first);
            if (second >= 10)
                LineEndSecond(second);
        } else {
            if (first >= 10)
                InsideFirst(first);
            InnerBarLine();
            if (second >= 10)
                InsideSecond(second);
        }
    }

private:
    // The width the target gives a code's glyph.
    double GlyphWidth(int code) const
    {
        const int32_t glyph = SymbolTable(code).GlyphChar;
        return glyph ? t_.TextWidth(render::GlyphString(glyph)) : 0.0;
    }

    bool LastOfScore() const { return v_.MeasureIndex == score_.MeasureCount; }

    // Where the ink of a code's glyph ends, right of its print position.
    double InkRight(int code) const
    {
        const auto box = MusicGlyphs::Instance().InkBox(char16_t(SymbolTable(code).GlyphChar));
        return box ? box->right() * t_.FontSizeUnits() / MusicGlyphs::DesignEm : 0.0;
    }

    // The next measure of the line opens with a key-change header on this
    // staff (clef, key and time signature over its start).
    bool NextDrawsHeader() const
    {
        return v_.MeasureIndex < v_.LineLastMeasure && ChangesKey(score_, v_.StaffIndex, v_.MeasureIndex + 1);
    }

    // A mark printed at x before the measure's bar line inside a line: where
    // a key-change header follows, it ends by the bar line, clear of it.
    double ClearOfNextHeader(int code, double x) const
    {
        return NextDrawsHeader() ? std::min(x, MeasureEndX - GlyphWidth(code)) : x;
    }

    // Where the measure's start-repeat sign stands: `plain` columns from
    // `start`, its left edge, or after a key-change header inside the line.
    double StartRepeatX(double start, double plain) const
    {
        const bool inside = v_.MeasureIndex != v_.LineFirstMeasure;
        return start + layout::StartRepeatColumn(score_, v_.MeasureIndex, inside, plain) * U;
    }

    void Connectors(int code, double x)
    {
        if (v_.StaffIndex >= score_.StaffDataCount)
            return;
        for (int k = 1; k <= v_.ConnectorCount; ++k)
            PrintGlyph(t_, code, x, BarRowY + 8.0 * S * k);
    }

    int ClosingCode() const { return LastOfScore() ? SymBarLine : SymStaffStartLine; }

    // The final bar is printed its own offset left of the line end, so that
    // its thick stroke ends where the staff does, on paper as on the screen.
    double FinalBarX() const { return LineEndX + GlyphOffsetX(SymBarLine); }

    // The bar that closes the line, joined to the staff below as every bar
    // line of the system is, whatever mark stands over it.
    void ClosingBar()
    {
        const double x = LastOfScore() ? FinalBarX() : LineEndX;
        PrintGlyph(t_, ClosingCode(), x, BarRowY);
        Connectors(ClosingCode(), x);
    }

    void PlainLineEnd()
    {
        PrintGlyph(t_, SymStaffStartLine, LineEndX, BarRowY);
        Connectors(SymStaffStartLine, LineEndX);
        if (LastOfScore()) {
            PrintGlyph(t_, SymBarLine, FinalBarX(), BarRowY);
            Connectors(SymBarLine, FinalBarX());
        }
    }

    // The bracket line of a second ending from x: over the measure's whole
    // columns inside a line; on the last measure of a line, which runs on to
    // the line's end, as far as that end.
    void BracketLine(double x, bool toLineEnd, bool toBarLine = false)
    {
        if (!toLineEnd && !toBarLine) {
            EndingPiece(frame::GlyphText(VoltaGlyphs[1], BracketCount(W)), x, VoltaLineY);
            return;
        }
        BracketLineTo(x, toLineEnd ? LineEndX : MeasureEndX);
    }

    // The bracket line from x to end as one line, however wide: whole pieces,
    // then where a fraction of a piece is left, that much more of the line in
    // the pieces' own rows, so that the line of a first ending goes on
    // unbroken from measure to measure and no piece lies over another.
    void BracketLineTo(double x, double end)
    {
        const double piece = GlyphWidth(VoltaGlyphs[1]);
        if (!(piece > 0.0) || !(end > x))
            return;
        // What is left of a span that rounding kept short of whole pieces.
        constexpr double kLeftOver = 1e-6;
        const int whole = BracketCount((end - x) / piece + kLeftOver);
        if (whole > 0)
            EndingPiece(frame::GlyphText(VoltaGlyphs[1], whole), x, VoltaLineY);
        const double from = x + whole * piece;
        if (end - from <= kLeftOver)
            return;
        const std::optional<QRectF> ink = PrintInk(t_, frame::GlyphText(VoltaGlyphs[1]), from, VoltaLineY);
        if (!ink)
            return;
        // The piece's ink starts where it is printed, as the whole pieces' do.
        const QRectF rest(QPointF(ink->left(), ink->top()), QPointF(ink->left() + end - from, ink->bottom()));
        if (v_.EndingInk)
            v_.EndingInk->push_back(rest);
        t_.Line(float(rest.left()), float(rest.top()), float(rest.right()), float(rest.bottom()),
                std::nullopt, render::LineShape::GlyphBox);
    }

    // Prints a piece of an ending (its hook, bracket line or number) with
    // the pen at (x, y), noting its ink where the frame asks for it. The
    // number hangs from the bracket down among the notes' heights: it is
    // noted half a step deeper than it prints, so that it keeps a whole step
    // of white over a note under it and reads as the bracket's, not as a
    // mark of the note; and the white of two chord names wider on each
    // side, so that the ending rises over a name that would stand beside
    // its number on their row rather than touch it.
    void EndingPiece(const std::string &text, double x, double y, bool number = false)
    {
        if (v_.EndingInk)
            if (std::optional<QRectF> ink = PrintInk(t_, text, x, y)) {
                if (number) {
                    ink->setBottom(ink->bottom() + 0.5 * S);
                    ink->adjust(-kNameWhiteSteps * S, 0.0, kNameWhiteSteps * S, 0.0);
                }
                v_.EndingInk->push_back(*ink);
            }
        PrintText(t_, text, x, y);
    }

    // Prints a mark on the endings' row at x: raised by whole steps until it
    // clears the ink under it (the staff's content, its chord symbols and
    // endings), wherever in the measure it stands.
    void RowMark(int code, double x)
    {
        const std::string text = frame::GlyphText(code);
        double y = EndingNumberY;
        if (const std::optional<QRectF> ink = PrintInk(t_, text, x, y)) {
            const double rise =
                v_.Under ? StepsToClear(ink->bottom(), v_.Under->Top(ink->left(), ink->right()), S) * S : 0.0;
            y -= rise;
            if (v_.RowInk)
                v_.RowInk->push_back(ink->translated(0, -rise));
        }
        PrintText(t_, text, x, y);
    }

    // Where an ending's hook must stand to clear the end-repeat sign (and
    // its connector pieces) that closes the measure before on the line: a
    // small gap right of its thick stroke; 0 when no such sign stands there.
    double ClearOfEndRepeatBefore(int measure, double startX) const
    {
        if (measure <= v_.LineFirstMeasure || !ClosesWithEndRepeat(ItemAt(score_.MeasureData, measure - 1)))
            return 0.0;
        constexpr double kGap = 2.0; // in the glyph layer's units
        return startX - layout::kEndRepeatBeforeBar * U + InkRight(SymRepeatBarA) +
               kGap * t_.FontSizeUnits() / MusicGlyphs::DesignEm;
    }

    // The end-repeat sign closing at endX. At a line's end its thick stroke
    // ends the staff where a final bar's does. Its connector pieces (a thin
    // and a thick stroke) stand under its own strokes, so the system's
    // repeat bar is one line from staff to staff.
    void EndRepeatAt(double endX, bool withConnectors, bool lineEnd)
    {
        const double x = lineEnd ? FinalBarX() + InkRight(SymBarLine) - InkRight(SymRepeatBarA)
                                 : endX - layout::kEndRepeatBeforeBar * U;
        PrintGlyph(t_, SymRepeatBarA, x, BarRowY);
        if (withConnectors)
            Connectors(SymRepeatSignA, x + InkRight(SymRepeatBarA) - InkRight(SymRepeatSignA));
    }

    // The first ending over the measure: the end-repeat sign at endX when the
    // measure lies inside the ending, then the bracket line, with its hook and
    // number where the ending starts.
    void FirstEnding(double endX, bool withConnectors, bool lineEnd)
    {
        if (ClosesEnding(m_.EndingPosition))
            EndRepeatAt(endX, withConnectors, lineEnd);
        BracketLineTo(MeasureStartX, lineEnd ? LineEndX : MeasureEndX);
        if (OpensEnding(m_.EndingPosition)) {
            EndingPiece(frame::GlyphText(VoltaGlyphs[0]), MeasureStartX, VoltaNumberY);
            EndingPiece("1.", MeasureStartX + 0.25 * U, VoltaNumberY, true);
        }
    }

    // The second ending's hook, bracket line and number. After an end
    // repeat they move clear of its strokes, the line then ending at the
    // measure's bar line.
    void SecondEnding(double x, double numberX, bool lineEnd)
    {
        const double clear = ClearOfEndRepeatBefore(v_.MeasureIndex, MeasureStartX);
        const bool moved = clear > x;
        if (moved) {
            numberX += clear - x;
            x = clear;
        }
        EndingPiece(frame::GlyphText(VoltaGlyphs[0]), x, VoltaNumberY);
        BracketLine(x, lineEnd, moved);
        EndingPiece("2.", numberX, VoltaNumberY, true);
    }

    // First mark on the last measure of a line.
    void LineEndFirst(int code)
    {
        switch (code) {
        case kMarkEndRepeat:
            EndRepeatAt(LineEndX, true, true);
            return;
        case kMarkStartRepeat: {
            ClosingBar();
            // As far into its measure as inside a line: the flow keeps the
            // notes clear of the sign there.
            const double x = StartRepeatX(
                layout::MeasureLeftX(score_, view_, v_.Page, v_.LineFirstMeasure, v_.MeasureIndex),
                layout::kStartRepeatFirstSlot);
            PrintGlyph(t_, SymRepeatBarB, x, BarRowY);
            Connectors(SymRepeatSignB, x);
            return;
        }
        case kMarkFirstEnding:
            if (!ClosesEnding(m_.EndingPosition))
                ClosingBar(); // an open bracket still ends the line with a bar
            FirstEnding(LineEndX, true, true);
            return;
        case kMarkSecondEnding:
            ClosingBar();
            SecondEnding(MeasureStartX, MeasureStartX + 0.25 * U, true);
            return;
        case kMarkSegno:
        case kMarkFine:
        case kMarkDalSegno:
        case kMarkDaCapo:
        case kMarkToCoda:
        case kMarkCoda:
            ClosingBar();
            LineEndMark(code, MeasureStartX);
            return;
        default:
            if (DrawsNothing(code))
                PlainLineEnd();
            return;
        }
    }

    // First mark on a measure inside a line (its bar line comes afterwards).
    void InsideFirst(int code)
    {
        switch (code) {
        case kMarkEndRepeat:
            EndRepeatAt(MeasureEndX, true, false);
            return;
        case kMarkStartRepeat: {
            const double x = StartRepeatX(MeasureStartX, layout::kStartRepeatFirstSlot);
            PrintGlyph(t_, SymRepeatBarB, x, BarRowY);
            Connectors(SymRepeatSignB, x);
            return;
        }
        case kMarkFirstEnding:
            FirstEnding(MeasureEndX, true, false);
            return;
        case kMarkSecondEnding:
            SecondEnding(MeasureStartX + 0.1 * U, MeasureStartX + 0.35 * U, false);
            return;
        default:
            AboveMark(code, MeasureStartX);
            return;
        }
    }

    // Where a coda mark printed at x stands clear of the mark printed at markX
    // over the same bar line: right of it, with a small gap.
    double ClearOfMark(int codaCode, double x, int markCode, double markX) const
    {
        const MusicGlyphs &glyphs = MusicGlyphs::Instance();
        const auto mark = glyphs.InkBox(char16_t(SymbolTable(markCode).GlyphChar));
        const auto coda = glyphs.InkBox(char16_t(SymbolTable(codaCode).GlyphChar));
        if (!mark || !coda)
            return x;
        constexpr double kGap = 3.0; // in the glyph layer's units
        const double scale = t_.FontSizeUnits() / MusicGlyphs::DesignEm;
        return std::max(x, markX + (mark->right() + kGap - coda->left()) * scale);
    }

    // The To Coda of code 23 and the coda of code 24 stand at the start of
    // their measure, which the jump to the coda plays: clear of a fermata,
    // D.S. or D.C. that closes the measure before it on the same line (a
    // D.S. al Coda's bar ends where the coda's begins).
    double CodaAtStart(int glyph, double x) const
    {
        const ScoreMeasure *before =
            v_.MeasureIndex > v_.LineFirstMeasure ? ItemAt(score_.MeasureData, v_.MeasureIndex - 1) : nullptr;
        if (!before)
            return x;
        for (const int code : {before->BarType, before->SecondBarType}) {
            const int mark = code == kMarkFine       ? SymMark81
                             : code == kMarkDalSegno ? SymMark76
                             : code == kMarkDaCapo   ? SymMark77
                                                     : 0;
            if (mark == 0)
                continue;
            // As the measure before printed it: before this bar line, and by
            // it where this measure opens with a key-change header.
            double markX = MeasureStartX - 0.25 * StaffGlyphWidth;
            if (ChangesKey(score_, v_.StaffIndex, v_.MeasureIndex))
                markX = std::min(markX, MeasureStartX - GlyphWidth(mark));
            x = ClearOfMark(glyph, x, mark, markX);
        }
        return x;
    }

    // Marks of codes 18 to 24 inside a line; x23 is where the coda glyphs (84, 85) stand.
    void AboveMark(int code, double x23)
    {
        switch (code) {
        case kMarkSegno:
            RowMark(SymMark78, SegnoX());
            return;
        case kMarkFine: {
            const double fermataX = ClearOfNextHeader(SymMark81, MeasureEndX - 0.25 * StaffGlyphWidth);
            RowMark(SymMark81, fermataX);
            PrintGlyph(t_, SymMark82, FineBy(MeasureEndX, MeasureEndX - 0.5 * StaffGlyphWidth), LowerMarkY);
            return;
        }
        case kMarkDalSegno:
            RowMark(SymMark76, ClearOfNextHeader(SymMark76, MeasureEndX - 0.25 * StaffGlyphWidth));
            return;
        case kMarkDaCapo:
            RowMark(SymMark77, ClearOfNextHeader(SymMark77, MeasureEndX - 0.25 * StaffGlyphWidth));
            return;
        case kMarkToCoda:
            RowMark(MarkGlyphsB[0], CodaAtStart(MarkGlyphsB[0], x23));
            return;
        case kMarkCoda:
            RowMark(MarkGlyphsB[1], CodaAtStart(MarkGlyphsB[1], x23));
            return;
        default:
            return;
        }
    }

    // The thin bar line closing a measure inside a line, where the layout,
    // which keeps the next measure's first ink clear of it, says one stands.
    void InnerBarLine()
    {
        if (!layout::ClosesWithThinBarLine(score_, v_.MeasureIndex))
            return;
        PrintGlyph(t_, SymStaffStartLine, MeasureEndX, v_.StaffTopY + GlyphOffsetY(SymStaffStartLine));
        Connectors(SymStaffStartLine, MeasureEndX);
    }

    // Second mark on the last measure of a line: no bar lines of its own.
    void LineEndSecond(int code)
    {
        switch (code) {
        case kMarkEndRepeat:
            EndRepeatAt(LineEndX, false, true);
            return;
        case kMarkStartRepeat:
            // At the measure's start, as inside a line: the line's end may
            // lie columns beyond the measure's notes.
            PrintGlyph(t_, SymRepeatBarB, StartRepeatX(MeasureStartX, layout::kStartRepeatSecondSlot),
                       BarRowY);
            return;
        case kMarkFirstEnding:
            FirstEnding(LineEndX, false, true);
            return;
        case kMarkSecondEnding:
            SecondEnding(MeasureStartX, MeasureStartX + 0.25 * U, true);
            return;
        default:
            LineEndMark(code, MeasureStartX + 0.25 * StaffGlyphWidth);
            return;
        }
    }

    // Where the ink of the bar that closes the line begins: the final bar's
    // thin stroke, or the plain bar line.
    double ClosingBarLeft() const { return LastOfScore() ? FinalBarX() : LineEndX; }

    // The fermata over the bar that closes a line ends by the staff's end,
    // clear of that bar and the connectors it joins the staves with.
    double LineEndFermataX() const
    {
        return std::min(LineEndX - 0.25 * U, ClosingBarLeft() - 0.1 * U - GlyphWidth(SymMark81));
    }

    // "Fine" under a fermata ends by the bar line it belongs to (barX),
    // where the staff ends or a key-change header begins.
    double FineBy(double barX, double x) const { return std::min(x, barX - GlyphWidth(SymMark82)); }

    // The segno over the measure's start, moved right where the bracket line
    // of an ending over the measure before would otherwise meet it.
    double SegnoX() const
    {
        const double x = MeasureStartX - 0.25 * StaffGlyphWidth;
        const double bracketEnd = PreviousBracketEnd();
        if (!(bracketEnd > 0.0))
            return x;
        const auto ink = MusicGlyphs::Instance().InkBox(char16_t(SymbolTable(SymMark78).GlyphChar));
        const double scale = t_.FontSizeUnits() / MusicGlyphs::DesignEm;
        constexpr double kGap = 3.0; // in the glyph layer's units
        return std::max(x, bracketEnd + (kGap - (ink ? ink->left() : 0.0)) * scale);
    }

    // Where the bracket line of an ending over the previous measure of the
    // line ends (0 when it has none): a first ending's at its bar line, a
    // second ending's whole pieces from its start.
    double PreviousBracketEnd() const
    {
        if (v_.MeasureIndex <= v_.LineFirstMeasure)
            return 0.0;
        const ScoreMeasure *before = ItemAt(score_.MeasureData, v_.MeasureIndex - 1);
        if (!before)
            return 0.0;
        const bool second = before->BarType == kMarkSecondEnding;
        const bool secondAnywhere = second || before->SecondBarType == kMarkSecondEnding;
        if (!secondAnywhere)
            return HasFirstEnding(*before) ? MeasureStartX : 0.0;
        const double beforeWidth = layout::DrawnMeasureWidth(score_, view_, v_.MeasureIndex - 1);
        const double beforeStart = MeasureStartX - beforeWidth * U;
        // A second ending moved clear of an end repeat ends at its bar line.
        if (secondAnywhere && ClearOfEndRepeatBefore(v_.MeasureIndex - 1, beforeStart) > 0.0)
            return MeasureStartX;
        // A second ending in the first slot starts its bracket a little in.
        const double start = beforeStart + (second ? 0.1 * U : 0.0);
        return start + BracketCount(beforeWidth) * GlyphWidth(VoltaGlyphs[1]);
    }

    // Half a column before the line end, or further left where the words of
    // a D.S. or D.C. would otherwise run past the final bar.
    double EndsByLineEnd(int code) const { return std::min(LineEndX - 0.5 * U, LineEndX - GlyphWidth(code)); }

    // Marks of codes 18 to 24 on the last measure of a line; x23 is where the
    // coda glyphs (84, 85) stand.
    void LineEndMark(int code, double x23)
    {
        switch (code) {
        case kMarkSegno:
            RowMark(SymMark78, SegnoX());
            return;
        case kMarkFine:
            RowMark(SymMark81, LineEndFermataX());
            PrintGlyph(t_, SymMark82, FineBy(ClosingBarLeft() - 0.1 * U, LineEndX - 0.5 * U), LowerMarkY);
            return;
        case kMarkDalSegno:
            RowMark(SymMark76, EndsByLineEnd(SymMark76));
            return;
        case kMarkDaCapo:
            RowMark(SymMark77, EndsByLineEnd(SymMark77));
            return;
        case kMarkToCoda:
            RowMark(MarkGlyphsB[0], CodaAtStart(MarkGlyphsB[0], x23));
            return;
        case kMarkCoda:
            RowMark(MarkGlyphsB[1], CodaAtStart(MarkGlyphsB[1], x23));
            return;
        default:
            return;
        }
    }

    // Second mark on a measure inside a line, after its bar line.
    void InsideSecond(int code)
    {
        switch (code) {
        case kMarkEndRepeat:
            EndRepeatAt(MeasureEndX, false, false);
            return;
        case kMarkStartRepeat:
            PrintGlyph(t_, SymRepeatBarB, StartRepeatX(MeasureStartX, layout::kStartRepeatSecondSlot),
                       BarRowY);
            return;
        case kMarkFirstEnding:
            FirstEnding(MeasureEndX, false, false);
            return;
        case kMarkSecondEnding:
            SecondEnding(MeasureStartX, MeasureStartX + 0.25 * U, false);
            return;
        default:
            AboveMark(code, MeasureStartX + 0.25 * StaffGlyphWidth);
            return;
        }
    }

    const Score &score_;
    const ScoreView &view_;
    render::RenderTarget &t_;
    const MeasureMarkValues &v_;
    const ScoreMeasure &m_;

    double U = 0, S = 0, W = 0;
    double StaffGlyphWidth = 0;
    double LineEndX = 0, MeasureEndX = 0, MeasureStartX = 0;
    double BarRowY = 0, EndingNumberY = 0, LowerMarkY = 0;
    double VoltaNumberY = 0, VoltaLineY = 0;
};

} // namespace

std::vector<EndingRun> EndingRunsOfLine(const model::Score &score, int lineFirst, int lineLast)
{
    std::vector<EndingRun> runs;
    const ScoreMeasure *before = nullptr;
    for (int m = lineFirst; m <= lineLast; ++m) {
        const ScoreMeasure *measure = ItemAt(score.MeasureData, m);
        if (!measure || !HasEnding(*measure)) {
            before = nullptr;
            continue;
        }
        // A first ending goes on from a measure it does not close into one
        // it does not start.
        if (before && EndingRunsOn(*before, *measure))
            runs.back().Last = m;
        else
            runs.push_back({m, m, !HasFirstEnding(*measure) || OpensEnding(measure->EndingPosition)});
        before = measure;
    }
    return runs;
}

bool IsRowMark(int code)
{
    return code >= kMarkSegno && code <= kMarkCoda && code != 21;
}

void DrawMeasureMarks(const model::Score &score, const model::ScoreView &view, render::RenderTarget &target,
                      const MeasureMarkValues &v)
{
    // A measure the score does not hold has nothing to mark.
    const model::ScoreMeasure *measure = model::ItemAt(score.MeasureData, v.MeasureIndex);
    if (!measure)
        return;
    MarkPass(score, view, target, v, *measure).Run();
}

} // namespace tavrino::render
