#include "edit/EditScope.h"

#include "edit/InputCursor.h"
#include "edit/WrittenPitch.h"
#include "layout/PageFlow.h"
#include "model/ScoreFile.h"
#include "model/StaffMeasureGrid.h"
#include "render/RiseFlow.h"

namespace tavrino::edit {

EditScope::EditScope(model::Score &score, model::ScoreView &view, model::UndoSnapshot &snapshot,
                     ShowEdit show)
    : score_(score), view_(view), snapshot_(snapshot), show_(std::move(show)),
      ties_(BoundTies(score, view.XUnit)), modified_(score.ScoreModified), undoAvailable_(view.UndoAvailable)
{
    // Taken into a copy of our own: the window's snapshot stays the last
    // edit's until this one changes the score.
    int16_t unused = 0;
    model::BackUPArray(score_, view_, before_, unused);
}

EditScope::~EditScope()
{
    if (committed_)
        return;
    snapshot_ = std::move(before_);
    view_.UndoAvailable = -1;
    score_.ScoreModified = -1;
}

EditOutcome EditScope::Commit(const EditResult &given)
{
    committed_ = true;
    EditResult result = given;
    // No edit leaves a score its own save refuses: one that took a position
    // or a size past what a score file holds is undone whole, and said.
    bool undonePageMoved = false;
    if (result.Changed && !model::CheckPlacingNumbers(score_).Ok()) {
        view_.UndoAvailable = -1; // the scope's own copy is always there to go back to
        UndoChange(score_, view_, before_, &undonePageMoved);
        score_.ScoreModified = modified_;
        view_.UndoAvailable = undoAvailable_;
        result = {};
        result.Message = kBeyondTheFileText;
        result.Redraw = true;
    }
    // A tie the page draws binds the two notes it joins: one the edit put
    // notes between goes.
    if (result.Changed)
        UntieSplitPairs(score_, view_.XUnit, ties_);
    // The page draws its key-change headers from a key table rebuilt at every
    // redraw: the flow makes room for the same keys when the edit added,
    // moved or removed a key change, and the notes under a key that changed
    // sound as it reads them.
    if (result.Changed && !model::SameKeyInputs(before_.Backup, score_)) {
        model::RebuildStaffMeasureData(score_);
        FollowKeyChanges(score_, view_, before_.StaffMeasureDataBackup);
    }
    if (result.Changed) {
        snapshot_ = std::move(before_);
        view_.UndoAvailable = -1;
        score_.ScoreModified = -1;
    }
    EditOutcome outcome = SettleChange(score_, view_, result);
    outcome.PageMoved = outcome.PageMoved || undonePageMoved;
    if (show_ && (outcome.Redraw || !outcome.Message.empty() || outcome.HScroll))
        show_(outcome);
    return outcome;
}

bool UndoChange(model::Score &score, model::ScoreView &view, const model::UndoSnapshot &snapshot,
                bool *pageMoved)
{
    if (!model::Undo(score, view, snapshot))
        return false;
    const bool moved = render::FlowPages(score, view);
    if (pageMoved)
        *pageMoved = moved;
    return true;
}

EditOutcome SettleChange(model::Score &score, model::ScoreView &view, const EditResult &result)
{
    EditOutcome outcome;
    outcome.Changed = result.Changed;
    outcome.HScroll = result.HScroll;
    outcome.Message = result.Message;
    const int16_t page = view.CurrentPage;
    const float top = view.CursorTop;
    if (result.Changed)
        outcome.PageMoved = render::FlowPages(score, view);
    if (result.Cursor) {
        const CursorTarget &c = *result.Cursor;
        PlaceInputCursor(score, view, c.Staff, c.Measure, c.X, c.XInMeasure, c.Line);
    } else if (result.Changed) {
        // The cursor stays in its measure wherever the flow took it, so the
        // next entry at the cursor goes there too. One whose measure is on
        // no page goes to the first measure of the page shown.
        if (!FollowInputCursor(score, view, true) && outcome.PageMoved)
            PlaceInputCursorOnPage(score, view);
    }
    outcome.PageMoved = outcome.PageMoved || view.CurrentPage != page;
    outcome.CursorMoved = view.CurrentPage != page || view.CursorTop != top;
    outcome.Redraw = result.Changed || result.Redraw;
    return outcome;
}

} // namespace tavrino::edit
