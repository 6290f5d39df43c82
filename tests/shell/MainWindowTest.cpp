/*
 * Checks the main window from start-up to exit against what the fixture records: message boxes,
 * opened score windows, the MIDI mapper and the database close. It covers parsing and fetching the
 * server text, the addresses and login that start-up takes from it, the member and recent-file
 * files, the menus filled at start, the exit prompt and the MIDI menus. Two local helpers stand in
 * for the outside: TextServer answers HTTP on loopback, and ScopedXdgFolders moves the
 * configuration and data folders for one test and restores the environment afterwards. The
 * music-font and unpaintable-window checks run without the fixture, the latter in a child process
 * under an address-space limit.
 */
#include "ShellFixture.h"
#include "common/AddressSpaceLimit.h"
#include "common/NotAFile.h"
#include "online/OnlineSession.h"
#include "platform/DataFolder.h"
#include "shell/ServerText.h"
#include "shell/StartupChecks.h"
#include "uibase/OpenFileState.h"
#include "uibase/PaletteState.h"
#include "uibase/ServerState.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <functional>

using namespace shelltest;
using tavrino::platform::MsgButtons;

// Built without the fixture, a shown main window has the caption with its leading space and no
// score windows yet.
TEST(MainWindow, OpensWithItsCaptionAndAnEmptyDocumentArea)
{
    tavrino::shell::CadrelleMain w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral(" Tavrino v1.0"));
    ASSERT_NE(w.mdiArea(), nullptr);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

TEST(ServerText, KeysValuesAndPeerChecks)
{
    using tavrino::shell::ParseServerText;
    // One server text and what parsing must give: the hello flag and the database and web
    // addresses.
    struct Case
    {
        const char *text;
        bool hello;
        const char *db;
        const char *web;
    };
    // The table expects the following. WELCOME must appear in exact case. Spaces after "=" are
    // skipped, and a value ends at whitespace. WEBIP is read only after a DBIP. The first
    // occurrence wins. A value that is not a plain host (scheme, "@", port, leading hyphen) comes
    // back empty. "::1" is taken as it stands.
    const Case cases[] = {
        {"WELCOME\r\nDBIP=  aaa\r\nWEBIP=bbb ccc", true, "aaa", "bbb"},
        {"WELCOME DBIP=10.1.2.3\tWEBIP=web-1.example.org\r\n", true, "10.1.2.3", "web-1.example.org"},
        {"WELCOME WEBIP=bbb", true, "", ""},                    // no DBIP: WEBIP not read
        {"welcome DBIP=aaa", false, "", ""},                    // exact case only
        {"DBIP=aaa WEBIP=bbb", false, "", ""},                  // no WELCOME
        {"WELCOME DBIP=one DBIP=two", true, "one", ""},         // first occurrence counts
        {"WELCOME DBIP=http://evil/x WEBIP=a@b", true, "", ""}, // not plain hosts
        {"WELCOME DBIP=host:8080 WEBIP=-bad.example", true, "", ""},
        {"WELCOME DBIP=::1 WEBIP=", true, "::1", ""},
    };
    // The text is appended to each expectation so a failing row names itself.
    for (const Case &c : cases) {
        const auto info = ParseServerText(QString::fromUtf8(c.text));
        EXPECT_EQ(info.hello, c.hello) << c.text;
        EXPECT_EQ(info.dbAddress, QString::fromUtf8(c.db)) << c.text;
        EXPECT_EQ(info.webAddress, QString::fromUtf8(c.web)) << c.text;
    }
}

