#include "model/CopyPaste.h"

#include "model/Rounding.h"

namespace tavrino::model {

namespace {

int32_t ClearMark(Score &score, ScoreView &view, uint8_t mark)
{
    int32_t cleared = 0;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        ScoreElement &e = score.ScoreData[i];
        if (e.Mark == mark) {
            e.Mark = kMarkNone;
            ++cleared;
        }
    }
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
        if (!haveSource) {
            sourceStaff = e.Staff;
            haveSource = true;
        }
        e.Mark = (e.Staff != sourceStaff || e.Kind == kKindGraphic) ? kMarkNone : kMarkCopy;
    }
}

void InterScoreCopyBuffers::ResetCopyData()
{
    ResetToSpare(CopyElementBuffer);
    ResetToSpare(CopySymbolBuffer);
    ResetToSpare(CopyNoteBuffer);
    ResetToSpare(CopyMeasureBuffer);
    ResetToSpare(CopyStaffBuffer);
    ResetToSpare(CopyPageBuffer);
    ResetToSpare(CopyTextBuffer);
    ResetToSpare(CopyGraphicBuffer);
}

void InterScoreCopyBuffers::CalcCopyNum()
{
    악보자료_백업_갯수 = UpperBound(CopyElementBuffer);
    심볼자료_백업_갯수 = UpperBound(CopySymbolBuffer);
    노트자료_백업_갯수 = UpperBound(CopyNoteBuffer);
    마디자료_백업_갯수 = UpperBound(CopyMeasureBuffer);
    스태프자료_백업_갯수 = UpperBound(CopyStaffBuffer);
    페이지자료_백업_갯수 = UpperBound(CopyPageBuffer);
    문자열자료_백업_갯수 = UpperBound(CopyTextBuffer);
    그래픽자료_백업_갯수 = UpperBound(CopyGraphicBuffer);
}

namespace {

// Entries 1..n of a score array after the buffer's spare entry 0.
template <typename T> void SendAll(const std::vector<T> &from, std::vector<T> &buffer)
{
    if (from.size() > 1)
        buffer.insert(buffer.end(), from.begin() + 1, from.end());
}

// Entries 0..n of a buffer; never less than the spare entry.
template <typename T> void FetchAll(const std::vector<T> &buffer, std::vector<T> &to)
{
    to = buffer;
    if (to.empty())
        to.resize(1);
}

} // namespace

void CopyFromNote(const Score &score, const ScoreView &view, InterScoreCopyBuffers &buffers)
{
    buffers.ResetCopyData();
    SendAll(score.ScoreData, buffers.CopyElementBuffer);
    SendAll(score.SymbolData, buffers.CopySymbolBuffer);
    SendAll(score.NoteData, buffers.CopyNoteBuffer);
    SendAll(score.StringData, buffers.CopyTextBuffer);
    SendAll(score.GraphicData, buffers.CopyGraphicBuffer);
    SendAll(score.StaffData, buffers.CopyStaffBuffer);
    SendAll(view.PageData, buffers.CopyPageBuffer);
}

PasteRecords RecordsOf(const UndoSnapshot &snapshot)
{
    return {snapshot.ScoreDataBackup,  snapshot.SymbolDataBackup,  snapshot.NoteDataBackup,
            snapshot.StringDataBackup, snapshot.GraphicDataBackup, &snapshot.StaffDataBackup};
}

PasteRecords RecordsOf(const PasteStaging &staging)
{
    return {staging.Elements, staging.Symbols,  staging.Notes,
            staging.Texts,    staging.Graphics, &staging.Staves};
}

void FetchCopyBuffers(InterScoreCopyBuffers &buffers, PasteStaging &staging)
{
    buffers.CalcCopyNum();
    FetchAll(buffers.CopyElementBuffer, staging.Elements);
    FetchAll(buffers.CopySymbolBuffer, staging.Symbols);
    FetchAll(buffers.CopyNoteBuffer, staging.Notes);
    FetchAll(buffers.CopyTextBuffer, staging.Texts);
    FetchAll(buffers.CopyGraphicBuffer, staging.Graphics);
    FetchAll(buffers.CopyStaffBuffer, staging.Staves);
}

float NoteGapAfter(const PasteRecords &source, int32_t i)
{
    const ScoreElement *e = ItemAt(source.Elements, i);
    if (!e || e->Kind != kKindNote)
        return 0.0f;
    const ScoreNote *note = ItemAt(source.Notes, e->NoteIndex);
    if (!note)
        return 0.0f;
    for (std::size_t j = static_cast<std::size_t>(i) + 1; j < source.Elements.size(); ++j) {
        const ScoreElement &next = source.Elements[j];
        if (next.Measure != e->Measure)
            break;
        if (next.Mark != kMarkCopy || next.Kind != kKindNote)
            continue;
        const ScoreNote *nextNote = ItemAt(source.Notes, next.NoteIndex);
        return nextNote ? nextNote->X - note->X : 0.0f;
    }
    return 0.0f;
}

} // namespace tavrino::model
