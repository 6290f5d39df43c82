// The login window in its own program, as the editor starts it: the
// program's side of the channel in-process, then the real tavrino-login
// driven by the editor's side against the member pages.
#include "common/Controls.h"
#include "loginui/LoginWindowHost.h"
#include "online/LoginChannel.h"
#include "online/OnlineSession.h"
#include "online_servers/LocalServers.h"
#include "onlineui/LoginWindowProcess.h"
#include "platform/MessageBox.h"
#include "uibase/ServerState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using tavrino::online::TheOnlineSession;
using tavrino::shell::TheServerState;
using tavrino::test::Control;

namespace {

// Runs the event loop in 50 ms slices until done holds or ms milliseconds pass, and returns done's
// final value.
bool WaitFor(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test carries on
    // after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // An unreadable file yields an empty array, so comparisons against expected contents fail
    // rather than crash.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LoginProgram : public ::testing::Test
{
protected:
    // Needs the environment file of the started online test servers; site becomes the root of the
    // loopback HTTP server, and the member file starts with the name "guest".
    void SetUp() override
    {
        const auto servers = onlinetest::ReadLocalServers();
        ASSERT_TRUE(servers) << "the online test servers were not started";
        site = QStringLiteral("http://127.0.0.1:%1/").arg(servers->value(QStringLiteral("HTTP_PORT")));
        WriteFile(memberFile, "TAVRINO MEMBER\r\n-\r\nguest\r\n");
    }
    // The settings file naming page as the member site's information page.
    void MemberSite(const QString &page)
    {
        // Only the information page and the database password are written; the first test checks
        // that the password in the form comes from this file.
        WriteFile(settingsFile,
                  "[member]\ninfo_page=" + (site + page).toUtf8() + "\n[database]\npassword=secret\n");
    }

    // dir is declared before the two paths whose initializers use it, so member initialization
    // order gives them an existing directory.
    QTemporaryDir dir;
    QString site;
    QString settingsFile = dir.filePath(QStringLiteral("online.cfg"));
    QString memberFile = dir.filePath(QStringLiteral("member.cfg"));
};

} // namespace

// Hands an encoded show request straight to the host, with no child process: the window must take
// its settings from the file, centre on the owner frame within 2 pixels, and copy the request's
// flags into the global server state and online session.
TEST_F(LoginProgram, ShowsTheWindowWithTheEditorsValuesAndReportsTheLogin)
{
    MemberSite(QStringLiteral("welcome.html?userid=abc&accessip=1.2.3.4&x=1"));
    QList<QByteArray> sent;
    tavrino::shell::LoginWindowHost host([&](const QByteArray &line) { sent << line; });
    tavrino::online::LoginShowRequest request;
    request.settingsFile = settingsFile;
    request.memberFile = memberFile;
    request.serverHelloOk = true;
    request.dbServerOk = true;
    request.dbServerAddress = QStringLiteral("db.example");
    request.webServerAddress = QStringLiteral("web.example");
    request.startupWebServer = QStringLiteral("upload.example");
    request.serverTextVerified = true;
    request.ownerFrame = QRect(100, 50, 1000, 800);
    host.Receive(tavrino::online::EncodeShowRequest(request));

    tavrino::shell::DataBaseForm &form = host.Form();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.Settings().memberInfoPage.toString(),
              site + QStringLiteral("welcome.html?userid=abc&accessip=1.2.3.4&x=1"));
    EXPECT_EQ(form.Settings().dbPassword, QStringLiteral("secret")) << "the accounts come from the file";
    EXPECT_NEAR(form.geometry().center().x(), request.ownerFrame.center().x(), 2);
    EXPECT_EQ(TheServerState().ServerHelloOk, 1);
    EXPECT_EQ(TheServerState().DbServerAddress, "db.example");
    EXPECT_EQ(TheOnlineSession().StartupWebServer, QStringLiteral("upload.example"));
    EXPECT_TRUE(TheOnlineSession().ServerTextVerified);

