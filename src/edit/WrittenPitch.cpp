#include "edit/WrittenPitch.h"

#include "edit/AccidentalMarks.h"
#include "layout/TieAnchors.h"
#include "model/ClefInForce.h"
#include "model/Clefs.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tavrino::edit {

namespace {

// One kind-1 element of the staff in the measure being walked.
struct StaffItem
{
    float X = 0.0f;
    std::optional<int16_t> Clef; // a clef element's clef value
    model::ScoreNote *Note = nullptr;
};

// The clef in force at item j, as a click there reads it: the last clef
// element of the measure up to the first element of the staff right of it,
// else the one carried from the measures before.
std::optional<int16_t> ClefAt(const std::vector<StaffItem> &items, std::size_t j,
                              std::optional<int16_t> carried)
{
    for (const StaffItem &item : items) {
        if (item.X > items[j].X)
            break;
        if (item.Clef)
            carried = item.Clef;
    }
    return carried;
}

// Puts the note's main note and chord notes on their steps in the clef;
// true when one moved.
bool PlaceInClef(model::ScoreNote &n, int16_t clef, int octaveShift)
{
    bool moved = false;
    if (const std::optional<int16_t> step = model::StepOfKey(clef, octaveShift, n.Key);
        step && n.Y != float(*step)) {
        n.Y = float(*step);
        moved = true;
    }
    for (int k = 0; k < model::kChordSlots; ++k) {
        int16_t &y = n.ChordY[std::size_t(k)];
        if (y == model::kChordSlotEmpty)
            break;
        const std::optional<int16_t> step =
            model::StepOfKey(clef, octaveShift, n.ChordNote[std::size_t(k)].Key);
        if (step && *step != model::kChordSlotEmpty && y != *step) {
            y = *step;
            moved = true;
        }
    }
    return moved;
}

// A tuplet group's extent spans its members' steps again.
void SpanGroups(model::Score &score, const std::set<int32_t> &groups)
{
    if (groups.empty())
        return;
    std::map<int32_t, std::pair<int16_t, int16_t>> extent;
    auto isMember = [&](const model::ScoreNote &n) {
        return n.TupletFlag != 0 && groups.count(n.TupletId) != 0;
    };
    for (std::size_t i = 1; i < score.NoteData.size(); ++i) {
        const model::ScoreNote &n = score.NoteData[i];
        if (!isMember(n))
            continue;
        const auto y = model::RoundTo<int16_t>(n.Y);
        auto [it, fresh] = extent.try_emplace(n.TupletId, y, y);
        auto &[lo, hi] = it->second;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        for (int16_t pos : n.ChordY) {
            if (pos == model::kChordSlotEmpty)
                break;
            lo = std::min(lo, pos);
            hi = std::max(hi, pos);
        }
    }
    for (std::size_t i = 1; i < score.NoteData.size(); ++i) {
        model::ScoreNote &n = score.NoteData[i];
        if (isMember(n)) {
            n.TupletMin = extent[n.TupletId].first;
            n.TupletMax = extent[n.TupletId].second;
        }
    }
}

// An end of a tie or slur over a note of the walked staff: it goes up or
// down with the head it lies on (or the nearest head of the note it stands
// over), so that the curve keeps its place over its notes, a slur its height
// above them, and a tie still joins what it joined.
struct HeldEnd
{
    std::size_t Graphic = 0;
    bool Second = false;
    int32_t Element = 0;
    int Head = 0;
    float Step = 0.0f;
};

float HeadStep(const model::ScoreNote &n, int head)
{
    return head == 0 ? n.Y : float(n.ChordY[std::size_t(head - 1)]);
}

std::vector<HeldEnd> EndsOnNotes(const model::Score &score, float xUnit, int16_t staff, int16_t first,
                                 int16_t last)
{
    std::vector<HeldEnd> ends;
    for (std::size_t g = 1; g < score.GraphicData.size(); ++g) {
        const model::ScoreGraphic &graphic = score.GraphicData[g];
        if (graphic.Code != model::SymTie && graphic.Code != model::SymSlur)
            continue;
        // A tie's ends both lie on its first staff, as playback finds them.
        const int16_t secondStaff = graphic.Code == model::SymTie ? graphic.Staff1 : graphic.Staff2;
        for (const bool second : {false, true}) {
            const layout::GraphicAnchor anchor =
                second ? layout::GraphicAnchor{secondStaff, graphic.Measure2, graphic.X2, graphic.Y2}
                       : layout::GraphicAnchor{graphic.Staff1, graphic.Measure1, graphic.X1, graphic.Y1};
            if (anchor.Staff != staff || anchor.Measure < first || anchor.Measure > last)
                continue;
            if (const std::optional<layout::AnchoredNote> on = layout::NoteNearAnchor(score, anchor, xUnit))
                ends.push_back({g, second, on->Element, on->Head, on->Step});
        }
    }
    return ends;
}

void MoveEnds(model::Score &score, const std::vector<HeldEnd> &ends)
{
    for (const HeldEnd &end : ends) {
        const model::ScoreNote *n = model::NoteOf(score, score.ScoreData[std::size_t(end.Element)]);
        if (!n)
            continue;
        model::ScoreGraphic &g = score.GraphicData[end.Graphic];
        (end.Second ? g.Y2 : g.Y1) += HeadStep(*n, end.Head) - end.Step;
    }
}

} // namespace

