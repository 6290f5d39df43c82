// The editor's side of the login program, driven with a stand-in program (a
// shell script) that records what it is sent and answers as the login
// program does: the editor starts it once, sends its server values and the
// settings file's name, and takes the logins it reports.
#include "onlineui/LoginWindowProcess.h"

#include "online/LoginChannel.h"
#include "online/OnlineSession.h"
#include "platform/MessageBox.h"
#include "uibase/ServerState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

using tavrino::online::TheOnlineSession;
using tavrino::shell::LoginWindowProcess;
using tavrino::shell::TheServerState;

namespace {

bool WaitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QList<QByteArray> Lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = f.readAll();
    return tavrino::online::TakeLines(all);
}

class LoginWindowProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &server = TheServerState();
        server.ServerHelloOk = 1;
        server.DbServerOk = 1;
        server.DbServerAddress = "db.example";
        server.WebServerAddress = "web.example";
        server.MemberConfigPath = dir.filePath(QStringLiteral("member.cfg")).toStdString();
        server.MemberName = "guest";
        TheOnlineSession().StartupWebServer = QStringLiteral("web.example");
        TheOnlineSession().ServerTextVerified = true;
        login.SetSettingsFile(dir.filePath(QStringLiteral("online.cfg")));
    }

    // A login program that notes its start, keeps each request, answers the
    // first by running the shell command reply, and ends when its input does.
    void Answer(const QString &reply)
    {
        login.SetProgram(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"),
                          QStringLiteral("echo started >> '%1'\n"
                                         "while IFS= read -r line; do\n"
                                         "  printf '%s\\n' \"$line\" >> '%2'\n"
                                         "  [ -n \"$answered\" ] || { answered=1; %3; }\n"
                                         "done")
                              .arg(starts, requests, reply.isEmpty() ? QStringLiteral(":") : reply)});
    }

    QTemporaryDir dir;
    QString starts = dir.filePath(QStringLiteral("starts"));
    QString requests = dir.filePath(QStringLiteral("requests"));
    LoginWindowProcess login;
};

} // namespace

TEST_F(LoginWindowProcessTest, TheReportedLoginBecomesTheEditorsOwn)
{
    // Lines that are no login, and a login in two writes, as the program's
    // output may come.
    Answer(QStringLiteral("printf 'Qt WebEngine: user=evil\\nlogin\\tuser=\\nlog'; sleep 0.2; "
                          "printf 'in\\tuser=abc\\taccess=1.2.3.4\\n'"));
    QStringList logins;
    QObject::connect(&login, &LoginWindowProcess::LoggedIn, [&](const QString &id) { logins << id; });
    ASSERT_TRUE(login.Show());
    ASSERT_TRUE(WaitFor([&] { return !logins.isEmpty(); }));
    EXPECT_EQ(logins, QStringList{QStringLiteral("abc")});
    EXPECT_EQ(TheOnlineSession().LoginUserId, QStringLiteral("abc"));
    EXPECT_EQ(TheServerState().WebServerAddress, "1.2.3.4");
    EXPECT_EQ(TheServerState().MemberName, "abc");

    ASSERT_TRUE(WaitFor([&] { return !Lines(requests).isEmpty(); }));
    const auto request = tavrino::online::DecodeShowRequest(Lines(requests).first());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->settingsFile, login.SettingsFile());
    EXPECT_EQ(request->memberFile, dir.filePath(QStringLiteral("member.cfg")));
    EXPECT_TRUE(request->serverHelloOk);
    EXPECT_TRUE(request->dbServerOk);
    EXPECT_EQ(request->dbServerAddress, QStringLiteral("db.example"));
    EXPECT_EQ(request->webServerAddress, QStringLiteral("web.example"));
    EXPECT_EQ(request->startupWebServer, QStringLiteral("web.example"));
    EXPECT_TRUE(request->serverTextVerified);

    // The program ends with the editor's side of the channel.
    login.Close();
    EXPECT_FALSE(login.Running());
}

