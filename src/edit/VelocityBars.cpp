/*
 * Holds the velocity editor's state for one staff line of the current page. Open builds the bars
 * and the average. VelocityScale converts between panel pixels and values 0..127. DragBar,
 * MoveAverage and ReleaseAverage change only this state. Apply writes the bars back, matching
 * notes by measure, staff and x across the whole score.
 */
#include "edit/VelocityBars.h"

#include "layout/ContentSpread.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <cmath>

namespace tavrino::edit {

namespace {

bool IsNoteValue(int code)
{
    return code >= model::SymNoteWhole && code <= model::SymNote64th;
}

int16_t ToWhole(double v)
{
    return model::RoundTo<int16_t>(v);
}

} // namespace

std::optional<int16_t> VelocityScale::ValueAtHandleTop(float top) const
{
    // With the default scale the divisor is 170-36-5+2=131. A top of 34 gives 127*131/131=127, and
    // a top of 100 gives 127*65/131=63. The negated range test also rejects NaN.
    const double v = model::RoundHalfEven(127.0 * (double(BaseY) - top - HandleHeight) /
                                          (double(BaseY) - TopY - HandleHeight + 2.0));
    if (!(v >= 0.0 && v <= 127.0))
        return std::nullopt;
    return int16_t(v);
}

int16_t VelocityScale::ValueAtLineY(float y) const
{
    // With y=103, 67*127/134=63.5, which rounds half-even to 64. Positions off the scale are
    // clamped to 0 or 127 rather than rejected.
    const double v = model::RoundHalfEven((double(BaseY) - y) * 127.0 / Length());
    return int16_t(std::clamp(v, 0.0, 127.0));
}

VelocityTarget VelocityTargetOf(const std::string &cursorTag)
{
    const model::CursorTagFields f = model::ParseCursorTag(cursorTag);
    VelocityTarget t;
    t.Staff = ToWhole(f.Staff);
    t.Line = f.HasComma ? ToWhole(f.Line) : 1;
    return t;
}

float VelocityBarLeft(const model::Score &score, const model::ScoreView &view, int16_t staff, int line,
                      int16_t measure, float x)
{
    const model::ScorePage *page = model::ItemAt(view.PageData, view.CurrentPage);
    // Without a page or a valid line slot, x is built from the header width, left margin, content
    // shift and drawn column, scaled by XUnit. Otherwise the line's own layout from its first
    // measure gives it.
    if (!page || line < 1 || line >= model::kPageLineSlots) {
        const double start = layout::CalcLineHeaderWidth(score, view, view.CurrentPage, staff, measure);
        return float((start + view.LeftMargin + layout::MeasureContentShift(view, measure) +
                      layout::DrawnColumn(view, measure, x)) *
                     view.XUnit);
    }
    const int first = page->LineFirstMeasure[std::size_t(line)];
    return float(layout::LineOfMeasures(score, view, view.CurrentPage, first).ColumnX(measure, x));
}

void VelocityEditorState::Open(const model::Score &score, const model::ScoreView &view, VelocityTarget target)
{
    Target = target;
    Bars.clear();
    Omitted = 0;
    const model::ScorePage *page = model::ItemAt(view.PageData, view.CurrentPage);
    if (!page || target.Line < 1 || target.Line >= model::kPageLineSlots)
        return;
    const int first = page->LineFirstMeasure[std::size_t(target.Line)];
    // A line whose first measure is 5 and count is 4 covers measures 5..8.
    const int lastMeasure = first + page->LineMeasureCount[std::size_t(target.Line)] - 1;
    long sum = 0;
    long counted = 0; // note positions seen, shown or not
    model::ScoreElement last;
    // Index 0 of ScoreData is skipped; records start at 1.
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        if (e.Staff != target.Staff || e.Measure < first || e.Measure > lastMeasure)
            continue;
        const model::ScoreNote *n = model::NoteOf(score, e);
        if (!n || !IsNoteValue(n->Code))
            continue;
        // Stacked notes share the bar of the first of them.
        if (counted > 0 && last.X == e.X && last.Staff == e.Staff && last.Measure == e.Measure)
            continue;
        ++counted;
        last = e;
        // Positions past the limit only raise Omitted. They still update `last`, so their stacked
        // notes are not counted twice.
        if (int(Bars.size()) == kMaxVelocityBars) {
            ++Omitted;
            continue;
        }
        VelocityBar bar;
        bar.Measure = e.Measure;
        bar.Staff = e.Staff;
        bar.X = e.X;
        // Velocities above 127 are shown as 127.
        bar.Value = int16_t(std::min<int>(n->Velocity, 127));
        bar.Left = VelocityBarLeft(score, view, target.Staff, target.Line, e.Measure, e.X);
        Bars.push_back(bar);
        sum += bar.Value;
    }
    if (Bars.empty())
        return;
    // Only shown bars enter the average; omitted positions do not.
    Average = ToWhole(double(sum) / double(Bars.size()));
    // The line runs through the average itself, so a click on the handle
    // without moving it shifts nothing.
    AverageY = Scale.LineY(Average);
}

bool VelocityEditorState::DragBar(std::size_t i, float top)
{
    if (i >= Bars.size())
        return false;
    const std::optional<int16_t> v = Scale.ValueAtHandleTop(top);
    if (!v)
        return false;
    Bars[i].Value = *v;
    return true;
}

bool VelocityEditorState::MoveAverage(float y)
{
    if (!(y >= Scale.TopY && y <= Scale.BaseY))
        return false;
    AverageY = y;
    return true;
}

bool VelocityEditorState::ReleaseAverage(float y)
{
    if (!MoveAverage(y))
        return false;
    const int16_t next = Scale.ValueAtLineY(y);
    // With Average 64 and a release that reads 80, the shift is 16. A bar at 120 stops at 127 and
    // loses its offset, and Average becomes 80.
    const int shift = next - Average;
    for (VelocityBar &b : Bars)
        b.Value = int16_t(std::clamp(b.Value + shift, 0, 127));
    Average = next;
    return true;
}

EditResult VelocityEditorState::Apply(model::Score &score) const
{
    EditResult result;
    if (Bars.empty())
        return result;
    // Every note of the score whose measure, staff and x equal a bar's gets that bar's value,
    // found by a linear search of the bars.
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        model::ScoreNote *n =
            e.Kind == model::kKindNote ? model::ItemAt(score.NoteData, e.NoteIndex) : nullptr;
        if (!n || !IsNoteValue(n->Code))
            continue;
        const auto bar = std::find_if(Bars.begin(), Bars.end(), [&](const VelocityBar &b) {
            return b.Measure == e.Measure && b.Staff == e.Staff && b.X == e.X;
        });
        if (bar == Bars.end())
            continue;
        const uint8_t v = uint8_t(bar->Value);
        // Changed is set only when some velocity actually differs.
        auto set = [&](uint8_t &field) {
            if (field != v) {
                field = v;
                result.Changed = true;
            }
        };
        set(n->Velocity);
        // An empty first chord slot means no chord notes. Otherwise each non-empty slot is set,
        // without stopping at the first empty one.
        if (n->ChordY[0] == model::kChordSlotEmpty)
            continue;
        for (int k = 0; k < model::kChordSlots; ++k)
            if (n->ChordY[std::size_t(k)] != model::kChordSlotEmpty)
                set(n->ChordNote[std::size_t(k)].Velocity);
    }
    return result;
}

} // namespace tavrino::edit
