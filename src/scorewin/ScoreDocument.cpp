#include "scorewin/ScoreDocument.h"

#include "edit/InputCursor.h"
#include "edit/ScoreInfo.h"
#include "layout/PageStrip.h"

#include <utility>

namespace tavrino::shell {

ScoreDocument::ScoreDocument()
    : writeScore_(
          [](const model::Score &s, const std::string &path) { return model::WriteScoreFile(s, path); })
{
}

void ScoreDocument::Clear()
{
    score_.Clear();
    view_ = model::ScoreView{};
    snapshot_ = model::UndoSnapshot{};
    drag_ = edit::DragState{};
    staffClefState_.fill(0);
    canvasPointer_ = edit::PointerShape{};
    repeatChoice_ = 0;
    dynamicsGlyph_ = 0;
    firstEndingLength_ = 1;
    staccatoLengthFactor_ = 0.5f;
    tenutoLengthFactor_ = 1.1f;
    requestedZoom_ = 1.0;
}

// ---------------------------------------------------------------- edits

edit::EditOutcome ScoreDocument::RunEdit(const std::function<edit::EditResult()> &op)
{
    return edit::RunEdit(score_, view_, snapshot_, nullptr, op);
}

std::optional<edit::EditOutcome> ScoreDocument::Undo()
{
    const int16_t page = view_.CurrentPage;
    const float top = view_.CursorTop;
    if (!edit::UndoChange(score_, view_, snapshot_))
        return std::nullopt;
    // The page shown before the edit comes back, and the cursor with its
    // measure when that is on it, else to the page's first measure.
    if (!edit::FollowInputCursor(score_, view_, false))
        edit::PlaceInputCursorOnPage(score_, view_);
    // The strip checks the page shown again: the undone edit may have moved
    // the check to another page.
    layout::RefreshPageButtons(view_);
    layout::CheckCurrentPageButton(view_);
    edit::EditOutcome shown;
    shown.Changed = true;
    shown.Redraw = true;
    shown.PageMoved = true; // the strip was rewritten
    shown.CursorMoved = view_.CurrentPage != page || view_.CursorTop != top;
    return shown;
}

std::optional<edit::EditOutcome> ScoreDocument::SetFileInfoRestore(const model::DialogHandOver &dialogs,
                                                                   const model::ScoreInfoHandOver &setup)
{
    // One undo step of its own, as every change is: an undo right after it
    // takes back the information and leaves the edit before it.
    bool confirmed = false;
    const edit::EditOutcome outcome = RunEdit([&] {
        const std::optional<edit::EditResult> result =
            edit::SetFileInfoRestore(score_, view_, dialogs, setup);
        confirmed = result.has_value();
        return result.value_or(edit::EditResult{});
    });
    if (!confirmed)
        return std::nullopt;
    return outcome;
}

// ---------------------------------------------------------------- the file

void ScoreDocument::SetFile(const std::string &path)
{
    score_.파일명 = path;
    hasFile_ = true;
}

void ScoreDocument::SetNewScoreName()
{
    score_.파일명 = model::kNewScoreFileName;
    hasFile_ = false;
}

void ScoreDocument::ClearFileName()
{
    if (!nameBeforeSaveAs_)
        nameBeforeSaveAs_ = FileName{score_.파일명, hasFile_};
    score_.파일명.clear();
    hasFile_ = false;
}

std::optional<ScoreDocument::FileName> ScoreDocument::TakeNameBeforeSaveAs()
{
    return std::exchange(nameBeforeSaveAs_, std::nullopt);
}

void ScoreDocument::RestoreFileName(const FileName &name)
{
    score_.파일명 = name.Path;
    hasFile_ = name.HasFile;
}

void ScoreDocument::SetScoreWriter(ScoreWriter writer)
{
    writeScore_ = std::move(writer);
}

model::ScoreFileResult ScoreDocument::WriteScore(const std::string &path) const
{
    return writeScore_(score_, path);
}

} // namespace tavrino::shell