TEST_F(LoginWindowProcessTest, OneProgramServesEveryShowing)
{
    Answer(QString());
    ASSERT_TRUE(login.Show());
    TheServerState().WebServerAddress = "changed.example";
    ASSERT_TRUE(login.Show());
    ASSERT_TRUE(WaitFor([&] { return Lines(requests).size() == 2; }));
    EXPECT_EQ(Lines(starts).size(), 1);
    EXPECT_EQ(tavrino::online::DecodeShowRequest(Lines(requests).last())->webServerAddress,
              QStringLiteral("changed.example"));

    // A program that ended is started again.
    login.Close();
    ASSERT_TRUE(login.Show());
    ASSERT_TRUE(WaitFor([&] { return Lines(starts).size() == 2; }));
}

TEST_F(LoginWindowProcessTest, NothingStartsWithoutTheDatabaseServerAndAMissingProgramIsSaid)
{
    Answer(QString());
    TheServerState().DbServerOk = 0;
    EXPECT_FALSE(login.Show());
    EXPECT_FALSE(login.Running());
    EXPECT_FALSE(QFile::exists(starts));

    TheServerState().DbServerOk = 1;
    login.SetProgram(dir.filePath(QStringLiteral("no-such-program")));
    tavrino::platform::MsgRecorder boxes;
    EXPECT_FALSE(login.Show());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(login.Program()));
}

TEST_F(LoginWindowProcessTest, AProgramThatEndsUnaskedIsSaidWithItsReason)
{
    const QString tail = QStringLiteral(")\r\n로그인 창을 다시 열면 프로그램을 다시 시작합니다");
    struct Case
    {
        const char *what;
        const char *script;
        QString reason;
    };
    const Case cases[] = {
        {"an error at start-up", "exit 3", QStringLiteral("종료 코드 3")},
        {"killed during a login", "read -r line; kill -9 $$", QStringLiteral("비정상 종료, 신호 9")},
        {"the reason it reported",
         "printf 'failed\\treason=%s\\n' '%EB%B8%8C%EB%9D%BC%EC%9A%B0%EC%A0%80'; exit 1",
         QStringLiteral("브라우저")},
        // 8 MB without a line feed: the editor holds no more than a line's
        // limit of it and ends the program.
        {"a line without end", "head -c 8000000 /dev/zero | tr '\\0' x; cat >/dev/null",
         QStringLiteral("응답 한 줄이 64 KiB를 넘어 잘못된 프로그램으로 보고 끝냈습니다")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        login.SetProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(c.script)});
        tavrino::platform::MsgRecorder boxes;
        ASSERT_TRUE(login.Show());
        ASSERT_TRUE(WaitFor([&] { return !boxes.boxes().isEmpty(); }));
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("로그인 프로그램이 끝났습니다 (") + c.reason + tail);
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("로그인"));
        EXPECT_FALSE(login.Running());
        EXPECT_EQ(boxes.boxes().size(), 1u);
    }

    // The end the editor asks for is no failure; the menu starts the program again.
    tavrino::platform::MsgRecorder boxes;
    Answer(QString());
    ASSERT_TRUE(login.Show());
    EXPECT_TRUE(login.Running());
    login.Close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The editor ignores the file-size and broken-pipe signals from its start
// (model/ProgramSignals.h); the login program it starts gets them at their
// default, as any program expects to start.
TEST_F(LoginWindowProcessTest, TheProgramStartsWithTheSignalsTheEditorIgnoresAtTheirDefault)
{
    struct sigaction kept[2];
    ::sigaction(SIGXFSZ, nullptr, &kept[0]);
    ::sigaction(SIGPIPE, nullptr, &kept[1]);
    std::signal(SIGXFSZ, SIG_IGN); // as the editor's start sets them
    std::signal(SIGPIPE, SIG_IGN);
    const QString ignored = dir.filePath(QStringLiteral("ignored"));
    Answer(QStringLiteral("grep SigIgn /proc/$$/status > '%1'").arg(ignored));
    ASSERT_TRUE(login.Show());
    ASSERT_TRUE(WaitFor([&] { return QFile(ignored).size() > 0; }));
    login.Close();
    ::sigaction(SIGXFSZ, &kept[0], nullptr);
    ::sigaction(SIGPIPE, &kept[1], nullptr);
    QFile f(ignored);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    bool ok = false;
    const unsigned long long mask = QByteArray(f.readAll().mid(7)).trimmed().toULongLong(&ok, 16);
    ASSERT_TRUE(ok);
    EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u);
}
