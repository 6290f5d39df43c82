#pragma once

#include "loginui/UploadForm.h"
#include "online/LoginAddress.h"
#include "online/OnlineSettings.h"

#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QWebEngineView;

namespace tavrino::shell {

// The member login window: the member site's pages in an embedded browser.
// The site reports a login only through the address of the page it leads to.
// It runs in the login program (tavrino-login), which hands each login on to
// the editor.
class DataBaseForm : public QWidget
{
    Q_OBJECT
public:
    explicit DataBaseForm(QWidget *parent = nullptr);

    // The member site and accounts; set before Form_Load, at each showing.
    // An open registration window takes them too.
    void SetSettings(const online::OnlineSettings &settings);
    const online::OnlineSettings &Settings() const { return settings_; }
    // The frame the window is centred over when it has no parent (the
    // editor's main window, in another process); empty: left where it is.
    void SetOwnerFrame(const QRect &frame) { ownerFrame_ = frame; }
    // Told each login taken from the member site, after the member file.
    void SetLoggedInHandler(std::function<void(const online::LoginResult &)> handler)
    {
        loggedIn_ = std::move(handler);
    }

    // Opens the information page; false (and the window stays closed) while
    // the database server is unknown.
    bool Form_Load();

    void MoveCommand_Click();
    void backCMD_Click();
    void LoginCMD_Click();
    void WB1_StatusTextChange(const QString &text);
    void WB1_ProgressChange(int progress, int progressMax);
    // Takes a login from the address reached when it is a page of the member
    // site; an open registration window shows the new writer.
    void WB1_NavigateComplete2(const QUrl &url);

    // Loads and shows the score registration window.
    void ShowUploadForm();
    UploadForm *uploadForm() const { return uploadForm_; }

private:
    void Navigate(const QString &address);

    QPointer<UploadForm> uploadForm_;
    online::OnlineSettings settings_;
    QRect ownerFrame_;
    std::function<void(const online::LoginResult &)> loggedIn_;

    // The controls, each named after its member (uibase/NamedControls.h).
    QLineEdit *AddrText = nullptr;
    QPushButton *MoveCommand = nullptr;
    QPushButton *backCMD = nullptr;
    QPushButton *LoginCMD = nullptr;
    // Shown once a member has logged in: the way into the score registration.
    QPushButton *UploadCMD = nullptr;
    QWebEngineView *WB1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QLabel *StatusPanel2 = nullptr;
};

} // namespace tavrino::shell
