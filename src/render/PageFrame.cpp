#include "render/PageFrame.h"

#include "layout/LineHeaders.h"
#include "layout/PageFlow.h"
#include "model/Clefs.h"
#include "model/Rounding.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/BarLines.h"
#include "render/ContentInk.h"
#include "render/MusicGlyphs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tavrino::render {

using namespace model;
using namespace layout;
using frame::GlyphOffsetX;
using frame::GlyphOffsetY;
using frame::PrintGlyph;
using frame::PrintText;

render::Colour FrameColor(const RenderOptions &options)
{
    return options.NoteColorChecked ? kFrameGrey : kFrameBlack;
}

namespace {

int32_t Nearest(double v)
{
    return RoundTo<int32_t>(v);
}

float MeasureWidthOf(const Score &score, const ScoreView &view, int m)
{
    return DrawnMeasureWidth(score, view, m);
}

// Key-signature accidentals, and the naturals that cancel them, are placed
// for the treble clef; other clefs move them by whole steps (positive is
// down). The tenor clef moves them one step up, except its F and G sharps
// (treble places 70 and 71, where no flat stands): one step up they would
// stand above the staff, so they stand seven steps lower, on the second line
// and in the second space.
int KeyAccidentalShift(int clef, int code, float treblePlace)
{
    switch (clef) {
    case -2:
        return 2;
    case 0:
        return (code == SymSharp || code == SymNatural) && treblePlace >= 70.0f ? 6 : -1;
    case 1:
        return 1;
    case 2:
        return 5;
    default:
        return 0;
    }
}

class FrameRenderer
{
public:
    FrameRenderer(Score &score, ScoreView &view, int16_t renderMode, render::RenderTarget &target,
                  int16_t page, int16_t redrawMode, bool screenAids, const RenderOptions &options,
                  bool rebuildGrid, const HeaderClefs *clefs)
        : score_(score), view_(view), renderMode_(renderMode), t_(target), page_(page),
          redrawMode_(redrawMode), screenAids_(screenAids), options_(options), rebuildGrid_(rebuildGrid),
          clefs_(clefs ? *clefs : ownClefs_.emplace(score))
    {
        U = view.XUnit;
        S = view.StepHeight;
    }

    void Run()
    {
        Prepare();
        const ScorePage *page = page_ >= 1 ? ItemAt(view_.PageData, page_) : nullptr;
        if (page) {
            const int staves = std::min<int>(score_.StaffDataCount, UpperBound(score_.StaffData));
            connectorCount_.assign(std::size_t(std::max(staves, 0)) + 1, 0);
            const int lines = std::min<int>(page->LineCount, kPageLineSlots - 1);
            for (int line = 1; line <= lines; ++line)
                DrawLine(*page, line, staves);
        }
        t_.ForeColor = savedForeColor_;
    }

private:
    void Prepare()
    {
        if (rebuildGrid_)
            model::RebuildStaffMeasureData(score_);
        CalcLineStaffY(score_, view_, page_);

        savedForeColor_ = t_.ForeColor;
        t_.ForeColor = FrameColor(options_);
        if (t_.FontBold)
            t_.FontBold = false;

        if (renderMode_ == kRenderScreen) {
            if (redrawMode_ == kRedrawPersistent && !t_.AutoRedraw)
                t_.AutoRedraw = true;
            else if (redrawMode_ == kRedrawTransient && t_.AutoRedraw)
                t_.AutoRedraw = false;
            t_.Cls();
            if (screenAids_ && options_.GridChecked && redrawMode_ == kRedrawPersistent)
                DrawBackgroundGrid(score_, view_, t_);
        }
        if (renderMode_ == kRenderPrinter) {
            if (!t_.FontTransparent)
                t_.FontTransparent = true;
        }

        blockTopY_ = page_ == 1 ? Nearest(double(view_.TitleAreaSteps) * S) : 40;
        t_.CurrentY = static_cast<float>(blockTopY_);

        // Written only where set: a score made ready for drawing pages on
        // several threads at once has none set, and is then only read.
        for (int m = 1; m <= UpperBound(score_.MeasureData); ++m)
            if (score_.MeasureData[std::size_t(m)].KeyChange != 0)
                score_.MeasureData[std::size_t(m)].KeyChange = 0;

        if (renderMode_ == kRenderScreen) {
            if (t_.FontName != render::MusicFontName) {
                t_.FontName = std::string(render::MusicFontName);
                t_.FontSize = kScreenMusicFontSize;
            }
        } else if (t_.FontName != render::MusicFontName) {
            t_.FontName = std::string(render::MusicFontName);
            t_.FontSize = kPrinterMusicFontSize;
            t_.ForeColor = kFrameBlack;
            t_.FontBold = false;
            t_.FontItalic = false;
        }
    }

