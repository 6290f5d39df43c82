/*
 * A window holding a web view of the member site: an address bar with go, back, login and upload
 * buttons above it, and a status bar with the hovered link and the load progress. Form_Load
 * refuses to open while the database server is not marked usable, else sizes and centres the
 * window and goes to the member info page. Each navigation updates the address bar; on a member
 * site page whose address parses as a login, the user id and access address go into the shared
 * session and server state, the member file is written, the upload button appears and loggedIn_
 * runs. The upload form is made once, on demand, and gets the settings again at each showing.
 */
#include "loginui/DataBaseForm.h"

#include "online/LoginAddress.h"
#include "online/MemberFile.h"
#include "online/OnlineSession.h"
#include "uibase/NamedControls.h"
#include "uibase/ServerState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace tavrino::shell {

namespace {
// 10000 by 8700 twips at 15 twips a pixel.
constexpr int kWidth = 667;
constexpr int kHeight = 580;

void CentreOver(QWidget *w, const QRect &area)
{
    // No area to centre over: the window stays where it is.
    if (area.isEmpty())
        return;
    // Integer halves: an area 1000 wide from 0 and a window 667 wide give a left edge of 166.
    w->move(area.left() + (area.width() - w->width()) / 2, area.top() + (area.height() - w->height()) / 2);
}
} // namespace

DataBaseForm::DataBaseForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DataBaseForm"));
    // A top-level window even though it has a parent.
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral(" Tavrino - 인터넷 접속 화면"));

    AddrText = new QLineEdit(this);
    MoveCommand = new QPushButton(QStringLiteral("이동"), this);
    backCMD = new QPushButton(QStringLiteral("뒤로"), this);
    LoginCMD = new QPushButton(QStringLiteral("로그인"), this);
    UploadCMD = new QPushButton(QStringLiteral("악보 등록"), this);
    // Hidden until a login has been read from a navigated page.
    UploadCMD->setVisible(false);
    auto *frame1 = new QHBoxLayout;
    frame1->addWidget(AddrText, 1);
    for (QPushButton *b : {MoveCommand, backCMD, LoginCMD, UploadCMD})
        frame1->addWidget(b);

    WB1 = new QWebEngineView(this);
    StatusBar1 = new QStatusBar(this);
    StatusPanel1 = new QLabel(this);
    StatusPanel2 = new QLabel(this);
    StatusBar1->addWidget(StatusPanel1, 1);
    StatusBar1->addPermanentWidget(StatusPanel2);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 0);
    lay->addLayout(frame1);
    lay->addWidget(WB1, 1);
    lay->addWidget(StatusBar1);

    NameControls({{AddrText, "AddrText"},
                  {MoveCommand, "MoveCommand"},
                  {backCMD, "backCMD"},
                  {LoginCMD, "LoginCMD"},
                  {UploadCMD, "UploadCMD"},
                  {WB1, "WB1"},
                  {StatusBar1, "StatusBar1"},
                  {StatusPanel1, "StatusPanel1"},
                  {StatusPanel2, "StatusPanel2"}});
    connect(AddrText, &QLineEdit::returnPressed, this, &DataBaseForm::MoveCommand_Click);
    connect(MoveCommand, &QPushButton::clicked, this, &DataBaseForm::MoveCommand_Click);
    connect(backCMD, &QPushButton::clicked, this, &DataBaseForm::backCMD_Click);
    connect(LoginCMD, &QPushButton::clicked, this, &DataBaseForm::LoginCMD_Click);
    connect(UploadCMD, &QPushButton::clicked, this, &DataBaseForm::ShowUploadForm);
    // loadProgress gives a percentage, so the maximum shown is 100, as in "42/100".
    connect(WB1, &QWebEngineView::loadProgress, this, [this](int p) { WB1_ProgressChange(p, 100); });
    connect(WB1->page(), &QWebEnginePage::linkHovered, this, &DataBaseForm::WB1_StatusTextChange);
    connect(WB1, &QWebEngineView::urlChanged, this, &DataBaseForm::WB1_NavigateComplete2);
}

