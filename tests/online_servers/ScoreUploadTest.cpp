#include "common/Controls.h"
#include "loginui/LoginWindowHost.h"
#include "loginui/UploadForm.h"
#include "online/LoginChannel.h"
#include "online/OnlineSession.h"
#include "online/ScoreDatabase.h"
#include "online/ScoreUploadFiles.h"
#include "online/UploadLeftovers.h"
#include "online_servers/LocalServers.h"
#include "platform/MessageBox.h"
#include "uibase/ServerState.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mutex>
#include <optional>
#include <thread>

using tavrino::online::TheOnlineSession;
using namespace tavrino::platform;
using tavrino::test::Control;

namespace {

class ScoreUpload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto s = onlinetest::ReadLocalServers();
        ASSERT_TRUE(s) << "the online test servers were not started";
        servers = *s;
        tavrino::shell::TheServerState().ServerHelloOk = 1;
        tavrino::shell::TheServerState().WebServerAddress = "1.2.3.4"; // what the login page reported
        TheOnlineSession() = {QStringLiteral("abc"), QString()};
        tavrino::online::OnlineSettings set = form.Settings();
        set.dbHost = QStringLiteral("127.0.0.1");
        set.dbPort = servers[QStringLiteral("PG_PORT")].toInt();
        set.dbCaFile = servers[QStringLiteral("SERVER_CA")];
        set.dbName = servers[QStringLiteral("PG_DB")];
        set.dbUser = servers[QStringLiteral("PG_USER")];
        set.dbPassword = servers[QStringLiteral("PG_PASSWORD")];
        set.ftpHost = QStringLiteral("127.0.0.1");
        set.ftpPort = servers[QStringLiteral("FTP_PORT")].toInt();
        set.ftpUser = QStringLiteral("member");
        set.ftpPassword = servers[QStringLiteral("FTP_PASSWORD")];
        set.ftpCaFile = servers[QStringLiteral("SERVER_CA")];
        form.SetSettings(set);
        ASSERT_TRUE(form.Form_Load());
        // Empty server folders and table, whatever ran against these servers before.
        QDirIterator stored(servers[QStringLiteral("FTP_HOMES")], QDir::Files, QDirIterator::Subdirectories);
        while (stored.hasNext())
            ASSERT_TRUE(QFile::remove(stored.next()));
        WithTable([](QSqlQuery &q) { EXPECT_TRUE(q.exec(QStringLiteral(R"(DELETE FROM "악보테이블")"))); });
    }
    void TearDown() override { tavrino::online::CloseDbConnection(); }

    // Writes name in the score folder with bytes made from it, or with bytes.
    QString Put(const QString &name, const QByteArray &bytes = {})
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.isEmpty() ? Content(name) : bytes);
        return path;
    }
    static QByteArray Content(const QString &name) { return "content of " + name.toUtf8(); }

    // The server's copy of "kvt/x.tavr" (or midi/, mp3/) in the FTP account's home.
    QString Stored(const QString &account, const QString &file)
    {
        return servers[QStringLiteral("FTP_HOMES")] + u'/' + account + QStringLiteral("/wwwroot/musicdata/") +
               file;
    }
    static QByteArray Bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // Registers the score at scorePath under title through upload, answering
    // Yes; the messages said.
    static QStringList Register(tavrino::shell::UploadForm &upload, const QString &scorePath,
                                const QString &title)
    {
        Control<QLineEdit>(upload, "FileNameText")->setText(scorePath);
        Control<QLineEdit>(upload, "TitleText")->setText(title);
        MsgRecorder boxes(MsgAnswer::Yes);
        upload.Command1_Click();
        QStringList texts;
        for (const MsgRequest &box : boxes.boxes())
            texts << box.text;
        return texts;
    }

    // Runs work with a query on a connection of the test's own.
    template <typename F> void WithTable(F work)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("check"));
            db.setHostName(servers[QStringLiteral("PG_SOCKET_DIR")]);
            db.setPort(servers[QStringLiteral("PG_PORT")].toInt());
            db.setDatabaseName(servers[QStringLiteral("PG_DB")]);
            db.setUserName(servers[QStringLiteral("PG_USER")]);
            db.setPassword(servers[QStringLiteral("PG_PASSWORD")]);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            work(q);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // Rows whose title is title, as "writer|title|composer|access|file|midi|mp3|counts".
    QStringList Rows(const QString &title)
    {
        QStringList rows;
        WithTable([&](QSqlQuery &q) {
            q.prepare(QStringLiteral(
                R"(SELECT "작성자아이디", "타이틀", "작곡자", "접속IP", "파일명", "미디파일명", "MP3파일명", )"
                R"("다운로드횟수", "악보분류작업", "서브타이틀", "입력일자" FROM "악보테이블" WHERE "타이틀" = ?)"));
            q.addBindValue(title);
            EXPECT_TRUE(q.exec());
            while (q.next()) {
                QStringList cols;
                for (int i = 0; i < 10; ++i)
                    cols << q.value(i).toString();
                EXPECT_FALSE(q.value(10).toString().isEmpty());
                rows << cols.join(u'|');
            }
        });
        return rows;
    }

    // Member "abc" registers a 1.6 MB "찬송.tavr" on the "cutter" account,
    // which hangs up past 1 MiB and refuses the first delete: the failure
    // says so, and the partial copy stays on the server, noted beside the
    // member file. The copy's path on the server.
    QString CutOffCopy()
    {
        tavrino::shell::TheServerState().MemberConfigPath =
            dir.filePath(QStringLiteral("member.cfg")).toStdString();
        tavrino::online::OnlineSettings settings = form.Settings();
        settings.ftpUser = QStringLiteral("cutter");
        form.SetSettings(settings);
        const QString stored = Stored(QStringLiteral("cutter"), QStringLiteral("kvt/찬송.tavr"));
        const QStringList cut =
            RegisterHymn(QStringLiteral("abc"), QStringLiteral("cut"), QByteArray(1600 * 1024, 's'));
        EXPECT_EQ(cut.size(), 2);
        EXPECT_TRUE(cut.value(1).startsWith(QStringLiteral("찬송.tavr 파일 전송실패\r\n")))
            << cut.value(1).toStdString();
        EXPECT_TRUE(cut.value(1).contains(
            QStringLiteral("서버에 일부만 전송된 사본이 남아 있을 수 있습니다: 찬송.tavr")))
            << cut.value(1).toStdString();
        EXPECT_TRUE(Rows(QStringLiteral("cut")).isEmpty());
        EXPECT_GT(QFileInfo(stored).size(), 0);
        EXPECT_LT(QFileInfo(stored).size(), 1600 * 1024);
        return stored;
    }

    // member, logged in, registers "찬송.tavr" (bytes made from its name, or
    // bytes) under title in the fixture's window; the messages said.
    QStringList RegisterHymn(const QString &member, const QString &title, const QByteArray &bytes = {})
    {
        TheOnlineSession().LoginUserId = member;
        EXPECT_TRUE(form.Form_Load());
        return Register(form, Put(QStringLiteral("찬송.tavr"), bytes), title);
    }
    // The first line of a refusal because "찬송.tavr" is on the server.
    static QString HymnTaken() { return QStringLiteral("찬송.tavr 파일이 서버에 이미 있습니다"); }

    // The "cutter" account as the registration reaches it.
    tavrino::online::FtpEndpoint CutterEndpoint() const
    {
        const tavrino::online::OnlineSettings &set = form.Settings();
        tavrino::online::FtpEndpoint ftp;
        ftp.host = set.ftpHost;
        ftp.port = set.ftpPort;
        ftp.user = QStringLiteral("cutter");
        ftp.password = set.ftpPassword;
        ftp.caFile = set.ftpCaFile;
        return ftp;
    }

    QHash<QString, QString> servers;
    QTemporaryDir dir;
    tavrino::shell::UploadForm form;
};

