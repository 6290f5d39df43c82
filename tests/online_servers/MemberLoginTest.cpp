/*
 * Drives the member-site login window in-process against the loopback HTTP server and checks that
 * a login is accepted only from the configured site's own host. WaitForPage follows the web view's
 * loadFinished signal until a page under a given address prefix has loaded. The test first loads
 * the information page, then opens the login address on localhost, which must leave the session,
 * server state and member file untouched, then submits the site's own form and checks the recorded
 * user, access address, member file and upload button.
 */
#include "common/Controls.h"
#include "loginui/DataBaseForm.h"
#include "online/OnlineSession.h"
#include "online_servers/LocalServers.h"
#include "uibase/ServerState.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

using tavrino::online::TheOnlineSession;
using tavrino::test::Control;

namespace {

// Waits until the page at an address starting with prefix has loaded.
bool WaitForPage(tavrino::shell::DataBaseForm &form, const QString &prefix)
{
    bool loaded = false;
    const auto c =
        QObject::connect(Control<QWebEngineView>(form, "WB1"), &QWebEngineView::loadFinished, [&](bool) {
            // Each finished load overwrites loaded, so it reflects only the most recent load and
            // its address.
            loaded = Control<QWebEngineView>(form, "WB1")->url().toString().startsWith(prefix);
        });
    const bool ok = onlinetest::WaitUntil([&] { return loaded; });
    // Disconnects before returning, because the lambda captures locals by reference.
    QObject::disconnect(c);
    return ok;
}

} // namespace

TEST(MemberLogin, LogsInOnlyFromTheMemberSitesOwnPages)
{
    const auto servers = onlinetest::ReadLocalServers();
    ASSERT_TRUE(servers) << "the online test servers were not started";
    const QString port = servers->value(QStringLiteral("HTTP_PORT"));
    QTemporaryDir dir;
    auto &server = tavrino::shell::TheServerState();
    server.DbServerOk = 1;
    server.MemberConfigPath = dir.filePath(QStringLiteral("member.cfg")).toStdString();
    server.MemberName = "guest";
    server.WebServerAddress = "web.example";

    tavrino::shell::DataBaseForm form;
    tavrino::online::OnlineSettings settings;
    settings.memberInfoPage = QUrl(QStringLiteral("http://127.0.0.1:%1/info.html").arg(port));
    form.SetSettings(settings);
    ASSERT_TRUE(form.Form_Load());
    form.show();
    ASSERT_TRUE(WaitForPage(form, QStringLiteral("http://127.0.0.1")));
    EXPECT_EQ(Control<QLineEdit>(form, "AddrText")->text(), form.Settings().memberInfoPage.toString());
    EXPECT_FALSE(Control<QPushButton>(form, "UploadCMD")->isVisible());

    // The same login address typed for another host is an ordinary page.
    const QString foreign =
        QStringLiteral("http://localhost:%1/welcome.html?userid=evil&accessip=6.6.6.6&x=1").arg(port);
    Control<QLineEdit>(form, "AddrText")->setText(foreign);
    form.MoveCommand_Click();
    ASSERT_TRUE(WaitForPage(form, QStringLiteral("http://localhost")));
    EXPECT_TRUE(TheOnlineSession().LoginUserId.isEmpty());
    EXPECT_EQ(server.WebServerAddress, "web.example");
    // The foreign page must not even create the member file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(server.MemberConfigPath)));

    // Logging in on the site's own form.
    form.LoginCMD_Click();
    ASSERT_TRUE(WaitForPage(form, QStringLiteral("http://127.0.0.1")));
    Control<QWebEngineView>(form, "WB1")
        ->page()
        ->runJavaScript(
            QStringLiteral("document.getElementById('userid').value = 'abc'; document.forms[0].submit();"));
    // The submitted form leads to the welcome page for user abc, whose login the form then takes
    // up.
    ASSERT_TRUE(onlinetest::WaitUntil([] { return !TheOnlineSession().LoginUserId.isEmpty(); }));
    EXPECT_EQ(TheOnlineSession().LoginUserId, QStringLiteral("abc"));
    EXPECT_EQ(server.WebServerAddress, "1.2.3.4");
    EXPECT_EQ(server.MemberName, "abc");
    EXPECT_TRUE(Control<QPushButton>(form, "UploadCMD")->isVisible());
    QFile member(QString::fromStdString(server.MemberConfigPath));
    ASSERT_TRUE(member.open(QIODevice::ReadOnly));
    EXPECT_EQ(member.readAll(), QByteArray("TAVRINO MEMBER\r\n-\r\nabc\r\n"));
    EXPECT_TRUE(Control<QLabel>(form, "StatusPanel2")->text().endsWith(QStringLiteral("/100")));
}
