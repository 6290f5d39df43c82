#include "render/PageFrame.h"

#include "layout/LineHeaders.h"
#include "layout/MeasureStart.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/Clefs.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/BarLines.h"
#include "render/ContentInk.h"
#include "render/MusicGlyphs.h"
#include "render/StaffSpill.h"
#include "render/TextFaces.h"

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

// Canvas units the brace glyphs span at the music font's design size: from
// the upper staff's top line to the lower staff's bottom line of a pair at
// the default spacing (ten steps under the one, ten over the other).
constexpr double kBraceSpan = 144.0;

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
    // What is raised on one staff over one line: its endings, by measure of
    // the line, and the ink the marks on their row clear.
    struct StaffPlan
    {
        std::vector<int16_t> EndingRise;
        LineInk Under;
    };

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

    // What rises over the page's lines and how far each staff's ink
    // reaches out of its lines, measured for the flow on a target that
    // draws nothing (layout/RiseRoom.h); nullopt where nothing rises and no
    // staff's ink may come near the staff above it (StaffSpill.h).
    std::optional<layout::PageReach> MeasureReach()
    {
        const ScorePage *page = page_ >= 1 ? ItemAt(view_.PageData, page_) : nullptr;
        if (!page || (!PageRaisesAnything(*page) && !StavesMayCrowd(score_, view_, page_)))
            return std::nullopt;
        // The chord symbols are measured where they stand before the plan
        // raises them, never where the page drawn last raised them.
        view_.ChordSymbolRise.Fill(0);
        dropped_ = false;
        CalcLineStaffY(score_, view_, page_);
        SetMusicFont();
        layout::PageReach reach;
        Plan(*page, &reach);
        return reach;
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

        blockTopY_ = PageBlockTop();
        t_.CurrentY = static_cast<float>(blockTopY_);

        // Written only where set: a score made ready for drawing pages on
        // several threads at once has none set, and is then only read.
        for (int m = 1; m <= UpperBound(score_.MeasureData); ++m)
            if (score_.MeasureData[std::size_t(m)].KeyChange != 0)
                score_.MeasureData[std::size_t(m)].KeyChange = 0;

        SetMusicFont();
        PlanRaises();
    }

    void SetMusicFont()
    {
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

    // Where the page's first staff band begins as the fixed spacing puts
    // it; each band adds the room the flow keeps above it (Drop).
    int32_t PageBlockTop() const { return page_ >= 1 ? Nearest(layout::PageTopArea(view_, page_)) : 40; }

    // Canvas units the band of staff s on the line stands lower than the
    // fixed spacing puts it; none while the raises are planned.
    int32_t Drop(int line, int s) const { return dropped_ ? layout::BandDrop(view_, page_, line, s) : 0; }

    // Something the frame or the symbols raise stands on the page: an
    // ending, a mark over a bar line or a chord symbol.
    bool PageRaisesAnything(const ScorePage &page) const
    {
        const int lines = std::min<int>(page.LineCount, kPageLineSlots - 1);
        if (lines < 1)
            return false;
        const int first = page.LineFirstMeasure[1];
        const int last =
            page.LineFirstMeasure[std::size_t(lines)] + page.LineMeasureCount[std::size_t(lines)] - 1;
        for (int l = 1; l <= lines; ++l) {
            const int from = page.LineFirstMeasure[std::size_t(l)];
            if (!EndingRunsOfLine(score_, from, from + page.LineMeasureCount[std::size_t(l)] - 1).empty())
                return true;
        }
        for (int m = std::max(first, 1); m <= last; ++m)
            if (const ScoreMeasure *measure = ItemAt(score_.MeasureData, m))
                if (IsRowMark(measure->BarType) || IsRowMark(measure->SecondBarType))
                    return true;
        const int32_t upper = UpperBound(score_.ScoreData);
        for (int32_t i = FindMeasureInsertIndex(score_, Saturate<int16_t>(first)); i >= 1 && i <= upper;
             ++i) {
            const ScoreElement &e = score_.ScoreData[std::size_t(i)];
            if (e.Measure > last)
                break;
            const ScoreSymbol *symbol =
                e.Kind == kKindSymbol ? ItemAt(score_.SymbolData, e.SymbolIndex) : nullptr;
            if (symbol && symbol->Code == SymChord)
                return true;
        }
        return false;
    }

    // What the page raises over the ink under it, planned before anything
    // is drawn: the chord symbols above each staff (for the symbols drawn
    // afterwards), the endings, and what the marks on their row must clear.
    // It is measured as the flow measured it, with the page's lines one
    // under the other and no room between them; each band's plan then moves
    // down with the room the flow keeps above it.
    void PlanRaises()
    {
        plan_.clear();
        view_.ChordSymbolRise.Fill(0);
        const ScorePage *page = page_ >= 1 ? ItemAt(view_.PageData, page_) : nullptr;
        if (!page || !PageRaisesAnything(*page))
            return;
        model::PageRoom room;
        const bool roomKept = page_ < int(view_.PageRooms.size());
        if (roomKept)
            std::swap(room, view_.PageRooms[std::size_t(page_)]);
        dropped_ = false;
        CalcLineStaffY(score_, view_, page_);
        Plan(*page, nullptr);
        if (roomKept)
            std::swap(room, view_.PageRooms[std::size_t(page_)]);
        dropped_ = true;
        CalcLineStaffY(score_, view_, page_);
        const int lines = std::min<int>(page->LineCount, kPageLineSlots - 1);
        for (int line = 1; line <= lines; ++line)
            for (int s = 1; s <= planStaves_; ++s)
                if (StaffPlan *plan = PlanOf(line, s))
                    plan->Under.Translate(Drop(line, s));
    }

    StaffPlan *PlanOf(int line, int s)
    {
        if (line < 1 || s < 1 || s > planStaves_ ||
            std::size_t(line - 1) * std::size_t(planStaves_) + std::size_t(s - 1) >= plan_.size())
            return nullptr;
        return &plan_[std::size_t(line - 1) * std::size_t(planStaves_) + std::size_t(s - 1)];
    }

    // Plans every line and staff of the page where the bands stand with no
    // room between them; with `reach`, notes what rises over each staff and
    // what of it reaches below its lines, for the flow.
    void Plan(const ScorePage &page, layout::PageReach *reach)
    {
        const int lines = std::min<int>(page.LineCount, kPageLineSlots - 1);
        const int staves = std::min<int>(score_.StaffDataCount, UpperBound(score_.StaffData));
        planStaves_ = std::max(staves, 0);
        if (lines < 1 || staves < 1)
            return;
        // The walk measured starts from each measure's first element.
        if (rebuildGrid_)
            model::SetMeasureFirstElements(score_);
        const RenderMode mode = renderMode_ == kRenderPrinter ? RenderMode::Printer : RenderMode::Canvas;
        PageInk ink(score_, view_, mode, t_, page_, lines, options_);
        plan_.assign(std::size_t(lines) * std::size_t(staves), {});
        if (reach) {
            reach->Lines.assign(std::size_t(lines), layout::LineReach{});
            for (const QRectF &title : ink.TitleTexts())
                reach->Title.push_back(Box(title));
        }
        int32_t block = PageBlockTop();
        for (int line = 1; line <= lines; ++line) {
            SetLine(page, line);
            if (reach)
                reach->Lines[std::size_t(line - 1)].Staves.assign(std::size_t(staves), layout::StaffReach{});
            for (int s = 1; s <= staves; ++s) {
                const ScoreStaff &st = *Staff(s);
                staffTopY_ = Nearest(block + double(st.SpaceAbove) * S);
                LineInk *content = ink.Content(line, s);
                StaffPlan &plan = *PlanOf(line, s);
                if (content)
                    plan.Under = std::move(*content);
                AddHeaderInk(s, plan.Under);
                layout::StaffReach *staffReach =
                    reach ? &reach->Lines[std::size_t(line - 1)].Staves[std::size_t(s - 1)] : nullptr;
                if (staffReach)
                    NoteReach(plan.Under, ink.Joining(line, s), *staffReach);
                // What rises over the staff clears a graphic that joins it
                // to another staff too.
                for (const QRectF &box : ink.Joining(line, s))
                    plan.Under.Add(box);
                // The chord symbols of a line keep one height over a staff,
                // so that the names read along one row.
                const std::vector<QRectF> &chords = ink.ChordSymbols(line, s);
                const int16_t chordRise = RiseOver(chords, plan.Under, S);
                if (int16_t *cell = view_.ChordSymbolRise.Cell(line, s))
                    *cell = chordRise;
                std::vector<QRectF> risen;
                for (const QRectF &chord : chords)
                    risen.push_back(chord.translated(0, -chordRise * S));
                for (const QRectF &chord : risen)
                    plan.Under.Add(chord);
                // Nothing stands inside an ending's bracket: the flow keeps
                // each whole clear of what is above it.
                std::vector<QRectF> brackets;
                for (const QRectF &box : RaiseEndings(s, plan, &brackets))
                    plan.Under.Add(box);
                risen.insert(risen.end(), brackets.begin(), brackets.end());
                if (staffReach) {
                    // The marks on the endings' row, as high as they rise.
                    InkTarget probe(t_);
                    for (int m = lineFirst_; m <= lineLast_; ++m) {
                        MeasureMarkValues v = MarkValues(s, m, &plan);
                        v.RowInk = &risen;
                        DrawMeasureMarks(score_, view_, probe, v);
                    }
                    for (const QRectF &box : risen)
                        staffReach->Over.push_back(Box(box));
                }
                block = Nearest(staffTopY_ + (double(st.SpaceBelow) + 8) * S);
            }
        }
    }

    static layout::InkBox Box(const QRectF &box)
    {
        return {box.left(), box.top(), box.right(), box.bottom()};
    }

    // What the staff whose top line is at staffTopY_ draws on the line at
    // and beyond its lines: the lines themselves, the whole line long, and
    // the ink of its content and headers that reaches above them (High)
    // and below them (Low), with that of the graphics joining it to another
    // staff below them (Low, marked so).
    void NoteReach(const LineInk &ink, const std::vector<QRectF> &joining, layout::StaffReach &reach)
    {
        const double bottomLine = staffTopY_ + 8.0 * S;
        double top = staffTopY_, bottom = bottomLine;
        if (const std::optional<QRectF> lines = PrintInk(t_, frame::GlyphText(SymStaffLines), contentStartX_,
                                                         staffTopY_ + GlyphOffsetY(SymStaffLines))) {
            top = std::min(top, lines->top());
            bottom = std::max(bottom, lines->bottom());
        }
        const layout::InkBox staffLines{double(x11_), top, LineRightX(score_, view_, lineFirst_, lineLast_),
                                        bottom};
        reach.Low.push_back(staffLines);
        reach.High.push_back(staffLines);
        for (const QRectF &box : ink.Boxes()) {
            if (box.bottom() > bottomLine)
                reach.Low.push_back(Box(box));
            if (box.top() < staffTopY_)
                reach.High.push_back(Box(box));
        }
        for (const QRectF &box : joining)
            if (box.bottom() > bottomLine) {
                layout::InkBox joins = Box(box);
                joins.Joins = true;
                reach.Low.push_back(joins);
            }
    }

    // The ink of the headers of staff s on the line: the line's own and
    // each one inside it where the key changes.
    void AddHeaderInk(int s, LineInk &ink)
    {
        auto add = [&](int g, double x, double y) {
            if (const std::optional<QRectF> box = PrintInk(t_, frame::GlyphText(g), x, y))
                ink.Add(*box);
        };
        BuildLineHeaders(score_, view_, Saturate<int16_t>(lineFirst_), &clefs_, true);
        ForHeaderGlyphs(s, lineFirst_, false, add);
        for (int m = lineFirst_ + 1; m <= lineLast_; ++m) {
            if (!layout::ChangesKey(score_, s, m))
                continue;
            headerWidthAtChange_ = CalcLineHeaderWidth(score_, view_, page_, s, m);
            BuildLineHeaders(score_, view_, Saturate<int16_t>(m), &clefs_, false);
            ForHeaderGlyphs(s, m, true, add);
        }
    }

    // How far the endings of the line stand raised on staff s: each run
    // by whole steps until every piece of it clears the ink under it, and
    // the runs that follow one another on the line (a first ending and the
    // second after it) as one row at the height the highest needs. Returns
    // the ink of the endings as they stand raised; with `brackets`, notes
    // where each bracket stands whole, what it encloses included.
    std::vector<QRectF> RaiseEndings(int s, StaffPlan &plan, std::vector<QRectF> *brackets = nullptr)
    {
        const int count = std::max(lineLast_ - lineFirst_ + 1, 0);
        plan.EndingRise.assign(std::size_t(count), 0);
        const std::vector<EndingRun> runs = EndingRunsOfLine(score_, lineFirst_, lineLast_);
        if (runs.empty())
            return {};
        // Where each measure's ending pieces stand at their own height.
        std::vector<std::vector<QRectF>> pieces(static_cast<std::size_t>(count));
        InkTarget probe(t_);
        for (int m = lineFirst_; m <= lineLast_; ++m) {
            MeasureMarkValues v = MarkValues(s, m, nullptr);
            v.EndingInk = &pieces[std::size_t(m - lineFirst_)];
            DrawMeasureMarks(score_, view_, probe, v);
        }
        auto boxesOf = [&](const EndingRun &run) {
            std::vector<QRectF> boxes;
            for (int m = run.First; m <= run.Last; ++m)
                boxes.insert(boxes.end(), pieces[std::size_t(m - lineFirst_)].begin(),
                             pieces[std::size_t(m - lineFirst_)].end());
            return boxes;
        };
        std::vector<QRectF> risen;
        for (std::size_t from = 0; from < runs.size();) {
            std::size_t to = from + 1;
            while (to < runs.size() && runs[to].First == runs[to - 1].Last + 1)
                ++to;
            int16_t rise = 0;
            for (std::size_t r = from; r < to; ++r)
                rise = std::max(rise, RiseOver(boxesOf(runs[r]), plan.Under, S));
            for (std::size_t r = from; r < to; ++r) {
                for (int m = runs[r].First; m <= runs[r].Last; ++m)
                    plan.EndingRise[std::size_t(m - lineFirst_)] = rise;
                QRectF whole;
                for (const QRectF &box : boxesOf(runs[r])) {
                    risen.push_back(box.translated(0, -rise * S));
                    whole = whole.isNull() ? risen.back() : whole.united(risen.back());
                }
                if (brackets && !whole.isNull())
                    brackets->push_back(whole);
            }
            from = to;
        }
        return risen;
    }

    const ScoreStaff *Staff(int s) const { return ItemAt(score_.StaffData, s); }

    double Band(const ScoreStaff &st) const { return (double(st.SpaceAbove) + 8 + st.SpaceBelow) * S; }

    // The line's measures, its start line's x and its header's width and
    // end, where its content starts.
    void SetLine(const ScorePage &page, int line)
    {
        line_ = line;
        lineFirst_ = page.LineFirstMeasure[std::size_t(line)];
        lineLast_ = lineFirst_ + page.LineMeasureCount[std::size_t(line)] - 1;
        x11_ = Nearest(double(view_.LeftMargin) * U + GlyphOffsetX(SymStaffStartLine));
        // One header width for every staff of the line.
        lineHeaderWidth_ = CalcLineHeaderWidth(score_, view_, page_, 1, lineFirst_);
        contentStartX_ = HeaderColumnX(lineHeaderWidth_);
    }

    // Where the i-th column under the line's header starts: each one a
    // column right of the one before, rounded.
    int32_t HeaderColumnX(int i) const
    {
        int32_t x = Nearest(double(view_.LeftMargin) * U + GlyphOffsetX(SymStaffLines));
        for (int k = 0; k < i; ++k)
            x = Nearest(x + double(U));
        return x;
    }

    void DrawLine(const ScorePage &page, int line, int staves)
    {
        SetLine(page, line);
        Connectors(staves);
        for (int s = 1; s <= staves; ++s)
            DrawStaff(s);
    }

    // The start line of staff 1 and the pieces that carry it down through
    // each staff and the gap below it (and the room kept above the next
    // staff), so the system's start lines join; the brace of a two-staff
    // part.
    void Connectors(int staves)
    {
        const ScoreStaff *first = Staff(1);
        if (!first || staves < 2)
            return;
        int32_t y = Nearest(blockTopY_ + double(first->SpaceAbove) * S) + Drop(line_, 1);
        for (int s = 1; s <= staves - 1; ++s) {
            const ScoreStaff &st = *Staff(s);
            const int32_t room = Drop(line_, s + 1) - Drop(line_, s);
            if (s == 1)
                PrintGlyph(t_, SymStaffStartLine, x11_, y + GlyphOffsetY(SymStaffStartLine));
            int16_t &count = connectorCount_[std::size_t(s)];
            count = 0;
            int32_t c = y;
            for (int i = 0; i < 20 + room / std::max(int32_t(8.0 * S), 1); ++i) {
                c = Nearest(c + 8.0 * S);
                if (c > y + Band(st) + room)
                    break;
                PrintGlyph(t_, SymStaffStartLine, x11_, c + GlyphOffsetY(SymStaffStartLine));
                ++count;
            }
            if (st.StaffKind == 2 && st.Part == 1)
                Brace(StaffTopOf(s), StaffTopOf(s + 1) + 8.0 * S);
            y = Nearest(y + Band(st)) + room;
        }
    }

    // Canvas y of the top line of staff s on the line being drawn, where
    // DrawStaff puts it (the room the flow keeps above it included).
    int32_t StaffTopOf(int s) const
    {
        int32_t block = blockTopY_;
        for (int k = 1;; ++k) {
            const ScoreStaff &st = *Staff(k);
            const int32_t top = Nearest(block + double(st.SpaceAbove) * S) + Drop(line_, k);
            if (k >= s)
                return top;
            block = Nearest(top - Drop(line_, k) + (double(st.SpaceBelow) + 8) * S);
        }
    }

    // The brace of a two-staff part, from the upper staff's top line to the
    // lower staff's bottom line: its two halves as the glyphs draw them over
    // a pair at the default spacing, the music font scaled (and the brace
    // with it, its right edge kept) where the staves stand further apart or
    // closer.
    void Brace(double top, double bottom)
    {
        const int code = SymLineStartA;
        const double em = t_.FontSizeUnits();
        const double designed = kBraceSpan * em / MusicGlyphs::DesignEm;
        const double k = designed > 0 && bottom > top ? (bottom - top) / designed : 1.0;
        double x = x11_ - U / 2;
        if (std::abs(k - 1.0) < 1e-3) {
            PrintGlyph(t_, code, x, top + GlyphOffsetY(code));
            PrintGlyph(t_, SymLineStartB, x, top + GlyphOffsetY(SymLineStartB) + 16.0 * S);
            return;
        }
        if (const std::optional<QRectF> ink =
                MusicGlyphs::Instance().InkBox(char16_t(SymbolTable(code).GlyphChar & 0xFFFF)))
            x -= (k - 1.0) * (GlyphOffsetX(code) + ink->right() * em / MusicGlyphs::DesignEm);
        const float size = t_.FontSize;
        t_.FontSize = static_cast<float>(size * k);
        PrintGlyph(t_, code, x, top + GlyphOffsetY(code) * k);
        PrintGlyph(t_, SymLineStartB, x, top + (GlyphOffsetY(SymLineStartB) + 16.0 * S) * k);
        t_.FontSize = size;
    }

    void DrawStaff(int s)
    {
        const ScoreStaff &st = *Staff(s);
        staffTopY_ = Nearest(blockTopY_ + double(st.SpaceAbove) * S) + Drop(line_, s);
        const int32_t staffRowY = staffTopY_ + GlyphOffsetY(SymStaffLines);

        PrintGlyph(t_, SymStaffStartLine, x11_, staffTopY_ + GlyphOffsetY(SymStaffStartLine));
        BuildLineHeaders(score_, view_, Saturate<int16_t>(lineFirst_), &clefs_, true);

        // The columns under the header, one by one.
        const int hw = lineHeaderWidth_;
        for (int i = 0; i < hw; ++i)
            PrintGlyph(t_, SymStaffLines, HeaderColumnX(i), staffRowY);
        int32_t x = contentStartX_;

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
            DrawMeasure(s, m);

        blockTopY_ = Nearest(staffTopY_ - Drop(line_, s) + (double(st.SpaceBelow) + 8) * S);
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
            t_.FontSize = ScreenSizedPoints(t_, kStaffNameFontSize);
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

    void DrawMeasure(int s, int m)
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
        if (m == lineLast_ && renderMode_ == kRenderScreen && screenAids_)
            EndOfLineMark();

        t_.CurrentY = barRowY;
        DrawMeasureMarks(score_, view_, t_, MarkValues(s, m, PlanOf(line_, s)));
    }

    // The values of the frame in force for staff s and measure m of the
    // line, with what the plan raised there (nothing without one).
    MeasureMarkValues MarkValues(int s, int m, const StaffPlan *plan) const
    {
        MeasureMarkValues v;
        v.Page = page_;
        v.StaffIndex = s;
        v.MeasureIndex = m;
        v.LineFirstMeasure = lineFirst_;
        v.LineLastMeasure = lineLast_;
        v.StaffTopY = staffTopY_;
        const int staves = std::min<int>(score_.StaffDataCount, UpperBound(score_.StaffData));
        v.ConnectorCount = s < staves && std::size_t(s) < connectorCount_.size()
                               ? connectorCount_[std::size_t(s)]
                               : int16_t(0);
        if (plan) {
            if (std::size_t(m - lineFirst_) < plan->EndingRise.size())
                v.EndingRise = plan->EndingRise[std::size_t(m - lineFirst_)];
            v.Under = &plan->Under;
        }
        return v;
    }

    // A light mark where the line ends: its last measure is drawn on to
    // there (layout::LineRightX), and the mark stands where the pen stops
    // after the thin bar line that closes it, however the measure opens and
    // wherever its own notes and marks end.
    void EndOfLineMark()
    {
        const double end = LineRightX(score_, view_, lineFirst_, lineLast_) +
                           t_.TextWidth(frame::GlyphText(SymStaffStartLine));
        const int32_t keptX = Nearest(t_.CurrentX);
        const render::Colour keptColour = t_.ForeColor;
        t_.DrawMode = render::DrawModeXorPen;
        t_.ForeColor = GridGlyphColor;
        PrintGlyph(t_, SymGridMark, Nearest(end) + GlyphOffsetX(SymGridMark), t_.CurrentY);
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
    std::vector<StaffPlan> plan_; // by line and staff; empty where the page raises nothing
    int planStaves_ = 0;
    int line_ = 0;
    bool dropped_ = true; // staff bands stand where the flow's room puts them
    int32_t contentStartX_ = 0;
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

std::optional<layout::PageReach> MeasurePageRises(Score &score, ScoreView &view,
                                                  const render::RenderTarget &like, int16_t renderMode,
                                                  int16_t page, const HeaderClefs &clefs)
{
    InkTarget target(like);
    return FrameRenderer(score, view, renderMode, target, page, kRedrawPersistent, false, {}, false, &clefs)
        .MeasureReach();
}

void DrawPageFrame(Score &score, ScoreView &view, int16_t renderMode, render::RenderTarget &target,
                   int16_t page, uint8_t /*unused*/, int16_t redrawMode, bool screenAids,
                   const RenderOptions &options, bool rebuildGrid, const HeaderClefs *clefs)
{
    FrameRenderer(score, view, renderMode, target, page, redrawMode, screenAids, options, rebuildGrid, clefs)
        .Run();
}

} // namespace tavrino::render
