#include "render/ChordSymbolPlace.h"

#include "layout/ContentSpread.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/MusicGlyphs.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace tavrino::render {

using namespace model;

namespace {

// A chord symbol's ink: its pen at X and its ink from the pen, its height
// counted from its staff's top line. X is a canvas x along the line where
// names of a line are placed, a stored column where a measure is planned.
struct NameInk
{
    int32_t Element = 0;
    int Staff = 0;
    double X = 0;
    double Offset = 0;          // canvas units the pen stands right of the place
    double Left = 0, Right = 0; // from the pen
    double Top = 0, Bottom = 0;
    double Shift = 0;
};

// The white kept between two names' inks: a staff space, so that a crowded
// bar's names stand evenly apart, each clearly one name.
constexpr double kWhiteSteps = 2.0;
// What follows a note in the white after it and stays with it (a tie's
// start, a dynamic written under it): a quarter column, the editor's grid.
constexpr double kTrailColumns = 0.25;
// The least share of the white between two notes a spread is laid over.
constexpr double kLeastStretch = 1.0 / 8.0;
constexpr double kEpsilon = 1e-6;

bool ShareHeight(const NameInk &a, const NameInk &b)
{
    return a.Top < b.Bottom && b.Top < a.Bottom;
}

// Element i as a name at X (see NameInk), with its ink as the walk prints it
// (Texts.cpp); false for an element that is no chord symbol.
bool AddName(const Score &score, const ScoreView &view, int32_t i, double x, std::vector<NameInk> &out)
{
    const ScoreElement &e = score.ScoreData[std::size_t(i)];
    const ScoreSymbol *sym = e.Kind == kKindSymbol ? ItemAt(score.SymbolData, e.SymbolIndex) : nullptr;
    if (!sym || sym->Code != SymChord || !std::isfinite(sym->X) || !std::isfinite(sym->Y))
        return false;
    const SymbolMetrics &row = SymbolTable(SymChord);
    const int32_t glyph = sym->ArgB == 0 ? row.GlyphChar : SymbolGlyph(SymChord, sym->ArgB);
    const std::optional<QRectF> ink =
        MusicGlyphs::Instance().TextInkBox(QString(QChar(GlyphUnit(glyph))), MusicGlyphs::DesignEm);
    if (!ink)
        return false;
    NameInk name;
    name.Element = i;
    name.Staff = e.Staff;
    name.X = x;
    name.Offset = sym->ArgB == 0 ? row.OffsetX : 0.0;
    name.Left = ink->left();
    name.Right = ink->right();
    const double pen = (2.0 + double(sym->Y)) * view.StepHeight + row.OffsetY;
    name.Top = pen + ink->top();
    name.Bottom = pen + ink->bottom();
    out.push_back(name);
    return true;
}

// Canvas units the pen of `b` must stand right of the pen of `a` for their
// inks to keep the white between them.
double PenDistance(const NameInk &a, const NameInk &b, double white)
{
    return (a.Offset + a.Right) + white - (b.Offset + b.Left);
}

// ---------------------------------------------------------------- planning

// The white after a column of a measure's content (a place where a note,
// rest or name stands) up to the next: the spread is laid over [From, To],
// which leaves the note's start and the accidentals and grace notes before
// the next column where they are, in proportion to Length, the columns the
// two places stand apart.
struct Gap
{
    double From = 0, To = 0, Length = 0;
    double Inner = 0, Tail = 0;
};

struct MeasureNames
{
    std::vector<double> Places; // notes' and rests' places
    // The places of each beamed group's (or tuplet's) members, by staff
    // and group.
    std::map<std::pair<int, int32_t>, std::vector<double>> Groups;
    std::vector<double> Leading; // places of accidentals and grace notes
    std::vector<NameInk> Names;  // X: the stored column
    std::vector<Gap> Gaps;
};

bool LeadsANote(int code)
{
    return InCodeRange(code, SymSharp, SymDoubleFlat) ||
           InCodeRange(code, SymGraceSharp, SymGraceDoubleFlat) || IsGraceNoteCode(code) ||
           IsGraceRestCode(code);
}

void SortNames(std::vector<NameInk> &names)
{
    std::stable_sort(names.begin(), names.end(), [](const NameInk &a, const NameInk &b) {
        return std::tie(a.X, a.Element) < std::tie(b.X, b.Element);
    });
}

// The gaps of a measure of `width` columns between its places.
void FindGaps(MeasureNames &m, double width)
{
    std::vector<double> places = m.Places;
    for (const NameInk &n : m.Names)
        places.push_back(n.X);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end(),
                             [](double a, double b) { return std::abs(a - b) < kEpsilon; }),
                 places.end());
    // How far before each place its accidentals and grace notes begin.
    std::vector<double> lead(places.size(), 0.0);
    for (const double x : m.Leading) {
        const auto at = std::lower_bound(places.begin(), places.end(), x - kEpsilon);
        if (at != places.end()) {
            const std::size_t k = std::size_t(at - places.begin());
            lead[k] = std::max(lead[k], places[k] - x);
        }
    }
    for (std::size_t k = 0; k < places.size(); ++k) {
        const double a = places[k];
        const bool last = k + 1 == places.size();
        const double b = last ? width : places[k + 1];
        const double g = b - a;
        if (!(g > kEpsilon))
            continue;
        const double trail = std::min(kTrailColumns, g / 2.0);
        const double before = last ? 0.0 : std::clamp(lead[k + 1], 0.0, g - trail - g * kLeastStretch);
        m.Gaps.push_back({a + trail, b - before, g});
    }
}