namespace {

// A web server on loopback that answers every request with body, with or
// without its length, and hangs up.
class TextServer
{
public:
    // Listens on loopback with a port the system chooses. Each connection gets a 200 reply with
    // Connection: close and is then disconnected. Without Content-Length, the client learns where
    // the body ends only from the close.
    TextServer(const QByteArray &body, bool withLength)
    {
        server_.listen(QHostAddress::LocalHost);
        // The body and the flag are captured by value, because the lambda runs long after the
        // constructor's arguments are gone.
        QObject::connect(&server_, &QTcpServer::newConnection, [this, body, withLength] {
            QTcpSocket *client = server_.nextPendingConnection();
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
            if (withLength)
                head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            client->write(head + "\r\n" + body);
            client->disconnectFromHost();
        });
    }
    // The URL is built from the port that listen picked, so several servers can run one after
    // another.
    QString Address() const
    {
        return QStringLiteral("http://127.0.0.1:%1/server.txt").arg(server_.serverPort());
    }

private:
    QTcpServer server_;
};

} // namespace

// The greeting is 43 bytes, so the padding is kMaxServerTextBytes - 43 spaces and `longest` is
// exactly the limit. One byte more must give empty text, as must a 16 << 20 = 16,777,216-byte body
// sent without a length.
TEST(ServerText, TheFetchTakesATextUpToItsLimitAndNoMore)
{
    using tavrino::shell::kMaxServerTextBytes;
    const QByteArray greeting = "WELCOME DBIP=db.example WEBIP=web.example\r\n";
    const QByteArray longest = greeting + QByteArray(kMaxServerTextBytes - greeting.size(), ' ');
    struct Case
    {
        const char *what;
        QByteArray body;
        bool withLength;
        QByteArray text;
    };
    const Case cases[] = {
        {"a server text", greeting, true, greeting},
        {"the longest taken", longest, true, longest},
        {"one byte longer", longest + ' ', true, {}},
        // A server that streams: the fetch must not hold what it sends.
        {"a stream without a length", greeting + QByteArray(16 << 20, 'x'), false, {}},
    };
    // A new server is made for each case so that no reply carries over. A plain http fetch is
    // never marked verified.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TextServer server(c.body, c.withLength);
        const auto fetched = tavrino::shell::FetchTextOverHttp(server.Address(), 4000);
        EXPECT_EQ(fetched.text.size(), c.text.size());
        EXPECT_TRUE(fetched.text.toUtf8() == c.text);
        EXPECT_FALSE(fetched.verified) << "plain http";
    }
}

// serverText and serverTextVerified are what the fixture's start receives as the fetched text. "
// aaa" is trimmed to aaa and "bbb ccc" is cut to bbb. With both flags at 1, no box is shown and
// the login appears once.
TEST_F(ShellTest, StartUpTakesServerAddressesAndShowsTheLogin)
{
    serverText = QStringLiteral("WELCOME\r\nDBIP=  aaa\r\nWEBIP=bbb ccc");
    serverTextVerified = true;
    Start();
    EXPECT_TRUE(tavrino::online::TheOnlineSession().ServerTextVerified);
    EXPECT_EQ(tavrino::shell::TheServerState().DbServerAddress, "aaa");
    EXPECT_EQ(tavrino::shell::TheServerState().WebServerAddress, "bbb");
    EXPECT_EQ(tavrino::shell::TheServerState().ServerHelloOk, 1);
    EXPECT_EQ(tavrino::shell::TheServerState().DbServerOk, 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(loginShown, 1);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(tavrino::shell::ThePaletteState().CurrentInputSymbol, -1);
}

// The lower-case hello counts as no greeting. The result is one OK box, both flags at 0, the
// default database host kept, an empty web address, and no login.
TEST_F(ShellTest, StartUpWithoutWelcomeWarnsAndGoesOnLocally)
{
    serverText = QStringLiteral("welcome DBIP=aaa");
    Start();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("서버접속 오류 타입1"));
    EXPECT_EQ(
        boxes.boxes()[0].text,
        QStringLiteral("WEB 서버 접속 오류 입니다.!!\r\n로컬에서 악보 작성 연주 기능 사용 할 수 있습니다 "));
    EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(tavrino::shell::TheServerState().ServerHelloOk, 0);
    EXPECT_EQ(tavrino::shell::TheServerState().DbServerOk, 0);
    EXPECT_EQ(tavrino::shell::TheServerState().DbServerAddress,
              tavrino::shell::DefaultDbHost().toStdString());
    EXPECT_EQ(tavrino::shell::TheServerState().WebServerAddress, "");
    EXPECT_EQ(loginShown, 0);
    EXPECT_TRUE(main->isVisible());
}

