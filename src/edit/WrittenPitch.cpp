#include "edit/WrittenPitch.h"

#include "edit/AccidentalMarks.h"
#include "edit/PlacedElement.h"
#include "layout/TieAnchors.h"
#include "model/AccidentalSigns.h"
#include "model/ClefInForce.h"
#include "model/Clefs.h"
#include "model/ElementOrder.h"
#include "model/RecordOps.h"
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

void FollowKeyChanges(model::Score &score, model::ScoreView &view, const model::StaffMeasureGrid &before)
{
    const auto changed = [&](int16_t s, int16_t m) {
        const model::StaffMeasureState *now = score.GridCell(s, m);
        const model::StaffMeasureState *was = before.Cell(s, m);
        return now && (!was || was->KeySignature != now->KeySignature);
    };
    const int staves = std::min<int>(score.StaffDataCount, model::StaffMeasureGrid::kStaffUpperBound);
    for (int16_t s = 1; s <= staves; ++s)
        for (int16_t m = 1; m <= score.MeasureCount; ++m)
            if (changed(s, m))
                UpdateAccidentalMarks(score, s, m);
    // The ties into or out of those measures, earlier ones first, so that a
    // chain holds the pitch its first note holds.
    std::vector<std::pair<int16_t, int32_t>> ties;
    for (std::size_t g = 1; g < score.GraphicData.size(); ++g) {
        const model::ScoreGraphic &t = score.GraphicData[g];
        if (t.Code == model::SymTie && (changed(t.Staff1, t.Measure1) || changed(t.Staff1, t.Measure2)))
            ties.emplace_back(std::min(t.Measure1, t.Measure2), int32_t(g));
    }
    std::sort(ties.begin(), ties.end());
    for (const auto &[measure, graphic] : ties)
        KeepTiedPitch(score, view, graphic);
}

namespace {

// A head of a note record: its Key and its alteration.
struct Head
{
    uint8_t Key = 0;
    int16_t *Alter = nullptr;
};

Head HeadOf(model::ScoreNote &n, int head)
{
    if (head == 0)
        return {n.Key, &n.Alter};
    model::ChordNoteRec &c = n.ChordNote[std::size_t(head - 1)];
    return {c.Key, &c.Alter};
}

// Puts an accidental of `alteration` for the head (Key `key` on `step`) of
// the staff's note at `x` in the measure: a quarter column before it, or
// half way to the staff's note record before it where that stands nearer,
// never before the measure's start. False when no accidental could be put.
bool PutAccidentalBefore(model::Score &score, model::ScoreView &view, int16_t staff, int16_t measure, float x,
                         uint8_t key, float step, int alteration)
{
    const std::optional<int16_t> code = model::SignOfAlteration(alteration);
    if (!code || ElementListFull(score))
        return false;
    constexpr float kBeforeNote = 0.25f;
    float previous = -1.0f;
    const int32_t upper = model::UpperBound(score.ScoreData);
    for (int32_t i = model::FindMeasureInsertIndex(score, measure); i <= upper; ++i) {
        const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure > measure)
            break;
        const model::ScoreNote *n =
            e.Staff == staff && e.Kind == model::kKindNote ? model::NoteOf(score, e) : nullptr;
        // A key change is drawn in the measure's header, not in its notes.
        if (n && e.Measure == measure && e.X < x && n->Code != model::SymTranspose)
            previous = std::max(previous, e.X);
    }
    const float at = std::max(0.0f, x - std::min(kBeforeNote, (x - previous) / 2.0f));
    const model::ScoreStaff &st = score.StaffData[std::size_t(staff)];
    const int32_t note = model::AddNoteData(score, view, *code, at, step, key, 0, 0, 0, 0, 0, 0, st.Program);
    if (note == 0)
        return false;
    if (AppendPlacedElement(score, model::kKindNote, staff, measure, at, note) == 0) {
        score.NoteData.pop_back();
        return false;
    }
    model::SortMeasureElements(score, measure);
    UpdateAccidentalMarks(score, staff, measure);
    return true;
}

} // namespace

