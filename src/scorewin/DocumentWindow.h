#pragma once

// What the score operations need of the window that shows a document
// (ScoreDocument.h): showing what an edit returned, asking the user, the
// busy state, the main window, and the window's own features an operation
// starts (playback, printing, the velocity editor ...). ScoreForm is the
// window; tests of the operations hand a recording stand-in, so that an
// operation runs on a document without a widget.

#include "edit/EditScope.h"
#include "platform/MessageBox.h"
#include "uibase/FileDialogHook.h"
#include "uibase/ModalRunner.h"

#include <QString>
#include <cstdint>
#include <memory>

class QDialog;
class QWidget;

namespace tavrino::shell {

class MainWindowLink;

// Keeps a window busy (wait pointer, window disabled) while it lives.
class BusyHold
{
public:
    virtual ~BusyHold() = default;
};

class DocumentWindow
{
public:
    // ---- Showing the document.
    // What an edit of the document returned: the scroll range, the page
    // strip, the page and the input cursor drawn again, the message.
    virtual void ShowEdit(const edit::EditOutcome &outcome) = 0;
    // The current page drawn again and shown at once.
    virtual void RedrawScore() = 0;
    // The current page drawn again with the view choices (grid, note
    // colour) as they are now.
    virtual void SetGridline() = 0;
    virtual void ShowInputCursor() = 0;
    // The tempo box shows the score's tempo.
    virtual void ShowScoreTempo() = 0;
    // The canvas pointer and its tooltip as the document's CanvasPointer says.
    virtual void ApplyCanvasPointer() = 0;
    virtual void FocusCanvas() = 0;
    // The caption names the file at `path`.
    virtual void ShowFileName(const QString &path) = 0;

    // ---- Asking the user.
    virtual platform::MsgAnswer Say(const platform::MsgRequest &message) = 0;
    // The open or save dialog: the chosen path, "" when cancelled.
    virtual QString AskFile(const FileDialogRequest &request) = 0;
    // The parent of the dialogs an operation makes; ShowModal shows them.
    virtual QWidget *DialogParent() = 0;
    virtual int ShowModal(QDialog &dialog) = 0;

    // ---- Busy state: wait pointer, window disabled. Does not nest.
    virtual bool Busy() const = 0;
    virtual void IngON() = 0;
    virtual void IngOff() = 0;
    // Busy until the hold is destroyed.
    virtual std::unique_ptr<BusyHold> HoldBusy() = 0;

    // ---- The main window (null without one) and what the window keeps of it.
    virtual MainWindowLink *MainWindow() const = 0;
    // The folder of history.txt, ending in '/'.
    virtual QString ProgramFolder() const = 0;
    // The file goes to the top of the recent-file list, by its absolute
    // path, unless the list holds it already.
    virtual void UpdateRecentFiles(const QString &path) = 0;

    // ---- The window's features an operation starts.
    // Plays from measure `measure` (kPlayFromCursor: the input cursor's,
    // written back) to the end (`gubun` kPlayToEnd) or to the end of the
    // current page (kPlayToPageEnd); returns when the playback has ended.
    virtual void PlayMusic(int16_t &gubun, int16_t &measure) = 0;
    virtual void StopPlay() = 0;
    // True from the start of this window's play command to its end (the
    // page pictures, the play loop and its tail).
    virtual bool ScorePlays() const = 0;
    virtual void PrintMusic() = 0;
    virtual void SaveAsImageFile() = 0;
    // The velocity editor over the input cursor's staff and line.
    virtual void OpenVelocityEditor() = 0;
    // The hint that the key-change tool waits for its first measure.
    virtual void ShowKeyChangeHint() = 0;
    // The notes the scan window handed over, each entered as a click.
    virtual void InsertScanNotes() = 0;

protected:
    ~DocumentWindow() = default;
};

// How the window shows its modal dialogs, for the dialogs' Ask.
inline ModalRunner DialogRunner(DocumentWindow &window)
{
    return [&window](QDialog &dialog) { return window.ShowModal(dialog); };
}

} // namespace tavrino::shell
