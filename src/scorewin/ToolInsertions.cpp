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
    if (MainWindowLink *main = form.MainWindow(); main && releaseSymbols)
        main->ReleasePalette(MainWindowLink::Palette::Symbols);
    form.ArrowPress();
}

bool IsDuplicateCheckedTool(int code)
{
    return code == model::SymRepeatTool || edit::IsClefTool(code) || code == model::SymController;
}

} // namespace

bool InsertWithTool(ScoreForm &form, const edit::ToolClick &click)
{
    const int16_t code = click.Tool;
    if (code < 0)
        return false;
    if (edit::IsGraphicTool(code))
        return InsertTwoAnchorGraphic(form, click);
    if (code == model::SymTextTool)
        return StartTextEntry(form, click);
    if (code == model::SymDynamics || code == model::SymChord || edit::IsMarkTool(code))
        return InsertMark(form, click);
    if (IsDuplicateAtPoint(form, click)) {
        platform::MsgBox(QString::fromUtf8(edit::kDuplicateInputMessage), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, &form);
        return false;
    }
    if (edit::IsClefTool(code) || code == model::SymRepeatTool || code == model::SymTranspose)
        return InsertClefRepeatOrKey(form, click);
    return InsertDefaultElement(form, click);
}

bool InsertTwoAnchorGraphic(ScoreForm &form, const edit::ToolClick &click)
{
    return RunToolEdit(form, [&] { return edit::PlaceGraphic(form.Score(), form.View(), click); });
}

bool InsertMark(ScoreForm &form, const edit::ToolClick &click)
{
    if (click.Tool == model::SymDynamics) {
        const bool changed = RunToolEdit(
            form, [&] { return edit::PlaceDynamics(form.Score(), click, form.Document().DynamicsGlyph()); });
        BackToArrow(form, false);
        return changed;
    }
    if (click.Tool == model::SymChord) {
        const std::optional<edit::ChordChoice> chord =
            ChordForm::Ask(DialogRunner(form), model::TheDialogHandOver().CurrentSymbolVariant, &form);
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
        if (!changed)
            return false;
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
    if (!tool.AddedNote && palette.AddedNoteChecked)
        ClearAddedNote(form);
    return changed;
}

} // namespace tavrino::shell