const QString kAsk = QStringLiteral("정보를 등록하시겠습니까?");
const QString kDone = QStringLiteral("악보를 등록하고 파일을 전송했습니다");

// The registration window as the login program opens it: from the login
// window, which reads the settings file at each showing, after a login on
// the member pages.
class OpenUploadForm : public ScoreUpload
{
protected:
    void SetUp() override
    {
        ScoreUpload::SetUp();
        site = QStringLiteral("http://127.0.0.1:%1/").arg(servers[QStringLiteral("HTTP_PORT")]);
        WriteSettings(servers[QStringLiteral("PG_PASSWORD")]);
    }

    // The settings file: the fixture's servers, with dbPassword for the database.
    void WriteSettings(const QString &dbPassword)
    {
        const tavrino::online::OnlineSettings &set = form.Settings();
        QFile::remove(settingsFile);
        QSettings s(settingsFile, QSettings::IniFormat);
        s.setValue(QStringLiteral("member/info_page"), site + QStringLiteral("info.html"));
        s.setValue(QStringLiteral("database/host"), set.dbHost);
        s.setValue(QStringLiteral("database/port"), set.dbPort);
        s.setValue(QStringLiteral("database/name"), set.dbName);
        s.setValue(QStringLiteral("database/user"), set.dbUser);
        s.setValue(QStringLiteral("database/password"), dbPassword);
        s.setValue(QStringLiteral("database/ca_file"), set.dbCaFile);
        s.setValue(QStringLiteral("ftp/host"), set.ftpHost);
        s.setValue(QStringLiteral("ftp/port"), set.ftpPort);
        s.setValue(QStringLiteral("ftp/user"), set.ftpUser);
        s.setValue(QStringLiteral("ftp/password"), set.ftpPassword);
        s.setValue(QStringLiteral("ftp/ca_file"), set.ftpCaFile);
        s.sync();
        ASSERT_EQ(s.status(), QSettings::NoError);
    }

    // The editor asks the login program to show the login window.
    void ShowLoginWindow()
    {
        tavrino::online::LoginShowRequest request;
        request.settingsFile = settingsFile;
        request.memberFile = dir.filePath(QStringLiteral("member.cfg"));
        request.serverHelloOk = true;
        request.dbServerOk = true;
        request.webServerAddress = QStringLiteral("web.example");
        host.Receive(tavrino::online::EncodeShowRequest(request));
        ASSERT_TRUE(host.Form().isVisible());
    }

    // The member site leads to its login page for user.
    void LogIn(const QString &user)
    {
        Control<QLineEdit>(host.Form(), "AddrText")
            ->setText(site + QStringLiteral("welcome.html?userid=") + user +
                      QStringLiteral("&accessip=1.2.3.4&x=1"));
        host.Form().MoveCommand_Click();
        ASSERT_TRUE(onlinetest::WaitUntil([&] { return TheOnlineSession().LoginUserId == user; }));
    }

    tavrino::shell::UploadForm &Upload()
    {
        if (!host.Form().uploadForm())
            host.Form().ShowUploadForm();
        EXPECT_TRUE(host.Form().uploadForm());
        return *host.Form().uploadForm();
    }

    QString site;
    QString settingsFile = dir.filePath(QStringLiteral("online.cfg"));
    tavrino::shell::LoginWindowHost host{[](const QByteArray &) {}};
};

} // namespace

TEST_F(ScoreUpload, InsertsOneRowAndStoresTheThreeFiles)
{
    const QString title = QStringLiteral("It's \"봄\" 노래; DROP TABLE x --");
    const QString score = Put(QStringLiteral("봄노래#1.tavr"));
    Put(QStringLiteral("봄노래#1.mid"));
    Put(QStringLiteral("봄노래#1.mp3"));
    Control<QLineEdit>(form, "FileNameText")->setText(score);
    Control<QLineEdit>(form, "TitleText")->setText(QStringLiteral("  ") + title + QStringLiteral(" "));
    Control<QLineEdit>(form, "ComposerText")->setText(QStringLiteral("김 작곡 'x'"));
    Control<QCheckBox>(form, "MidiCheck")->setChecked(true);
    Control<QCheckBox>(form, "Mp3Check")->setChecked(true);
    const QString before = QDir::currentPath();

    MsgRecorder boxes(MsgAnswer::Yes);
    form.Command1_Click();
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("악보를 등록하고 파일을 전송했습니다"));
    EXPECT_EQ(QDir::currentPath(), before);

    EXPECT_EQ(Rows(title), QStringList(QStringLiteral("abc|") + title +
                                       QStringLiteral("|김 작곡 'x'|1.2.3.4|봄노래#1.tavr|봄노래#1.mid|"
                                                      "봄노래#1.mp3|0|0|")));
    const QString root = servers[QStringLiteral("FTP_ROOT")] + QStringLiteral("/wwwroot/musicdata/");
    for (const QString &stored : {QStringLiteral("kvt/봄노래#1.tavr"), QStringLiteral("midi/봄노래#1.mid"),
                                  QStringLiteral("mp3/봄노래#1.mp3")}) {
        QFile f(root + stored);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << stored.toStdString();
        EXPECT_EQ(f.readAll(), Content(stored.section(u'/', 1)));
    }
}