// A rejected DBIP keeps the default database host while the valid WEBIP is still taken. A rejected
// address alone shows no box.
TEST_F(ShellTest, AnInvalidPeerKeepsTheDefaultDatabaseHost)
{
    serverText = QStringLiteral("WELCOME DBIP=ftp://x/y WEBIP=ok.example");
    Start();
    EXPECT_EQ(tavrino::shell::TheServerState().DbServerAddress,
              tavrino::shell::DefaultDbHost().toStdString());
    EXPECT_EQ(tavrino::shell::TheServerState().WebServerAddress, "ok.example");
    EXPECT_FALSE(tavrino::online::TheOnlineSession().ServerTextVerified);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// On a first start member.cfg is written with "guest" on its third line; splitting on "\n" leaves
// the "\r". That file still gives an empty member name.
TEST_F(ShellTest, FirstStartCreatesTheMemberFileAndLaterStartsReadIt)
{
    Start();
    EXPECT_EQ(tavrino::shell::TheServerState().MemberConfigPath,
              Path(QStringLiteral("member.cfg")).toStdString());
    QFile f(Path(QStringLiteral("member.cfg")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[2], QByteArray("guest\r"));
    EXPECT_EQ(tavrino::shell::TheServerState().MemberName, "")
        << "a file made at start-up names no member yet";
    f.close();

    // The main window is destroyed before the file is replaced, so the second Start reads the new
    // file. Its third line, trimmed, becomes the member name.
    main.reset();
    WriteFile(QStringLiteral("member.cfg"), "x\r\ny\r\n  kim01  \r\n");
    Start();
    EXPECT_EQ(tavrino::shell::TheServerState().MemberName, "kim01");
}

// Start fills the symbol combo with 8 items and selects none, and the controller menu with 44
// visible items. Each copy buffer starts with one entry.
TEST_F(ShellTest, StartUpFillsPagesAndControllerMenu)
{
    Start();
    ASSERT_EQ(main->SymbolCombo->count(), 8);
    EXPECT_EQ(main->SymbolCombo->itemText(0), QStringLiteral("피아노 기호"));
    EXPECT_EQ(main->SymbolCombo->itemText(7), QStringLiteral("코드 B"));
    EXPECT_EQ(main->SymbolCombo->currentIndex(), -1);

    ASSERT_EQ(main->mnu_control.size(), 44u);
    EXPECT_EQ(main->mnu_control[0]->text(), QStringLiteral("1.  Modulation wheel 음의 떨림 조절"));
    EXPECT_EQ(main->mnu_control[1]->text(), QStringLiteral("1.Modulation wheel"));
    EXPECT_EQ(main->mnu_control[12]->text(), QStringLiteral("32.Bank Select "));
    EXPECT_EQ(main->mnu_control[35]->text(), QStringLiteral("120.All Sound Off "));
    EXPECT_EQ(main->mnu_control[43]->text(), QStringLiteral("128.콘트롤직접입력"));
    for (QAction *a : main->mnu_control)
        EXPECT_TRUE(a->isVisible());
    // No score window exists unless the command line named one.
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(main->CopyBuffers.Copy.NoteData.size(), 1u);
    EXPECT_EQ(main->CopyBuffers.Copy.GraphicData.size(), 1u);
}

// The history lines are trimmed. The relative "ab" leaves slot 1 empty and hidden, while "/d.tavr"
// is kept and shown though no such file is written.
TEST_F(ShellTest, RecentFilesShowLongLinesAndOpenTheStoredPath)
{
    const QString withAmp = Path(QStringLiteral("b&c.tavr"));
    WriteFile(QStringLiteral("b&c.tavr"), "x");
    WriteFile(QStringLiteral("history.txt"), ("  " + withAmp + "  \r\nab\r\n/d.tavr\r\n").toUtf8());
    Start();
    EXPECT_TRUE(main->mnu_history(0)->isVisible());
    EXPECT_FALSE(main->mnu_history(1)->isVisible());
    EXPECT_TRUE(main->mnu_history(2)->isVisible());
    EXPECT_FALSE(main->mnu_history(3)->isVisible());
    EXPECT_FALSE(main->mnu_history(4)->isVisible());
    EXPECT_EQ(tavrino::shell::TheOpenFileState().RecentFiles[0], withAmp.toStdString());
    EXPECT_EQ(tavrino::shell::TheOpenFileState().RecentFiles[1], "");
    EXPECT_EQ(tavrino::shell::TheOpenFileState().RecentFiles[2], "/d.tavr");
    // "&" in a caption is an access key; the menu shows it doubled.
    EXPECT_EQ(main->mnu_history(0)->text(),
              QString(withAmp).replace(QStringLiteral("&"), QStringLiteral("&&")));

    // The window records openIndex 1 for slot 0. It saw the opening flag at 1 while loading, and
    // the flag is back at 0 once the open is done.
    main->mnu_history(0)->trigger();
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(windows[0]);
    EXPECT_EQ(windows[0]->openIndex, 1);
    EXPECT_EQ(windows[0]->openPathSeen, withAmp.toStdString());
    EXPECT_EQ(windows[0]->openingFlagSeen, 1);
    EXPECT_EQ(tavrino::shell::TheOpenFileState().OpeningFileFlag, 0);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A listed path with no file behind it gives one box naming the path. No window is made, and the
// opening flag ends at 0.
TEST_F(ShellTest, AMissingRecentFileIsReportedAndOpensNoWindow)
{
    WriteFile(QStringLiteral("history.txt"), "  /a/b&c.tavr  \r\n");
    Start();
    main->mnu_history_Click(0);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("/a/b&c.tavr 파일이 없습니다"));
    EXPECT_TRUE(windows.empty());
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(tavrino::shell::TheOpenFileState().OpeningFileFlag, 0);
}

TEST_F(ShellTest, NoHistoryFileHidesEveryRecentItem)
{
    Start();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(main->mnu_history(i)->isVisible());
}

namespace {

// The user's configuration and data folders (the settings file, and the
// message log of the program folder's default) somewhere else for one test.
class ScopedXdgFolders
{
public:
    // For each variable, its value and whether it was set are kept, and then it is pointed at a
    // folder of its own name under root.
    explicit ScopedXdgFolders(const QString &root)
    {
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            kept_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, (root + u'/' + QString::fromLatin1(name)).toLocal8Bit());
        }
    }
    // Variables that were set get their old value back and the rest are unset again, so an empty
    // value is not mistaken for an unset one.
    ~ScopedXdgFolders()
    {
        for (const Kept &k : kept_)
            k.was ? qputenv(k.name, k.value) : qunsetenv(k.name);
    }
    // Copying is deleted so the environment is restored only once.
    ScopedXdgFolders(const ScopedXdgFolders &) = delete;
    ScopedXdgFolders &operator=(const ScopedXdgFolders &) = delete;

private:
    struct Kept
    {
        const char *name;
        QByteArray value;
        bool was;
    };
    std::vector<Kept> kept_;
};

// The lines of every message log in `folder`, which are then removed.
QString TakeMessageLogs(const QString &folder)
{
    // Matches any file ending in the log name, hidden ones included. Each is removed after
    // reading, even if it cannot be opened, so the next round sees only new lines.
    QString lines;
    for (const QString &name :
         QDir(folder).entryList({QStringLiteral("*Tavrino 메시지.txt")}, QDir::Files | QDir::Hidden)) {
        QFile log(QDir(folder).filePath(name));
        if (log.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(log.readAll());
        log.remove();
    }
    return lines;
}

} // namespace

// Something else in the place of the program's own files: a FIFO held the
// start for good, before any window (the recent-file list, the member file,
// the settings); a folder, a socket or a device was read or written as a
// file. The editor now starts as if they were missing, leaves them as they
// are, and the message log says which.
TEST_F(ShellTest, SomethingElseInPlaceOfTheProgramsOwnFilesIsTakenForNone)
{
    // With the XDG folders moved, the settings file path can be worked out. It uses Qt's "Unknown
    // Organization" when no organisation name is set.
    const ScopedXdgFolders folders(dir.path());
    QString organisation = QCoreApplication::organizationName();
    if (organisation.isEmpty())
        organisation = QStringLiteral("Unknown Organization");
    const QString settings = dir.path() + QStringLiteral("/XDG_CONFIG_HOME/") + organisation + u'/' +
                             QCoreApplication::applicationName() + QStringLiteral(".conf");
    QDir().mkpath(QFileInfo(settings).path());
    const QString logFolder = tavrino::platform::UserDataFolder();
    // Each of the three files is replaced in turn by each kind of non-file.
    for (const QString &file :
         {Path(QStringLiteral("history.txt")), Path(QStringLiteral("member.cfg")), settings}) {
        for (const tavrino::test::NotAFileKind kind : tavrino::test::kNotAFileKinds) {
            SCOPED_TRACE(file.toStdString() + " as " + tavrino::test::NotAFileName(kind));
            const tavrino::test::NotAFile thing(file.toStdString(), kind);
            // Kinds that cannot be made on this system are skipped.
            if (!thing.Made())
                continue;
            // The type is read before the start so the test can check that the start left the
            // thing as it was.
            const auto type = thing.Type();
            // The window and the server state are reset so that each round starts from nothing,
            // like a new program.
            main.reset();
            tavrino::shell::TheServerState() = {};
            Start();
            EXPECT_FALSE(thing.Released()) << "the start waited on it";
            EXPECT_EQ(thing.Type(), type);
            for (int i = 0; i < 5; ++i)
                EXPECT_FALSE(main->mnu_history(i)->isVisible());
            if (file.endsWith(QStringLiteral("member.cfg"))) {
                EXPECT_TRUE(tavrino::shell::TheServerState().MemberName.empty());
            }
            // The log can land in the temporary folder or the user data folder, so both are taken
            // and emptied.
            const QString said = TakeMessageLogs(dir.path()) + TakeMessageLogs(logFolder);
            EXPECT_TRUE(said.contains(file + QStringLiteral(": 일반 파일이 아니라(") +
                                      QString::fromUtf8(tavrino::test::NotAFileName(kind)) + u')'))
                << said.toStdString();
        }
    }
}

// The leading space stays in the path: command-line paths are not trimmed, unlike history lines.
TEST_F(ShellTest, TheCommandLinePathIsOpenedUnchanged)
{
    const QString path = Path(QStringLiteral(" my score.tavr"));
    WriteFile(QStringLiteral(" my score.tavr"), "x");
    Start(path);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->openPathSeen, path.toStdString());
    EXPECT_EQ(tavrino::shell::TheOpenFileState().OpenPath, path.toStdString());
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
}