// Adds `need` columns to the gaps between stored columns from and to, in
// proportion to their lengths, into Inner or Tail.
void Widen(std::vector<Gap> &gaps, double from, double to, double need, double Gap::*into)
{
    double length = 0.0;
    for (const Gap &g : gaps)
        if (g.From >= from - kEpsilon && g.To <= to + kEpsilon)
            length += g.Length;
    if (!(length > 0.0))
        return;
    for (Gap &g : gaps)
        if (g.From >= from - kEpsilon && g.To <= to + kEpsilon)
            g.*into += need * g.Length / length;
}

// The columns the gaps between from and to are widened by.
double WidenedBy(const std::vector<Gap> &gaps, double from, double to, bool tail)
{
    double sum = 0.0;
    for (const Gap &g : gaps)
        if (g.From >= from - kEpsilon && g.To <= to + kEpsilon)
            sum += g.Inner + (tail ? g.Tail : 0.0);
    return sum;
}

// Where stored column x stands with the gaps' Inner taken.
double InnerColumn(const std::vector<Gap> &gaps, double x)
{
    double extra = 0.0;
    for (const Gap &g : gaps) {
        if (x <= g.From)
            break;
        extra += x >= g.To ? g.Inner : g.Inner * (x - g.From) / (g.To - g.From);
    }
    return x + extra;
}

// Spreads the gaps so that every two names of a staff at one height keep
// the white between their inks, the earlier (by stored place) on the left.
void SpreadUnderNames(MeasureNames &m, double xUnit, double white)
{
    for (std::size_t i = 1; i < m.Names.size(); ++i) {
        const NameInk &n = m.Names[i];
        for (std::size_t j = i; j-- > 0;) {
            const NameInk &b = m.Names[j];
            if (b.Staff != n.Staff || !ShareHeight(b, n))
                continue;
            const double need = PenDistance(b, n, white) / xUnit;
            const double has = (n.X - b.X) + WidenedBy(m.Gaps, b.X, n.X, false);
            if (need > has + kEpsilon)
                Widen(m.Gaps, b.X, n.X, need - has, &Gap::Inner);
            break;
        }
    }
}

// Spreads each beamed group (or tuplet) of the measure evenly: where the
// names widen the white between two of its members, the white between the
// others widens in proportion, so that the group keeps its stored rhythm of
// places and a beam's stems stand evenly under it.
void SpreadGroupsEvenly(MeasureNames &m)
{
    // A group on one staff may share its gaps with a group on another:
    // a few rounds settle them (widening only ever adds).
    for (int round = 0; round < 4; ++round) {
        bool widened = false;
        for (auto &[key, places] : m.Groups) {
            std::sort(places.begin(), places.end());
            double most = 1.0;
            for (std::size_t k = 1; k < places.size(); ++k) {
                const double d = places[k] - places[k - 1];
                if (d > kEpsilon)
                    most = std::max(most, (d + WidenedBy(m.Gaps, places[k - 1], places[k], false)) / d);
            }
            for (std::size_t k = 1; k < places.size(); ++k) {
                const double d = places[k] - places[k - 1];
                const double need = most * d - (d + WidenedBy(m.Gaps, places[k - 1], places[k], false));
                if (d > kEpsilon && need > kEpsilon) {
                    Widen(m.Gaps, places[k - 1], places[k], need, &Gap::Inner);
                    widened = true;
                }
            }
        }
        if (!widened)
            break;
    }
}

// Rounds what the gaps are widened by (Inner or Tail) up to whole steps of
// the spread (layout::kSpreadStep), the rest in the measure's last gap.
void RoundUp(std::vector<Gap> &gaps, double Gap::*by)
{
    double total = 0.0;
    for (const Gap &g : gaps)
        total += g.*by;
    if (gaps.empty() || !(total > 0.0))
        return;
    const double step = layout::kSpreadStep;
    gaps.back().*by += std::ceil(total / step - kEpsilon) * step - total;
}