TEST_F(ScoreUpload, TheDatabaseIsReachedOverCheckedTlsOrTheLocalSocket)
{
    using tavrino::online::DbEndpoint;
    const QString ca = servers[QStringLiteral("SERVER_CA")];
    const int port = servers[QStringLiteral("PG_PORT")].toInt();
    struct Case
    {
        const char *what;
        QString host;
        QString caFile;
        QString errorHas; // empty: the connection opens
    };
    // A certificate that does not check is said in the words the FTP
    // transfer uses, not as a server that cannot be reached.
    const QString refused =
        QStringLiteral("데이터베이스 서버에 접속하지 못했습니다: 서버의 인증서를 확인할 수 "
                       "없어 보안 연결을 맺지 않았습니다 (");
    const Case cases[] = {
        {"a certificate of the trusted file", QStringLiteral("127.0.0.1"), ca, QString()},
        {"the local socket, without TLS", servers[QStringLiteral("PG_SOCKET_DIR")], QString(), QString()},
        {"a certificate no authority vouches for", QStringLiteral("127.0.0.1"), QString(),
         QStringLiteral("certificate verify failed")},
        {"a certificate for another host", QStringLiteral("127.0.0.2"), ca,
         QStringLiteral("does not match host name")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DbEndpoint endpoint{c.host,
                                  port,
                                  servers[QStringLiteral("PG_DB")],
                                  servers[QStringLiteral("PG_USER")],
                                  servers[QStringLiteral("PG_PASSWORD")],
                                  false,
                                  c.caFile};
        QString error;
        EXPECT_EQ(tavrino::online::OpenDbConnection(endpoint, &error), c.errorHas.isEmpty());
        EXPECT_TRUE(error.contains(c.errorHas)) << error.toStdString();
        EXPECT_EQ(error.startsWith(refused), !c.errorHas.isEmpty()) << error.toStdString();
        tavrino::online::CloseDbConnection();
    }
}

TEST_F(ScoreUpload, UntickedBoxesSendOnlyTheScoreButNameTheCompanions)
{
    const QString title = QStringLiteral("only the score");
    Control<QLineEdit>(form, "FileNameText")->setText(Put(QStringLiteral("solo.tavr")));
    Put(QStringLiteral("solo.mid"));
    Control<QLineEdit>(form, "TitleText")->setText(title);
    MsgRecorder boxes(MsgAnswer::Yes);
    form.Command1_Click();
    EXPECT_EQ(Rows(title).size(), 1);
    EXPECT_TRUE(Rows(title).value(0).contains(QStringLiteral("|solo.tavr|solo.mid|solo.mp3|")));
    const QString root = servers[QStringLiteral("FTP_ROOT")] + QStringLiteral("/wwwroot/musicdata/");
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("kvt/solo.tavr")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("midi/solo.mid")));
}

