#include "edit/MoveSelection.h"

#include "edit/AccidentalMarks.h"
#include "edit/WrittenPitch.h"
#include "model/Clefs.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/PlacingRange.h"
#include "model/RecordOps.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tavrino::edit {

namespace {

constexpr float kQuarterStep = 0.25f;
constexpr float kWidthGrowth = 1.0f;
constexpr float kOneStep = 1.0f;

using StaffMeasure = std::pair<int16_t, int16_t>;

// Kept within the click range, but a value already outside it (an old file)
// neither jumps into it nor goes further out.
float ClampedStep(float y, float delta)
{
    const float lo = std::min(kLowestClickStep, y);
    const float hi = std::max(kHighestClickStep, y);
    return std::clamp(y + delta, lo, hi);
}

bool Assign(float &field, float value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The new in-measure position of a sideways move; a move past the right
// edge widens the measure (as wide as it is at this moment).
float SidewaysTarget(model::Score &score, const model::ScoreElement &e, bool right, bool &changed)
{
    if (!right)
        return std::max(0.0f, e.X - kQuarterStep);
    const float x = e.X + kQuarterStep;
    // Every number stays one a score file can hold.
    if (!model::InPlacingRange(x))
        return e.X;
    if (model::ScoreMeasure *m = model::ItemAt(score.MeasureData, e.Measure); m && x > m->Width) {
        m->Width = model::GrownWidth(m->Width, kWidthGrowth);
        changed = true;
    }
    return x;
}

// The in-measure position of the record behind a symbol, note or text
// element; nullptr for other kinds or a missing record.
float *RecordX(model::Score &score, const model::ScoreElement &e)
{
    switch (e.Kind) {
    case model::kKindSymbol: {
        model::ScoreSymbol *s = model::ItemAt(score.SymbolData, e.SymbolIndex);
        return s ? &s->X : nullptr;
    }
    case model::kKindNote: {
        model::ScoreNote *n = model::ItemAt(score.NoteData, e.NoteIndex);
        return n ? &n->X : nullptr;
    }
    case model::kKindText: {
        model::ScoreText *t = model::ItemAt(score.StringData, e.TextIndex);
        return t ? &t->X : nullptr;
    }
    default:
        return nullptr;
    }
}

// Moves one selected element sideways; true when a record changed. Measure
// markers stay where they are.
bool MoveSideways(model::Score &score, float xUnit, model::ScoreElement &e, bool right)
{
    if (e.Kind == model::kKindGraphic) {
        // Anchors are canvas units from their measure's start; the element stays.
        model::ScoreGraphic *g = model::ItemAt(score.GraphicData, e.GraphicIndex);
        const float dx = (right ? kQuarterStep : -kQuarterStep) * xUnit;
        if (!g || dx == 0.0f || !model::InPlacingRange(g->X1 + dx) || !model::InPlacingRange(g->X2 + dx))
            return false;
        g->X1 += dx;
        g->X2 += dx;
        return true;
    }
    float *recordX = RecordX(score, e);
    if (!recordX)
        return false;
    bool changed = false;
    const float x = SidewaysTarget(score, e, right, changed);
    changed |= Assign(e.X, x);
    changed |= Assign(*recordX, x);
    return changed;
}

bool MoveVertically(model::Score &score, const model::ScoreElement &e, bool up)
{
    const float dy = up ? -kOneStep : kOneStep;
    switch (e.Kind) {
    case model::kKindSymbol:
        if (model::ScoreSymbol *s = model::ItemAt(score.SymbolData, e.SymbolIndex))
            return Assign(s->Y, ClampedStep(s->Y, dy));
        return false;
    case model::kKindText:
        if (model::ScoreText *t = model::ItemAt(score.StringData, e.TextIndex))
            return Assign(t->Y, ClampedStep(t->Y, dy));
        return false;
    case model::kKindGraphic:
        if (model::ScoreGraphic *g = model::ItemAt(score.GraphicData, e.GraphicIndex)) {
            if (!model::InPlacingRange(g->Y1 + dy) || !model::InPlacingRange(g->Y2 + dy))
                return false;
            g->Y1 += dy;
            g->Y2 += dy;
            return true;
        }
        return false;
    default:
        return false; // notes keep their pitch; markers never move
    }
}

void ResolveAlterations(model::Score &score, const std::set<StaffMeasure> &touched)
{
    for (const auto &[staff, measure] : touched)
        UpdateAccidentalMarks(score, staff, measure);
}

bool IsClefElement(const model::Score &score, const model::ScoreElement &e)
{
    const model::ScoreNote *n = e.Kind == model::kKindNote ? model::NoteOf(score, e) : nullptr;
    return n && model::ClefOfSymbolCode(n->Code);
}

} // namespace

EditResult MoveSelection(model::Score &score, float xUnit, int16_t keyCode)
{
    const bool sideways = keyCode == int16_t(MoveKey::Left) || keyCode == int16_t(MoveKey::Right);
    const bool vertical = keyCode == int16_t(MoveKey::Up) || keyCode == int16_t(MoveKey::Down);
    EditResult result;
    std::set<int16_t> resort;
    std::set<StaffMeasure> notesMoved;
    // The walk only moves; sorting waits until it is over, so that no element
    // is reached twice or skipped because the list was re-ordered under it.
    const int last = model::UpperBound(score.ScoreData);
    for (int i = 1; i <= last; ++i) {
        model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Mark != model::kMarkSelected)
            continue;
        result.Redraw = true;
        bool changed = false;
        if (sideways)
            changed = MoveSideways(score, xUnit, e, keyCode == int16_t(MoveKey::Right));
        else if (vertical)
            changed = MoveVertically(score, e, keyCode == int16_t(MoveKey::Up));
        if (!changed)
            continue;
        result.Changed = true;
        if (sideways) {
            resort.insert(e.Measure);
            if (e.Kind == model::kKindNote)
                notesMoved.insert({e.Staff, e.Measure});
        }
    }
    for (int16_t m : resort)
        model::SortMeasureElements(score, m);
    // A clef moved within its measure, or a note moved past one, changes
    // which clef reads the notes there: they keep their sound.
    for (const auto &[staff, measure] : notesMoved)
        PlaceNotesInTheirClef(score, xUnit, staff, measure, measure);
    return result;
}

EditResult DeleteSelection(model::Score &score, float xUnit)
{
    std::set<StaffMeasure> touched;
    std::set<StaffMeasure> clefs;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        if (e.Mark == model::kMarkSelected && e.Kind == model::kKindNote)
            touched.insert({e.Staff, e.Measure});
        if (e.Mark == model::kMarkSelected && IsClefElement(score, e))
            clefs.insert({e.Staff, e.Measure});
    }
    EditResult result;
    result.Changed = model::DeleteSelectedElements(score) > 0;
    if (result.Changed)
        ResolveAlterations(score, touched);
    // The notes a deleted clef read keep their sound in the clef before it.
    for (const auto &[staff, measure] : clefs)
        FollowClefChange(score, xUnit, staff, measure);
    return result;
}

} // namespace tavrino::edit
