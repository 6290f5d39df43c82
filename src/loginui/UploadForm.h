#pragma once

#include "online/OnlineSettings.h"
#include "online/ScoreDatabase.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tavrino::online {
struct FtpEndpoint;
struct FtpItem;
struct FtpWatch;
class MemberLeftovers;
} // namespace tavrino::online

namespace tavrino::shell {

// Registers a logged-in member's score in the server's score table and sends
// the score file, and on request its MIDI and MP3 files, to the server.
class UploadForm : public QWidget
{
    Q_OBJECT
public:
    explicit UploadForm(QWidget *parent = nullptr);
    // A take-back still running ends at once: the note keeps what it did not
    // delete, for the member's next registration.
    ~UploadForm() override;

    // The accounts and servers; set before Form_Load, and again whenever the
    // login window reads them anew: the next registration uses them.
    void SetSettings(const online::OnlineSettings &settings) { settings_ = settings; }
    const online::OnlineSettings &Settings() const { return settings_; }
    // Asks for the score file; returns the chosen path or "". Default: a file dialog.
    void SetChooseFile(std::function<QString()> choose) { chooseFile_ = std::move(choose); }
    // How long the FTP server may send and take nothing before the
    // registration fails; a slow transfer that moves is never cut.
    void SetStallLimitMs(int ms) { stallLimitMs_ = ms; }
    // How long the row's insert may take before the registration fails.
    void SetInsertLimitMs(int ms) { insertLimitMs_ = ms; }
    // While the registration's server work (the transfer, the insert, the
    // take-back) runs on a worker: the window takes input meanwhile, shows
    // the progress and can cancel it; the values that make the row are
    // fixed until it ends.
    bool Transferring() const { return watch_ != nullptr; }
    // While what a cancelled registration stored is taken back, after the
    // registration ended for the user.
    bool TakingBack() const;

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
    // Ends the registration running at once, wherever the servers hold it.
    // What it stored is said and noted, and taken back from then on while
    // the window goes on (TakingBack); the next registration waits for that
    // take-back first.
    void CancelCommand_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Runs work on a worker while the window's loop turns (input included),
    // the progress shown (phase in words, when given) and the cancel button
    // live; work's result.
    template <typename F> auto WhileTransferring(online::FtpWatch &watch, F work, const QString &phase = {});
    void ShowTransfer(const online::FtpWatch &watch);
    // What the registration stored and did not take back (a partial copy
    // among them when partial), said: after a cancel, noted and taken back
    // from then on; otherwise noted for the member's next registration.
    QString Leave(online::MemberLeftovers &leftovers, const online::FtpEndpoint &ftp, const QString &member,
                  const std::vector<online::FtpItem> &left, bool partial);
    // Waits, the window live, for the take-back of a cancelled registration;
    // false when the registration of watch was cancelled meanwhile.
    bool AwaitTakeBack(online::FtpWatch &watch);

    online::OnlineSettings settings_;
    std::function<QString()> chooseFile_;
    int stallLimitMs_ = 30000;
    int insertLimitMs_ = online::kInsertLimitMs;
    online::FtpWatch *watch_ = nullptr;
    QString phase_;       // what the worker does, when not sending a file
    QStringList sending_; // the names the transfer sends, in order
    struct TakeBack;
    std::unique_ptr<TakeBack> takeBack_;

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
    QProgressBar *TransferBar = nullptr;
    QPushButton *CancelCommand = nullptr;
};

} // namespace tavrino::shell
