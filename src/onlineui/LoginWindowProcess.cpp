/*
 * Runs the member login window as a separate program and talks to it over its standard input and
 * output. Show starts the program when it is not running, resetting the per-run state, then writes
 * one encoded show request built from the server state and the online session. ReadReports splits
 * the program's output into lines: login reports update the server state and session through
 * TakeLogin, and failure reports are kept. Ended reports an end the editor did not ask for. Close
 * sets closing_ first, so the end it asks for stays silent.
 */
#include "onlineui/LoginWindowProcess.h"

#include "model/ProgramSignals.h"
#include "online/OnlineSession.h"
#include "platform/MessageBox.h"
#include "uibase/ServerState.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QWidget>

namespace tavrino::shell {

namespace {

// The limit is shown in KiB by integer division, so it is rounded down.
QString TooLong()
{
    return QStringLiteral("응답 한 줄이 %1 KiB를 넘어 잘못된 프로그램으로 보고 끝냈습니다")
        .arg(online::kMaxLineBytes / 1024);
}

} // namespace

LoginWindowProcess::LoginWindowProcess(QWidget *owner) : QObject(owner), owner_(owner)
{
    program_ = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tavrino-login"));
}

LoginWindowProcess::~LoginWindowProcess()
{
    // Close runs while the slots are still connected, so a finish seen during its wait meets
    // closing_ set and shows no message. Disconnecting afterwards keeps the process's later
    // signals, while QObject destroys its child, from reaching this object.
    Close();
    if (process_)
        process_->disconnect(this);
}

bool LoginWindowProcess::Running() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

void LoginWindowProcess::Close()
{
    if (!Running())
        return;
    closing_ = true;
    process_->closeWriteChannel();
    // The program gets three seconds to end on its own after its input closes, and is killed after
    // that.
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        // A killed program always ends, but on a loaded machine the kernel
        // may take more than a moment to let it: wait for that.
        process_->waitForFinished(30000);
    }
}

bool LoginWindowProcess::Show()
{
    const ServerState &server = TheServerState();
    // With no database server known, nothing is started or sent.
    if (server.DbServerOk == 0)
        return false;
    if (!Running()) {
        // A program that has ended is replaced, and its partial line, failure text and closing
        // flag are cleared so none carry into the new run.
        delete process_;
        pending_.clear();
        closing_ = false;
        failure_.clear();
        process_ = new QProcess(this);
        // The browser's messages reach the terminal as they did in-process.
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The signals the editor ignores start at their default there.
        process_->setChildProcessModifier([] { model::RestoreDefaultSignals(); });
        connect(process_, &QProcess::readyReadStandardOutput, this, &LoginWindowProcess::ReadReports);
        connect(process_, &QProcess::finished, this, &LoginWindowProcess::Ended);
        process_->start(program_, arguments_);
        // If the start fails, the QProcess is kept and the next Show deletes it.
        if (!process_->waitForStarted(10000)) {
            platform::MsgBox(QStringLiteral("로그인 창을 열 수 없습니다: ") + program_ +
                                 QStringLiteral("\r\n") + process_->errorString(),
                             platform::MsgButtons::Ok, QString(), platform::MsgIcon::Warning, owner_);
            return false;
        }
    }
    online::LoginShowRequest request;
    request.settingsFile = settingsFile_;
    request.memberFile = QString::fromStdString(server.MemberConfigPath);
    request.serverHelloOk = server.ServerHelloOk != 0;
    // This is always true here, because a DbServerOk of 0 returned above.
    request.dbServerOk = true;
    request.dbServerAddress = QString::fromStdString(server.DbServerAddress);
    request.webServerAddress = QString::fromStdString(server.WebServerAddress);
    request.startupWebServer = online::TheOnlineSession().StartupWebServer;
    request.serverTextVerified = online::TheOnlineSession().ServerTextVerified;
    if (owner_)
        request.ownerFrame = owner_->window()->geometry();
    // The request is written on every call, whether the program was just started or was already
    // running.
    process_->write(online::EncodeShowRequest(request));
    return true;
}

void LoginWindowProcess::ReadReports()
{
    // Each read takes what the pipe holds, so the buffer stays within a line's
    // limit and one pipe's worth.
    pending_ += process_->readAllStandardOutput();
    for (const QByteArray &line : online::TakeLines(pending_)) {
        // An over-long complete line ends the program at once, and the lines after it in the same
        // read are dropped.
        if (line.size() > online::kMaxLineBytes)
            return EndBroken(TooLong());
        // A line that is neither a login report nor a failure report is ignored.
        if (const auto login = online::DecodeLoginReport(line))
            TakeLogin(*login);
        else if (const auto failure = online::DecodeProgramFailure(line))
            failure_ = *failure;
    }
    // A partial line already past the limit is also treated as broken, so output with no newline
    // cannot grow pending_ without bound.
    if (pending_.size() > online::kMaxLineBytes)
        EndBroken(TooLong());
}

void LoginWindowProcess::EndBroken(const QString &reason)
{
    // failure_ is set before the kill, so Ended reports this reason instead of the exit status.
    failure_ = reason;
    pending_.clear();
    process_->closeReadChannel(QProcess::StandardOutput);
    process_->kill();
}

void LoginWindowProcess::Ended(int exitCode, QProcess::ExitStatus status)
{
    if (closing_)
        return;
    QString why = failure_;
    // With no reported failure, the message gives the crash signal or the exit code instead.
    if (why.isEmpty())
        why = status == QProcess::CrashExit ? QStringLiteral("비정상 종료, 신호 %1").arg(exitCode)
                                            : QStringLiteral("종료 코드 %1").arg(exitCode);
    platform::MsgBox(QStringLiteral("로그인 프로그램이 끝났습니다 (") + why +
                         QStringLiteral(")\r\n로그인 창을 다시 열면 프로그램을 다시 시작합니다"),
                     platform::MsgButtons::Ok, QStringLiteral("로그인"), platform::MsgIcon::Warning, owner_);
}

void LoginWindowProcess::TakeLogin(const online::LoginReport &login)
{
    ServerState &server = TheServerState();
    online::TheOnlineSession().LoginUserId = login.userId;
    server.WebServerAddress = login.accessAddress.toStdString();
    server.MemberName = login.userId.toStdString();
    // The signal is emitted only after the session and server state are updated, so receivers see
    // the new login.
    emit LoggedIn(login.userId);
}

} // namespace tavrino::shell
