/*
 * Routes a tool click to one insertion chosen by tool code and wraps each insertion in the form's
 * RunEdit, reporting whether the score changed. InsertWithTool tries, in order: graphics, text,
 * dynamics/chords/marks, a duplicate check, clefs/repeats/key changes, and finally the default
 * element insertion, which can also yield a coloured preview glyph. Insertions read and reset
 * shared state: the palette's added-note checkbox, the dynamics glyph kept on the document, and
 * the arrow tool that one-shot tools return to.
 */
#include "scorewin/ToolInsertions.h"

// The insertions of a click with a palette tool: each turns the click and
// the main window's tool state into one edit of src/edit, run inside the
// window's edit scope (one undo snapshot, one page flow, one redraw).

#include "dialogs/ChordForm.h"
#include "edit/GraphicPlacement.h"
#include "edit/NoteEntry.h"
#include "edit/StaffMarks.h"
#include "edit/SymbolPlacement.h"
#include "model/DialogHandOver.h"
#include "model/SymbolCodes.h"
#include "platform/MessageBox.h"
#include "scorewin/ScoreForm.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/PaletteState.h"

namespace tavrino::shell {

namespace {

// Runs one edit in the window's scope; true when it changed the score.
template <typename Op> bool RunToolEdit(ScoreForm &form, Op &&op)
{
    // RunEdit takes a callback that returns the result, so the Changed flag is copied out of it
    // for the caller.
    bool changed = false;
    form.RunEdit([&] {
        edit::EditResult r = op();
        changed = r.Changed;
        return r;
    });
    return changed;
}

// The added-note box applies to one new element only.
void ClearAddedNote(ScoreForm &form)
{
    ThePaletteState().AddedNoteChecked = false;
    if (MainWindowLink *main = form.MainWindow())
        main->ShowAddedNote(false);
}

// After a placement that ends the tool's use: the arrow, shown pressed.
void BackToArrow(ScoreForm &form, bool releaseSymbols)
{
    // Only chord symbols release the symbols palette; dynamics, clefs, repeat signs and key
    // changes just press the arrow.
    if (MainWindowLink *main = form.MainWindow(); main && releaseSymbols)
        main->ReleasePalette(MainWindowLink::Palette::Symbols);
    form.ArrowPress();
}

std::optional<float> MeasureWidth(const model::Score &score, int16_t measure)
{
    // Measures are numbered from 1. Zero, negative numbers, and any number ItemAt finds nothing
    // for all give no width.
    if (const model::ScoreMeasure *m = measure >= 1 ? model::ItemAt(score.MeasureData, measure) : nullptr)
        return m->Width;
    return std::nullopt;
}

bool IsDuplicateCheckedTool(int code)
{
    return code == model::SymRepeatTool || edit::IsClefTool(code) || code == model::SymController;
}

} // namespace

ToolOutcome InsertWithTool(ScoreForm &form, const edit::ToolClick &click)
{
    const int16_t code = click.Tool;
    ToolOutcome out;
    // A negative tool code means no tool, so the outcome stays all false.
    if (code < 0)
        return out;
    if (edit::IsGraphicTool(code)) {
        out.Changed = InsertTwoAnchorGraphic(form, click);
        return out;
    }
    if (code == model::SymTextTool) {
        out.Changed = StartTextEntry(form, click);
        return out;
    }
    if (code == model::SymDynamics || code == model::SymChord || edit::IsMarkTool(code)) {
        out.Changed = InsertMark(form, click);
        return out;
    }
    // Only clefs, repeat signs and controller events are checked; a duplicate is reported to the
    // user and the click changes nothing.
    if (IsDuplicateAtPoint(form, click)) {
        form.Say({QString::fromUtf8(edit::kDuplicateInputMessage), QString(), platform::MsgButtons::Ok,
                  platform::MsgIcon::None});
        return out;
    }
    if (edit::IsClefTool(code) || code == model::SymRepeatTool || code == model::SymTranspose) {
        out.Changed = InsertClefRepeatOrKey(form, click);
        return out;
    }
    // The preview is planned with the tool state the element was entered with.
    const PaletteState &palette = ThePaletteState();
    const uint8_t stemDown = palette.StemDirection;
    const uint8_t dotMode = palette.DotMode;
    // The element count and the measure's width are taken before the insertion, so the preview
    // check below can tell whether exactly one element was added and the measure kept its width.
    const std::size_t elements = form.Score().ScoreData.size();
    const std::optional<float> width = MeasureWidth(form.Score(), click.Measure);
    // The QPointer tells whether the form still exists after the edit, before the form is used
    // again.
    QPointer<ScoreForm> self(&form);
    out.Changed = InsertDefaultElement(form, click);
    if (!out.Changed || !self)
        return out;
    out.ElementEntered = true;
    // A preview needs a colour. It is skipped when more than one element was added or the width
    // changed: a measure that widened from 120 to 140 is redrawn with the note elsewhere.
    if (click.PreviewColour != 0 && form.Score().ScoreData.size() == elements + 1 &&
        MeasureWidth(form.Score(), click.Measure) == width)
        out.Preview = edit::PlanEnteredGlyph(form.View(), click, stemDown, dotMode);
    return out;
}

bool InsertTwoAnchorGraphic(ScoreForm &form, const edit::ToolClick &click)
{
    return RunToolEdit(form, [&] { return edit::PlaceGraphic(form.Score(), form.View(), click); });
}

bool InsertMark(ScoreForm &form, const edit::ToolClick &click)
{
    if (click.Tool == model::SymDynamics) {
        // Dynamics use the glyph chosen in the dynamics picker and stored on the document.
        const bool changed = RunToolEdit(
            form, [&] { return edit::PlaceDynamics(form.Score(), click, form.Document().DynamicsGlyph()); });
        BackToArrow(form, false);
        return changed;
    }
    if (click.Tool == model::SymChord) {
        const std::optional<edit::ChordChoice> chord =
            ChordForm::Ask(DialogRunner(form), model::TheDialogHandOver().CurrentSymbolVariant, &form);
        // A cancelled chord dialog leaves the score and the tool as they were.
        if (!chord)
            return false;
        const bool changed =
            RunToolEdit(form, [&] { return edit::PlaceChordSymbol(form.Score(), click, *chord); });
        form.Document().SetDynamicsGlyph(0);
        BackToArrow(form, true);
        return changed;
    }
    if (!edit::IsMarkTool(click.Tool))
        return false;
    // Plain marks clear any stored dynamics glyph and keep the mark tool selected for further
    // clicks.
    form.Document().SetDynamicsGlyph(0);
    return RunToolEdit(form, [&] { return edit::PlaceMark(form.Score(), click); });
}

bool IsDuplicateAtPoint(const ScoreForm &form, const edit::ToolClick &click)
{
    return IsDuplicateCheckedTool(click.Tool) &&
           edit::IsDuplicateAt(form.Score(), click, ThePaletteState().AddedNoteChecked);
}

bool InsertClefRepeatOrKey(ScoreForm &form, const edit::ToolClick &click)
{
    PaletteState &palette = ThePaletteState();
    bool changed = false;
    if (edit::IsClefTool(click.Tool)) {
        // The clef insertion gets a copy of the checkbox flag. If that copy is false afterwards
        // while the palette still shows the box checked, the box is cleared so it covers this one
        // element only.
        bool added = palette.AddedNoteChecked;
        changed =
            RunToolEdit(form, [&] { return edit::InsertClef(form.Score(), form.View(), click, added); });
        if (!added && palette.AddedNoteChecked)
            ClearAddedNote(form);
    } else if (click.Tool == model::SymRepeatTool) {
        const ScoreDocument &doc = form.Document();
        changed = RunToolEdit(form, [&] {
            return edit::InsertRepeatMark(form.Score(), click, doc.RepeatChoice(), doc.FirstEndingLength());
        });
    } else if (click.Tool == model::SymTranspose) {
        const int16_t key = TheChosenToolValues().KeyChangeKey;
        changed = RunToolEdit(form, [&] {
            return edit::InsertKeyChange(form.Score(), form.View(), click, key, palette.AddedNoteChecked);
        });
        // A failed key change returns before hiding the hint and before going back to the arrow,
        // so the tool stays armed for another click.
        if (!changed)
            return false;
        form.HideKeyChangeHint();
    } else {
        return false;
    }
    BackToArrow(form, false);
    return changed;
}

bool InsertDefaultElement(ScoreForm &form, const edit::ToolClick &click)
{
    PaletteState &palette = ThePaletteState();
    const ChosenToolValues &chosen = TheChosenToolValues();
    // Copies: an insertion never changes the main window's tool state.
    edit::NoteToolState tool{palette.StemDirection, palette.DotMode, palette.AddedNoteChecked,
                             chosen.ControllerNumber, chosen.ControllerValue};
    const bool changed =
        RunToolEdit(form, [&] { return edit::InsertDefaultElement(form.Score(), form.View(), click, tool); });
    // As with clefs, the checkbox is cleared once the insertion has used up the added-note flag.
    if (!tool.AddedNote && palette.AddedNoteChecked)
        ClearAddedNote(form);
    return changed;
}

} // namespace tavrino::shell