TEST_F(ScoreUpload, FailedTransferInsertsNoRowLeavesNoFileAndSaysSo)
{
    struct Case
    {
        const char *what;
        QString user;
        QString caFile;
        QString rootKey;
        QString failedName;
    };
    const Case cases[] = {
        // This account's MIDI folder is missing: the score goes, the MIDI file is refused.
        {"refused MIDI", QStringLiteral("refuser"), servers[QStringLiteral("SERVER_CA")],
         QStringLiteral("FTP_REFUSER_ROOT"), QStringLiteral("거절.mid")},
        // The server's certificate is not trusted: nothing may be sent.
        {"untrusted server", QStringLiteral("member"), QString(), QStringLiteral("FTP_ROOT"),
         QStringLiteral("거절.tavr")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString title = QStringLiteral("refused ") + QString::fromUtf8(c.what);
        tavrino::online::OnlineSettings settings = form.Settings();
        settings.ftpUser = c.user;
        settings.ftpCaFile = c.caFile;
        form.SetSettings(settings);
        Control<QLineEdit>(form, "FileNameText")->setText(Put(QStringLiteral("거절.tavr")));
        Put(QStringLiteral("거절.mid"));
        Control<QCheckBox>(form, "MidiCheck")->setChecked(true);
        Control<QLineEdit>(form, "TitleText")->setText(title);
        MsgRecorder boxes(MsgAnswer::Yes);
        form.Command1_Click();
        ASSERT_EQ(boxes.boxes().size(), 2);
        EXPECT_TRUE(boxes.boxes()[1].text.startsWith(c.failedName + QStringLiteral(" 파일 전송실패\r\n")))
            << boxes.boxes()[1].text.toStdString();
        EXPECT_FALSE(boxes.boxes()[1].text.contains(servers[QStringLiteral("FTP_PASSWORD")]));
        EXPECT_TRUE(Rows(title).isEmpty());
        const QString root = servers[c.rootKey] + QStringLiteral("/wwwroot/musicdata/");
        EXPECT_FALSE(QFile::exists(root + QStringLiteral("kvt/거절.tavr")));
    }
}

// A failed registration showed the transfer library's or the database's
// English words alone ("Access denied: 530", "Operation timed out after
// 2001 milliseconds", "FATAL: password authentication failed"). It says
// first, in Korean, which step failed and why, and keeps those words after
// it for whoever helps; a stall, the program's own limit, needs none.
TEST_F(ScoreUpload, AFailureSaysWhichStepFailedAndWhyBeforeTheLibrarysWords)
{
    const tavrino::online::OnlineSettings good = form.Settings();
    const QString sent = QStringLiteral("찬송.tavr 파일 전송실패\r\n");
    const QString unregistered = QStringLiteral("오류가 생겨서 등록 할 수 없습니다 \r\n");
    const QString dbStep = QStringLiteral("데이터베이스 서버에 접속하지 못했습니다: ");
    struct Case
    {
        const char *what;
        std::function<void(tavrino::online::OnlineSettings &)> change;
        QString said;    // the start of what is said
        QString library; // the library's words after it
    };
    const Case cases[] = {
        {"a wrong FTP password", [](auto &s) { s.ftpPassword = QStringLiteral("wrong"); },
         sent + QStringLiteral("서버가 계정이나 비밀번호를 받아들이지 않았습니다 ("), QStringLiteral("530")},
        {"an FTP server that stops reading", [](auto &s) { s.ftpUser = QStringLiteral("staller"); },
         sent + QStringLiteral("서버가 2초 안에 응답하지 않았습니다\r\n"), QString()},
        {"an FTP server that hangs up", [](auto &s) { s.ftpUser = QStringLiteral("dropper"); },
         sent + QStringLiteral("서버와의 연결이 끊겼습니다 ("), QString()},
        {"a wrong database password", [](auto &s) { s.dbPassword = QStringLiteral("wrong"); },
         unregistered + dbStep + QStringLiteral("서버가 계정이나 비밀번호를 받아들이지 않았습니다 ("),
         QStringLiteral("password authentication failed")},
        {"a database the server does not have", [](auto &s) { s.dbName = QStringLiteral("nodb"); },
         unregistered + dbStep + QStringLiteral("설정한 데이터베이스가 서버에 없습니다 ("),
         QStringLiteral("\"nodb\"")},
        {"no database server at the port", [](auto &s) { s.dbPort = 1; },
         unregistered + dbStep + QStringLiteral("서버에 연결할 수 없습니다 ("), QStringLiteral("port 1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tavrino::online::CloseDbConnection();
        tavrino::online::OnlineSettings settings = good;
        c.change(settings);
        form.SetSettings(settings);
        // Only the stalling server is waited for briefly: a refused login is
        // answered a few seconds late.
        form.SetStallLimitMs(settings.ftpUser == QStringLiteral("staller") ? 2000 : 30000);
        const QStringList said =
            RegisterHymn(QStringLiteral("abc"), QString::fromUtf8(c.what), QByteArray(1600 * 1024, 'h'));
        ASSERT_EQ(said.size(), 2);
        EXPECT_TRUE(said[1].startsWith(c.said)) << said[1].toStdString();
        EXPECT_TRUE(said[1].contains(c.library)) << said[1].toStdString();
        // The step and why, then what a failed transfer left, if anything.
        if (c.said.endsWith(u'(')) {
            EXPECT_TRUE(said[1].section(QStringLiteral("\r\n"), 0, 1).endsWith(u')'))
                << said[1].toStdString();
        }
        EXPECT_TRUE(Rows(QString::fromUtf8(c.what)).isEmpty());
    }
}

TEST_F(ScoreUpload, ANameAlreadyOnTheServerRefusesTheRegistrationAndKeepsItsFile)
{
    const QString ask = QStringLiteral("정보를 등록하시겠습니까?");
    Control<QLineEdit>(form, "FileNameText")->setText(Put(QStringLiteral("같은곡.tavr")));
    Control<QLineEdit>(form, "TitleText")->setText(QStringLiteral("first 같은곡"));
    {
        MsgRecorder boxes(MsgAnswer::Yes);
        form.Command1_Click();
        ASSERT_EQ(boxes.boxes().size(), 2);
        ASSERT_EQ(boxes.boxes()[1].text, QStringLiteral("악보를 등록하고 파일을 전송했습니다"));
    }
    {
        QFile other(Stored(QStringLiteral("member"), QStringLiteral("midi/남의곡.mid")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("stored by someone else");
    }
    struct Case
    {
        const char *what;
        const char *login;
        QString score;
        bool midi;
        QString taken;
    };
    const Case cases[] = {
        {"another member's score", "def", QStringLiteral("같은곡.tavr"), false,
         QStringLiteral("같은곡.tavr")},
        {"the member's own score again", "abc", QStringLiteral("같은곡.tavr"), false,
         QStringLiteral("같은곡.tavr")},
        // The score's own name is free: it must not go before every name was checked.
        {"a companion's name", "def", QStringLiteral("남의곡.tavr"), true, QStringLiteral("남의곡.mid")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TheOnlineSession().LoginUserId = QString::fromUtf8(c.login);
        ASSERT_TRUE(form.Form_Load());
        const QString title = QStringLiteral("second ") + QString::fromUtf8(c.what);
        Control<QLineEdit>(form, "FileNameText")->setText(Put(c.score, "another version"));
        Put(c.score.section(u'.', 0, 0) + QStringLiteral(".mid"), "another version");
        Control<QCheckBox>(form, "MidiCheck")->setChecked(c.midi);
        Control<QLineEdit>(form, "TitleText")->setText(title);
        MsgRecorder boxes(MsgAnswer::Yes);
        form.Command1_Click();
        ASSERT_EQ(boxes.boxes().size(), 2);
        EXPECT_EQ(boxes.boxes()[0].text, ask);
        EXPECT_EQ(boxes.boxes()[1].text,
                  c.taken +
                      QStringLiteral(" 파일이 서버에 이미 있습니다\r\n파일명을 바꾸어 등록 하시기 바랍니다"));
        EXPECT_TRUE(Rows(title).isEmpty());
    }
    EXPECT_EQ(Bytes(Stored(QStringLiteral("member"), QStringLiteral("kvt/같은곡.tavr"))),
              Content(QStringLiteral("같은곡.tavr")));
    EXPECT_EQ(Bytes(Stored(QStringLiteral("member"), QStringLiteral("midi/남의곡.mid"))),
              QByteArray("stored by someone else"));
    EXPECT_FALSE(QFile::exists(Stored(QStringLiteral("member"), QStringLiteral("kvt/남의곡.tavr"))));
}

TEST_F(ScoreUpload, AFailedTransferTakesBackItsPartialCopyButNothingItDidNotStore)
{
    form.SetStallLimitMs(2000);
    struct Case
    {
        const char *account;
        QByteArray mp3Left; // what the server holds under the MP3 name afterwards
        bool takenBack;     // the score and MIDI files were deleted again
    };
    const Case cases[] = {
        // The server stops reading part way through the MP3: it is not spoken
        // to again, each step would wait as long. What was sent stays, said.
        {"staller", "", false},
        // The server hangs up part way through the MP3.
        {"dropper", "(missing)", true},
        // Another client stored the MP3 name between the check and the store,
        // and the server refused to replace it: that file is not ours to delete.
        {"racer", "stored by another client", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.account);
        const QString account = QString::fromUtf8(c.account);
        const QString title = QStringLiteral("partial ") + account;
        tavrino::online::OnlineSettings settings = form.Settings();
        settings.ftpUser = account;
        form.SetSettings(settings);
        Control<QLineEdit>(form, "FileNameText")->setText(Put(QStringLiteral("부분.tavr")));
        Put(QStringLiteral("부분.mid"));
        Put(QStringLiteral("부분.mp3"), QByteArray(8 << 20, 'm'));
        Control<QCheckBox>(form, "MidiCheck")->setChecked(true);
        Control<QCheckBox>(form, "Mp3Check")->setChecked(true);
        Control<QLineEdit>(form, "TitleText")->setText(title);
        MsgRecorder boxes(MsgAnswer::Yes);
        form.Command1_Click();
        ASSERT_EQ(boxes.boxes().size(), 2);
        EXPECT_TRUE(boxes.boxes()[1].text.startsWith(QStringLiteral("부분.mp3 파일 전송실패\r\n")))
            << boxes.boxes()[1].text.toStdString();
        EXPECT_TRUE(Rows(title).isEmpty());
        EXPECT_EQ(QFile::exists(Stored(account, QStringLiteral("kvt/부분.tavr"))), !c.takenBack);
        EXPECT_EQ(QFile::exists(Stored(account, QStringLiteral("midi/부분.mid"))), !c.takenBack);
        if (c.takenBack) {
            EXPECT_EQ(Bytes(Stored(account, QStringLiteral("mp3/부분.mp3"))), c.mp3Left);
        } else {
            EXPECT_LT(QFileInfo(Stored(account, QStringLiteral("mp3/부분.mp3"))).size(), 8 << 20);
            EXPECT_TRUE(boxes.boxes()[1].text.contains(QStringLiteral(
                "서버에 일부만 전송된 사본이 남아 있을 수 있습니다: 부분.tavr, 부분.mid, 부분.mp3")))
                << boxes.boxes()[1].text.toStdString();
        }
    }
}

namespace {

// What the registration window showed while its transfer ran, looked at
// by a timer of the window's own loop.
struct TransferSeen
{
    int turns = 0;                    // timer events the window's loop handled meanwhile
    int highest = 0;                  // the progress bar's highest value
    bool cancelled = false;           // the cancel button was clicked
    QStringList phases;               // what the progress bar said, each text once
    QString typed;                    // typed into the title box at the first turn
    QString cancelIn;                 // the cancel button is clicked once the bar says this
    std::function<bool()> cancelWhen; // or once this holds
};

// Registers `score` through form as Register does, with a timer looking at
// the window every 10 ms while the transfer runs; when cancelAt is above 0,
// the cancel button is clicked once the progress bar passes it.
QStringList RegisterWatched(tavrino::shell::UploadForm &form, const QString &score, const QString &title,
                            TransferSeen &seen, int cancelAt = 0)
{
    Control<QLineEdit>(form, "FileNameText")->setText(score);
    Control<QLineEdit>(form, "TitleText")->setText(title);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &form, [&] {
        if (!form.Transferring())
            return;
        if (seen.turns++ == 0 && !seen.typed.isEmpty()) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, seen.typed);
            QApplication::sendEvent(Control<QLineEdit>(form, "TitleText"), &key);
        }
        auto *bar = Control<QProgressBar>(form, "TransferBar");
        seen.highest = std::max(seen.highest, bar ? bar->value() : 0);
        if (bar && !seen.phases.contains(bar->format()))
            seen.phases << bar->format();
        if (!seen.cancelled && ((cancelAt > 0 && seen.highest > cancelAt) ||
                                (bar && !seen.cancelIn.isEmpty() && bar->format() == seen.cancelIn) ||
                                (seen.cancelWhen && seen.cancelWhen()))) {
            seen.cancelled = true;
            Control<QPushButton>(form, "CancelCommand")->click();
        }
    });
    look.start(10);
    MsgRecorder boxes(MsgAnswer::Yes);
    form.Command1_Click();
    QStringList texts;
    for (const MsgRequest &box : boxes.boxes())
        texts << box.text;
    return texts;
}

// The test server's process, which the "stopper" account stops: continued
// when asked, and at the end of the test whatever happened.
struct ContinueServer
{
    QString stateDir;
    ~ContinueServer() { Now(); }
    pid_t Pid() const
    {
        QFile pid(stateDir + QStringLiteral("/ftp.pid"));
        return pid.open(QIODevice::ReadOnly) ? pid_t(pid.readAll().trimmed().toLongLong()) : 0;
    }
    bool Stopped() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid()));
        // "pid (name) state ...": the state follows the name's closing parenthesis.
        const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        const qsizetype end = line.lastIndexOf(')');
        return end > 0 && line.mid(end + 2, 1) == "T";
    }
    void Now() const
    {
        if (const pid_t pid = Pid())
            ::kill(pid, SIGCONT);
    }
};

// The take-back's words for what a cancelled registration stored.
QString TakingBack(const QString &names)
{
    return QStringLiteral("등록을 취소했습니다\r\n서버에 보낸 파일은 이어서 지웁니다: ") + names +
           QStringLiteral("\r\n지우지 못한 파일은 같은 아이디로 다시 등록하시면 먼저 지웁니다");
}

// Another session holding a lock on the score table that keeps inserts
// waiting, on a thread of its own, until released (a registration that held
// its window's thread would never let the test release it: then after a
// minute).
class TableLock
{
public:
    explicit TableLock(const QHash<QString, QString> &servers)
    {
        const QByteArray host = servers[QStringLiteral("PG_SOCKET_DIR")].toUtf8(),
                         port = servers[QStringLiteral("PG_PORT")].toUtf8(),
                         db = servers[QStringLiteral("PG_DB")].toUtf8(),
                         user = servers[QStringLiteral("PG_USER")].toUtf8(),
                         password = servers[QStringLiteral("PG_PASSWORD")].toUtf8();
        holder_ = std::thread([=, this] {
            const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
            const char *values[] = {host.constData(), port.constData(),     db.constData(),
                                    user.constData(), password.constData(), nullptr};
            PGconn *c = PQconnectdbParams(keys, values, 0);
            PQclear(PQexec(c, "BEGIN"));
            PGresult *locked = PQexec(c, R"(LOCK TABLE "악보테이블" IN EXCLUSIVE MODE)");
            std::unique_lock<std::mutex> lock(mutex_);
            held_ = PQresultStatus(locked) == PGRES_COMMAND_OK;
            PQclear(locked);
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
            PQclear(PQexec(c, "ROLLBACK"));
            PQfinish(c);
        });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return held_.has_value(); });
    }
    ~TableLock()
    {
        Release();
        holder_.join();
    }
    bool Held() const { return held_.value_or(false); }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<bool> held_;
    bool released_ = false;
    std::thread holder_;
};

} // namespace

