/*
 * Marks elements for copying and moves score records between a score, the process-wide copy
 * buffers and a paste staging area. Entry 0 of every array stays a spare, so indices inside
 * elements keep naming the same records. CopyFromNote fills the buffers from one score, and
 * FetchCopyBuffers later copies them into another score's staging. NoteGapAfter and PastedRunWidth
 * measure, in the source, the room a run of copy-marked notes needs where it lands.
 */
#include "model/CopyPaste.h"

#include "model/Rounding.h"

#include <type_traits>

namespace tavrino::model {

namespace {

int32_t ClearMark(Score &score, ScoreView &view, uint8_t mark)
{
    int32_t cleared = 0;
    // Index 0 is the spare entry and is never cleared or counted.
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        ScoreElement &e = score.ScoreData[i];
        if (e.Mark == mark) {
            e.Mark = kMarkNone;
            ++cleared;
        }
    }
    // More than 32767 cleared elements shows as 32767 in the view, while the full count is still
    // returned.
    view.SelectionCount = Saturate<int16_t>(cleared);
    return cleared;
}

} // namespace

int32_t UnselectAll(Score &score, ScoreView &view)
{
    return ClearMark(score, view, kMarkSelected);
}

int32_t ClearCopyMarks(Score &score, ScoreView &view)
{
    return ClearMark(score, view, kMarkCopy);
}

void CopyReady(Score &score)
{
    int16_t sourceStaff = 0;
    bool haveSource = false;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        ScoreElement &e = score.ScoreData[i];
        if (e.Mark != kMarkSelected && e.Mark != kMarkCopy)
            continue;
        // The first marked element in list order fixes the copy staff; later marked elements on
        // other staves, and graphics anywhere, lose their mark.
        if (!haveSource) {
            sourceStaff = e.Staff;
            haveSource = true;
        }
        e.Mark = (e.Staff != sourceStaff || e.Kind == kKindGraphic) ? kMarkNone : kMarkCopy;
    }
}

void InterScoreCopyBuffers::ResetCopyData()
{
    Copy.ForEachArray([](auto &buffer) { ResetToSpare(buffer); });
}

void InterScoreCopyBuffers::CalcCopyNum()
{
    악보자료_백업_갯수 = UpperBound(Copy.ScoreData);
    심볼자료_백업_갯수 = UpperBound(Copy.SymbolData);
    노트자료_백업_갯수 = UpperBound(Copy.NoteData);
    마디자료_백업_갯수 = UpperBound(Copy.MeasureData);
    스태프자료_백업_갯수 = UpperBound(Copy.StaffData);
    페이지자료_백업_갯수 = UpperBound(Copy.PageData);
    문자열자료_백업_갯수 = UpperBound(Copy.StringData);
    그래픽자료_백업_갯수 = UpperBound(Copy.GraphicData);
}

namespace {

// Entries 1..n of a score array after the buffer's spare entry 0.
template <typename T> void SendAll(const std::vector<T> &from, std::vector<T> &buffer)
{
    // Entries are appended after whatever the buffer holds. After ResetCopyData that is just the
    // spare entry 0, so source index k lands at buffer index k.
    if (from.size() > 1)
        buffer.insert(buffer.end(), from.begin() + 1, from.end());
}

// Entries 0..n of a buffer; never less than the spare entry.
template <typename T> void FetchAll(const std::vector<T> &buffer, std::vector<T> &to)
{
    to = buffer;
    // An empty buffer still yields one spare entry, so index 1 is always the first real record.
    if (to.empty())
        to.resize(1);
}

} // namespace

void CopyFromNote(const Score &score, const ScoreView &view, InterScoreCopyBuffers &buffers)
{
    buffers.ResetCopyData();
    // Measures are filtered at compile time by the member pointer's type. Pages come from the
    // view, not the score.
    ScoreArrays::ForEachMember([&](const char *, auto array) {
        // The measures do not travel: a paste makes its own.
        if constexpr (!std::is_same_v<decltype(array), decltype(&ScoreArrays::MeasureData)>)
            SendAll(score.*array, buffers.Copy.*array);
    });
    SendAll(view.PageData, buffers.Copy.PageData);
}