    // The welcome page carries userid and accessip, so loading it makes the host send one login
    // report through the callback given at construction.
    ASSERT_TRUE(WaitFor([&] { return !sent.isEmpty(); }));
    ASSERT_EQ(sent.size(), 1);
    const auto login = tavrino::online::DecodeLoginReport(sent[0]);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->userId, QStringLiteral("abc"));
    EXPECT_EQ(login->accessAddress, QStringLiteral("1.2.3.4"));
    // The login rewrites the member file's last line from "guest" to the logged-in user.
    EXPECT_EQ(ReadFile(memberFile), QByteArray("TAVRINO MEMBER\r\n-\r\nabc\r\n"));
    EXPECT_TRUE(Control<QPushButton>(form, "UploadCMD")->isVisible());
}

// Runs the real login program as a child: the global state set here is what the editor side sends
// in its show request.
TEST_F(LoginProgram, TheEditorTakesOnlyTheLoginsOfTheMemberSite)
{
    // The site's page leads to the login address on another host and from
    // there back to a login on the site: only that one reaches the editor.
    MemberSite(QStringLiteral("to-foreign.html"));
    auto &server = TheServerState();
    server.ServerHelloOk = 1;
    server.DbServerOk = 1;
    server.MemberConfigPath = memberFile.toStdString();
    server.MemberName = "guest";
    server.WebServerAddress = "web.example";

    tavrino::shell::LoginWindowProcess login;
    login.SetSettingsFile(settingsFile);
    QStringList logins;
    QObject::connect(&login, &tavrino::shell::LoginWindowProcess::LoggedIn,
                     [&](const QString &id) { logins << id; });
    ASSERT_TRUE(login.Show());
    // Allows 60 seconds, since the child has to start a browser engine and load pages before any
    // login is reported.
    ASSERT_TRUE(WaitFor([&] { return !logins.isEmpty(); }, 60000))
        << "no login from " << login.Program().toStdString();
    // Exactly one login arrives, the one on the member site; the login address reached on the
    // other host is not reported.
    EXPECT_EQ(logins, QStringList{QStringLiteral("abc")});
    EXPECT_EQ(TheOnlineSession().LoginUserId, QStringLiteral("abc"));
    // The reported access address replaces the web server address, and the member name becomes the
    // user.
    EXPECT_EQ(server.WebServerAddress, "1.2.3.4");
    EXPECT_EQ(server.MemberName, "abc");
    EXPECT_EQ(ReadFile(memberFile), QByteArray("TAVRINO MEMBER\r\n-\r\nabc\r\n"));

    // The program ends when the editor closes its input.
    login.Close();
    EXPECT_FALSE(login.Running());
}

TEST_F(LoginProgram, AnEngineThatWillNotStartIsSaid)
{
    // Skipped unless running as root, the only case in which the engine refuses to start.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the engine refuses to start only as root";
    MemberSite(QStringLiteral("info.html"));
    auto &server = TheServerState();
    server.ServerHelloOk = 1;
    server.DbServerOk = 1;
    server.MemberConfigPath = memberFile.toStdString();

    // Started as the editor starts it as root, without the tests' switch.
    const char *const switches[] = {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS"};
    // Records for each variable whether it was set, so afterwards only those set before are
    // restored and unset ones stay unset.
    QList<std::optional<QByteArray>> saved;
    for (const char *name : switches) {
        saved << (qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    tavrino::platform::MsgRecorder boxes;
    tavrino::shell::LoginWindowProcess login;
    login.SetSettingsFile(settingsFile);
    const bool started = login.Show();
    // Restored right after Show, once the child has been started with the variables removed.
    for (qsizetype i = 0; i < saved.size(); ++i)
        if (saved[i])
            qputenv(switches[i], *saved[i]);
    ASSERT_TRUE(started);
    // The child's failure to start the engine reaches the editor side as a message box, which
    // MsgRecorder captures instead of showing.
    ASSERT_TRUE(WaitFor([&] { return !boxes.boxes().isEmpty(); }));
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(
        QStringLiteral("로그인 프로그램이 끝났습니다 (브라우저 엔진이 시작을 거부했습니다: ")))
        << boxes.boxes()[0].text.toStdString();
    EXPECT_FALSE(login.Running());
}