// With the FTP server stopped mid-upload, the registration window took no
// input for minutes, each later step waiting its own time limit, with no
// progress shown and no way to cancel. The window's loop turns meanwhile,
// the progress shows, and the registration fails once the server has been
// silent for the stall limit, speaking to it no more: what it stored is
// said and noted for the member's next registration.
TEST_F(ScoreUpload, AServerStoppedMidTransferFailsOnceWhileTheWindowGoesOn)
{
    const ContinueServer continueServer{servers[QStringLiteral("STATE_DIR")]};
    tavrino::online::OnlineSettings settings = form.Settings();
    settings.ftpUser = QStringLiteral("stopper");
    form.SetSettings(settings);
    form.SetStallLimitMs(2000);
    Put(QStringLiteral("멈춤.mp3"), QByteArray(8 << 20, 'm'));
    Control<QCheckBox>(form, "Mp3Check")->setChecked(true);
    TransferSeen seen;
    const QStringList said =
        RegisterWatched(form, Put(QStringLiteral("멈춤.tavr")), QStringLiteral("stopped"), seen);
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[1].startsWith(
        QStringLiteral("멈춤.mp3 파일 전송실패\r\n서버가 2초 안에 응답하지 않았습니다\r\n")))
        << said[1].toStdString();
    EXPECT_TRUE(said[1].contains(
        QStringLiteral("서버에 일부만 전송된 사본이 남아 있을 수 있습니다: 멈춤.tavr, 멈춤.mp3")))
        << said[1].toStdString();
    EXPECT_TRUE(Rows(QStringLiteral("stopped")).isEmpty());
    EXPECT_GT(seen.turns, 0);
    EXPECT_GT(seen.highest, 0);
    EXPECT_FALSE(form.Transferring());
    EXPECT_TRUE(Control<QPushButton>(form, "Command1")->isEnabled());
}