NameSpread SpreadOf(const MeasureNames &m, double xUnit)
{
    NameSpread s;
    double inner = 0.0, tail = 0.0;
    for (const Gap &g : m.Gaps) {
        if (!(g.Inner > 0.0) && !(g.Tail > 0.0))
            continue;
        s.At.push_back(float(g.From));
        s.Inner.push_back(float(inner));
        s.Tail.push_back(float(tail));
        inner += g.Inner;
        tail += g.Tail;
        s.At.push_back(float(g.To));
        s.Inner.push_back(float(inner));
        s.Tail.push_back(float(tail));
    }
    double reach = 0.0;
    for (const NameInk &n : m.Names)
        reach = std::max(reach, InnerColumn(m.Gaps, n.X) + (n.Offset + n.Right) / xUnit);
    s.Reach = float(reach);
    return s;
}

// ---------------------------------------------------------------- a line

// Moves each name, in stored order, right of every name before it whose ink
// shares its height and keeps less than the white from its own: to keep
// that white. The spread parts the names wherever their places differ;
// this parts what it cannot.
void SpaceNames(std::vector<NameInk> &names, double white)
{
    SortNames(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        NameInk &n = names[i];
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t j = 0; j < i; ++j) {
                const NameInk &b = names[j];
                if (!ShareHeight(b, n))
                    continue;
                const double before = b.X + b.Shift + b.Offset + b.Right;
                const double left = n.X + n.Shift + n.Offset + n.Left;
                if (left < before + white - 0.01 &&
                    n.X + n.Shift + n.Offset + n.Right > b.X + b.Shift + b.Offset + b.Left) {
                    n.Shift = before + white - (n.X + n.Offset + n.Left);
                    moved = true;
                }
            }
        }
    }
}

// Moves a name that would pass `limit` left to end there, and the names
// before it that would then come within the white of it with it.
void KeepBefore(std::vector<NameInk> &names, double limit, double white)
{
    for (std::size_t k = names.size(); k-- > 0;) {
        NameInk &n = names[k];
        double end = limit;
        for (std::size_t l = k + 1; l < names.size(); ++l)
            if (ShareHeight(n, names[l]))
                end = std::min(end, names[l].X + names[l].Shift + names[l].Offset + names[l].Left - white);
        const double right = n.X + n.Shift + n.Offset + n.Right;
        if (right > end + 0.01)
            n.Shift -= right - end;
    }
}

} // namespace

std::vector<NameSpread> NameSpreads(const Score &score, const ScoreView &view)
{
    const int last = std::min<int>(score.MeasureCount, UpperBound(score.MeasureData));
    std::vector<NameSpread> spreads(std::size_t(std::max(last, 0)) + 1);
    const double xUnit = view.XUnit, white = kWhiteSteps * view.StepHeight;
    if (!(xUnit > 0.0) || !(view.StepHeight > 0.0))
        return spreads;
    // The measures that hold two names or a name next to a measure that
    // holds one: only those can spread.
    std::vector<uint8_t> counts(spreads.size(), 0);
    const int32_t upper = UpperBound(score.ScoreData);
    for (int32_t i = 1; i <= upper; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        const ScoreSymbol *sym = e.Kind == kKindSymbol ? ItemAt(score.SymbolData, e.SymbolIndex) : nullptr;
        if (sym && sym->Code == SymChord && e.Measure >= 1 && e.Measure <= last)
            counts[std::size_t(e.Measure)] = uint8_t(std::min(counts[std::size_t(e.Measure)] + 1, 2));
    }
    bool any = false;
    for (int k = 1; k <= last && !any; ++k)
        any = counts[std::size_t(k)] == 2 ||
              (k < last && counts[std::size_t(k)] > 0 && counts[std::size_t(k + 1)] > 0);
    if (!any)
        return spreads;
    std::vector<MeasureNames> measures(spreads.size());
    for (int32_t i = 1; i <= upper; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure < 1 || e.Measure > last || counts[std::size_t(e.Measure)] == 0)
            continue;
        MeasureNames &m = measures[std::size_t(e.Measure)];
        if (e.Kind == kKindNote) {
            const ScoreNote *n = ItemAt(score.NoteData, e.NoteIndex);
            if (!n || !std::isfinite(n->X))
                continue;
            if (IsNoteCode(n->Code) || IsRestCode(n->Code)) {
                m.Places.push_back(n->X);
                if (n->TupletId != 0)
                    m.Groups[{e.Staff, n->TupletId}].push_back(n->X);
            } else if (LeadsANote(n->Code))
                m.Leading.push_back(n->X);
        } else {
            const ScoreSymbol *sym =
                e.Kind == kKindSymbol ? ItemAt(score.SymbolData, e.SymbolIndex) : nullptr;
            if (sym && sym->Code == SymChord)
                AddName(score, view, i, sym->X, m.Names);
        }
    }
    for (int k = 1; k <= last; ++k) {
        MeasureNames &m = measures[std::size_t(k)];
        if (m.Names.empty())
            continue;
        SortNames(m.Names);
        FindGaps(m, score.MeasureData[std::size_t(k)].Width);
        SpreadUnderNames(m, xUnit, white);
        SpreadGroupsEvenly(m);
        RoundUp(m.Gaps, &Gap::Inner);
    }
    // The room after a measure's last names for the first names of the
    // measure after it, should that measure follow on the line.
    for (int k = 1; k < last; ++k) {
        MeasureNames &m = measures[std::size_t(k)];
        const MeasureNames &next = measures[std::size_t(k + 1)];
        if (m.Names.empty() || next.Names.empty())
            continue;
        const double width = score.MeasureData[std::size_t(k)].Width;
        for (std::size_t f = 0; f < next.Names.size(); ++f) {
            const NameInk &first = next.Names[f];
            // The first name of its staff at its height, and the last one
            // before it.
            bool follows = false;
            for (std::size_t j = 0; j < f && !follows; ++j)
                follows = next.Names[j].Staff == first.Staff && ShareHeight(next.Names[j], first);
            const NameInk *before = nullptr;
            for (const NameInk &n : m.Names)
                if (n.Staff == first.Staff && ShareHeight(n, first))
                    before = &n;
            if (follows || !before)
                continue;
            const double need = PenDistance(*before, first, white) / xUnit;
            const double has = (width - before->X) + WidenedBy(m.Gaps, before->X, width, true) +
                               InnerColumn(next.Gaps, first.X);
            if (need > has + kEpsilon)
                Widen(m.Gaps, before->X, width, need - has, &Gap::Tail);
        }
    }
    for (int k = 1; k <= last; ++k)
        if (!measures[std::size_t(k)].Names.empty()) {
            RoundUp(measures[std::size_t(k)].Gaps, &Gap::Tail);
            spreads[std::size_t(k)] = SpreadOf(measures[std::size_t(k)], xUnit);
        }
    return spreads;
}

