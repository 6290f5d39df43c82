#include "edit/EditScope.h"

#include "edit/InputCursor.h"
#include "layout/PageFlow.h"

namespace tavrino::edit {

EditScope::EditScope(model::Score &score, model::ScoreView &view, model::UndoSnapshot &snapshot,
                     ShowEdit show)
    : score_(score), view_(view), snapshot_(snapshot), show_(std::move(show))
{
    // Taken into a copy of our own: the window's snapshot is also the paste
    // source, which the operation may read.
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

EditOutcome EditScope::Commit(const EditResult &result)
{
    committed_ = true;
    if (result.Changed) {
        snapshot_ = std::move(before_);
        view_.UndoAvailable = -1;
        score_.ScoreModified = -1;
    }
    const EditOutcome outcome = SettleChange(score_, view_, result);
    if (show_ && (outcome.Redraw || !outcome.Message.empty() || outcome.HScroll))
        show_(outcome);
    return outcome;
}

EditOutcome SettleChange(model::Score &score, model::ScoreView &view, const EditResult &result)
{
    EditOutcome outcome;
    outcome.Changed = result.Changed;
    outcome.HScroll = result.HScroll;
    outcome.Message = result.Message;
    if (result.Changed)
        outcome.PageMoved = layout::LayoutPages(score, view);
    if (result.Cursor) {
        const CursorTarget &c = *result.Cursor;
        PlaceInputCursor(score, view, c.Staff, c.Measure, c.X, c.XInMeasure, c.Line);
    } else if (outcome.PageMoved) {
        // The cursor's measure may have left the page shown: it goes to the
        // first measure of that page.
        PlaceInputCursorOnPage(score, view);
    }
    outcome.Redraw = result.Changed || result.Redraw;
    return outcome;
}

} // namespace tavrino::edit