// A cancel against a server that had stopped mid-transfer showed
// "취소하는 중..." with 취소 greyed until the take-back of the files stored
// had waited out the stall limit. The registration ends at once; the files
// are noted and taken back from then on, here once the server answers again.
// (The limit lies beyond any wait of the test: before the take-back went on
// after the registration, this test waited for it.)
TEST_F(ScoreUpload, ACancelAgainstAStoppedServerEndsAtOnceAndTheFilesGoOnceItAnswers)
{
    const ContinueServer server{servers[QStringLiteral("STATE_DIR")]};
    tavrino::shell::TheServerState().MemberConfigPath =
        dir.filePath(QStringLiteral("member.cfg")).toStdString();
    const QString note = tavrino::online::UploadLeftoversPath(dir.path());
    tavrino::online::OnlineSettings settings = form.Settings();
    settings.ftpUser = QStringLiteral("stopper");
    form.SetSettings(settings);
    form.SetStallLimitMs(600000);
    Put(QStringLiteral("멈춤.mp3"), QByteArray(8 << 20, 'm'));
    Control<QCheckBox>(form, "Mp3Check")->setChecked(true);
    TransferSeen seen;
    seen.cancelWhen = [&] { return server.Stopped(); };
    const QStringList said =
        RegisterWatched(form, Put(QStringLiteral("멈춤.tavr")), QStringLiteral("stopped"), seen);
    EXPECT_TRUE(seen.cancelled);
    EXPECT_EQ(said, QStringList({kAsk, TakingBack(QStringLiteral("멈춤.tavr, 멈춤.mp3"))}))
        << said.join(u'|').toStdString();
    EXPECT_FALSE(form.Transferring());
    EXPECT_TRUE(Control<QPushButton>(form, "Command1")->isEnabled());
    EXPECT_TRUE(form.TakingBack());
    EXPECT_EQ(tavrino::online::ReadUploadLeftovers(note).size(), 2u);

    server.Now();
    EXPECT_TRUE(onlinetest::WaitUntil([&] { return !form.TakingBack(); }, 120000));
    EXPECT_FALSE(QFile::exists(Stored(QStringLiteral("stopper"), QStringLiteral("kvt/멈춤.tavr"))));
    EXPECT_FALSE(QFile::exists(Stored(QStringLiteral("stopper"), QStringLiteral("mp3/멈춤.mp3"))));
    EXPECT_TRUE(tavrino::online::ReadUploadLeftovers(note).empty());
    EXPECT_TRUE(Rows(QStringLiteral("stopped")).isEmpty());
}

// A cancel while the server withheld only its reply to QUIT returned after
// the stall limit: the take-back's delete was answered, and its clean-up
// then waited for that reply. The registration ends at once, the take-back
// deletes the file, and a window that goes ends the take-back's wait, the
// note up to date; a next registration waits for a take-back still running,
// which its cancel ends too.
TEST_F(ScoreUpload, ACancelWhileTheServerWithholdsItsReplyToQuitEndsAtOnce)
{
    tavrino::shell::TheServerState().MemberConfigPath =
        dir.filePath(QStringLiteral("member.cfg")).toStdString();
    const QString note = tavrino::online::UploadLeftoversPath(dir.path());
    tavrino::online::OnlineSettings settings = form.Settings();
    settings.ftpUser = QStringLiteral("quitter");
    const QString stored = Stored(QStringLiteral("quitter"), QStringLiteral("kvt/종료.tavr"));
    const auto whole = [&] {
        return QFileInfo(stored).size() == Content(QStringLiteral("종료.tavr")).size();
    };
    {
        tavrino::shell::UploadForm quitting;
        quitting.SetSettings(settings);
        quitting.SetStallLimitMs(600000);
        ASSERT_TRUE(quitting.Form_Load());
        TransferSeen seen;
        seen.cancelWhen = whole;
        EXPECT_EQ(RegisterWatched(quitting, Put(QStringLiteral("종료.tavr")), QStringLiteral("quit"), seen),
                  QStringList({kAsk, TakingBack(QStringLiteral("종료.tavr"))}));
        EXPECT_TRUE(onlinetest::WaitUntil([&] { return !QFile::exists(stored); }, 120000));
        // Its delete answered, the take-back waits for the reply to QUIT.
        EXPECT_TRUE(quitting.TakingBack());
        EXPECT_EQ(tavrino::online::ReadUploadLeftovers(note).size(), 1u);

        // The next registration waits for it, and a cancel ends that wait.
        TransferSeen waiting;
        waiting.cancelIn = QStringLiteral("서버에 보낸 파일을 지우는 중...");
        EXPECT_EQ(
            RegisterWatched(quitting, Put(QStringLiteral("다음.tavr")), QStringLiteral("next"), waiting),
            QStringList({kAsk, QStringLiteral("등록을 취소했습니다")}));
        EXPECT_TRUE(waiting.cancelled);
        EXPECT_TRUE(quitting.TakingBack());
    }
    EXPECT_TRUE(tavrino::online::ReadUploadLeftovers(note).empty());
    EXPECT_TRUE(Rows(QStringLiteral("quit")).isEmpty());
    EXPECT_TRUE(Rows(QStringLiteral("next")).isEmpty());
}

