#include "render/StaffSpill.h"

#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/MarkLift.h"
#include "render/MusicGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tavrino::render {

using namespace model;

namespace {

// Canvas units a staff's ink may reach above its top line and below its
// bottom line.
struct Spill
{
    double Up = 0.0;
    double Down = 0.0;
};

// What is drawn beyond where an element is stored, in steps, at the most.
constexpr double kHeader = 5.0;     // the clef and key signature of a line's header
constexpr double kHeadSide = 5.0;   // half a head, its dots and a staccato, tenuto or accent
constexpr double kStemSide = 10.0;  // a stem, the beam at its end, a 32nd's or 64th's longer stem
constexpr double kTupletMark = 6.0; // a triplet's bracket and number beyond its beam
constexpr double kRest = 8.0;
constexpr double kOther = 12.0;    // a clef among the notes, an accidental
constexpr double kMarkLift = 16.0; // a fermata risen over the notes under it
constexpr double kSlack = 1.0;
// Canvas units from a note's stored place to the centre of its head (the
// ledger lines and heads are drawn so).
constexpr double kHeadCentre = 40.0;
// Canvas units a curve bows out at the most, with its pen.
constexpr double kCurveBow = 18.0;

class Estimate
{
public:
    Estimate(const Score &score, const ScoreView &view)
        : score_(score), step_(view.StepHeight > 0 ? view.StepHeight : 4.0),
          em_(view.XUnit > 0 ? view.XUnit : 32.0)
    {
    }

    int Staves() const
    {
        return std::clamp<int>(std::min<int>(score_.StaffDataCount, UpperBound(score_.StaffData)), 0,
                               kStaffYSlots - 1);
    }

    // A band's own ink before its elements: its lines and header.
    Spill Header() const { return {kHeader * step_, kHeader * step_}; }

    // What the element draws on its staff's line (graphics: AddGraphic).
    void Add(Spill &spill, const ScoreElement &e) const
    {
        switch (e.Kind) {
        case kKindNote:
            if (const ScoreNote *n = ItemAt(score_.NoteData, e.NoteIndex))
                AddNote(spill, *n);
            return;
        case kKindSymbol:
            if (const ScoreSymbol *sym = ItemAt(score_.SymbolData, e.SymbolIndex))
                AddSymbol(spill, *sym);
            return;
        case kKindText:
            if (const ScoreText *text = ItemAt(score_.StringData, e.TextIndex))
                AddText(spill, *text);
            return;
        default:
            return;
        }
    }

    // A graphic on one staff: its anchors, the mouth of a hairpin or the
    // height of an ellipse (the anchors' distance) and a curve's bow. One
    // that joins two staves lies between them by design and is left out.
    bool AddGraphic(Spill &spill, const ScoreGraphic &g) const
    {
        if (g.Staff1 != g.Staff2)
            return false;
        const double a = (10.0 + double(g.Y1)) * step_, b = (10.0 + double(g.Y2)) * step_;
        const double d = std::abs(a - b) + kCurveBow + (double(std::abs(g.Param2)) + 2.0) + kSlack * step_;
        Range(spill, std::min(a, b) - d, std::max(a, b) + d);
        return true;
    }

    // Whether the ink of a staff whose ink spills so under the band of
    // staff `upper` may come within a staff space of the ink of a staff
    // spilling so over the band of staff `lower` below it.
    bool Crowd(const Spill &above, int upper, const Spill &below, int lower) const
    {
        const ScoreStaff *u = ItemAt(score_.StaffData, upper);
        const ScoreStaff *l = ItemAt(score_.StaffData, lower);
        if (!u || !l)
            return false;
        const double gap = (double(u->SpaceBelow) + double(l->SpaceAbove)) * step_;
        return above.Down + below.Up + 2.0 * step_ + 1.0 >= gap;
    }

private:
    void Range(Spill &spill, double top, double bottom) const
    {
        if (!std::isfinite(top) || !std::isfinite(bottom))
            return;
        spill.Up = std::max(spill.Up, -top);
        spill.Down = std::max(spill.Down, bottom - 8.0 * step_);
    }

    double HeadY(double position) const { return position * step_ + kHeadCentre; }

    void AddNote(Spill &spill, const ScoreNote &n) const
    {
        const int code = int(n.Code);
        if (code == SymTranspose)
            return;
        double high = HeadY(n.Y), low = high;
        for (const int16_t pos : n.ChordY) {
            if (pos == kChordSlotEmpty)
                break;
            high = std::min(high, HeadY(pos));
            low = std::max(low, HeadY(pos));
        }
        const double head = (kHeadSide + kSlack) * step_, stem = (kStemSide + kSlack) * step_;
        if (!IsNoteCode(code) && !IsGraceNoteCode(code)) {
            const double reach = (IsRestCode(code) || IsGraceRestCode(code) ? kRest
                                  : IsControllerCode(code)                  ? kHeadSide
                                                                            : kOther) *
                                 step_;
            Range(spill, high - reach, low + reach);
            return;
        }
        if (code == SymNoteWhole || code == SymGraceWhole) {
            Range(spill, high - head, low + head);
        } else if (n.TupletFlag > 0) {
            // A group's stems follow the group: either way, to a beam beyond
            // its farthest heads.
            high = std::min(high, HeadY(n.TupletMin));
            low = std::max(low, HeadY(n.TupletMax));
            const double mark = n.TupletFlag == 2 ? kTupletMark * step_ : 0.0;
            Range(spill, high - stem - mark, low + stem + mark);
        } else if (n.StemDown == 0) {
            Range(spill, high - stem, low + head);
        } else {
            Range(spill, high - head, low + stem);
        }
    }

