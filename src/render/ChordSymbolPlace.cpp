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
#include <limits>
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
    double Floor = 0; // canvas x the ink may start at the earliest (placing a line)
};

// The white kept between two names' inks (kNameWhiteSteps, a staff space),
// so that a crowded bar's names stand evenly apart, each clearly one name;
// on a line that cannot hold that, down to half a staff space, the least
// that keeps two names from reading as one, before any name leaves its beat.
constexpr double kWhiteSteps = kNameWhiteSteps;
constexpr double kLeastWhiteSteps = 1.0;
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
    double Inner = 0, Least = 0, Tail = 0;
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

// The columns the gaps between from and to are widened by (Inner or
// Least, and the Tail with it where asked).
double WidenedBy(const std::vector<Gap> &gaps, double from, double to, double Gap::*by, bool tail = false)
{
    double sum = 0.0;
    for (const Gap &g : gaps)
        if (g.From >= from - kEpsilon && g.To <= to + kEpsilon)
            sum += g.*by + (tail ? g.Tail : 0.0);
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

// Spreads the gaps (into Inner or Least) so that every two names of a
// staff at one height keep the white between their inks, the earlier (by
// stored place) on the left.
void SpreadUnderNames(MeasureNames &m, double xUnit, double white, double Gap::*into)
{
    for (std::size_t i = 1; i < m.Names.size(); ++i) {
        const NameInk &n = m.Names[i];
        for (std::size_t j = i; j-- > 0;) {
            const NameInk &b = m.Names[j];
            if (b.Staff != n.Staff || !ShareHeight(b, n))
                continue;
            const double need = PenDistance(b, n, white) / xUnit;
            const double has = (n.X - b.X) + WidenedBy(m.Gaps, b.X, n.X, into);
            if (need > has + kEpsilon)
                Widen(m.Gaps, b.X, n.X, need - has, into);
            break;
        }
    }
}

// Spreads each beamed group (or tuplet) of the measure evenly: where the
// names widen the white between two of its members, the white between the
// others widens in proportion, so that the group keeps its stored rhythm of
// places and a beam's stems stand evenly under it.
void SpreadGroupsEvenly(MeasureNames &m, double Gap::*into)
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
                    most = std::max(most, (d + WidenedBy(m.Gaps, places[k - 1], places[k], into)) / d);
            }
            for (std::size_t k = 1; k < places.size(); ++k) {
                const double d = places[k] - places[k - 1];
                const double need = most * d - (d + WidenedBy(m.Gaps, places[k - 1], places[k], into));
                if (d > kEpsilon && need > kEpsilon) {
                    Widen(m.Gaps, places[k - 1], places[k], need, into);
                    widened = true;
                }
            }
        }
        if (!widened)
            break;
    }
}

// Rounds what the gaps are widened by (Inner, Least or Tail) up to whole steps of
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
    double inner = 0.0, least = 0.0, tail = 0.0;
    for (const Gap &g : m.Gaps) {
        if (!(g.Inner > 0.0) && !(g.Least > 0.0) && !(g.Tail > 0.0))
            continue;
        s.At.push_back(float(g.From));
        s.Inner.push_back(float(inner));
        s.Least.push_back(float(least));
        s.Tail.push_back(float(tail));
        inner += g.Inner;
        least += g.Least;
        tail += g.Tail;
        s.At.push_back(float(g.To));
        s.Inner.push_back(float(inner));
        s.Least.push_back(float(least));
        s.Tail.push_back(float(tail));
    }
    double reach = 0.0;
    for (const NameInk &n : m.Names)
        reach = std::max(reach, InnerColumn(m.Gaps, n.X) + (n.Offset + n.Right) / xUnit);
    s.Reach = float(reach);
    return s;
}

// ---------------------------------------------------------------- a line