void PlanNameSpread(const Score &score, ScoreView &view)
{
    view.NameSpreads = NameSpreads(score, view);
}

double ChordSymbolRows::Shift(const Score &score, const ScoreView &view, int page, int line, int staff,
                              int32_t element)
{
    auto found = std::find_if(rows_.begin(), rows_.end(),
                              [&](const Row &r) { return r.Line == line && r.Staff == staff; });
    if (found == rows_.end()) {
        Row row;
        row.Line = line;
        row.Staff = staff;
        const ScorePage *pg = page >= 1 ? ItemAt(view.PageData, page) : nullptr;
        if (pg && line >= 1 && line < kPageLineSlots) {
            const int first = pg->LineFirstMeasure[std::size_t(line)];
            const int count = pg->LineMeasureCount[std::size_t(line)];
            const layout::LineOfMeasures measures(score, view, page, first);
            std::vector<NameInk> names;
            const int32_t upper = UpperBound(score.ScoreData);
            for (int m = first; m < first + count; ++m)
                for (int32_t i = FindMeasureInsertIndex(score, Saturate<int16_t>(m)); i >= 1 && i <= upper;
                     ++i) {
                    const ScoreElement &e = score.ScoreData[std::size_t(i)];
                    if (e.Measure != m)
                        break;
                    const ScoreSymbol *sym =
                        e.Kind == kKindSymbol ? ItemAt(score.SymbolData, e.SymbolIndex) : nullptr;
                    if (e.Staff == staff && sym && sym->Code == SymChord && std::isfinite(sym->X))
                        AddName(score, view, i, measures.ColumnX(m, sym->X), names);
                }
            const double white = kWhiteSteps * view.StepHeight;
            SpaceNames(names, white);
            KeepBefore(names, layout::NamesRightLimit(view), white);
            for (const NameInk &n : names)
                if (n.Shift != 0.0)
                    row.Shifts.emplace_back(n.Element, n.Shift);
        }
        rows_.push_back(std::move(row));
        found = rows_.end() - 1;
    }
    for (const auto &[e, shift] : found->Shifts)
        if (e == element)
            return shift;
    return 0.0;
}

double ChordSymbolShift(const Score &score, const ScoreView &view, int page, int32_t element)
{
    const ScoreElement *e = element >= 1 ? ItemAt(score.ScoreData, element) : nullptr;
    if (!e)
        return 0.0;
    const int line = layout::LineOfMeasureOnPage(view, page, e->Measure);
    if (line < 1)
        return 0.0;
    ChordSymbolRows rows;
    return rows.Shift(score, view, page, line, e->Staff, element);
}

} // namespace tavrino::render