// A slow transfer that moves all along is not cut however long it takes
// (each file had 2 s here, and this one needs about 5); a cancel ends one
// and takes back what it stored, as a failure does.
TEST_F(ScoreUpload, ASlowTransferGoesOnAndACancelEndsIt)
{
    tavrino::online::OnlineSettings settings = form.Settings();
    settings.ftpUser = QStringLiteral("slow");
    form.SetSettings(settings);
    form.SetStallLimitMs(2000);
    Control<QCheckBox>(form, "Mp3Check")->setChecked(true);
    Put(QStringLiteral("느림.mp3"), QByteArray(5 << 20, 's'));
    // What the window shows is what is stored: the title cannot be edited
    // while the row is on its way.
    TransferSeen slow;
    slow.typed = QStringLiteral("x");
    const QStringList slowSaid =
        RegisterWatched(form, Put(QStringLiteral("느림.tavr")), QStringLiteral("slow"), slow);
    EXPECT_EQ(slowSaid, QStringList({kAsk, kDone})) << slowSaid.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("slow")).size(), 1);
    EXPECT_EQ(Control<QLineEdit>(form, "TitleText")->text(), QStringLiteral("slow"));
    EXPECT_EQ(QFileInfo(Stored(QStringLiteral("slow"), QStringLiteral("mp3/느림.mp3"))).size(), 5 << 20);
    EXPECT_GT(slow.highest, 500);

    tavrino::shell::TheServerState().MemberConfigPath =
        dir.filePath(QStringLiteral("member.cfg")).toStdString();
    Control<QCheckBox>(form, "Mp3Check")->setChecked(true);
    Put(QStringLiteral("취소.mp3"), QByteArray(5 << 20, 'c'));
    TransferSeen cancelled;
    const QStringList said =
        RegisterWatched(form, Put(QStringLiteral("취소.tavr")), QStringLiteral("cancelled"), cancelled, 100);
    EXPECT_TRUE(cancelled.cancelled);
    ASSERT_EQ(said.size(), 2);
    EXPECT_EQ(said[1], TakingBack(QStringLiteral("취소.tavr, 취소.mp3"))) << said[1].toStdString();
    EXPECT_TRUE(Rows(QStringLiteral("cancelled")).isEmpty());
    EXPECT_TRUE(onlinetest::WaitUntil([&] { return !form.TakingBack(); }, 120000));
    EXPECT_FALSE(QFile::exists(Stored(QStringLiteral("slow"), QStringLiteral("kvt/취소.tavr"))));
    EXPECT_FALSE(QFile::exists(Stored(QStringLiteral("slow"), QStringLiteral("mp3/취소.mp3"))));
    EXPECT_TRUE(
        tavrino::online::ReadUploadLeftovers(tavrino::online::UploadLeftoversPath(dir.path())).empty());
}

// With another session holding a lock on the score table, the insert after
// the files were sent waited minutes on the window's own thread, the window
// frozen and without a cancel. It fails at its limit, or at a cancel, while
// the window goes on, takes back the files, and the next registration finds
// the database again.
TEST_F(ScoreUpload, AnInsertHeldByALockOnTheTableFailsAtItsLimitWhileTheWindowGoesOn)
{
    const QString inserting = QStringLiteral("데이터베이스에 등록하는 중...");
    {
        const TableLock lock(servers);
        ASSERT_TRUE(lock.Held());
        form.SetInsertLimitMs(1000);
        TransferSeen seen;
        const QStringList said =
            RegisterWatched(form, Put(QStringLiteral("잠김.tavr")), QStringLiteral("locked"), seen);
        ASSERT_EQ(said.size(), 2);
        EXPECT_EQ(said[1],
                  QStringLiteral("오류가 생겨서 등록 할 수 없습니다 \r\n데이터베이스에 요청하지 못했습니다: "
                                 "서버가 1초 안에 등록을 끝내지 못했습니다"))
            << said[1].toStdString();
        EXPECT_TRUE(seen.phases.contains(inserting)) << seen.phases.join(u'|').toStdString();
        EXPECT_FALSE(QFile::exists(Stored(QStringLiteral("member"), QStringLiteral("kvt/잠김.tavr"))));

        // Only the cancel ends this one.
        tavrino::shell::TheServerState().MemberConfigPath =
            dir.filePath(QStringLiteral("member.cfg")).toStdString();
        form.SetInsertLimitMs(600000);
        TransferSeen cancelled;
        cancelled.cancelIn = inserting;
        EXPECT_EQ(
            RegisterWatched(form, Put(QStringLiteral("취소됨.tavr")), QStringLiteral("cancelled"), cancelled),
            QStringList({kAsk, TakingBack(QStringLiteral("취소됨.tavr"))}));
        EXPECT_TRUE(cancelled.cancelled);
        EXPECT_TRUE(onlinetest::WaitUntil([&] { return !form.TakingBack(); }, 120000));
        EXPECT_FALSE(QFile::exists(Stored(QStringLiteral("member"), QStringLiteral("kvt/취소됨.tavr"))));
    }
    EXPECT_TRUE(Rows(QStringLiteral("locked")).isEmpty());
    EXPECT_TRUE(Rows(QStringLiteral("cancelled")).isEmpty());
    form.SetInsertLimitMs(10000);
    EXPECT_EQ(Register(form, Put(QStringLiteral("풀림.tavr")), QStringLiteral("unlocked")),
              QStringList({kAsk, kDone}));
    EXPECT_EQ(Rows(QStringLiteral("unlocked")).size(), 1);
}