// Places one chain of names (a staff's names at one height on a line, in
// stored order): each as near the place its beat gives it as the white
// between them and the bounds allow. The white kept is a staff space where
// the spread gives it; where the line held less, as much as the closest two
// names have, down to half a staff space, so that no name leaves its beat
// while the white alone can give. Only where names still come closer (two
// names at one place, a bar its line cannot spread enough) do names move,
// as little as they can: a run of names that must part moves as a whole,
// centred on its beats. No name's ink starts left of its bar's content
// (Floor) nor ends past `limit`; a chain those cannot hold with the least
// white shares what there is evenly.
void PlaceChain(std::vector<NameInk *> &chain, double limit, double white, double leastWhite)
{
    const std::size_t n = chain.size();
    if (n == 0)
        return;
    std::vector<double> left(n), width(n);
    for (std::size_t i = 0; i < n; ++i) {
        left[i] = chain[i]->X + chain[i]->Offset + chain[i]->Left;
        width[i] = chain[i]->Right - chain[i]->Left;
    }
    double kept = white;
    for (std::size_t i = 1; i < n; ++i)
        kept = std::min(kept, left[i] - (left[i - 1] + width[i - 1]));
    kept = std::max(kept, leastWhite);
    bool placed = left[n - 1] + width[n - 1] <= limit + 0.01;
    for (std::size_t i = 1; i < n && placed; ++i)
        placed = left[i] - (left[i - 1] + width[i - 1]) >= kept - 0.01;
    if (placed)
        return;
    // Ink left of name i less its least distance from the first: inks
    // before it and the white after each.
    std::vector<double> inks(n, 0.0);
    for (std::size_t i = 1; i < n; ++i)
        inks[i] = inks[i - 1] + width[i - 1];
    const double last = limit - width[n - 1];
    for (std::size_t j = 0; j + 1 < n; ++j)
        kept = std::min(kept, (last - (inks[n - 1] - inks[j]) - chain[j]->Floor) / double(n - 1 - j));
    auto before = [&](std::size_t i) { return inks[i] + kept * double(i); };
    // With each name's ink left less `before`, the chain keeps its white
    // where these never fall: fit them to the beats' (pooling neighbours
    // that fall), then bound them.
    std::vector<double> fit(n);
    std::vector<std::pair<double, std::size_t>> pools; // mean, count
    for (std::size_t i = 0; i < n; ++i) {
        pools.emplace_back(left[i] - before(i), 1);
        while (pools.size() > 1 && pools[pools.size() - 2].first > pools.back().first) {
            const auto [mean, count] = pools.back();
            pools.pop_back();
            auto &[pm, pc] = pools.back();
            pm = (pm * double(pc) + mean * double(count)) / double(pc + count);
            pc += count;
        }
    }
    std::size_t i = 0;
    for (const auto &[mean, count] : pools)
        for (std::size_t k = 0; k < count; ++k)
            fit[i++] = mean;
    double floor = -std::numeric_limits<double>::infinity();
    const double ceiling = last - before(n - 1);
    for (std::size_t k = 0; k < n; ++k) {
        floor = std::max(floor, chain[k]->Floor - before(k));
        const double at = std::min(std::max(fit[k], floor), ceiling) + before(k);
        chain[k]->Shift = at - left[k];
    }
}

// Places the names of one staff on a line: each chain of names at one
// height (PlaceChain).
void PlaceNames(std::vector<NameInk> &names, double limit, double white, double leastWhite)
{
    SortNames(names);
    std::vector<bool> taken(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (taken[i])
            continue;
        // The names that share a height with this one, or with one of them,
        // in stored order.
        std::vector<std::size_t> members{i};
        taken[i] = true;
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t k = i + 1; k < names.size(); ++k)
                if (!taken[k] && std::any_of(members.begin(), members.end(), [&](std::size_t c) {
                        return ShareHeight(names[c], names[k]);
                    })) {
                    members.push_back(k);
                    taken[k] = true;
                    grew = true;
                }
        }
        std::sort(members.begin(), members.end());
        std::vector<NameInk *> chain;
        for (const std::size_t k : members)
            chain.push_back(&names[k]);
        PlaceChain(chain, limit, white, leastWhite);
    }
}

} // namespace

std::vector<NameSpread> NameSpreads(const Score &score, const ScoreView &view)
{
    const int last = std::min<int>(score.MeasureCount, UpperBound(score.MeasureData));
    std::vector<NameSpread> spreads(std::size_t(std::max(last, 0)) + 1);
    const double xUnit = view.XUnit, white = kWhiteSteps * view.StepHeight,
                 leastWhite = kLeastWhiteSteps * view.StepHeight;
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
        for (const auto &[into, w] : {std::pair{&Gap::Inner, white}, std::pair{&Gap::Least, leastWhite}}) {
            SpreadUnderNames(m, xUnit, w, into);
            SpreadGroupsEvenly(m, into);
            RoundUp(m.Gaps, into);
        }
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
            const double has = (width - before->X) + WidenedBy(m.Gaps, before->X, width, &Gap::Inner, true) +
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
                    if (e.Staff != staff || !sym || sym->Code != SymChord || !std::isfinite(sym->X))
                        continue;
                    // A name over a beat past the page's edge (a bar stored
                    // wider than its line) stays with its note, which the
                    // page does not show either.
                    const double place = measures.ColumnX(m, sym->X);
                    if (place < double(view.CanvasWidth) && AddName(score, view, i, place, names)) {
                        NameInk &n = names.back();
                        n.Floor = std::min(measures.ContentX(m), n.X + n.Offset + n.Left);
                    }
                }
            PlaceNames(names, layout::NamesRightLimit(view), kWhiteSteps * view.StepHeight,
                       kLeastWhiteSteps * view.StepHeight);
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
