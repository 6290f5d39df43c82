#include "edit/Tuplets.h"

#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/RecordOps.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

namespace tavrino::edit {

using model::ScoreElement;
using model::ScoreNote;

namespace {

constexpr uint8_t kFlagTuplet = 1;
constexpr uint8_t kFlagTriplet = 2;

// Steps below the whole value (0 whole .. 6 64th); -1 for other codes.
int ValueStep(int code)
{
    if (model::IsNoteCode(code))
        return code - model::SymNoteWhole;
    if (model::IsRestCode(code))
        return code - model::SymRestWhole;
    return -1;
}

// Two thirds of the plain written length: 320 for a whole down to 5 for a
// 64th, all exact. Dots are not counted, as the playback does not count
// them for triplet members either.
uint16_t TripletTicks(int code)
{
    const int step = ValueStep(code);
    return step < 0 ? 0 : uint16_t(320 >> step);
}

// The length of the note and of its filled chord slots.
void SetLength(ScoreNote &n, uint16_t ticks)
{
    n.Duration = ticks;
    for (std::size_t k = 0; k < n.ChordY.size() && n.ChordY[k] != model::kChordSlotEmpty; ++k)
        n.ChordNote[k].Duration = ticks;
}

bool SelectedMember(model::Score &score, const ScoreElement &e)
{
    const ScoreNote *n = e.Mark == model::kMarkSelected ? model::NoteOf(score, e) : nullptr;
    return n && n->TupletFlag != 0;
}

// A group is known by its id within its staff and measure: ids copied by a
// paste or kept from older files may repeat elsewhere in the score.
using GroupKey = std::tuple<int16_t, int16_t, int32_t>;

// The elements a grouping looks at: all of the list, or a caller's run.
model::ElementRun Within(const model::Score &score, model::ElementRun run)
{
    const auto end = static_cast<int32_t>(score.ScoreData.size());
    return {std::clamp(run.First, 1, end), std::clamp(run.End, 1, end)};
}

EditResult Ungroup(model::Score &score, model::ElementRun run)
{
    std::set<GroupKey> groups;
    for (int32_t i = run.First; i < run.End; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (SelectedMember(score, e))
            groups.emplace(e.Staff, e.Measure, model::NoteOf(score, e)->TupletId);
    }
    // Whole groups come apart: a group left with part of its members would
    // keep shortened lengths and could lose the member that ends its bracket.
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        ScoreNote *n = model::NoteOf(score, e);
        if (!n || n->TupletFlag == 0 || !groups.count({e.Staff, e.Measure, n->TupletId}))
            continue;
        if (n->TupletFlag == kFlagTriplet && ValueStep(n->Code) >= 0)
            SetLength(*n, WrittenTicks(n->Code, n->Dots));
        n->TupletFlag = 0;
        n->TupletBracket = 0;
    }
    EditResult result;
    result.Changed = true;
    return result;
}

struct TupletGroup
{
    std::vector<ScoreNote *> Members;
    int16_t Staff = 0;
    int16_t Measure = 0;
    int16_t Min = 0;
    int16_t Max = 0;
    ScoreNote *Rightmost = nullptr;
    bool TooMany = false;
};

bool Candidate(int code, TupletKind kind)
{
    return model::IsNoteCode(code) || (kind == TupletKind::Triplet && model::IsRestCode(code));
}

// The selected candidates of the staff and measure met first.
TupletGroup CollectGroup(model::Score &score, TupletKind kind, model::ElementRun run)
{
    TupletGroup g;
    for (int32_t i = run.First; i < run.End; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        ScoreNote *n = e.Mark == model::kMarkSelected ? model::NoteOf(score, e) : nullptr;
        if (!n || !Candidate(n->Code, kind))
            continue;
        const auto y = model::RoundTo<int16_t>(n->Y);
        if (g.Members.empty()) {
            g.Staff = e.Staff;
            g.Measure = e.Measure;
            g.Min = g.Max = y;
        } else if (e.Staff != g.Staff || e.Measure != g.Measure) {
            break;
        } else if (int(g.Members.size()) == kMaxTupletMembers) {
            g.TooMany = true;
            break;
        }
        g.Min = std::min(g.Min, y);
        g.Max = std::max(g.Max, y);
        for (int16_t pos : n->ChordY) {
            if (pos == model::kChordSlotEmpty)
                break;
            g.Min = std::min(g.Min, pos);
            g.Max = std::max(g.Max, pos);
        }
        if (!g.Rightmost || n->X > g.Rightmost->X)
            g.Rightmost = n;
        g.Members.push_back(n);
    }
    return g;
}

// The selection is cleared afterwards: in the whole list, or in the
// caller's run, out of which nothing is selected.
template <typename TakeId>
EditResult MakeGroup(model::Score &score, model::ScoreView &view, TupletKind kind, model::ElementRun run,
                     bool wholeList, TakeId &&takeId)
{
    const TupletGroup g = CollectGroup(score, kind, run);
    const std::size_t count = g.Members.size();
    const bool accepted = !g.TooMany && (kind == TupletKind::Triplet ? count == 3 : count >= 2);
    EditResult result;
    result.Redraw = true;
    if (accepted) {
        const int32_t id = takeId();
        for (ScoreNote *n : g.Members) {
            n->TupletFlag = kind == TupletKind::Triplet ? kFlagTriplet : kFlagTuplet;
            if (kind == TupletKind::Triplet)
                SetLength(*n, TripletTicks(n->Code));
            n->TupletMin = g.Min;
            n->TupletMax = g.Max;
            n->TupletId = id;
            n->TupletBracket = n == g.Rightmost ? 1 : 0;
        }
        result.Changed = true;
    }
    if (wholeList) {
        model::UnselectAll(score, view);
        return result;
    }
    int32_t cleared = 0;
    for (int32_t i = run.First; i < run.End; ++i)
        if (ScoreElement &e = score.ScoreData[std::size_t(i)]; e.Mark == model::kMarkSelected) {
            e.Mark = model::kMarkNone;
            ++cleared;
        }
    view.SelectionCount = model::Saturate<int16_t>(cleared);
    return result;
}

template <typename TakeId>
EditResult Group(model::Score &score, model::ScoreView &view, TupletKind kind, model::ElementRun run,
                 bool wholeList, TakeId &&takeId)
{
    for (int32_t i = run.First; i < run.End; ++i)
        if (SelectedMember(score, score.ScoreData[std::size_t(i)])) {
            EditResult result = Ungroup(score, run);
            result.Redraw = true;
            return result;
        }
    return MakeGroup(score, view, kind, run, wholeList, takeId);
}

} // namespace

uint16_t WrittenTicks(int code, uint8_t dots)
{
    const int step = ValueStep(code);
    if (step < 0)
        return 0;
    const double plain = 480.0 / double(1 << step);
    const double factor = dots == 1 ? 1.5 : dots == 2 ? 1.75 : 1.0;
    return model::RoundTo<uint16_t>(plain * factor);
}

EditResult GroupTuplets(model::Score &score, model::ScoreView &view, TupletKind kind)
{
    return Group(score, view, kind, Within(score, {1, int32_t(score.ScoreData.size())}), true,
                 [&score] { return NextTupletId(score); });
}

EditResult GroupTupletsWithin(model::Score &score, model::ScoreView &view, TupletKind kind,
                              model::ElementRun selected, int32_t &nextId)
{
    return Group(score, view, kind, Within(score, selected), false, [&nextId] {
        const int32_t id = nextId;
        nextId = id < std::numeric_limits<int32_t>::max() ? id + 1 : id;
        return id;
    });
}

} // namespace tavrino::edit