    const ScoreStaff *Staff(int s) const { return ItemAt(score_.StaffData, s); }

    double Band(const ScoreStaff &st) const { return (double(st.SpaceAbove) + 8 + st.SpaceBelow) * S; }

    void DrawLine(const ScorePage &page, int line, int staves)
    {
        lineFirst_ = page.LineFirstMeasure[std::size_t(line)];
        lineLast_ = lineFirst_ + page.LineMeasureCount[std::size_t(line)] - 1;
        x11_ = Nearest(double(view_.LeftMargin) * U + GlyphOffsetX(SymStaffStartLine));
        // One header width for every staff of the line.
        lineHeaderWidth_ = CalcLineHeaderWidth(score_, view_, page_, 1, lineFirst_);

        Connectors(staves);
        for (int s = 1; s <= staves; ++s)
            DrawStaff(s, staves);
    }

    // The start line of staff 1 and the pieces that carry it down through
    // each staff and the gap below it, so the system's start lines join; the
    // brace of a two-staff part.
    void Connectors(int staves)
    {
        const ScoreStaff *first = Staff(1);
        if (!first || staves < 2)
            return;
        int32_t y = Nearest(blockTopY_ + double(first->SpaceAbove) * S);
        for (int s = 1; s <= staves - 1; ++s) {
            const ScoreStaff &st = *Staff(s);
            if (s == 1)
                PrintGlyph(t_, SymStaffStartLine, x11_, y + GlyphOffsetY(SymStaffStartLine));
            int16_t &count = connectorCount_[std::size_t(s)];
            count = 0;
            int32_t c = y;
            for (int i = 0; i < 20; ++i) {
                c = Nearest(c + 8.0 * S);
                if (c > y + Band(st))
                    break;
                PrintGlyph(t_, SymStaffStartLine, x11_, c + GlyphOffsetY(SymStaffStartLine));
                ++count;
            }
            if (st.StaffKind == 2 && st.Part == 1) {
                PrintGlyph(t_, SymLineStartA, x11_ - U / 2, y + GlyphOffsetY(SymLineStartA));
                PrintGlyph(t_, SymLineStartB, x11_ - U / 2, y + GlyphOffsetY(SymLineStartB) + 16.0 * S);
            }
            y = Nearest(y + Band(st));
        }
    }

    void DrawStaff(int s, int staves)
    {
        const ScoreStaff &st = *Staff(s);
        staffTopY_ = Nearest(blockTopY_ + double(st.SpaceAbove) * S);
        const int32_t staffRowY = staffTopY_ + GlyphOffsetY(SymStaffLines);
        // Before the line's header is built: it builds the headers inside
        // the line that it measures.
        RaiseEndings(s);

        PrintGlyph(t_, SymStaffStartLine, x11_, staffTopY_ + GlyphOffsetY(SymStaffStartLine));
        BuildLineHeaders(score_, view_, Saturate<int16_t>(lineFirst_), &clefs_, true);

        // The columns under the header, one by one.
        const int hw = lineHeaderWidth_;
        int32_t x = Nearest(double(view_.LeftMargin) * U + GlyphOffsetX(SymStaffLines));
        for (int i = 0; i < hw; ++i) {
            PrintGlyph(t_, SymStaffLines, x, staffRowY);
            x = Nearest(x + double(U));
        }
        contentStartX_ = x;

        DrawHeader(s, lineFirst_, false);

        if (s == 1)
            MeasureNumber(st, staffRowY);

        if (st.Part == 1)
            StaffName(st, staffRowY);

        // The staff lines as two runs: the measures before the last, then the
        // rest of the width, so the last measure runs on to the right edge.
        const int32_t n =
            lineLast_ > lineFirst_ ? LineColumnsThrough(score_, view_, lineFirst_, lineLast_ - 1) : 0;
        PrintGlyph(t_, SymStaffLines, contentStartX_, staffRowY, n);
        x = Nearest(contentStartX_ + double(U) * n);
        const int32_t r = WholeColumns(double(view_.CanvasWidth) - x - double(U) * view_.TopOffset, U);
        PrintGlyph(t_, SymStaffLines, x, staffRowY, r);

        for (int m = lineFirst_; m <= lineLast_; ++m)
            DrawMeasure(s, staves, m);

        blockTopY_ = Nearest(staffTopY_ + (double(st.SpaceBelow) + 8) * S);
    }

