#include "shell/CadrelleMain.h"

#include "audioui/ToolWindows.h"
#include "dialogs/NewScoreWizard.h"
#include "model/InstrumentNames.h"
#include "model/OwnFiles.h"
#include "model/PitchTables.h"
#include "model/Score.h"
#include "model/SymbolTable.h"
#include "online/OnlineSession.h"
#include "online/OnlineSettings.h"
#include "onlineui/LoginWindowProcess.h"
#include "platform/DataFolder.h"
#include "platform/JpegFile.h"
#include "platform/MessageBox.h"
#include "scorewin/ScoreForm.h"
#include "scorewin/ScoreWindow.h"
#include "shell/PaletteBar.h"
#include "shell/ServerText.h"
#include "uibase/OpenFileState.h"
#include "uibase/PaletteState.h"
#include "uibase/ServerState.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScreen>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <exception>

namespace tavrino::shell {

namespace {
constexpr int kServerFetchTimeoutMs = 4000;
}

QString ServerTextAddress()
{
    return platform::ProgramSetting(QStringLiteral("Server/TextAddress"), QString()).toString().trimmed();
}

QString DefaultDbHost()
{
    return platform::ProgramSetting(QStringLiteral("Server/DefaultDbHost"), QStringLiteral("localhost"))
        .toString();
}

FetchedServerText FetchTextOverHttp(const QString &address, int timeoutMs)
{
    if (address.isEmpty())
        return {};
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")))
        return {};
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = nam.get(request);
    // The text is taken as it comes and no more than the limit is held: a
    // server that streams would otherwise fill the memory until the timeout.
    reply->setReadBufferSize(kMaxServerTextBytes + 1);
    QByteArray body;
    bool tooLong = false;
    QEventLoop loop;
    const auto take = [&] {
        body += reply->read(kMaxServerTextBytes + 1 - body.size());
        if (body.size() > kMaxServerTextBytes) {
            tooLong = true;
            loop.quit();
        }
    };
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // Only network events run here: the window is not shown yet and no user
    // input may reach a half-built program.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    FetchedServerText fetched;
    if (!tooLong && reply->isFinished() && reply->error() == QNetworkReply::NoError) {
        take();
        if (!tooLong) {
            fetched.text = QString::fromUtf8(body);
            // Redirects never lead from https to http, and a certificate that
            // fails the check ends the request with an error.
            fetched.verified =
                url.scheme() == QStringLiteral("https") && reply->url().scheme() == QStringLiteral("https");
        }
    }
    if (!reply->isFinished())
        reply->abort();
    delete reply;
    return fetched;
}

QString CadrelleMain::Caption()
{
    return QStringLiteral(" Tavrino v1.0");
}

CadrelleMain::CadrelleMain(const QString &openPath, QWidget *parent)
    : QMainWindow(parent), openPath_(openPath)
{
    setObjectName(QStringLiteral("CadrelleMain"));
    setWindowTitle(Caption());
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setBackground(QColor(128, 128, 128));
    setCentralWidget(mdiArea_);

    // With no server address configured nothing is fetched and start-up says nothing.
    if (!ServerTextAddress().isEmpty())
        FetchServerText = [] { return FetchTextOverHttp(ServerTextAddress(), kServerFetchTimeoutMs); };
    ShowLoginWindow = [this] {
        LoginWindowProcess *form = TheDataBaseForm();
        form->SetSettingsFile(online::OnlineSettingsPath(ProgramFolder));
        form->Show();
    };
    // The connection belongs to the registration window in the login
    // program, which closes it as it ends.
    CloseDbConnection = [this] {
        if (dataBaseForm_)
            dataBaseForm_->Close();
    };
    CreateScoreWindow = [this] { return new ScoreForm(this); };
    RunModal = [](QDialog &d) { return d.exec(); };

    BuildPalettes();
    BuildNoteBoxes();
    BuildMenus();
    FollowToolChoices();
}

CadrelleMain::~CadrelleMain()
{
    // A window torn down without its unload still releases the device.
    if (hmidi != 0)
        platform::MidiOutClose(hmidi);
}

int CadrelleMain::Modal(QDialog &dialog)
{
    return RunModalDialog(RunModal, dialog);
}

void CadrelleMain::Delay(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// ---------------------------------------------------------------- start-up

void CadrelleMain::ApplyServerText(const FetchedServerText &fetched)
{
    ServerState &server = TheServerState();
    const ServerTextInfo info = ParseServerText(fetched.text);
    online::TheOnlineSession().ServerTextVerified = fetched.verified;
    server.DbServerAddress = DefaultDbHost().toStdString();
    server.ServerHelloOk = info.hello ? 1 : 0;
    if (info.hello && info.hasDbKey) {
        if (!info.dbAddress.isEmpty())
            server.DbServerAddress = info.dbAddress.toStdString();
        server.WebServerAddress = info.webAddress.toStdString();
        online::TheOnlineSession().StartupWebServer = info.webAddress;
    }
    server.DbServerOk = 0;
    if (server.ServerHelloOk == 1) {
        server.DbServerOk = 1;
    } else {
        platform::MsgBox(
            QStringLiteral(
                "WEB 서버 접속 오류 입니다.!!\r\n로컬에서 악보 작성 연주 기능 사용 할 수 있습니다 "),
            platform::MsgButtons::Ok, QStringLiteral("서버접속 오류 타입1"), platform::MsgIcon::Warning,
            this);
    }
}

void CadrelleMain::ReadOrCreateMemberFile()
{
    ServerState &server = TheServerState();
    const QString path = ProgramFolder + QStringLiteral("member.cfg");
    server.MemberConfigPath = path.toStdString();
    const std::string file = QFile::encodeName(path).toStdString();
    if (!QFileInfo::exists(path)) {
        // Failures are ignored: the member file only matters to the login.
        // Checked before it takes its name, a write the disk refuses leaves
        // no file rather than an empty one.
        (void)model::WriteOwnFile(file, "TAVRINO MEMBER\r\n-\r\nguest\r\n");
        return;
    }
    const std::optional<std::string> member = model::ReadOwnFile(file);
    if (!member)
        return;
    QTextStream in(QByteArray::fromStdString(*member));
    QStringList lines;
    while (lines.size() < 3 && !in.atEnd())
        lines.append(in.readLine());
    // A file of fewer than three lines names no member.
    if (lines.size() >= 3)
        server.MemberName = lines[2].trimmed().toStdString();
}

void CadrelleMain::MDIForm_Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    OpenFileState &files = TheOpenFileState();
    PaletteState &palette = ThePaletteState();
    ServerState &server = TheServerState();

    // The server's greeting text.
    if (FetchServerText) {
        ApplyServerText(FetchServerText());
    } else {
        // Nothing was tried, so there is no failure to report: work locally.
        server.DbServerAddress = DefaultDbHost().toStdString();
        server.ServerHelloOk = 0;
        server.DbServerOk = 0;
    }

    // The program folder and the member file.
    ProgramFolder = ProgramFolderOverride.isEmpty() ? platform::UserDataFolder() : ProgramFolderOverride;
    QDir().mkpath(ProgramFolder);
    while (ProgramFolder.endsWith(u'/') && ProgramFolder.size() > 1)
        ProgramFolder.chop(1);
    ProgramFolder += u'/';
    ReadOrCreateMemberFile();

    // Almost the whole screen, centred.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        const int w = int(avail.width() * 0.99);
        const int h = int(avail.height() * 0.99);
        resize(w, h);
        move(avail.left() + (avail.width() - w) / 2, avail.top() + (avail.height() - h) / 2);
    }