bool IsWrittenPitch(int code)
{
    int alteration = 0;
    return model::IsNoteCode(code) || model::IsGraceNoteCode(code) || AccidentalAlteration(code, alteration);
}

uint8_t KeyOnStaff(uint8_t key, int fromShift, int toShift)
{
    const int moved = int(key) + 12 * (toShift - fromShift);
    return moved >= 1 && moved <= 127 ? uint8_t(moved) : key;
}

void PlaceNotesInTheirClef(model::Score &score, float xUnit, int16_t staff, int16_t first, int16_t last)
{
    first = std::max<int16_t>(first, 1);
    last = std::min<int16_t>(last, score.MeasureCount);
    if (staff < 1 || staff > score.StaffDataCount || std::size_t(staff) >= score.StaffData.size() ||
        first > last)
        return;
    const int octaveShift = score.StaffData[std::size_t(staff)].OctaveShift;
    const std::vector<HeldEnd> ends = EndsOnNotes(score, xUnit, staff, first, last);

    std::optional<int16_t> carried; // the clef element in force where the walk stands
    std::vector<StaffItem> items;
    std::set<int32_t> groups;
    auto place = [&](int16_t measure) {
        const model::StaffMeasureState *cell = score.GridCell(staff, measure);
        for (std::size_t j = 0; j < items.size(); ++j) {
            model::ScoreNote &n = *items[j].Note;
            if (!IsWrittenPitch(n.Code))
                continue;
            std::optional<int16_t> clef = ClefAt(items, j, carried);
            if (!clef && cell)
                clef = model::AttributeClef(*cell);
            if (clef && PlaceInClef(n, *clef, octaveShift) && n.TupletFlag != 0)
                groups.insert(n.TupletId);
        }
        for (const StaffItem &item : items)
            if (item.Clef)
                carried = item.Clef;
        items.clear();
    };

    // One walk from the start: the clef elements of the measures before
    // `first` give the clef the range begins in.
    int16_t walked = 0;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        if (e.Measure > last)
            break;
        if (e.Measure == 0 || e.Staff != staff || e.Kind != model::kKindNote)
            continue;
        model::ScoreNote *n = model::NoteOf(score, e);
        if (!n)
            continue;
        const std::optional<int16_t> clef = model::ClefOfSymbolCode(n->Code);
        if (e.Measure < first) {
            if (clef)
                carried = clef;
            continue;
        }
        if (e.Measure != walked) {
            if (walked != 0)
                place(walked);
            walked = e.Measure;
        }
        items.push_back({e.X, clef, n});
    }
    if (walked != 0)
        place(walked);
    SpanGroups(score, groups);
    MoveEnds(score, ends);
    UpdateAccidentalMarks(score, staff, first, last);
}

void FollowClefChange(model::Score &score, float xUnit, int16_t staff, int16_t measure)
{
    int16_t last = score.MeasureCount;
    for (std::size_t i = std::size_t(model::FindMeasureInsertIndex(score, int16_t(measure + 1)));
         i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        if (e.Staff != staff || e.Kind != model::kKindNote)
            continue;
        if (const model::ScoreNote *n = model::NoteOf(score, e); n && model::ClefOfSymbolCode(n->Code)) {
            last = e.Measure;
            break;
        }
    }
    PlaceNotesInTheirClef(score, xUnit, staff, measure, last);
}

void FollowKeyChanges(model::Score &score, const model::StaffMeasureGrid &before)
{
    const int staves = std::min<int>(score.StaffDataCount, model::StaffMeasureGrid::kStaffUpperBound);
    for (int16_t s = 1; s <= staves; ++s)
        for (int16_t m = 1; m <= score.MeasureCount; ++m) {
            const model::StaffMeasureState *now = score.GridCell(s, m);
            const model::StaffMeasureState *was = before.Cell(s, m);
            if (now && (!was || was->KeySignature != now->KeySignature))
                UpdateAccidentalMarks(score, s, m);
        }
}

} // namespace tavrino::edit
