#pragma once

// The one frame every editing operation runs in. The scope copies the score
// before the operation; when the operation reports a change it keeps that
// copy as the undo snapshot, removes the ties the change put notes between
// (edit/TiedPairs.h), marks the score modified, flows the pages once,
// places the input cursor and has the window redraw once. An operation that
// changes nothing leaves the previous snapshot and the page alone. A change
// that leaves a number the score file refuses (model::CheckPlacingNumbers)
// is undone whole and said (kBeyondTheFileText), so every score the editor
// makes saves.

#include "edit/EditResult.h"
#include "edit/TiedPairs.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/UndoSnapshot.h"

#include <functional>
#include <utility>

namespace tavrino::edit {

// Why a change was undone: it took a position or a size past what a score
// file holds.
inline constexpr const char *kBeyondTheFileText =
    "악보 파일에 담을 수 있는 위치와 크기(-32767~32767)를 넘게 되어 바꾸지 않았습니다";

// What the window has to show after an edit.
struct EditOutcome
{
    bool Changed = false;
    bool Redraw = false;    // draw the page (and the cursor) again
    bool PageMoved = false; // the flow moved the current page: the page strip too
    // The input cursor went to another line or page with its measure: the
    // window shows it.
    bool CursorMoved = false;
    std::optional<HScrollRange> HScroll;
    std::string Message;
};

// The window's one redraw after an edit.
using ShowEdit = std::function<void(const EditOutcome &)>;

class EditScope
{
public:
    EditScope(model::Score &score, model::ScoreView &view, model::UndoSnapshot &snapshot, ShowEdit show);
    // An operation that threw may have changed part of the score: the copy
    // becomes the snapshot and the score counts as modified, so Undo goes back.
    ~EditScope();
    EditScope(const EditScope &) = delete;
    EditScope &operator=(const EditScope &) = delete;

    EditOutcome Commit(const EditResult &result);

private:
    model::Score &score_;
    model::ScoreView &view_;
    model::UndoSnapshot &snapshot_;
    ShowEdit show_;
    model::UndoSnapshot before_;
    std::vector<BoundTie> ties_; // the ties binding their notes before the edit
    int16_t modified_;           // ScoreModified before the edit
    int16_t undoAvailable_;      // view.UndoAvailable before the edit
    bool committed_ = false;
};

// The step after a change, the scope's last: flows the pages when
// the score changed, places the input cursor (where the edit asks, else
// where its measure went, the page holding it shown) and returns what the
// window has to show.
EditOutcome SettleChange(model::Score &score, model::ScoreView &view, const EditResult &result);

// Takes the last change back (model::Undo) and flows the pages of the
// score as it now stands, as after every change: nothing the flow planned
// for the state undone (lines, the room kept for what rises, the measures
// drawn wider) stays. Returns whether there was a change to take back; the
// page flow's own answer (the current page had to move) in `pageMoved`.
bool UndoChange(model::Score &score, model::ScoreView &view, const model::UndoSnapshot &snapshot,
                bool *pageMoved = nullptr);

// Runs op (returning an EditResult) inside a scope.
template <typename Op>
EditOutcome RunEdit(model::Score &score, model::ScoreView &view, model::UndoSnapshot &snapshot, ShowEdit show,
                    Op &&op)
{
    EditScope scope(score, view, snapshot, std::move(show));
    return scope.Commit(std::forward<Op>(op)());
}

} // namespace tavrino::edit