    // Empty copy buffers.
    CopyBuffers.ResetCopyData();

    // Tables, arrow tool, MIDI output.
    model::InitSymbolTable();
    model::InitInstrumentNames();
    palette.CurrentInputSymbol = -1;
    palette.Options.GridChecked = mnu_Grid->isChecked();
    InitMidiDevices();
    model::InitNaturalNoteTables();

    // Symbol-palette pages, none selected.
    SymbolCombo->clear();
    for (const char *page :
         {"피아노 기호", "코드 C", "코드 D", "코드 E", "코드 F", "코드 G", "코드 A", "코드 B"})
        SymbolCombo->addItem(QString::fromUtf8(page));
    SymbolCombo->setCurrentIndex(-1);

    // Controller menu.
    BuildControllerMenu();

    // The recent-file list is read before any score opens: opening adds to
    // the list and writes it back, which must not start from an empty one.
    ReadRecentFiles();

    // A score named on the command line.
    if (!openPath_.isEmpty()) {
        files.OpenPath = openPath_.toStdString();
        OpenFromPath();
    }

    // The window, and the login window when the server answered.
    show();
    if (server.ServerHelloOk > 0 && ShowLoginWindow)
        ShowLoginWindow();
}

// ---------------------------------------------------------------- shutdown

void CadrelleMain::closeEvent(QCloseEvent *event)
{
    // Every score window's close guard runs first; the first refusal stops
    // the shutdown and leaves the remaining windows unasked. A window the
    // user let close that still waits for its playback to unwind closes by
    // itself: the shutdown goes on once it has.
    const QList<QMdiSubWindow *> windows = mdiArea_->subWindowList();
    QList<QMdiSubWindow *> putOff;
    for (QMdiSubWindow *sw : windows) {
        if (!sw->isVisible() || sw->close())
            continue;
        auto *score = qobject_cast<ScoreWindow *>(sw->widget());
        if (!score || !score->ClosePending()) {
            event->ignore();
            return;
        }
        putOff << sw;
    }
    if (!putOff.isEmpty()) {
        for (QMdiSubWindow *sw : putOff)
            connect(sw, &QObject::destroyed, this,
                    [this] { QTimer::singleShot(0, this, [this] { close(); }); });
        event->ignore();
        return;
    }
    // The wave editor asks about an unsaved take as a score window does.
    if (waveEditor_ && waveEditor_->isVisible() && !waveEditor_->close()) {
        event->ignore();
        return;
    }
    MDIForm_Unload();
    event->accept();
}