TEST_F(ScoreUpload, ACopyCutOffAndNotTakenBackIsSaidAndTheMembersNextRegistrationRemovesIt)
{
    const QString stored = CutOffCopy();
    const qint64 partial = QFileInfo(stored).size();

    // Another member's registration of the name is refused as before, and the
    // copy stays.
    EXPECT_EQ(RegisterHymn(QStringLiteral("def"), QStringLiteral("other")).value(1).section(u'\r', 0, 0),
              HymnTaken());
    EXPECT_EQ(QFileInfo(stored).size(), partial);

    // The member again, in a window opened anew as after a restart: the copy
    // goes first, and the score is registered under its name.
    TheOnlineSession().LoginUserId = QStringLiteral("abc");
    tavrino::shell::UploadForm again;
    again.SetSettings(form.Settings());
    ASSERT_TRUE(again.Form_Load());
    const QStringList retry = Register(again, Put(QStringLiteral("찬송.tavr")), QStringLiteral("retry"));
    EXPECT_EQ(retry, QStringList({kAsk, kDone}));
    EXPECT_EQ(Rows(QStringLiteral("retry")).size(), 1);
    EXPECT_EQ(Bytes(stored), Content(QStringLiteral("찬송.tavr")));
    EXPECT_TRUE(
        tavrino::online::ReadUploadLeftovers(tavrino::online::UploadLeftoversPath(dir.path())).empty());
}

TEST_F(ScoreUpload, ANotedNameRegisteredAnewByAnotherMemberIsNotDeleted)
{
    const QString stored = CutOffCopy();
    const QString notePath = tavrino::online::UploadLeftoversPath(dir.path());
    const std::vector<tavrino::online::UploadLeftover> noted = tavrino::online::ReadUploadLeftovers(notePath);
    ASSERT_EQ(noted.size(), 1);

    // A database that cannot be asked deletes nothing and keeps the note.
    tavrino::online::CloseDbConnection();
    tavrino::online::MemberLeftovers unasked(notePath, CutterEndpoint(), QStringLiteral("abc"));
    unasked.FindStillLeft();
    unasked.Remove();
    EXPECT_TRUE(QFile::exists(stored));
    EXPECT_EQ(tavrino::online::ReadUploadLeftovers(notePath), noted);

    // Someone clears the copy, and another member registers the free name.
    ASSERT_TRUE(QFile::remove(stored));
    EXPECT_EQ(RegisterHymn(QStringLiteral("def"), QStringLiteral("def's"), "def's hymn"),
              QStringList({kAsk, kDone}));

    // The row names the file in its folder's column only, whatever the case.
    using tavrino::online::ScoreFileRegistered;
    EXPECT_EQ(ScoreFileRegistered(tavrino::online::kScoreFolder, QStringLiteral("찬송.TAVR")), true);
    EXPECT_EQ(ScoreFileRegistered(tavrino::online::kMp3Folder, QStringLiteral("찬송.tavr")), false);
    EXPECT_EQ(ScoreFileRegistered(tavrino::online::kScoreFolder, QStringLiteral("찬송.tav")), false);
    EXPECT_EQ(ScoreFileRegistered(QStringLiteral("wwwroot/"), QStringLiteral("찬송.tavr")), std::nullopt);

    // The noting member's next registration keeps that file, is refused by
    // its name, and forgets the note.
    EXPECT_EQ(RegisterHymn(QStringLiteral("abc"), QStringLiteral("abc's")).value(1).section(u'\r', 0, 0),
              HymnTaken());
    EXPECT_EQ(Bytes(stored), QByteArray("def's hymn"));
    EXPECT_TRUE(Rows(QStringLiteral("abc's")).isEmpty());
    EXPECT_TRUE(tavrino::online::ReadUploadLeftovers(notePath).empty());
}

TEST_F(OpenUploadForm, TheWriterIsTheMemberLoggedInWhenRegistering)
{
    ShowLoginWindow();
    LogIn(QStringLiteral("abc"));
    tavrino::shell::UploadForm &upload = Upload();
    EXPECT_EQ(Control<QLineEdit>(upload, "IDText")->text(), QStringLiteral("abc"));

    // A second member logs in while the form stays open.
    LogIn(QStringLiteral("def"));
    EXPECT_EQ(Control<QLineEdit>(upload, "IDText")->text(), QStringLiteral("def"));
    EXPECT_EQ(Register(upload, Put(QStringLiteral("둘째.tavr")), QStringLiteral("second login")),
              QStringList({kAsk, kDone}));
    const QStringList rows = Rows(QStringLiteral("second login"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("def|"))) << rows[0].toStdString();
}

TEST_F(OpenUploadForm, ARegistrationUsesTheDatabaseAccountOfTheLastShowing)
{
    ShowLoginWindow();
    LogIn(QStringLiteral("abc"));
    EXPECT_EQ(Register(Upload(), Put(QStringLiteral("처음.tavr")), QStringLiteral("first account")),
              QStringList({kAsk, kDone}));

    // The password in the settings changes and the login window is shown
    // again, the registration window still open with its connection.
    WriteSettings(QStringLiteral("changed-password"));
    ShowLoginWindow();
    const QStringList refused =
        Register(Upload(), Put(QStringLiteral("다음.tavr")), QStringLiteral("changed"));
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused[1].startsWith(QStringLiteral("오류가 생겨서 등록 할 수 없습니다")))
        << refused[1].toStdString();
    EXPECT_TRUE(refused[1].contains(QStringLiteral("password authentication failed")))
        << refused[1].toStdString();
    EXPECT_TRUE(Rows(QStringLiteral("changed")).isEmpty());
    EXPECT_FALSE(QFile::exists(Stored(QStringLiteral("member"), QStringLiteral("kvt/다음.tavr"))));

    WriteSettings(servers[QStringLiteral("PG_PASSWORD")]);
    ShowLoginWindow();
    EXPECT_EQ(Register(Upload(), Put(QStringLiteral("다음.tavr")), QStringLiteral("restored")),
              QStringList({kAsk, kDone}));
    EXPECT_EQ(Rows(QStringLiteral("restored")).size(), 1);
}
