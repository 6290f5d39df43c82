#include "edit/PasteCommands.h"

#include "edit/MeasureCommands.h"
#include "edit/MeasureRoom.h"
#include "edit/Tuplets.h"
#include "edit/WrittenPitch.h"
#include "layout/MeasureWidth.h"
#include "model/Clefs.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace tavrino::edit {

using namespace tavrino::model;

namespace {

// Lowest position of the first element pasted into each later target
// measure.
constexpr float kPasteStartX = 0.25f;
// Room kept after a mark or text pasted past the last pasted note of its
// measure: a column, as after a lone note.
constexpr float kRoomAfterMark = 1.0f;

template <typename T> bool IsFull(const std::vector<T> &a)
{
    return UpperBound(a) >= kMaxUpperBound;
}

// Appends a copy of `record` with DeleteMark 0 and returns its index.
template <typename T> int32_t AppendRecord(std::vector<T> &array, T record)
{
    record.DeleteMark = 0;
    array.push_back(std::move(record));
    return UpperBound(array);
}

// Where the paste puts the elements of the source measure being pasted,
// and what it keeps from one copied element to the next.
struct PastePlace
{
    int32_t Staff = 0;         // the cursor's staff
    int32_t Measure = 0;       // the target measure of the source measure being pasted
    float X = 0.0f;            // the cursor's position in its measure
    float Shift = 0.0f;        // what the source measure's places gain in the target measure
    uint8_t Channel = 0;       // of the target staff
    uint8_t Program = 0;       // of the target staff
    int32_t SourceMeasure = 0; // the source measure being pasted, 0 before the first
    // Each pasted group becomes a group of its own: its source id maps to
    // an id no note of this score uses yet.
    std::map<int32_t, int32_t> PastedGroups;
    // Staves and measures that received notes: their notes are placed in
    // their clef and their alterations set anew.
    std::set<std::pair<int16_t, int16_t>> Touched;
    // Where clefs were pasted: the notes after them up to the next clef
    // follow too.
    std::set<std::pair<int16_t, int16_t>> Clefs;
    int16_t OctaveShift = 0; // of the target staff
};

// The cursor's staff, measure and position, when its tag names a staff and a
// measure of this score.
std::optional<PastePlace> PasteStartAt(const Score &score, const ScoreView &view)
{
    const CursorTagFields tag = ParseCursorTag(view.CursorTag);
    if (!tag.WellFormed)
        return std::nullopt;
    PastePlace place;
    place.Staff = RoundTo<int32_t>(tag.Staff);
    place.Measure = RoundTo<int32_t>(tag.Measure);
    place.X = static_cast<float>(tag.X);
    // A tag naming no staff or measure of this score would file the pasted
    // elements where nothing can show or save them.
    if (place.Staff < 1 || place.Staff > std::min<int>(score.StaffDataCount, UpperBound(score.StaffData)) ||
        place.Measure < 1 || place.Measure > UpperBound(score.MeasureData))
        return std::nullopt;
    const ScoreStaff &staff = score.StaffData[static_cast<std::size_t>(place.Staff)];
    place.Channel = staff.Channel;
    place.Program = staff.Program;
    place.OctaveShift = staff.OctaveShift;
    return place;
}

// The place in its measure of a copied element, which its copy keeps
// relative to the copied notes: a note's, a symbol's, a measure text's.
// None for a graphic (its ends are its places), a text of the page and a
// measure marker.
std::optional<float> SourcePlace(const PasteRecords &source, const ScoreElement &e)
{
    switch (e.Kind) {
    case kKindNote:
        if (const ScoreNote *n = ItemAt(source.NoteData, e.NoteIndex); n && e.NoteIndex >= 1)
            return n->X;
        return std::nullopt;
    case kKindSymbol:
        if (const ScoreSymbol *sym = ItemAt(source.SymbolData, e.SymbolIndex); sym && e.SymbolIndex >= 1)
            return sym->X;
        return std::nullopt;
    case kKindText:
        if (const ScoreText *t = ItemAt(source.StringData, e.TextIndex);
            t && e.TextIndex >= 1 && t->Kind != kPageTextKind)
            return t->X;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The places the copied elements of one source measure take in it.
struct SourceRun
{
    std::optional<float> From; // the leftmost
    float To = 0.0f;           // the rightmost
    int32_t FirstNote = 0;     // the first copied note, 0 when the measure has none
};

SourceRun RunFrom(const PasteRecords &source, std::size_t i)
{
    SourceRun run;
    const int16_t measure = source.ScoreData[i].Measure;
    for (std::size_t j = i; j < source.ScoreData.size() && source.ScoreData[j].Measure == measure; ++j) {
        const ScoreElement &e = source.ScoreData[j];
        if (e.Mark != kMarkCopy)
            continue;
        const std::optional<float> x = SourcePlace(source, e);
        if (!x)
            continue;
        run.From = run.From ? std::min(*run.From, *x) : *x;
        run.To = std::max(run.To, *x);
        if (e.Kind == kKindNote && run.FirstNote == 0)
            run.FirstNote = int32_t(j);
    }
    return run;
}

// At the first copied element of each source measure: the paste goes on
// into the next target measure (appended when the score has none; the
// first source measure goes into the cursor's), from the cursor's position
// or, in a later measure, the measure's first copied place (0.25 at least).
// Every copied element of the measure keeps its place relative to the
// others, so a chord symbol, a mark or a text stands over the same note as
// it did. Room is made there for them, as wide as the copied notes take
// (model::PastedRunWidth) and whatever stands before the first note or past
// the last: what stood at or right of the place moves right past them, with
// what belongs to it (MakeRoomAt). A place on a note's head is that note's,
// so that the note moves on past what comes in instead of standing within a
// head's width of it. False when no measure could be appended.
bool FollowSourceMeasure(Score &score, ScoreView &view, const PasteRecords &source, std::size_t i,
                         PastePlace &place, PasteResult &result)
{
    const ScoreElement &e = source.ScoreData[i];
    const bool first = place.SourceMeasure == 0;
    if (!first && e.Measure == place.SourceMeasure)
        return true;
    place.SourceMeasure = e.Measure;
    const SourceRun run = RunFrom(source, i);
    float at = place.X;
    if (!first) {
        at = run.From && *run.From > kPasteStartX ? *run.From : kPasteStartX;
        ++place.Measure;
        if (place.Measure > UpperBound(score.MeasureData)) {
            if (!AddMeasure(score, view).Changed)
                return false;
            result.Changed = true;
        }
    }
    place.Shift = 0.0f;
    if (!run.From)
        return true;
    const auto staff = static_cast<int16_t>(place.Staff);
    const auto measure = static_cast<int16_t>(place.Measure);
    at = RoomPlaceAt(score, staff, measure, at);
    place.Shift = at - *run.From;
    // A full element list takes nothing more: no room for what cannot come.
    if (run.FirstNote == 0 || IsFull(score.ScoreData))
        return true;
    const float firstNote = *SourcePlace(source, source.ScoreData[std::size_t(run.FirstNote)]);
    float room = firstNote - *run.From + PastedRunWidth(source, run.FirstNote);
    // A mark or text copied past the run of notes gets room after it as a
    // lone note does.
    if (run.To - *run.From >= room)
        room = run.To - *run.From + kRoomAfterMark;
    MakeRoomAt(score, view.XUnit, staff, measure, at, room);
    return true;
}

// Copying an element's record: a copied element whose record is missing
// from the source is left out, since it would point at a record of this
// score; a full array stops the paste.
enum class CopyOutcome { Placed, Missing, Full };

// Appends the record `index` names in `from` to `into`; `index` becomes the
// new record's.
template <typename T> CopyOutcome CopyRecord(std::vector<T> &into, const std::vector<T> &from, int32_t &index)
{
    const T *record = ItemAt(from, index);
    if (!record || index < 1)
        return CopyOutcome::Missing;
    if (IsFull(into))
        return CopyOutcome::Full;
    index = AppendRecord(into, *record);
    return CopyOutcome::Placed;
}

// The id a pasted note of source group `sourceGroup` takes (0 stays 0).
int32_t PastedGroupId(const Score &score, PastePlace &place, int32_t sourceGroup)
{
    if (sourceGroup == 0)
        return 0;
    const auto known = place.PastedGroups.find(sourceGroup);
    const int32_t id = known != place.PastedGroups.end() ? known->second : NextTupletId(score);
    place.PastedGroups.emplace(sourceGroup, id);
    return id;
}

// The note of source element i goes to its source place moved by the
// measure's shift, in the room made for it.
CopyOutcome CopyNote(Score &score, const PasteRecords &source, std::size_t i, PastePlace &place,
                     ScoreElement &copy)
{
    const ScoreElement &e = source.ScoreData[i];
    const ScoreNote *note = ItemAt(source.NoteData, e.NoteIndex);
    if (!note || e.NoteIndex < 1)
        return CopyOutcome::Missing;
    if (IsFull(score.NoteData))
        return CopyOutcome::Full;
    ScoreNote n = *note;
    n.X = note->X + place.Shift;
    // A note that played its staff's instrument plays the new staff's; one
    // given an instrument of its own keeps it.
    const ScoreStaff *from = e.Staff >= 1 ? ItemAt(source.StaffData, e.Staff) : nullptr;
    if (from && n.Program == from->Program)
        n.Program = place.Program;
    // A note keeps the note it is written as; the clef of the staff it lands
    // on places it once the paste is done (PlaceNotesInTheirClef).
    if (IsWrittenPitch(n.Code)) {
        const int fromShift = from ? from->OctaveShift : 0;
        n.Key = KeyOnStaff(n.Key, fromShift, place.OctaveShift);
        for (int k = 0; k < kChordSlots && n.ChordY[std::size_t(k)] != kChordSlotEmpty; ++k)
            n.ChordNote[std::size_t(k)].Key =
                KeyOnStaff(n.ChordNote[std::size_t(k)].Key, fromShift, place.OctaveShift);
    }
    if (ClefOfSymbolCode(n.Code))
        place.Clefs.emplace(static_cast<int16_t>(place.Staff), static_cast<int16_t>(place.Measure));
    n.TupletId = PastedGroupId(score, place, n.TupletId);
    copy.X = n.X;
    copy.NoteIndex = AppendRecord(score.NoteData, std::move(n));
    place.Touched.emplace(static_cast<int16_t>(place.Staff), static_cast<int16_t>(place.Measure));
    return CopyOutcome::Placed;
}

// A graphic's copy: each end in the source measure goes to the target
// measure, at its place moved by the measure's shift; an end in another
// measure goes as many measures on; ends on the source staff go onto the
// target staff.
void PlaceGraphicEnds(ScoreGraphic &g, const ScoreElement &e, const PastePlace &place, float xUnit)
{
    const auto follow = [&](int16_t &staff, int16_t &measure, float &x) {
        if (measure == e.Measure)
            x += place.Shift * xUnit;
        measure = Saturate<int16_t>(measure + place.Measure - e.Measure);
        if (staff == e.Staff)
            staff = static_cast<int16_t>(place.Staff);
    };
    follow(g.Staff1, g.Measure1, g.X1);
    follow(g.Staff2, g.Measure2, g.X2);
}

// The target's copy of source element i, on the paste's staff and measure,
// with its record appended to the score, at its source place moved by the
// measure's shift.
CopyOutcome CopyElement(Score &score, const ScoreView &view, const PasteRecords &source, std::size_t i,
                        PastePlace &place, ScoreElement &copy)
{
    const ScoreElement &e = source.ScoreData[i];
    copy = e;
    copy.Mark = kMarkNone;
    copy.Measure = static_cast<int16_t>(place.Measure);
    copy.Staff = static_cast<int16_t>(place.Staff);
    copy.Channel = place.Channel;
    CopyOutcome outcome = CopyOutcome::Missing;
    switch (e.Kind) {
    case kKindSymbol:
        outcome = CopyRecord(score.SymbolData, source.SymbolData, copy.SymbolIndex);
        if (outcome == CopyOutcome::Placed) {
            score.SymbolData.back().X += place.Shift;
            copy.X += place.Shift;
        }
        return outcome;
    case kKindNote:
        return CopyNote(score, source, i, place, copy);
    case kKindText:
        outcome = CopyRecord(score.StringData, source.StringData, copy.TextIndex);
        if (outcome == CopyOutcome::Placed && score.StringData.back().Kind != kPageTextKind) {
            score.StringData.back().X += place.Shift;
            copy.X += place.Shift;
        }
        return outcome;
    case kKindGraphic:
        outcome = CopyRecord(score.GraphicData, source.GraphicData, copy.GraphicIndex);
        if (outcome == CopyOutcome::Placed)
            PlaceGraphicEnds(score.GraphicData.back(), e, place, view.XUnit);
        return outcome;
    default:
        return CopyOutcome::Missing;
    }
}

// Files the copy among its measure's elements in order and re-measures the
// measure; the edit scope flows the pages once, after the last insertion.
void InsertPasted(Score &score, ScoreView &view, const ScoreElement &copy)
{
    score.ScoreData.push_back(copy);
    PlaceElementInOrder(score, UpperBound(score.ScoreData));
    SortMeasureElements(score, copy.Measure);
    int16_t measureIndex = copy.Measure;
    layout::CalcMeasureWidth(score, view, measureIndex);
}

} // namespace

PasteClock SystemPasteClock()
{
    PasteClock clock;
    clock.NowMs = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    return clock;
}

PasteResult PasteData(Score &score, ScoreView &view, const PasteRecords &source, const PasteClock &clock)
{
    PasteResult result;
    const int64_t start = clock.NowMs ? clock.NowMs() : 0;
    if (view.LastPasteTime != 0 && start >= view.LastPasteTime &&
        start - view.LastPasteTime < kPasteRepeatGapMs)
        return result;
    std::optional<PastePlace> place = PasteStartAt(score, view);
    if (!place || UpperBound(source.ScoreData) < 1)
        return result;

    result.Ran = true;
    for (std::size_t i = 1; i < source.ScoreData.size(); ++i) {
        const ScoreElement &e = source.ScoreData[i];
        if (e.Mark != kMarkCopy)
            continue;
        if (!FollowSourceMeasure(score, view, source, i, *place, result))
            break;
        if (e.Kind > kKindGraphic)
            continue;
        if (IsFull(score.ScoreData))
            break;
        ScoreElement copy;
        const CopyOutcome outcome = CopyElement(score, view, source, i, *place, copy);
        if (outcome == CopyOutcome::Full)
            break;
        if (outcome == CopyOutcome::Missing)
            continue;
        InsertPasted(score, view, copy);
        ++result.Inserted;
        result.Changed = true;
    }

    for (const auto &[staff, measure] : place->Touched)
        PlaceNotesInTheirClef(score, view.XUnit, staff, measure, measure);
    for (const auto &[staff, measure] : place->Clefs)
        FollowClefChange(score, view.XUnit, staff, measure);
    view.LastPasteTime = clock.NowMs ? clock.NowMs() : start;
    return result;
}

PasteResult PasteDataFromNote(Score &score, ScoreView &view, InterScoreCopyBuffers &buffers,
                              PasteStaging &staging, const PasteClock &clock)
{
    FetchCopyBuffers(buffers, staging);
    return PasteData(score, view, staging, clock);
}

} // namespace tavrino::edit