void CadrelleMain::MDIForm_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    rc = platform::MidiOutClose(hmidi);
    hmidi = 0;
    if (CloseDbConnection)
        CloseDbConnection();
    Delay(ShutdownDelayMs);
}

void CadrelleMain::mnu_exit_Click()
{
    // Through the normal close, so that unsaved scores are asked about.
    close();
}

// ---------------------------------------------------------------- files

QAction *CadrelleMain::mnu_history(int index) const
{
    return index >= 0 && index < 5 ? history_[std::size_t(index)] : nullptr;
}

void CadrelleMain::ReadRecentFiles()
{
    OpenFileState &files = TheOpenFileState();
    for (int i = 0; i < 5; ++i) {
        files.RecentFiles[std::size_t(i)].clear();
        history_[std::size_t(i)]->setVisible(false);
        history_[std::size_t(i)]->setData(QString());
    }
    const std::optional<std::string> list =
        model::ReadOwnFile(QFile::encodeName(ProgramFolder + QStringLiteral("history.txt")).toStdString());
    if (!list)
        return;
    QTextStream in(QByteArray::fromStdString(*list));
    for (int i = 0; i < 5 && !in.atEnd(); ++i) {
        const QString line = in.readLine().trimmed();
        if (line.size() <= 2)
            continue;
        files.RecentFiles[std::size_t(i)] = line.toStdString();
        QAction *item = history_[std::size_t(i)];
        // The path is kept apart from the caption, where "&" marks an access key.
        item->setData(line);
        item->setText(QString(line).replace(u'&', QStringLiteral("&&")));
        item->setVisible(true);
    }
}