bool KeepTiedPitch(model::Score &score, model::ScoreView &view, int32_t graphic)
{
    const model::ScoreGraphic *tie = model::ItemAt(score.GraphicData, graphic);
    if (!tie || graphic < 1 || tie->Code != model::SymTie)
        return false;
    // Both ends on the tie's own staff, as playback finds them.
    const int16_t staff = tie->Staff1;
    const auto heads = layout::TiedHeads(score, {staff, tie->Measure1, tie->X1, tie->Y1},
                                         {staff, tie->Measure2, tie->X2, tie->Y2}, view.XUnit);
    if (!heads)
        return false;
    std::optional<layout::AnchoredNote> from = heads->first, to = heads->second;
    if (score.ScoreData[std::size_t(from->Element)].Measure >
        score.ScoreData[std::size_t(to->Element)].Measure)
        std::swap(from, to);
    const int16_t measure = score.ScoreData[std::size_t(to->Element)].Measure;
    const model::StaffMeasureState *was =
        score.GridCell(staff, score.ScoreData[std::size_t(from->Element)].Measure);
    const model::StaffMeasureState *is = score.GridCell(staff, measure);
    model::ScoreNote *first = model::NoteOf(score, score.ScoreData[std::size_t(from->Element)]);
    model::ScoreNote *tied = model::NoteOf(score, score.ScoreData[std::size_t(to->Element)]);
    if (!was || !is || was->KeySignature == is->KeySignature || !first || !tied ||
        !model::IsNoteCode(first->Code) || !model::IsNoteCode(tied->Code))
        return false;
    const Head held = HeadOf(*first, from->Head);
    const Head head = HeadOf(*tied, to->Head);
    if (held.Key != head.Key || *held.Alter == *head.Alter)
        return false;
    const int alteration = *held.Alter;
    const int32_t tiedRecord = score.ScoreData[std::size_t(to->Element)].NoteIndex;
    const float tiedX = tied->X;

    // The heads of the staff's notes in the measure on the tied note's
    // position, in list order, with what each sounds: an accidental of that
    // position before the tied note marks it already.
    struct Later
    {
        int32_t Record;
        int Head;
        int Alter;
    };
    std::vector<Later> later;
    bool tiedSeen = false;
    const int32_t upper = model::UpperBound(score.ScoreData);
    for (int32_t i = model::FindMeasureInsertIndex(score, measure); i <= upper; ++i) {
        const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure > measure)
            break;
        model::ScoreNote *n =
            e.Staff == staff && e.Kind == model::kKindNote ? model::NoteOf(score, e) : nullptr;
        if (!n)
            continue;
        int marked = 0;
        if (!tiedSeen && AccidentalAlteration(n->Code, marked) && n->Key == head.Key)
            return false;
        if (e.NoteIndex == tiedRecord) {
            tiedSeen = true;
            continue;
        }
        if (!tiedSeen || !(model::IsNoteCode(n->Code) || model::IsGraceNoteCode(n->Code)))
            continue;
        for (int k = 0; k <= model::kChordSlots; ++k) {
            if (k > 0 && n->ChordY[std::size_t(k - 1)] == model::kChordSlotEmpty)
                break;
            const Head h = HeadOf(*n, k);
            if (h.Key == head.Key)
                later.push_back({e.NoteIndex, k, *h.Alter});
        }
    }
    const float step = to->Step;
    if (!PutAccidentalBefore(score, view, staff, measure, tiedX, head.Key, step, alteration))
        return false;
    // The first later note the accidental now alters gets its own back; from
    // it on the others sound as before too.
    for (const Later &l : later) {
        model::ScoreNote &n = score.NoteData[std::size_t(l.Record)];
        if (*HeadOf(n, l.Head).Alter == l.Alter)
            continue;
        const float y = l.Head == 0 ? n.Y : float(n.ChordY[std::size_t(l.Head - 1)]);
        PutAccidentalBefore(score, view, staff, measure, n.X, head.Key, y, l.Alter);
        break;
    }
    return true;
}

} // namespace tavrino::edit
