/*
 * Implements the main-window link with plain fields: each setter or notification stores its
 * argument or bumps a counter, and each query returns a field. A test can therefore preset what
 * the tested window reads and check afterwards what it asked for. The fields are public so that a
 * test reads and sets them directly.
 */
#pragma once

// Stands in for the main window where a window is tested on its own: the
// note boxes start as the main window's do (length 120, velocity 96, timing
// 0), and every palette key, box, MIDI message and hand-over the window asks
// for is recorded for the test to read.

#include "model/CopyPaste.h"
#include "uibase/MainWindowLink.h"
#include "uibase/ModalRunner.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace tavrino::test {

class FakeMainWindow : public shell::MainWindowLink
{
public:
    using Palette = shell::MainWindowLink::Palette;

    double NoteVelocity() const override { return velocity; }
    double NoteDuration() const override { return duration; }
    double NoteStartTiming() const override { return startTiming; }
    void SetNoteBoxes(double v, double d, double t) override
    {
        velocity = v;
        duration = d;
        startTiming = t;
    }
    void ShowNoteLength(double plain, const QString &shown) override
    {
        // The shown text is also parsed into the duration, so a later NoteDuration returns it;
        // text that is not a number gives 0.
        duration = shown.toDouble();
        lengthShown << shown;
        plainLength = plain;
    }
    void DotsUsedUp() override { ++dotsUsedUp; }
    void ShowGraceNote(bool on) override { graceNote = on; }
    void ShowAddedNote(bool on) override { addedNote = on; }

    void ShowKeyPressed(Palette palette, const QString &key) override { pressed.push_back({palette, key}); }
    void ReleasePalette(Palette palette) override { released.push_back(palette); }
    void ShowArrowPressed() override { ++arrowShown; }
    void ShowChosenTool() override { ++chosenToolShown; }
    void ReleaseDotKeys() override { ++dotKeysReleased; }
    void ReleasePlayKeys() override { ++playKeysReleased; }

    // Dialogs are handed to RunModalDialog together with the runModal field.
    int RunDialog(QDialog &dialog) override { return shell::RunModalDialog(runModal, dialog); }
    void SendShortMessage(std::uint32_t message) override { sent.push_back(message); }
    // Lending moves copyBuffers out to the window and returning moves them back, so copyBuffers
    // holds the window's latest buffers only after ReturnCopyBuffers.
    void LendCopyBuffers(model::InterScoreCopyBuffers &into) override { into = std::move(copyBuffers); }
    void ReturnCopyBuffers(model::InterScoreCopyBuffers &from) override { copyBuffers = std::move(from); }
    void ShowRecentFiles() override { ++recentFilesShown; }
    QString ProgramFolderPath() const override { return programFolder; }
    // No other window is ever found for a file, and Window gives no widget.
    bool ShowWindowOfFile(const QString &) override { return false; }
    void TransferScanNotes() override { ++scanTransfers; }
    QWidget *Window() override { return nullptr; }

    struct Press
    {
        Palette palette;
        QString key;
        // Defaulted equality lets a test compare the pressed list with an expected list of
        // presses.
        bool operator==(const Press &) const = default;
    };

    double velocity = 96;
    double duration = 120;
    double startTiming = 0;
    QStringList lengthShown;
    double plainLength = 0;
    int dotsUsedUp = 0;
    bool graceNote = false;
    bool addedNote = false;
    std::vector<Press> pressed;
    std::vector<Palette> released;
    int arrowShown = 0;
    int chosenToolShown = 0;
    int dotKeysReleased = 0;
    int playKeysReleased = 0;
    shell::ModalRunner runModal;
    std::vector<std::uint32_t> sent;
    model::InterScoreCopyBuffers copyBuffers;
    int recentFilesShown = 0;
    QString programFolder;
    int scanTransfers = 0;
};

} // namespace tavrino::test
