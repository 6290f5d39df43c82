#pragma once

#include "online/OnlineSettings.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavrino::shell {

// Registers a logged-in member's score in the server's score table and sends
// the score file, and on request its MIDI and MP3 files, to the server.
class UploadForm : public QWidget
{
    Q_OBJECT
public:
    explicit UploadForm(QWidget *parent = nullptr);

    // The accounts and servers; set before Form_Load, and again whenever the
    // login window reads them anew: the next registration uses them.
    void SetSettings(const online::OnlineSettings &settings) { settings_ = settings; }
    const online::OnlineSettings &Settings() const { return settings_; }
    // Asks for the score file; returns the chosen path or "". Default: a file dialog.
    void SetChooseFile(std::function<QString()> choose) { chooseFile_ = std::move(choose); }
    // The time one file's transfer may take before it counts as failed.
    void SetFileTransferLimitMs(int ms) { fileTransferLimitMs_ = ms; }

    // Refuses (message, window closed) without a server greeting or a login.
    bool Form_Load();
    // Shows the member logged in now as the writer; the login window calls
    // it on each login while the form is open.
    void ShowLogin();

    void Command2_Click();
    // Checks, sends every file, then inserts the row, under the member
    // logged in at that moment. A server host left empty in the settings is
    // refused unless the server text that names it came over verified https.
    // A name already on the server refuses the registration; a failed
    // transfer takes back the files it stored and inserts nothing. Files the
    // take-back could not delete are said and noted beside the member file
    // (online/UploadLeftovers.h); the member's next registration deletes
    // them first, unless a registered score's row names them by then.
    void Command1_Click();

private:
    online::OnlineSettings settings_;
    std::function<QString()> chooseFile_;
    int fileTransferLimitMs_ = 30000;

    // The controls, each named after its member (uibase/NamedControls.h).
    QLineEdit *IDText = nullptr;
    QLineEdit *TitleText = nullptr;
    QLineEdit *ComposerText = nullptr;
    QLineEdit *FileNameText = nullptr;
    QLineEdit *SerialnoText = nullptr;
    QLineEdit *InputSessionText = nullptr;
    QCheckBox *MidiCheck = nullptr;
    QCheckBox *Mp3Check = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command1 = nullptr;
};

} // namespace tavrino::shell