    void AddSymbol(Spill &spill, const ScoreSymbol &sym) const
    {
        // Chord symbols rise by a rule of their own, measured wherever
        // they stand.
        if (sym.Code == SymChord || !IsSymbolTableCode(sym.Code))
            return;
        const SymbolMetrics &row = SymbolTable(sym.Code);
        const double cellTop = (2.0 + double(sym.Y)) * step_ + row.OffsetY;
        const int32_t glyph = sym.ArgB != 0 ? sym.ArgB : row.GlyphChar;
        double top = cellTop, bottom = cellTop + MusicGlyphs::CellHeight * em_;
        if (const std::optional<QRectF> ink = MusicGlyphs::Instance().InkBox(char16_t(glyph & 0xFFFF))) {
            const double k = em_ / MusicGlyphs::DesignEm;
            top = cellTop + ink->top() * k;
            bottom = cellTop + ink->bottom() * k;
        }
        if (ClearsTheNotesUnder(sym.Code))
            top -= kMarkLift * step_;
        Range(spill, top - kSlack * step_, bottom + kSlack * step_);
    }

    void AddText(Spill &spill, const ScoreText &text) const
    {
        if (text.Kind == -1)
            return; // the title block's, placed on the canvas
        const double top = (10.0 + double(text.Y)) * step_;
        const double points = std::isfinite(text.FontSize) ? std::max(double(text.FontSize), 12.0) : 12.0;
        Range(spill, top - kSlack * step_, top + 2.0 * points * em_ / 32.0 + kSlack * step_);
    }

    const Score &score_;
    double step_, em_;
};

// Calls f(element) for the elements filed in measures first..last.
template <typename F> void ForElements(const Score &score, int first, int last, F f)
{
    const int32_t upper = UpperBound(score.ScoreData);
    for (int32_t i = FindMeasureInsertIndex(score, Saturate<int16_t>(first)); i >= 1 && i <= upper; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure > last)
            break;
        if (e.Measure >= first)
            f(e);
    }
}

bool ScoreMayCrowd(const Score &score, const Estimate &est, int staves)
{
    std::vector<Spill> spill(std::size_t(staves) + 1, est.Header());
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        if (e.Staff >= 1 && e.Staff <= staves)
            est.Add(spill[std::size_t(e.Staff)], e);
    }
    for (std::size_t i = 1; i < score.GraphicData.size(); ++i) {
        const ScoreGraphic &g = score.GraphicData[i];
        if (g.Staff1 >= 1 && g.Staff1 <= staves)
            est.AddGraphic(spill[std::size_t(g.Staff1)], g);
    }
    for (int s = 2; s <= staves; ++s)
        if (est.Crowd(spill[std::size_t(s - 1)], s - 1, spill[std::size_t(s)], s))
            return true;
    // A line under another, whichever lines the flow cuts.
    return est.Crowd(spill[std::size_t(staves)], staves, spill[1], 1);
}

bool PageMayCrowd(const Score &score, const ScorePage &page, const Estimate &est, int staves)
{
    const int lines = std::min<int>(page.LineCount, kPageLineSlots - 1);
    if (lines < 1)
        return false;
    const int first = page.LineFirstMeasure[1];
    const int last =
        page.LineFirstMeasure[std::size_t(lines)] + page.LineMeasureCount[std::size_t(lines)] - 1;
    if (last < first)
        return false;
    // The line of each measure of the page.
    std::vector<int> lineOf(std::size_t(last - first) + 1, lines);
    for (int l = 1; l <= lines; ++l)
        for (int m = page.LineFirstMeasure[std::size_t(l)];
             m < page.LineFirstMeasure[std::size_t(l)] + page.LineMeasureCount[std::size_t(l)]; ++m)
            if (m >= first && m <= last)
                lineOf[std::size_t(m - first)] = l;
    std::vector<Spill> spill(std::size_t(lines) * std::size_t(staves), est.Header());
    auto at = [&](int line, int s) -> Spill & {
        return spill[std::size_t(line - 1) * std::size_t(staves) + std::size_t(s - 1)];
    };
    ForElements(score, first, last, [&](const ScoreElement &e) {
        if (e.Staff >= 1 && e.Staff <= staves)
            est.Add(at(lineOf[std::size_t(e.Measure - first)], e.Staff), e);
    });
    // A graphic draws a piece on every line it passes through, wherever it
    // is filed.
    for (std::size_t i = 1; i < score.GraphicData.size(); ++i) {
        const ScoreGraphic &g = score.GraphicData[i];
        const int from = std::max<int>(std::min(g.Measure1, g.Measure2), first);
        const int to = std::min<int>(std::max(g.Measure1, g.Measure2), last);
        if (from > to || g.Staff1 < 1 || g.Staff1 > staves)
            continue;
        for (int l = lineOf[std::size_t(from - first)]; l <= lineOf[std::size_t(to - first)]; ++l)
            if (!est.AddGraphic(at(l, g.Staff1), g))
                break;
    }
    for (int l = 1; l <= lines; ++l) {
        for (int s = 2; s <= staves; ++s)
            if (est.Crowd(at(l, s - 1), s - 1, at(l, s), s))
                return true;
        if (l > 1 && est.Crowd(at(l - 1, staves), staves, at(l, 1), 1))
            return true;
    }
    return false;
}

} // namespace

bool StavesMayCrowd(const Score &score, const ScoreView &view, int page)
{
    const Estimate est(score, view);
    const int staves = est.Staves();
    if (staves < 1)
        return false;
    if (page == 0)
        return ScoreMayCrowd(score, est, staves);
    const ScorePage *p = page >= 1 ? ItemAt(view.PageData, page) : nullptr;
    return p && PageMayCrowd(score, *p, est, staves);
}

} // namespace tavrino::render