const PasteRecords &RecordsOf(const UndoSnapshot &snapshot)
{
    return snapshot.Backup;
}

void FetchCopyBuffers(InterScoreCopyBuffers &buffers, PasteStaging &staging)
{
    // The counts are published first, so they describe the buffers the staging area receives.
    buffers.CalcCopyNum();
    ScoreArrays::ForEachMember(
        [&](const char *, auto array) { FetchAll(buffers.Copy.*array, staging.*array); });
}

float NoteGapAfter(const PasteRecords &source, int32_t i)
{
    const ScoreElement *e = ItemAt(source.ScoreData, i);
    if (!e || e->Kind != kKindNote)
        return 0.0f;
    const ScoreNote *note = ItemAt(source.NoteData, e->NoteIndex);
    if (!note)
        return 0.0f;
    // Only the next copy-marked note in the same measure counts, on any staff. For example, notes
    // at X 10 and 16 give a gap of 6.
    for (std::size_t j = static_cast<std::size_t>(i) + 1; j < source.ScoreData.size(); ++j) {
        const ScoreElement &next = source.ScoreData[j];
        if (next.Measure != e->Measure)
            break;
        if (next.Mark != kMarkCopy || next.Kind != kKindNote)
            continue;
        const ScoreNote *nextNote = ItemAt(source.NoteData, next.NoteIndex);
        return nextNote ? nextNote->X - note->X : 0.0f;
    }
    return 0.0f;
}

float PastedRunWidth(const PasteRecords &source, int32_t i)
{
    constexpr float kLoneNoteRoom = 1.0f;
    const ScoreElement *e = ItemAt(source.ScoreData, i);
    if (!e || e->Kind != kKindNote || e->Mark != kMarkCopy || !ItemAt(source.NoteData, e->NoteIndex))
        return 0.0f;
    float span = 0.0f;
    float lastGap = 0.0f;
    int32_t last = i;
    for (std::size_t j = std::size_t(i) + 1; j < source.ScoreData.size(); ++j) {
        const ScoreElement &next = source.ScoreData[j];
        if (next.Measure != e->Measure)
            break;
        if (next.Mark != kMarkCopy || next.Kind != kKindNote)
            continue;
        // Each gap runs from the previously counted note, so span becomes the last X minus i's X,
        // and lastGap keeps the latest positive gap. For X 10, 14 and 20, span is 10 and lastGap
        // is 6.
        const float gap = NoteGapAfter(source, last);
        span += gap;
        lastGap = gap > 0.0f ? gap : lastGap;
        last = int32_t(j);
    }
    // What followed the last one in its source staff and measure.
    const ScoreElement &end = source.ScoreData[std::size_t(last)];
    const ScoreNote *endNote = ItemAt(source.NoteData, end.NoteIndex);
    // Any later note of the last note's staff in its measure that lies right of it sets the room
    // after the run, whatever its mark.
    for (std::size_t j = std::size_t(last) + 1; j < source.ScoreData.size(); ++j) {
        const ScoreElement &next = source.ScoreData[j];
        if (next.Measure != end.Measure)
            break;
        const ScoreNote *n = next.Kind == kKindNote && next.Staff == end.Staff
                                 ? ItemAt(source.NoteData, next.NoteIndex)
                                 : nullptr;
        if (n && endNote && n->X > endNote->X)
            return span + (n->X - endNote->X);
    }
    // Without such a note, the last positive gap is reused, or one column for a lone note.
    // Continuing the example, this gives 10 + 6 = 16.
    return span + (lastGap > 0.0f ? lastGap : kLoneNoteRoom);
}

} // namespace tavrino::model
