#include "edit/NoteEntry.h"

#include "edit/AccidentalMarks.h"
#include "edit/PlacedElement.h"
#include "layout/MeasureWidth.h"
#include "model/ElementOrder.h"
#include "model/PlacingRange.h"
#include "model/RecordOps.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"

namespace tavrino::edit {

namespace {

// Closer than this to the next note, a click makes room before it.
constexpr float kRoomDistance = 0.125f;

// Codes that make room before a note: accidentals, notes and the grace forms.
bool MakesRoom(int code)
{
    return model::InCodeRange(code, model::SymSharp, model::SymNote64th) ||
           model::InCodeRange(code, model::SymGraceSharp, model::SymGraceRest64th);
}

// Codes that never form a chord with an equal note.
bool NeverChord(int code)
{
    return model::IsControllerCode(code) || model::InCodeRange(code, model::SymSharp, model::SymDoubleFlat) ||
           model::InCodeRange(code, model::SymGraceSharp, model::SymGraceDoubleFlat) ||
           model::IsRestCode(code);
}

// Fills the first free chord slot of note n; false when all are taken.
bool AddChordNote(model::ScoreNote &n, const ToolClick &click)
{
    for (int k = 0; k < model::kChordSlots; ++k) {
        if (n.ChordY[std::size_t(k)] != model::kChordSlotEmpty)
            continue;
        n.ChordY[std::size_t(k)] = int16_t(click.Step);
        model::ChordNoteRec &c = n.ChordNote[std::size_t(k)];
        c.Key = model::Saturate<uint8_t>(click.Key);
        c.Velocity = click.Velocity;
        c.Duration = uint16_t(click.Duration);
        c.StartTiming = click.StartTiming;
        return true;
    }
    return false;
}

// A note (not a rest, an accidental or a clef) of the staff stands exactly
// at x in the measure.
bool NoteStandsAt(const model::Score &score, int16_t staff, int16_t measure, float x)
{
    const int upper = model::UpperBound(score.ScoreData);
    for (int32_t i = model::FindMeasureInsertIndex(score, measure); i <= upper; ++i) {
        const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure > measure)
            break;
        const model::ScoreNote *n =
            e.Staff == staff && e.Measure == measure ? model::NoteOf(score, e) : nullptr;
        if (n && n->X == x && model::IsNoteCode(n->Code))
            return true;
    }
    return false;
}

} // namespace

bool ClickInScore(const model::Score &score, const ToolClick &click)
{
    return click.Staff >= 1 && click.Staff <= score.StaffDataCount &&
           click.Staff < int(score.StaffData.size()) && click.Measure >= 1 &&
           click.Measure <= score.MeasureCount && click.Measure < int(score.MeasureData.size());
}

bool IsDuplicateAt(const model::Score &score, const ToolClick &click, bool addedNote)
{
    if (addedNote)
        return false;
    return model::FindNoteAt(score, click.Staff, click.Measure, model::Saturate<uint8_t>(click.Key),
                             click.InsertX) != 0;
}

bool MakeRoomBeforeNote(model::Score &score, const model::ScoreView &view, const ToolClick &click)
{
    if (!MakesRoom(click.Tool) || !ClickInScore(score, click))
        return false;
    const int upper = model::UpperBound(score.ScoreData);
    for (int32_t i = model::FindMeasureInsertIndex(score, click.Measure); i <= upper; ++i) {
        const model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure > click.Measure)
            break;
        if (e.Kind != model::kKindNote || e.Staff != click.Staff || e.Measure != click.Measure ||
            e.X <= click.InsertX)
            continue;
        // The nearest note right of the click decides.
        if (e.X - click.InsertX >= kRoomDistance)
            return false;
        model::ShiftNotesRight(score, click.Staff, click.Measure, click.InsertX);
        int16_t m = click.Measure;
        layout::CalcMeasureWidth(score, view, m);
        model::SortMeasureElements(score, click.Measure);
        return true;
    }
    return false;
}

EditResult InsertDefaultElement(model::Score &score, model::ScoreView &view, const ToolClick &click,
                                NoteToolState &tool)
{
    EditResult result;
    if (!ClickInScore(score, click))
        return result;
    const int16_t code = click.Tool;
    if (IsDuplicateAt(score, click, tool.AddedNote)) {
        result.Message = kDuplicateNoteMessage;
        return result;
    }
    const bool controller = model::IsControllerCode(code);
    if (code == model::SymController && (tool.ControllerNumber < 0 || tool.ControllerValue < 0)) {
        result.Message = kNoControllerMessage;
        return result;
    }

    // Room first, so the chord test and the new note see the moved notes.
    result.Changed = MakeRoomBeforeNote(score, view, click);

    const int32_t r =
        model::FindNoteByCode(score, click.Staff, click.Measure, code, click.InsertX, tool.StemDown);
    if (!tool.AddedNote && r > 0 && !NeverChord(code)) {
        model::ScoreNote *n = model::NoteOf(score, score.ScoreData[std::size_t(r)]);
        if (n && AddChordNote(*n, click))
            result.Changed = true;
    } else {
        const model::ScoreStaff &staff = score.StaffData[std::size_t(click.Staff)];
        const model::ControllerValues values{tool.ControllerNumber, tool.ControllerValue};
        // A note put at the place of another note of its staff is drawn with
        // it as one chord: it sounds with it too, as an added note does.
        const bool added = tool.AddedNote || (r == -1 && model::IsNoteCode(code) &&
                                              NoteStandsAt(score, click.Staff, click.Measure, click.InsertX));
        const int32_t note = model::AddNoteData(score, view, code, click.InsertX, float(click.Step),
                                                model::Saturate<uint8_t>(click.Key), click.Velocity,
                                                uint16_t(click.Duration), click.StartTiming, tool.StemDown,
                                                tool.Dots, added ? 1 : 0, staff.Program, values);
        if (note == 0 || ElementListFull(score)) {
            // A full list: the record would have no element.
            if (note != 0)
                score.NoteData.pop_back();
            return result;
        }
        AppendPlacedElement(score, model::kKindNote, click.Staff, click.Measure, click.InsertX, note);
        tool.AddedNote = false;

        int16_t m = click.Measure;
        if (!controller)
            layout::CalcMeasureWidthMoreThan(score, view, m);
        model::ScoreMeasure &measure = score.MeasureData[std::size_t(click.Measure)];
        if (click.InsertX + 0.5f >= measure.Width)
            measure.Width = model::GrownWidth(measure.Width, 1.0f);
        result.Changed = true;
    }
    if (!result.Changed)
        return result;
    model::SortMeasureElements(score, click.Measure);
    UpdateAccidentalMarks(score, click.Staff, click.Measure);
    return result;
}

} // namespace tavrino::edit
