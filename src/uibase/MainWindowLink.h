#pragma once

// What the windows the main window opens need of it, so that none of them
// names its widgets: the score window and its operations read the tool's
// note boxes and press or release palette keys here, the key dialog
// releases palettes, the scan window hands its notes over, and every score
// window shares the MIDI output, the copy buffers, the recent-file menu and
// the program folder through it. CadrelleMain implements it; tests hand a
// double, and a score window without one (nullptr) uses its own defaults.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

class QDialog;

namespace tavrino::model {
struct InterScoreCopyBuffers;
} // namespace tavrino::model

namespace tavrino::shell {

class MainWindowLink
{
public:
    // The palettes whose keys other windows show pressed or released.
    enum class Palette {
        Main,        // notes, rests, dots, arrow
        PlayRecord,  // play, stop and record
        Accidentals, // accidentals, clefs, repeat
        Measures,    // measures
        Graphics,    // dynamics and graphics
        Symbols,     // the symbol page
    };

    // ---- The note-property boxes: each box's value as typed.
    virtual double NoteVelocity() const = 0;
    virtual double NoteDuration() const = 0;
    virtual double NoteStartTiming() const = 0;
    // Writes the three boxes (what an import types for each note).
    virtual void SetNoteBoxes(double velocity, double duration, double startTiming) = 0;
    // The length box shows `shown` for a note or rest value of `plain` ticks
    // (its dots applied): the length the dot keys multiply.
    virtual void ShowNoteLength(double plain, const QString &shown) = 0;
    // An insertion used the dots up: the length box goes back to the
    // undotted length while it still shows the dotted one a dot key wrote.
    virtual void DotsUsedUp() = 0;
    // The grace-note ("꾸밈음") and added-note ("덧음") boxes.
    virtual void ShowGraceNote(bool on) = 0;
    virtual void ShowAddedNote(bool on) = 0;

    // ---- Palette keys, shown only: their own click handling does not run.
    virtual void ShowKeyPressed(Palette palette, const QString &key) = 0;
    // Releases every key of the palette but the stem keys.
    virtual void ReleasePalette(Palette palette) = 0;
    // The arrow tool's key shown pressed.
    virtual void ShowArrowPressed() = 0;
    // The palettes show pressed the key of the current tool
    // (PaletteState::CurrentInputSymbol) and no other tool's key.
    virtual void ShowChosenTool() = 0;
    // The dot and double-dot keys of the main palette.
    virtual void ReleaseDotKeys() = 0;
    // The play keys, after a playback has ended.
    virtual void ReleasePlayKeys() = 0;

    // ---- Shared by every window.
    // Shows a dialog modal and returns its result when it has closed.
    virtual int RunDialog(QDialog &dialog) = 0;
    virtual void SendShortMessage(std::uint32_t message) = 0;
    // The copy buffers shared by all score windows, lent for one call:
    // moved into `into`, and given back from `from` afterwards.
    virtual void LendCopyBuffers(model::InterScoreCopyBuffers &into) = 0;
    virtual void ReturnCopyBuffers(model::InterScoreCopyBuffers &from) = 0;
    // The file menu shows the recent-file list of OpenFileState again.
    virtual void ShowRecentFiles() = 0;
    // The folder of history.txt, the member file and the score library;
    // empty: the user's data folder.
    virtual QString ProgramFolderPath() const = 0;
    // When a score window already holds the file at `path` (the same file by
    // its canonical path, so a link and its target are one), brings that
    // window forward and returns true.
    virtual bool ShowWindowOfFile(const QString &path) = 0;
    // Hands the scan window's notes to the active score window.
    virtual void TransferScanNotes() = 0;
    // The main window as a widget: parent of the tool windows and the
    // lifetime of the link (nullptr for a link that is no widget).
    virtual QWidget *Window() = 0;

protected:
    ~MainWindowLink() = default;
};

// A window's link to the main window. A link that is a widget turns null
// once that widget is destroyed, so a window it outlives never calls into it.
class MainWindowRef
{
public:
    explicit MainWindowRef(MainWindowLink *link = nullptr)
        : link_(link), window_(link ? link->Window() : nullptr), tracked_(!window_.isNull())
    {
    }

    MainWindowLink *get() const { return tracked_ && window_.isNull() ? nullptr : link_; }
    MainWindowLink *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    MainWindowLink *link_ = nullptr;
    QPointer<QWidget> window_;
    bool tracked_ = false;
};

} // namespace tavrino::shell
