/*
 * Runs the selection commands on a score. Stems and articulations share one template: it walks the
 * element list, applies a change to the note record of each selected kind-1 element whose code
 * passes a filter, and compares each record with its copy from before. The copy command instead
 * compares the whole element list before and after model::CopyReady. Every command sets Redraw,
 * but Changed only when something actually differs.
 */
#include "edit/SelectionCommands.h"

#include "model/CopyPaste.h"
#include "model/SymbolCodes.h"

namespace tavrino::edit {

namespace {

// Runs change(note) on the record of every selected kind-1 element whose
// code passes `takes`; Changed when a record changed.
template <typename Takes, typename Change>
EditResult ChangeSelectedNotes(model::Score &score, Takes takes, Change change)
{
    EditResult result;
    result.Redraw = true;
    // Starts at 1, so element 0 is never looked at.
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        if (e.Kind != model::kKindNote || e.Mark != model::kMarkSelected)
            continue;
        model::ScoreNote *n = model::ItemAt(score.NoteData, e.NoteIndex);
        if (!n || !takes(n->Code))
            continue;
        // The copy is what makes Changed exact: a stem already pointing the requested way leaves
        // the record equal and reports no change.
        const model::ScoreNote before = *n;
        change(*n);
        result.Changed = result.Changed || *n != before;
    }
    return result;
}

// Returns a reference so the caller toggles the field in place; any mark not Tenuto or Staccato
// falls through to Accent.
uint8_t &Flag(model::ScoreNote &n, Articulation mark)
{
    switch (mark) {
    case Articulation::Tenuto:
        return n.Tenuto;
    case Articulation::Staccato:
        return n.Staccato;
    case Articulation::Accent:
        break;
    }
    return n.Accent;
}

} // namespace

EditResult SetSelectedStems(model::Score &score, int16_t index)
{
    const uint8_t down = index != 0 ? 1 : 0;
    return ChangeSelectedNotes(
        score, [](int code) { return model::IsNoteCode(code) || model::IsRestCode(code); },
        [down](model::ScoreNote &n) { n.StemDown = down; });
}

EditResult ToggleSelectedArticulation(model::Score &score, Articulation mark)
{
    return ChangeSelectedNotes(
        score, [](int code) { return model::IsNoteCode(code) || model::IsGraceNoteCode(code); },
        [mark](model::ScoreNote &n) {
            uint8_t &flag = Flag(n, mark);
            // Any value other than 1 becomes 1: 0 gives 1, 1 gives 0, 2 gives 1.
            flag = flag == 1 ? 0 : 1;
        });
}

EditResult MarkSelectionForCopy(model::Score &score)
{
    // Whole-list snapshot, because CopyReady may rewrite marks on elements outside the current
    // selection.
    const std::vector<model::ScoreElement> before = score.ScoreData;
    model::CopyReady(score);
    EditResult result;
    result.Redraw = true;
    result.Changed = score.ScoreData != before;
    return result;
}

} // namespace tavrino::edit