    // The number of the line's first measure, over the first staff left of
    // its start. A staff name long enough to run into it there (a new piano
    // score's "G_Piano") would be overprinted: the number then stands higher,
    // above the staff's start line and clear of the name.
    void MeasureNumber(const ScoreStaff &st, int32_t staffRowY)
    {
        // Written as a number is printed: a blank where the plus sign goes.
        std::string number = lineFirst_ < 0 ? "" : " ";
        number += std::to_string(lineFirst_);
        double x = double(view_.LeftMargin) * U - 0.8 * U;
        double y = staffRowY - 9.0 * S;
        const double digits = x + t_.TextWidth(number.substr(0, number.find_first_not_of(' ')));
        if (st.Part == 1 && StaffNameRight(st) > digits) {
            x = x11_;
            const double nameTop = staffRowY + 10.0 * S;
            y = nameTop - 0.5 * S - MusicGlyphs::CellAscent * t_.FontSizeUnits();
        }
        PrintText(t_, number, x, y);
    }

    // Switches the target to the staff names' font, and back.
    class NameFont
    {
    public:
        explicit NameFont(render::RenderTarget &t) : t_(t), size_(t.FontSize), name_(t.FontName)
        {
            if (t_.FontName == render::MusicFontName)
                t_.FontName = kStaffNameFont;
            t_.FontSize = kStaffNameFontSize;
        }
        ~NameFont()
        {
            t_.FontSize = size_;
            t_.FontName = name_;
        }

    private:
        render::RenderTarget &t_;
        float size_;
        std::string name_;
    };

    double StaffNameX() const { return double(view_.LeftMargin) * U - 1.7 * U; }

    // Where the ink of the staff's name ends (its trailing blanks print nothing).
    double StaffNameRight(const ScoreStaff &st)
    {
        std::string name = st.InstrumentName.str();
        name.erase(name.find_last_not_of(' ') + 1);
        if (name.empty())
            return StaffNameX();
        NameFont font(t_);
        return StaffNameX() + t_.TextWidth(name);
    }

    void StaffName(const ScoreStaff &st, int32_t staffRowY)
    {
        NameFont font(t_);
        t_.CurrentX = static_cast<float>(StaffNameX());
        t_.CurrentY = static_cast<float>(staffRowY + 10.0 * S);
        t_.Print(st.InstrumentName.str());
    }

    void DrawMeasure(int s, int staves, int m)
    {
        const StaffMeasureState *cell = score_.GridCell(s, m);
        if (m == lineFirst_) {
            if (cell)
                previousCell_ = *cell;
            if (lineFirst_ != 1)
                DrawHeader(s, lineFirst_, false);
        } else {
            if (cell && cell->KeySignature != previousCell_.KeySignature) {
                headerWidthAtChange_ = CalcLineHeaderWidth(score_, view_, page_, s, m);
                BuildLineHeaders(score_, view_, Saturate<int16_t>(m), &clefs_, false);
                DrawHeader(s, m, true);
            }
            if (cell)
                previousCell_ = *cell;
        }

        const float barRowY = static_cast<float>(staffTopY_ + GlyphOffsetY(SymStaffStartLine));
        t_.CurrentY = barRowY;
        lineUnits_ = LineColumnsThrough(score_, view_, lineFirst_, m);
        remainingUnits_ = RemainingColumns(view_, lineUnits_);

        if (m == lineLast_ && renderMode_ == kRenderScreen && screenAids_)
            EndOfLineMark(m);

        t_.CurrentY = barRowY;
        MeasureMarkValues v;
        v.Page = page_;
        v.StaffIndex = s;
        v.MeasureIndex = m;
        v.LineFirstMeasure = lineFirst_;
        v.LineLastMeasure = lineLast_;
        v.StaffTopY = staffTopY_;
        v.LineUnits = lineUnits_;
        v.RemainingUnits = remainingUnits_;
        v.ContentStartX = contentStartX_;
        v.ConnectorCount = s < staves ? connectorCount_[std::size_t(s)] : int16_t(0);
        v.EndingRise = endingRise_[std::size_t(m - lineFirst_)];
        DrawMeasureMarks(score_, view_, t_, v);
    }

