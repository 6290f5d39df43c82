/*
 * Each override appends its name to `calls`, so a test can check the order in which an operation
 * used its window. File names, recent paths and play positions go into the entry text. ShowEdit,
 * Say and AskFile also store their argument. Say and AskFile return the preset `answer` and
 * `fileAnswer`. ShowModal hands the dialog to `driveDialog`. Busy state lives in `busy`, set by
 * IngON and cleared by IngOff.
 */
#pragma once

// Stands in for the score window where operations run on a document alone:
// every call an operation makes of its window is recorded by name, the
// edit outcomes it was asked to show are kept, and questions and file
// dialogs get the answers the test set.

#include "scorewin/DocumentWindow.h"
#include "scorewin/ScoreDocument.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace scorewintest {

class RecordingWindow : public tavrino::shell::DocumentWindow
{
public:
    void ShowEdit(const tavrino::edit::EditOutcome &outcome) override
    {
        calls << QStringLiteral("ShowEdit");
        shown.push_back(outcome);
    }
    void RedrawScore() override { calls << QStringLiteral("RedrawScore"); }
    void SetGridline() override { calls << QStringLiteral("SetGridline"); }
    void ShowInputCursor() override { calls << QStringLiteral("ShowInputCursor"); }
    void ShowScoreTempo() override { calls << QStringLiteral("ShowScoreTempo"); }
    void ApplyCanvasPointer() override { calls << QStringLiteral("ApplyCanvasPointer"); }
    void FocusCanvas() override { calls << QStringLiteral("FocusCanvas"); }
    void ShowFileName(const QString &path) override { calls << QStringLiteral("ShowFileName ") + path; }

    tavrino::platform::MsgAnswer Say(const tavrino::platform::MsgRequest &message) override
    {
        calls << QStringLiteral("Say");
        said.push_back(message);
        return answer;
    }
    QString AskFile(const tavrino::shell::FileDialogRequest &request) override
    {
        calls << QStringLiteral("AskFile");
        asked.push_back(request);
        return fileAnswer;
    }
    QWidget *DialogParent() override { return nullptr; }
    // Only when `driveDialog` is set does the dialog get acted on. Either way, the dialog's own
    // result is returned, so a driver must accept or reject it to choose the answer.
    int ShowModal(QDialog &dialog) override
    {
        calls << QStringLiteral("ShowModal");
        if (driveDialog)
            driveDialog(dialog);
        return dialog.result();
    }

    bool Busy() const override { return busy; }
    void IngON() override
    {
        calls << QStringLiteral("IngON");
        busy = true;
    }
    void IngOff() override
    {
        calls << QStringLiteral("IngOff");
        busy = false;
    }
    // IngON runs, and is recorded, before the hold exists. Destroying the returned hold calls
    // IngOff, so `busy` is true exactly while the caller keeps the hold.
    std::unique_ptr<tavrino::shell::BusyHold> HoldBusy() override
    {
        IngON();
        return std::make_unique<Hold>(*this);
    }

    tavrino::shell::MainWindowLink *MainWindow() const override { return nullptr; }
    QString ProgramFolder() const override { return programFolder; }
    void UpdateRecentFiles(const QString &path) override
    {
        calls << QStringLiteral("UpdateRecentFiles ") + path;
    }

    // Both arguments are recorded as decimal numbers and left unchanged, even though they are
    // passed by reference.
    void PlayMusic(int16_t &gubun, int16_t &measure) override
    {
        calls << QStringLiteral("PlayMusic %1 %2").arg(gubun).arg(measure);
    }
    void StopPlay() override { calls << QStringLiteral("StopPlay"); }
    // Reports the `plays` flag the test set, without any play actually running.
    bool ScorePlays() const override { return plays; }
    void PrintMusic() override { calls << QStringLiteral("PrintMusic"); }
    void SaveAsImageFile() override { calls << QStringLiteral("SaveAsImageFile"); }
    void OpenVelocityEditor() override { calls << QStringLiteral("OpenVelocityEditor"); }
    void ShowKeyChangeHint() override { calls << QStringLiteral("ShowKeyChangeHint"); }
    void InsertScanNotes() override { calls << QStringLiteral("InsertScanNotes"); }

    QStringList calls;
    std::vector<tavrino::edit::EditOutcome> shown;
    std::vector<tavrino::platform::MsgRequest> said;
    std::vector<tavrino::shell::FileDialogRequest> asked;
    // Defaults to Yes, so every question an operation asks is confirmed unless the test sets
    // another answer.
    tavrino::platform::MsgAnswer answer = tavrino::platform::MsgAnswer::Yes;
    QString fileAnswer;
    QString programFolder;
    // Receives the dialog inside ShowModal, so it can fill in fields and accept or reject before
    // the result is read.
    std::function<void(QDialog &)> driveDialog;
    bool busy = false;
    bool plays = false; // the window's play command runs

private:
    // Keeps a reference to its window, so the window must outlive every hold it hands out.
    class Hold : public tavrino::shell::BusyHold
    {
    public:
        explicit Hold(RecordingWindow &w) : w_(w) {}
        ~Hold() override { w_.IngOff(); }

    private:
        RecordingWindow &w_;
    };
};

} // namespace scorewintest