// With windowsLoad false the fixture's windows fail to load. The dropped window is removed through
// a deferred delete, which is why those events are sent before the check.
TEST_F(ShellTest, AWindowThatLoadsNothingIsDropped)
{
    windowsLoad = false;
    Start();
    main->mnu_Open_Click();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(tavrino::shell::TheOpenFileState().OpeningFileFlag, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

// Answering No keeps the window, the score, the MIDI handle and the database, and nothing is
// closed. Answering Yes then hides the window and closes the mapper and the database once each.
TEST_F(ShellTest, ExitAsksAboutUnsavedScoresAndNoKeepsTheProgram)
{
    Start();
    main->mnu_Open_Click();
    ASSERT_EQ(windows.size(), 1u);
    windows[0]->unsaved = true;
    const auto handle = main->hmidi;

    boxes.setAnswer(tavrino::platform::MsgAnswer::No);
    main->mnu_exit_Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("확인"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(windows[0]);
    EXPECT_EQ(main->hmidi, handle) << "a refused shutdown keeps the MIDI output";
    EXPECT_EQ(mapper->closes, 0);
    EXPECT_EQ(dbClosed, 0);

    boxes.setAnswer(tavrino::platform::MsgAnswer::Yes);
    main->mnu_exit_Click();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(mapper->closes, 1);
    EXPECT_EQ(main->rc, tavrino::platform::MidiNoError);
    EXPECT_EQ(dbClosed, 1);
}

// Menu entry 0 is the MIDI Mapper and the listed devices follow it, so numDevices counts 2 and the
// mapper is curDevice -1. Choosing menu entry 2 selects curDevice 1, which is "Synth B".
TEST_F(ShellTest, MidiDevicesAreListedOpenedAndChosen)
{
    auto a = std::make_shared<tavrino::platform::RecordingMidiOutDevice>("Synth A");
    auto b = std::make_shared<tavrino::platform::RecordingMidiOutDevice>("Synth B");
    tavrino::platform::AddMidiOutDevice(a);
    tavrino::platform::AddMidiOutDevice(b);
    Start();
    EXPECT_EQ(main->numDevices, 2);
    EXPECT_EQ(main->device[0]->text(), QStringLiteral("MIDI Mapper"));
    EXPECT_EQ(main->device[1]->text(), QStringLiteral("Synth A"));
    EXPECT_EQ(main->device[2]->text(), QStringLiteral("Synth B"));
    EXPECT_TRUE(main->device[2]->isVisible());
    EXPECT_FALSE(main->device[3]->isVisible());
    EXPECT_TRUE(main->device[0]->isChecked());
    EXPECT_EQ(main->curDevice, -1);
    EXPECT_EQ(mapper->opens, 1);
    EXPECT_TRUE(main->chan[0]->isChecked());

    // The zero message is not recorded. 0x90 + 60·256 + 127·65536 packs status 0x90, note 0x3C and
    // velocity 0x7F into 0x7F3C90.
    main->SendShortMessage(0);
    main->SendShortMessage(0x90 + 60 * 256 + 127 * 65536);
    EXPECT_EQ(mapper->messages, std::vector<uint32_t>{0x7F3C90u});

    main->device_Click(2);
    EXPECT_EQ(main->curDevice, 1);
    EXPECT_FALSE(main->device[0]->isChecked());
    EXPECT_TRUE(main->device[2]->isChecked());
    EXPECT_EQ(mapper->closes, 1);
    main->SendShortMessage(0xC0);
    EXPECT_EQ(b->messages, std::vector<uint32_t>{0xC0u});
    EXPECT_TRUE(a->messages.empty());

    // chan_Click(9) sets Channel 9 and moves the check from the first channel item.
    main->chan_Click(9);
    EXPECT_EQ(main->Channel, 9);
    EXPECT_TRUE(main->chan[9]->isChecked());
    EXPECT_FALSE(main->chan[0]->isChecked());
}

// The refused open shows one box with rc = 4, and later messages never reach the mapper.
TEST_F(ShellTest, AMidiOutputThatWillNotOpenIsReported)
{
    mapper->refuseOpen = true;
    Start();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Couldn't open midi out, rc = 4"));
    main->SendShortMessage(0x90);
    EXPECT_TRUE(mapper->messages.empty());
}

// A loaded font passes silently. A failed one stops the start with one critical box that names the
// font file.
TEST(StartupChecks, AMusicFontThatDidNotLoadIsReportedAndStopsTheStart)
{
    tavrino::platform::MsgRecorder boxes;
    EXPECT_TRUE(tavrino::shell::MusicFontReady(true));
    EXPECT_TRUE(boxes.boxes().isEmpty());

    EXPECT_FALSE(tavrino::shell::MusicFontReady(false));
    ASSERT_EQ(boxes.boxes().size(), 1);
    const tavrino::platform::MsgRequest &box = boxes.boxes().first();
    EXPECT_TRUE(box.text.contains(QStringLiteral("bravura.otf")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("불러올 수 없습니다")));
    EXPECT_EQ(box.icon, tavrino::platform::MsgIcon::Critical);
}

// A window whose picture the toolkit could not have for want of memory
// stayed black and said nothing (only the toolkit's warnings on the error
// output). Before the main window was first painted, that ends the start in
// words; after it, such a window says so, once until it paints again, and
// the program goes on.
TEST(StartupChecks, AWindowThatCannotBePaintedSaysSoAndEndsAStartThatReachedNoPicture)
{
    // The test is skipped under the address sanitizer.
    if (tavrino::test::kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory alone passes any address-space limit";
    // Pumps events in 20 ms slices for up to 60 s and returns the condition's final state.
    const auto until = [](const std::function<bool()> &done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    // In the first run the main window itself is made huge before it is ever painted. In the
    // second, the main window is painted first and a second window is made huge.
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "after the start" : "at the start");
        // The child's return code must be 0; returning 3 means the main window never counted as
        // started. Running in a child keeps the address-space limit out of the test process.
        EXPECT_EQ(tavrino::test::InChildProcess([&] {
                      tavrino::shell::MemoryWatch watch;
                      QWidget main;
                      main.setWindowTitle(QStringLiteral("악보"));
                      main.resize(320, 200);
                      watch.SetMainWindow(&main);
                      if (started) {
                          main.show();
                          if (!until([&] { return watch.Started(); }))
                              return 3;
                      }
                      // A picture of 144 MB, where 32 MB are left.
                      QWidget big;
                      big.setWindowTitle(QStringLiteral("큰 창"));
                      // 6000 × 6000 pixels at 4 bytes each is 144,000,000 bytes, against 32 << 20
                      // = 33,554,432 bytes of room.
                      big.resize(6000, 6000);
                      QWidget &shown = started ? big : main;
                      if (!started)
                          main.resize(6000, 6000);
                      tavrino::platform::MsgRecorder boxes;
                      // The limit is set after the windows exist and before they are shown, so it
                      // is the painting that runs short; `held` keeps the limit while it is in
                      // scope.
                      const auto held = tavrino::test::LimitAddressSpaceToNewRoom(32 << 20);
                      shown.show();
                      until([&] { return !boxes.boxes().isEmpty(); });
                      // Painted again, not said again.
                      shown.update();
                      for (int turn = 0; turn < 20; ++turn)
                          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                      // Text counts only if exactly one box was shown; a repeated box leaves it
                      // empty and fails the run.
                      const QString said = boxes.boxes().size() == 1 ? boxes.boxes()[0].text : QString();
                      // After the start, the box names the window title and the watch has not
                      // ended; before it, the box ends the start, Ended is true and Started stays
                      // false.
                      if (started)
                          return said.startsWith(
                                     QStringLiteral("창을 그릴 수 없습니다 (큰 창): 메모리가 부족합니다")) &&
                                         !watch.Ended()
                                     ? 0
                                     : 1;
                      return said.startsWith(QStringLiteral(
                                 "프로그램을 시작할 수 없습니다: 메모리가 부족하여 창을 그릴 수 없습니다")) &&
                                     watch.Ended() && !watch.Started()
                                 ? 0
                                 : 1;
                  }),
                  0);
    }
}
