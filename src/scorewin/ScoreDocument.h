#pragma once

// One open score apart from the window that shows it: the score, its view
// state, the undo snapshot, the paste staging area, the file the score
// belongs to and what the canvas and the tools keep between events. Every
// change of the score runs through RunEdit, which hands back what the
// window has to show (redraw, page strip, scroll, message) instead of
// showing it, so operations run on a document without a window. No Qt here.

#include "edit/EditScope.h"
#include "edit/PointerLocation.h"
#include "edit/PointerTracking.h"
#include "edit/ToolClick.h"
#include "model/CopyPaste.h"
#include "model/DialogHandOver.h"
#include "model/Score.h"
#include "model/ScoreFile.h"
#include "model/ScoreInfoHandOver.h"
#include "model/ScoreView.h"
#include "model/UndoSnapshot.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavrino::shell {

class ScoreDocument
{
public:
    // Writes the score to a file; tests replace it to inject failures.
    using ScoreWriter = std::function<model::ScoreFileResult(const model::Score &, const std::string &)>;
    // The name a Save As cleared, until the save that follows has ended.
    struct FileName
    {
        std::string Path;
        bool HasFile = false;
    };

    ScoreDocument();

    // ---- The score and its state.
    model::Score &Score() { return score_; }
    const model::Score &Score() const { return score_; }
    model::ScoreView &View() { return view_; }
    const model::ScoreView &View() const { return view_; }
    model::UndoSnapshot &Snapshot() { return snapshot_; }
    const model::UndoSnapshot &Snapshot() const { return snapshot_; }
    model::PasteStaging &Staging() { return staging_; }

    // Every array empty, a fresh view, no undo snapshot, no drag and the
    // editing state at its start.
    void Clear();

    // ---- Edits.
    // Runs an edit inside the edit scope: snapshot when the score changes,
    // modified flag, one page flow. Returns what the window has to show.
    edit::EditOutcome RunEdit(const std::function<edit::EditResult()> &op);
    // Puts the undo snapshot back and flows the pages of the score it
    // restores (edit::UndoChange): nullopt when there is none. The input
    // cursor goes onto the page shown when the page changed; the outcome
    // redraws the page and the page strip.
    std::optional<edit::EditOutcome> Undo();
    // A confirmed score-information dialog, run as an edit: when it changed
    // anything it is one undo step of its own. nullopt when the dialog was
    // not confirmed.
    std::optional<edit::EditOutcome> SetFileInfoRestore(const model::DialogHandOver &dialogs,
                                                        const model::ScoreInfoHandOver &setup);

    // ---- The file.
    // True once the score has a file of its own (opened or saved): until
    // then "NewSong" is only a caption and Save asks for a name.
    bool HasFile() const { return hasFile_; }
    // The score belongs to the file at `path` (opened or saved).
    void SetFile(const std::string &path);
    // A new score: its name is the caption "NewSong", no file.
    void SetNewScoreName();
    // Save As: forgets the file name so that the save asks for one; the
    // name before is kept until the save has ended.
    void ClearFileName();
    // The name a Save As cleared (nullopt without one); forgotten here.
    std::optional<FileName> TakeNameBeforeSaveAs();
    void RestoreFileName(const FileName &name);
    void SetScoreWriter(ScoreWriter writer);
    model::ScoreFileResult WriteScore(const std::string &path) const;

    // ---- What the canvas and the tools keep between events.
    edit::DragState &Drag() { return drag_; }
    // Clef in force per staff at the position last examined (127 none).
    edit::StaffClefTable &StaffClefState() { return staffClefState_; }
    // The canvas pointer (0 default, 99 move) and its tooltip.
    edit::PointerShape &CanvasPointer() { return canvasPointer_; }
    const edit::PointerShape &CanvasPointer() const { return canvasPointer_; }
    // What the repeat-sign and dynamics tools chose last (their ghosts show
    // it) and the first ending's length chosen with the repeat tool.
    int16_t RepeatChoice() const { return repeatChoice_; }
    void SetRepeatChoice(int16_t choice) { repeatChoice_ = choice; }
    int32_t DynamicsGlyph() const { return dynamicsGlyph_; }
    void SetDynamicsGlyph(int32_t glyph) { dynamicsGlyph_ = glyph; }
    int16_t FirstEndingLength() const { return firstEndingLength_; }
    void SetFirstEndingLength(int16_t length) { firstEndingLength_ = length; }
    // The note-length batch's factors for staccato and tenuto notes.
    float StaccatoLengthFactor() const { return staccatoLengthFactor_; }
    float TenutoLengthFactor() const { return tenutoLengthFactor_; }
    double RequestedZoom() const { return requestedZoom_; }

private:
    model::Score score_;
    model::ScoreView view_;
    model::UndoSnapshot snapshot_;
    model::PasteStaging staging_;
    bool hasFile_ = false;
    std::optional<FileName> nameBeforeSaveAs_;
    ScoreWriter writeScore_;
    edit::DragState drag_;
    edit::StaffClefTable staffClefState_{};
    edit::PointerShape canvasPointer_;
    int16_t repeatChoice_ = 0;
    int32_t dynamicsGlyph_ = 0;
    int16_t firstEndingLength_ = 1;
    float staccatoLengthFactor_ = 0.5f;
    float tenutoLengthFactor_ = 1.1f;
    double requestedZoom_ = 1.0;
};

} // namespace tavrino::shell
