#pragma once

#include "online/OnlineSettings.h"
#include "onlineui/UploadForm.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QWebEngineView;

namespace tavrino::shell {

// The member login window: the member site's pages in an embedded browser.
// The site reports a login only through the address of the page it leads to.
class DataBaseForm : public QWidget
{
    Q_OBJECT
public:
    explicit DataBaseForm(QWidget *parent = nullptr);

    // The member site and accounts; set before Form_Load.
    online::OnlineSettings Settings;

    // Opens the information page; false (and the window stays closed) while
    // the database server is unknown.
    bool Form_Load();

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

    void MoveCommand_Click();
    void backCMD_Click();
    void LoginCMD_Click();
    void WB1_StatusTextChange(const QString &text);
    void WB1_ProgressChange(int progress, int progressMax);
    // Takes a login from the address reached when it is a page of the member site.
    void WB1_NavigateComplete2(const QUrl &url);

    // Loads and shows the score registration window.
    void ShowUploadForm();
    UploadForm *uploadForm() const { return uploadForm_; }

private:
    void Navigate(const QString &address);

    QPointer<UploadForm> uploadForm_;
};

} // namespace tavrino::shell