void DataBaseForm::SetSettings(const online::OnlineSettings &settings)
{
    settings_ = settings;
    // An upload form already made follows the new settings.
    if (uploadForm_)
        uploadForm_->SetSettings(settings_);
}

bool DataBaseForm::Form_Load()
{
    // Closes and returns false, so the caller does not show it, while the server state marks the
    // database server unusable.
    if (TheServerState().DbServerOk == 0) {
        close();
        return false;
    }
    resize(kWidth, kHeight);
    // Over the parent's geometry, else over ownerFrame_; the window is not moved when that is
    // empty too.
    CentreOver(this, parentWidget() ? parentWidget()->geometry() : ownerFrame_);
    LoginCMD_Click();
    return true;
}

void DataBaseForm::Navigate(const QString &address)
{
    // Trimmed first; fromUserInput also accepts a bare host name and supplies the scheme.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid() || url.isEmpty()) {
        WB1_StatusTextChange(QStringLiteral("주소가 올바르지 않습니다"));
        return;
    }
    WB1->load(url);
}

void DataBaseForm::MoveCommand_Click()
{
    Navigate(AddrText->text());
}

void DataBaseForm::backCMD_Click()
{
    WB1->back();
}

void DataBaseForm::LoginCMD_Click()
{
    // An empty or invalid member info page only shows a message; nothing loads.
    if (settings_.memberInfoPage.isEmpty() || !settings_.memberInfoPage.isValid()) {
        WB1_StatusTextChange(QStringLiteral("회원 사이트 주소가 설정되어 있지 않습니다"));
        return;
    }
    // The address goes through the bar, so it loads the way a typed one does.
    AddrText->setText(settings_.memberInfoPage.toString());
    Navigate(AddrText->text());
}

void DataBaseForm::WB1_StatusTextChange(const QString &text)
{
    StatusPanel1->setText(text);
}

void DataBaseForm::WB1_ProgressChange(int progress, int progressMax)
{
    StatusPanel2->setText(QString::number(progress) + u'/' + QString::number(progressMax));
}

void DataBaseForm::WB1_NavigateComplete2(const QUrl &url)
{
    AddrText->setText(url.toString());
    // Cursor at 0 so the start of a long address stays in view.
    AddrText->setCursorPosition(0);
    if (!online::IsMemberSitePage(url, settings_.memberInfoPage))
        return;
    const auto login = online::ParseLoginAddress(url.toString());
    if (!login)
        return;
    ServerState &server = TheServerState();
    online::TheOnlineSession().LoginUserId = login->userId;
    server.WebServerAddress = login->accessAddress.toStdString();
    QString why;
    // Written only where a member file path is set; a failure is shown but the login still goes
    // on.
    if (!server.MemberConfigPath.empty() &&
        !online::WriteMemberFile(QString::fromStdString(server.MemberConfigPath), login->userId, &why))
        WB1_StatusTextChange(QStringLiteral("회원 파일을 저장하지 못했습니다: ") + why);
    server.MemberName = login->userId.toStdString();
    UploadCMD->setVisible(true);
    if (uploadForm_)
        uploadForm_->ShowLogin();
    if (loggedIn_)
        loggedIn_(*login);
}

void DataBaseForm::ShowUploadForm()
{
    if (!uploadForm_) {
        // Parented to this form's parent when there is one, else to this form.
        uploadForm_ = new UploadForm(parentWidget() ? parentWidget() : this);
        uploadForm_->setAttribute(Qt::WA_DeleteOnClose);
    }
    uploadForm_->SetSettings(settings_);
    // The upload form may refuse to load, and is then not shown.
    if (!uploadForm_->Form_Load())
        return;
    // Over the parent's geometry, else over this form when no owner frame is set, else over the
    // owner frame.
    CentreOver(uploadForm_, parentWidget()          ? parentWidget()->geometry()
                            : ownerFrame_.isEmpty() ? geometry()
                                                    : ownerFrame_);
    uploadForm_->show();
    uploadForm_->raise();
}

} // namespace tavrino::shell
