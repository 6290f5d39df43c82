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

// Lowest position of the first element pasted into each target measure.
constexpr float kPasteStartX = 0.25f;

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

// Where the paste puts the next element, and what it keeps from one copied
// element to the next.
struct PastePlace
{
    int32_t Staff = 0;         // the cursor's staff
    int32_t Measure = 0;       // the target measure of the source measure being pasted
    float X = 0.0f;            // where the next note goes in it
    uint8_t Channel = 0;       // of the target staff
    uint8_t Program = 0;       // of the target staff
    int32_t SourceMeasure = 0; // the source measure being pasted, 0 before the first
    int32_t RoomMeasure = 0;   // the target measure room was made in last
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

// A copied element of a new source measure moves the paste to the next
// target measure (appended when the score has none), starting at the
// element's own x when it is a symbol or note right of the measure start.
// False when no measure could be appended.
bool FollowSourceMeasure(Score &score, ScoreView &view, const ScoreElement &e, PastePlace &place,
                         PasteResult &result)
{
    if (place.SourceMeasure == 0)
        place.SourceMeasure = e.Measure;
    if (e.Measure == place.SourceMeasure)
        return true;
    place.SourceMeasure = e.Measure;
    place.X = ((e.Kind == kKindSymbol || e.Kind == kKindNote) && e.X > kPasteStartX) ? e.X : kPasteStartX;
    ++place.Measure;
    if (place.Measure > UpperBound(score.MeasureData)) {
        if (!AddMeasure(score, view).Changed)
            return false;
        result.Changed = true;
    }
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

// The note of source element i goes to place.X, where room was made for it;
// the next note goes the source gap after it further on.
CopyOutcome CopyNote(Score &score, const PasteRecords &source, std::size_t i, PastePlace &place,
                     ScoreElement &copy)
{
    const ScoreElement &e = source.ScoreData[i];
    const ScoreNote *note = ItemAt(source.NoteData, e.NoteIndex);
    if (!note || e.NoteIndex < 1)
        return CopyOutcome::Missing;
    if (IsFull(score.NoteData))
        return CopyOutcome::Full;
    const float dx = NoteGapAfter(source, static_cast<int32_t>(i));
    ScoreNote n = *note;
    n.X = place.X;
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
    copy.X = place.X;
    copy.NoteIndex = AppendRecord(score.NoteData, std::move(n));
    place.Touched.emplace(static_cast<int16_t>(place.Staff), static_cast<int16_t>(place.Measure));
    place.X += dx;
    return CopyOutcome::Placed;
}

// The target's copy of source element i, on the paste's staff and measure,
// with its record appended to the score.
CopyOutcome CopyElement(Score &score, const PasteRecords &source, std::size_t i, PastePlace &place,
                        ScoreElement &copy)
{
    const ScoreElement &e = source.ScoreData[i];
    copy = e;
    copy.Mark = kMarkNone;
    copy.Measure = static_cast<int16_t>(place.Measure);
    copy.Staff = static_cast<int16_t>(place.Staff);
    copy.Channel = place.Channel;
    switch (e.Kind) {
    case kKindSymbol:
        return CopyRecord(score.SymbolData, source.SymbolData, copy.SymbolIndex);
    case kKindNote:
        return CopyNote(score, source, i, place, copy);
    case kKindText:
        return CopyRecord(score.StringData, source.StringData, copy.TextIndex);
    case kKindGraphic:
        return CopyRecord(score.GraphicData, source.GraphicData, copy.GraphicIndex);
    default:
        return CopyOutcome::Missing;
    }
}

// Before the first element of a source measure goes into its target
// measure: what stands there at or right of the paste's place (with the
// accidentals and grace notes leading into it) moves right by the room the
// measure's copied notes take, so that no pasted note lands on a note
// already there; a place on a note's head is that note's place, so that
// none lands within a head's width after one either.
void MakeRoomForRun(Score &score, const ScoreView &view, const PasteRecords &source, std::size_t i,
                    PastePlace &place)
{
    if (place.RoomMeasure == place.Measure)
        return;
    place.RoomMeasure = place.Measure;
    const int16_t sourceMeasure = source.ScoreData[i].Measure;
    for (std::size_t j = i; j < source.ScoreData.size() && source.ScoreData[j].Measure == sourceMeasure;
         ++j) {
        const ScoreElement &e = source.ScoreData[j];
        if (e.Mark != kMarkCopy || e.Kind != kKindNote)
            continue;
        if (const float room = PastedRunWidth(source, static_cast<int32_t>(j)); room > 0.0f) {
            const auto staff = static_cast<int16_t>(place.Staff);
            const auto measure = static_cast<int16_t>(place.Measure);
            // A place on a note's head is that note's: it moves on with the rest.
            place.X = RoomPlaceAt(score, staff, measure, place.X);
            MakeRoomAt(score, view.XUnit, staff, measure, place.X, room);
        }
        return;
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
        if (!FollowSourceMeasure(score, view, e, *place, result))
            break;
        if (e.Kind > kKindGraphic)
            continue;
        if (IsFull(score.ScoreData))
            break;
        MakeRoomForRun(score, view, source, i, *place);
        ScoreElement copy;
        const CopyOutcome outcome = CopyElement(score, source, i, *place, copy);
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