    // How far the endings of the line stand raised on staff s: each clear
    // of the ink under it, the notes' and that of a key-change header
    // inside the line (which stands under the hook and number).
    void RaiseEndings(int s)
    {
        endingRise_.assign(std::size_t(std::max(lineLast_ - lineFirst_ + 1, 0)), 0);
        for (const EndingRun &run : EndingRunsOfLine(score_, lineFirst_, lineLast_)) {
            InkUnderEnding ink;
            for (int m = run.First; m <= run.Last; ++m) {
                double top = MeasureInkTop(score_, view_, t_, s, m, staffTopY_);
                if (m != lineFirst_ && layout::ChangesKey(score_, s, m)) {
                    BuildLineHeaders(score_, view_, Saturate<int16_t>(m), &clefs_, false);
                    double header = std::numeric_limits<double>::infinity();
                    ForHeaderGlyphs(s, m, true, [&](int g, double, double y) {
                        header = std::min(header, GlyphInkTop(t_, g, y));
                    });
                    top = std::min(top, header);
                    if (m == run.First && run.Numbered)
                        ink.Number = std::min(ink.Number, header);
                }
                ink.Bracket = std::min(ink.Bracket, top);
            }
            if (run.Numbered)
                ink.Number = std::min(ink.Number, MeasureInkTop(score_, view_, t_, s, run.First, staffTopY_,
                                                                0.0, kEndingNumberColumns * U));
            const int16_t rise = EndingRise(view_, t_, staffTopY_, ink);
            for (int m = run.First; m <= run.Last; ++m)
                endingRise_[std::size_t(m - lineFirst_)] = rise;
        }
    }

    // A light mark about one measure width right of where the pen stands: on
    // a line of several measures that is the previous measure's bar line.
    void EndOfLineMark(int m)
    {
        const int32_t keptX = Nearest(t_.CurrentX);
        const render::Colour keptColour = t_.ForeColor;
        t_.DrawMode = render::DrawModeXorPen;
        t_.ForeColor = GridGlyphColor;
        PrintGlyph(t_, SymGridMark,
                   keptX + double(MeasureWidthOf(score_, view_, m)) * U + GlyphOffsetX(SymGridMark),
                   t_.CurrentY);
        t_.ForeColor = keptColour;
        t_.CurrentX = static_cast<float>(keptX);
        t_.DrawMode = render::DrawModeCopyPen;
    }

    // Draws the header items of staff s built for measure `measure`: at the
    // line start, or at the start of a measure inside the line where the key
    // changes (then the clef stands a little further right).
    void DrawHeader(int s, int measure, bool midLine)
    {
        ForHeaderGlyphs(s, measure, midLine, [&](int g, double x, double y) { PrintGlyph(t_, g, x, y); });
    }

    // Each glyph of the header items of staff s built for `measure`, with
    // where it is printed.
    template <typename F> void ForHeaderGlyphs(int s, int measure, bool midLine, F f)
    {
        // The accidentals follow the clef the header draws (before them in the lists).
        const ScoreStaff *st = Staff(s);
        headerClef_ = st ? st->Clef : -1;
        const int last = UpperBound(view_.HeaderObj);
        for (int j = 1; j <= last; ++j) {
            const ScoreElement &item = view_.HeaderObj[std::size_t(j)];
            if (item.Measure > lineLast_ || item.Measure > measure)
                break;
            if (item.Staff == s && item.Measure == measure)
                if (const std::optional<HeaderGlyph> g = PlaceHeaderItem(item, midLine))
                    f(g->Code, g->X, g->Y);
        }
    }

