#include "render/ChordSymbolPlace.h"

#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/MusicGlyphs.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace tavrino::render {

using namespace model;

namespace {

// A chord symbol's ink, its pen at x (canvas units along the line) and its
// height counted from its staff's top line.
struct NameInk
{
    int32_t Element = 0;
    double X = 0;
    double Left = 0, Right = 0; // from the pen
    double Top = 0, Bottom = 0;
    double Shift = 0;
};

// Names closer than a step run together; a moved name keeps a staff space.
constexpr double kTouchSteps = 1.0;
constexpr double kSpaceSteps = 2.0;

// Element i as a name whose measure's content begins at originX, with its
// ink as the walk prints it (Texts.cpp); false for an element that is no
// chord symbol.
bool AddName(const Score &score, const ScoreView &view, int32_t i, double originX, std::vector<NameInk> &out)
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
    name.X = originX + double(sym->X) * view.XUnit + (sym->ArgB == 0 ? row.OffsetX : 0.0);
    name.Left = ink->left();
    name.Right = ink->right();
    const double pen = (2.0 + double(sym->Y)) * view.StepHeight + row.OffsetY;
    name.Top = pen + ink->top();
    name.Bottom = pen + ink->bottom();
    out.push_back(name);
    return true;
}

// The chord symbols of one staff in one measure whose content begins at originX.
void AddNames(const Score &score, const ScoreView &view, int measure, int staff, double originX,
              std::vector<NameInk> &out)
{
    const int32_t upper = UpperBound(score.ScoreData);
    for (int32_t i = FindMeasureInsertIndex(score, Saturate<int16_t>(measure)); i >= 1 && i <= upper; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure != measure)
            break;
        if (e.Staff == staff)
            AddName(score, view, i, originX, out);
    }
}

// Moves each name, in stored order, right of every name before it whose ink
// shares its height and would come within a step of its own: a staff space
// clear of it.
void SpaceNames(std::vector<NameInk> &names, double step)
{
    std::stable_sort(names.begin(), names.end(), [](const NameInk &a, const NameInk &b) {
        return std::tie(a.X, a.Element) < std::tie(b.X, b.Element);
    });
    for (std::size_t i = 0; i < names.size(); ++i) {
        NameInk &n = names[i];
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t j = 0; j < i; ++j) {
                const NameInk &b = names[j];
                if (n.Top >= b.Bottom || b.Top >= n.Bottom)
                    continue;
                const double before = b.X + b.Shift + b.Right;
                const double left = n.X + n.Shift + n.Left;
                if (left < before + kTouchSteps * step && n.X + n.Shift + n.Right > b.X + b.Shift + b.Left) {
                    n.Shift = before + kSpaceSteps * step - (n.X + n.Left);
                    moved = true;
                }
            }
        }
    }
}

} // namespace

std::vector<int16_t> ChordNameRoom(const Score &score, const ScoreView &view)
{
    const int last = std::min<int>(score.MeasureCount, UpperBound(score.MeasureData));
    std::vector<int16_t> room(std::size_t(std::max(last, 0)) + 1, 0);
    const double xUnit = view.XUnit, step = view.StepHeight;
    if (!(xUnit > 0.0) || !(step > 0.0))
        return room;
    // The chord symbols of the score by measure and staff, in one pass.
    struct Held
    {
        int Measure, Staff;
        int32_t Element;
    };
    std::vector<Held> held;
    const int32_t upper = UpperBound(score.ScoreData);
    for (int32_t i = 1; i <= upper; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        const ScoreSymbol *sym = e.Kind == kKindSymbol ? ItemAt(score.SymbolData, e.SymbolIndex) : nullptr;
        if (sym && sym->Code == SymChord && e.Measure >= 1 && e.Measure <= last)
            held.push_back({e.Measure, e.Staff, i});
    }
    std::stable_sort(held.begin(), held.end(), [](const Held &a, const Held &b) {
        return std::tie(a.Measure, a.Staff) < std::tie(b.Measure, b.Staff);
    });
    std::vector<NameInk> names;
    for (std::size_t from = 0; from < held.size();) {
        std::size_t to = from;
        names.clear();
        while (to < held.size() && held[to].Measure == held[from].Measure &&
               held[to].Staff == held[from].Staff)
            AddName(score, view, held[to++].Element, 0.0, names);
        const int m = held[from].Measure;
        from = to;
        if (names.size() < 2)
            continue;
        SpaceNames(names, step);
        double need = 0.0;
        for (const NameInk &n : names)
            if (n.Shift > 0.0)
                need = std::max(need, n.X + n.Shift + n.Right + kSpaceSteps * step);
        const double width = double(score.MeasureData[std::size_t(m)].Width) * xUnit;
        if (need > width)
            room[std::size_t(m)] =
                std::max(room[std::size_t(m)], RoundTo<int16_t>(std::ceil((need - width) / xUnit - 1e-6)));
    }
    return room;
}

void PlanChordNameRoom(const Score &score, ScoreView &view)
{
    view.ChordNameRoom = ChordNameRoom(score, view);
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
            for (int m = first; m < first + count; ++m)
                AddNames(score, view, m, staff, measures.ContentX(m), names);
            SpaceNames(names, view.StepHeight);
            for (const NameInk &n : names)
                if (n.Shift > 0.0)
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