ScoreWindow *CadrelleMain::NewScoreWindow()
{
    if (!CreateScoreWindow)
        return nullptr;
    ScoreWindow *w = CreateScoreWindow();
    if (!w)
        return nullptr;
    QMdiSubWindow *sw = mdiArea_->addSubWindow(w);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

void CadrelleMain::OpenInNewWindow(int16_t index)
{
    OpenFileState &files = TheOpenFileState();
    files.OpeningFileFlag = 1;
    QPointer<ScoreWindow> w = NewScoreWindow();
    bool loaded = false;
    if (w)
        loaded = w->OpenFile(index);
    files.OpeningFileFlag = 0;
    if (!w)
        return;
    if (auto *sw = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
        if (loaded) {
            sw->show();
        } else {
            // The window holds no score: drop it without its close guard.
            mdiArea_->removeSubWindow(sw);
            sw->deleteLater();
        }
    }
}

void CadrelleMain::mnu_new_Click()
{
    const std::optional<model::ScoreInfoHandOver> setup = NewScoreWizard::Ask(RunModal, this);
    if (!setup)
        return;
    ScoreWindow *w = NewScoreWindow();
    if (!w)
        return;
    if (auto *sw = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sw->show();
    w->SetStaffInformation(*setup);
}

void CadrelleMain::mnu_Open_Click()
{
    OpenInNewWindow(0);
}

void CadrelleMain::OpenFromPath()
{
    OpenFileState &files = TheOpenFileState();
    const QString path = QString::fromStdString(files.OpenPath);
    // A missing file is reported before any window is made for it.
    if (!QFileInfo(path).isFile()) {
        files.OpeningFileFlag = 0;
        const std::string refusal = model::OpenRefusalText(path.toStdString());
        platform::MsgBox(refusal.empty() ? path + QStringLiteral(" 파일이 없습니다")
                                         : QString::fromStdString(refusal),
                         platform::MsgButtons::Ok, QString(), platform::MsgIcon::Warning, this);
        return;
    }
    OpenInNewWindow(1);
}

void CadrelleMain::mnu_history_Click(int index)
{
    QAction *item = mnu_history(index);
    if (!item)
        return;
    TheOpenFileState().OpenPath = item->data().toString().trimmed().toStdString();
    OpenFromPath();
}

// ---------------------------------------------------------------- dispatch

ScoreWindow *CadrelleMain::ActiveScoreWindow() const
{
    QMdiSubWindow *sw = mdiArea_->activeSubWindow();
    if (!sw)
        sw = mdiArea_->currentSubWindow();
    return sw ? qobject_cast<ScoreWindow *>(sw->widget()) : nullptr;
}

bool CadrelleMain::Dispatch(const QString &operationName, const QList<int> &args)
{
    // A failing operation ends its own call only; the user is told what failed.
    QString error;
    try {
        ScoreWindow *w = ActiveScoreWindow();
        return w && w->CallOperation(operationName, args);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
    }
    QString text = QStringLiteral("작업을 마치지 못했습니다: ") + operationName;
    if (!error.isEmpty())
        text += QStringLiteral("\r\n") + error;
    platform::MsgBox(text, platform::MsgButtons::Ok, QString(), platform::MsgIcon::Warning, this);
    return false;
}

// ---------------------------------------------------------------- MIDI output

void CadrelleMain::InitMidiDevices()
{
    device[0]->setText(QStringLiteral("MIDI Mapper"));
    device[0]->setVisible(true);
    device[0]->setEnabled(true);
    numDevices = int32_t(platform::MidiOutGetNumDevs());
    // The menu has room for ten devices.
    for (int d = 0; d < numDevices && d + 1 < int(device.size()); ++d) {
        platform::MidiOutCaps caps;
        platform::MidiOutGetDevCaps(d, caps);
        QAction *item = device[std::size_t(d + 1)];
        item->setText(QString::fromStdString(caps.ProductName).replace(u'&', QStringLiteral("&&")));
        item->setVisible(true);
        item->setEnabled(true);
    }
    device_Click(0);
    chan[std::size_t(Channel)]->setChecked(false);
    Channel = 0;
    chan[0]->setChecked(true);
    baseNote = 60;
    volume = 127;
}

void CadrelleMain::device_Click(int Index)
{
    if (Index < 0 || Index >= int(device.size()))
        return;
    if (curDevice + 1 >= 0 && curDevice + 1 < int(device.size()))
        device[std::size_t(curDevice + 1)]->setChecked(false);
    device[std::size_t(Index)]->setChecked(true);
    curDevice = Index - 1;
    rc = platform::MidiOutClose(hmidi);
    hmidi = 0;
    rc = platform::MidiOutOpen(hmidi, curDevice);
    if (rc != platform::MidiNoError) {
        hmidi = 0;
        platform::MsgBox(QStringLiteral("Couldn't open midi out, rc = ") + QString::number(rc),
                         platform::MsgButtons::Ok, QString(), platform::MsgIcon::Warning, this);
    }
}

void CadrelleMain::chan_Click(int Index)
{
    if (Index < 0 || Index > 15)
        return;
    chan[std::size_t(Channel)]->setChecked(false);
    Channel = int16_t(Index);
    chan[std::size_t(Index)]->setChecked(true);
}

void CadrelleMain::device_close()
{
    platform::MidiOutClose(hmidi);
    hmidi = 0;
}

void CadrelleMain::SendShortMessage(std::uint32_t sMSG)
{
    if (sMSG != 0)
        platform::MidiOutShortMsg(hmidi, sMSG);
}

void CadrelleMain::StartNote(int Index)
{
    if (Index == -1)
        return;
    midimsg = uint32_t(0x90 + Channel) + uint32_t(Index + baseNote) * 256u + uint32_t(volume) * 65536u;
    platform::MidiOutShortMsg(hmidi, midimsg);
}

void CadrelleMain::StopNote(int Index)
{
    if (Index == -1)
        return;
    midimsg = uint32_t(0x80 + Channel) + uint32_t(Index + baseNote) * 256u;
    platform::MidiOutShortMsg(hmidi, midimsg);
}

} // namespace tavrino::shell