    struct HeaderGlyph
    {
        int Code;
        double X, Y;
    };

    std::optional<HeaderGlyph> PlaceHeaderItem(const ScoreElement &item, bool midLine)
    {
        const ScoreSymbol *sym = ItemAt(view_.HeaderSym, item.SymbolIndex);
        if (!sym || !IsSymbolTableCode(sym->Code))
            return std::nullopt;
        const int c = sym->Code;
        const int g = (c == SymClefTenor || c == SymClefSoprano) ? SymClefAlto : c;

        int32_t d = Nearest((double(view_.HeaderClefPos) - sym->Y) * S);
        if (c == SymClefTenor)
            d = Nearest(d - 2.0 * S);
        if (c == SymClefSoprano)
            d = Nearest(d + 4.0 * S);
        int32_t y = staffTopY_ + d + GlyphOffsetY(g);
        if (const std::optional<int16_t> clef = ClefOfSymbolCode(c))
            headerClef_ = *clef;
        if (SymbolTable(g).Flag == 1)
            y = Nearest(y + KeyAccidentalShift(headerClef_, g, sym->Y) * double(S));

        double x;
        if (!midLine) {
            x = (double(view_.LeftMargin) + sym->X) * U + GlyphOffsetX(g);
        } else {
            const double before = MeasureColumnsInLine(score_, view_, lineFirst_, item.Measure);
            x = (double(headerWidthAtChange_) + before + view_.LeftMargin + sym->X) * U + GlyphOffsetX(g);
            if (g == SymClefTreble || g == SymClefBass || g == SymClefAlto)
                x += 0.15 * U;
        }
        return HeaderGlyph{g, x, double(y)};
    }

    Score &score_;
    ScoreView &view_;
    int16_t renderMode_;
    render::RenderTarget &t_;
    int16_t page_;
    int16_t redrawMode_;
    bool screenAids_;
    RenderOptions options_;
    bool rebuildGrid_;
    double U = 0, S = 0;

    render::Colour savedForeColor_ = 0;
    int lineFirst_ = 0, lineLast_ = 0;
    int32_t x11_ = 0;
    int lineHeaderWidth_ = 0;
    int32_t blockTopY_ = 0;
    int32_t staffTopY_ = 0;
    std::vector<int16_t> connectorCount_;
    std::vector<int16_t> endingRise_; // per measure of the line, on the staff drawn
    int32_t contentStartX_ = 0;
    int32_t lineUnits_ = 0;
    int32_t remainingUnits_ = 0;
    StaffMeasureState previousCell_;
    float headerWidthAtChange_ = 0.0f;
    std::optional<HeaderClefs> ownClefs_;
    const HeaderClefs &clefs_;
    int headerClef_ = -1;
};

} // namespace

void DrawBackgroundGrid(const Score &score, const ScoreView &view, render::RenderTarget &target)
{
    const double u = view.XUnit;
    const int32_t h = RoundTo<int16_t>(u * 0.5);
    const int32_t step = 2 * h;
    // A band of no width would also be a loop without progress.
    if (step <= 0)
        return;
    // The header width is added as pixels, as the grid has always stood.
    const int w = CalcLineHeaderWidth(score, view, view.CurrentPage, view.CurrentStaff, view.CurrentMeasure);
    const int32_t from = Nearest(double(view.LeftMargin) * u + w);
    const int32_t to = Nearest(double(view.CanvasWidth));
    const float bottom = target.ScaleHeight();
    for (int64_t x = from; x <= to; x += step) {
        const float left = static_cast<float>(double(x) + u * 0.25);
        target.Line(left, 0.0f, static_cast<float>(left + h), bottom, GridLineColor,
                    render::LineShape::FilledBox);
    }
}

void DrawPageFrame(Score &score, ScoreView &view, int16_t renderMode, render::RenderTarget &target,
                   int16_t page, uint8_t /*unused*/, int16_t redrawMode, bool screenAids,
                   const RenderOptions &options, bool rebuildGrid, const HeaderClefs *clefs)
{
    FrameRenderer(score, view, renderMode, target, page, redrawMode, screenAids, options, rebuildGrid, clefs)
        .Run();
}

} // namespace tavrino::render
