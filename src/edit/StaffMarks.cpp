#include "edit/StaffMarks.h"

#include "edit/AccidentalMarks.h"
#include "edit/MeasureRoom.h"
#include "edit/NoteEntry.h"
#include "edit/PlacedElement.h"
#include "edit/WrittenPitch.h"
#include "layout/BarMarks.h"
#include "layout/MeasureWidth.h"
#include "model/ElementOrder.h"
#include "model/PitchTables.h"
#include "model/RecordOps.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <array>

namespace tavrino::edit {

namespace {

constexpr float kClefOffset = 0.25f;
constexpr float kClefRoom = 1.0f;
constexpr int16_t kFirstEndingOption = 2;
constexpr uint8_t kFirstMarkSlotInUse = 10;
constexpr uint8_t kPairedStaff = 2;

// The bar mark of each option of the repeat dialog.
constexpr std::array<uint8_t, 15> kOptionMarks{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 19, 22, 23, 24};

void SetBarMark(model::ScoreMeasure &m, uint8_t mark)
{
    if (m.BarType >= kFirstMarkSlotInUse)
        m.SecondBarType = mark;
    else
        m.BarType = mark;
}

// Appends a note record with its element; 0 when a list is full.
int32_t AppendRecordElement(model::Score &score, model::ScoreView &view, const ToolClick &click, int16_t code,
                            float x, uint8_t key, bool addedNote)
{
    if (ElementListFull(score))
        return 0;
    const model::ScoreStaff &staff = score.StaffData[std::size_t(click.Staff)];
    const int32_t note =
        model::AddNoteData(score, view, code, x, 0.0f, key, 0, 0, 0, 0, 0, addedNote ? 1 : 0, staff.Program);
    if (note == 0)
        return 0;
    return AppendPlacedElement(score, model::kKindNote, click.Staff, click.Measure, x, note);
}

} // namespace

bool IsClefTool(int code)
{
    return code == model::SymClefTreble || code == model::SymClefBass || code == model::SymClefTenor ||
           code == model::SymClefAlto || code == model::SymClefSoprano;
}

EditResult InsertClef(model::Score &score, model::ScoreView &view, const ToolClick &click, bool &addedNote)
{
    EditResult result;
    if (!IsClefTool(click.Tool) || !ClickInScore(score, click))
        return result;
    // The clef gets a whole column of its own, as pasted notes get theirs:
    // a click on a note's head puts it before that note, and what stands
    // from there on moves right with what belongs to it.
    const float at = RoomPlaceAt(score, click.Staff, click.Measure, click.InsertX);
    MakeRoomAt(score, view.XUnit, click.Staff, click.Measure, at, kClefRoom);
    result.Changed = true;
    if (AppendRecordElement(score, view, click, click.Tool, at + kClefOffset, 0, addedNote) != 0)
        addedNote = false;
    model::SortMeasureElements(score, click.Measure);
    // The measure grows to hold the clef and the notes it moved, but keeps
    // the room it had: an empty measure wider than its clef stays as wide.
    int16_t m = click.Measure;
    const float width = score.MeasureData[std::size_t(m)].Width;
    layout::CalcMeasureWidth(score, view, m);
    if (model::ScoreMeasure &measure = score.MeasureData[std::size_t(m)]; measure.Width < width)
        measure.Width = width;
    // The notes it now reads keep their sound and move to where it writes it.
    FollowClefChange(score, view.XUnit, click.Staff, click.Measure);
    return result;
}

EditResult InsertRepeatMark(model::Score &score, const ToolClick &click, int16_t option, int16_t endingLength)
{
    EditResult result;
    result.Redraw = true;
    if (!ClickInScore(score, click) || option < 0 || option >= int16_t(kOptionMarks.size()))
        return result;
    auto &measures = score.MeasureData;
    model::ScoreMeasure &first = measures[std::size_t(click.Measure)];
    SetBarMark(first, kOptionMarks[std::size_t(option)]);
    result.Changed = true;
    if (option != kFirstEndingOption)
        return result;

    first.EndingPosition = layout::kEndingFirstMeasure;
    // Every measure of the bracket carries its mark and its place in it; a
    // bracket running past the last measure has no end mark.
    int count = 0;
    for (int m = click.Measure; m <= score.MeasureCount && count < endingLength; ++m) {
        ++count;
        model::ScoreMeasure &measure = measures[std::size_t(m)];
        if (count > 1)
            SetBarMark(measure, uint8_t(layout::kMarkFirstEnding));
        if (count > 1 || count == endingLength)
            measure.EndingPosition = layout::EndingPositionAt(count, endingLength);
    }
    return result;
}

EditResult InsertKeyChange(model::Score &score, model::ScoreView &view, const ToolClick &click, int16_t key,
                           bool addedNote)
{
    EditResult result;
    if (!ClickInScore(score, click) || key < 0 || key > model::kMaxKeySignature)
        return result;
    const model::StaffMeasureState *cell = score.GridCell(click.Staff, click.Measure);
    if (!cell)
        return result;
    // The stored notes stay where they are: inside a line the flow gives the
    // header the key change draws its room, on every staff of the measure
    // alike, and a line's start, whose header shows the key, none.
    if (AppendRecordElement(score, view, click, model::SymTranspose, 0.0f, uint8_t(key), addedNote) == 0)
        return result;
    result.Changed = true;

    const uint8_t old = cell->KeySignature;
    int16_t partner = 0;
    const model::ScoreStaff &staff = score.StaffData[std::size_t(click.Staff)];
    if (staff.StaffKind == kPairedStaff)
        partner = int16_t(staff.Part == 1 ? click.Staff + 1 : staff.Part == 2 ? click.Staff - 1 : 0);
    auto setKey = [&](int16_t s, int m) {
        if (model::StaffMeasureState *c = score.GridCell(s, m))
            c->KeySignature = uint8_t(key);
    };
    int16_t last = click.Measure;
    setKey(click.Staff, click.Measure);
    setKey(partner, click.Measure);
    for (int m = click.Measure + 1; m <= score.MeasureCount; ++m) {
        const model::StaffMeasureState *c = score.GridCell(click.Staff, m);
        if (!c || c->KeySignature != old)
            break;
        setKey(click.Staff, m);
        setKey(partner, m);
        last = int16_t(m);
    }
    model::SortMeasureElements(score, click.Measure);
    UpdateAccidentalMarks(score, click.Staff, click.Measure, last);
    if (partner >= 1 && partner <= score.StaffDataCount)
        UpdateAccidentalMarks(score, partner, click.Measure, last);
    return result;
}

} // namespace tavrino::edit
