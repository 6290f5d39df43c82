/*
 * Drives the score registration window. Command1_Click checks the settings, host and files, then,
 * under a busy cursor, opens the database and waits for any earlier take-back. It then removes the
 * member's noted leftovers, uploads the files and inserts the row. Each server step goes through
 * WhileTransferring, which runs it with std::async and turns a local event loop that polls every
 * 50 ms, so the bar and cancel button stay live. watch_ is set only during that span, and
 * closeEvent cancels instead of closing while it is. After a cancel, what was stored is noted and
 * deleted by a worker held in takeBack_.
 */
#include "loginui/UploadForm.h"

#include "online/FtpTransfer.h"
#include "online/OnlineSession.h"
#include "online/PlainHost.h"
#include "online/ScoreDatabase.h"
#include "online/ScoreUploadFiles.h"
#include "online/UploadLeftovers.h"
#include "platform/MessageBox.h"
#include "uibase/NamedControls.h"
#include "uibase/ServerState.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>

namespace tavrino::shell {

namespace {

using platform::MsgAnswer;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

// A box with only an OK button, an empty title and no icon.
void Say(const QString &text, QWidget *parent)
{
    MsgBox(text, MsgButtons::Ok, QString(), MsgIcon::None, parent);
}

// A companion file that is missing: the box is cleared and the user decides
// whether to send without it. False when the registration is cancelled.
bool ConfirmWithout(QCheckBox *box, const QString &path, const QString &missing, const QString &question,
                    QWidget *parent)
{
    // Nothing to ask when the box is unchecked or the companion path is an existing regular file;
    // for example, MidiCheck checked and midiPath naming a file returns true at once.
    if (!box->isChecked() || QFileInfo(path).isFile())
        return true;
    // Cleared before asking, so a Yes sends without the file and the box already shows that; a No
    // leaves it cleared too.
    box->setChecked(false);
    if (MsgBox(missing + QStringLiteral("\r\n") + question, MsgButtons::YesNo, QStringLiteral("확인"),
               MsgIcon::None, parent) == MsgAnswer::Yes)
        return true;
    Say(QStringLiteral("등록이 취소 되었습니다"), parent);
    return false;
}

// The note of files failed registrations left on the server, in the program
// folder beside the member file; none without a member file.
QString LeftoversNote()
{
    // The note sits in the member file's folder: a member file at dir/member.cfg gives
    // UploadLeftoversPath(dir), and an empty member path gives an empty note path.
    const std::string &member = TheServerState().MemberConfigPath;
    return member.empty() ? QString()
                          : online::UploadLeftoversPath(QFileInfo(QString::fromStdString(member)).path());
}

// What a failed registration left on the server (a partial copy when its
// transfer failed), said and noted for the member's next registration.
QString SayLeft(online::MemberLeftovers &leftovers, const std::vector<online::FtpItem> &left, bool partial)
{
    // Nothing stored on the server: no text, and nothing is noted.
    if (left.empty())
        return {};
    QStringList names;
    for (const online::FtpItem &item : left)
        names << item.name;
    // partial picks the wording that a copy may be incomplete, used when a transfer failed or was
    // cancelled midway.
    QString text = (partial ? QStringLiteral("\r\n서버에 일부만 전송된 사본이 남아 있을 수 있습니다: ")
                            : QStringLiteral("\r\n서버에 전송한 파일이 남아 있을 수 있습니다: ")) +
                   names.join(QStringLiteral(", "));
    QString why;
    // Note records the names for the member's next registration; when it fails, why holds the
    // reason, which is appended to the text.
    if (leftovers.Note(left, &why))
        return text + QStringLiteral("\r\n같은 아이디로 다시 등록하시면 먼저 지웁니다");
    return text + QStringLiteral("\r\n남은 파일을 기록하지 못했습니다: ") + why;
}

// What a cancelled registration stored, being taken back now that the
// user waits no longer.
QString SayTakingBack(const std::vector<online::FtpItem> &left, bool noted, const QString &why)
{
    QStringList names;
    for (const online::FtpItem &item : left)
        names << item.name;
    // noted picks between saying that the next registration deletes what this take-back misses and
    // giving the reason the note failed.
    return QStringLiteral("\r\n서버에 보낸 파일은 이어서 지웁니다: ") + names.join(QStringLiteral(", ")) +
           (noted ? QStringLiteral("\r\n지우지 못한 파일은 같은 아이디로 다시 등록하시면 먼저 지웁니다")
                  : QStringLiteral("\r\n남은 파일을 기록하지 못했습니다: ") + why);
}

// Shows the busy cursor for its scope; the override is restored on every return path of the block
// that holds it.
struct WaitPointer
{
    WaitPointer() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

} // namespace

// The take-back of what a cancelled registration stored, on a worker of its
// own; its watch's cancel ends it at once (the window goes).
struct UploadForm::TakeBack
{
    // The take-back's endpoint points at this watch, so it must stay at one address while the
    // worker runs; takeBack_ holds it on the heap for that reason.
    online::FtpWatch watch;
    std::future<void> done; // last: waited for before the watch goes
};

UploadForm::~UploadForm()
{
    // Setting cancel ends the Remove worker early; destroying takeBack_ afterwards blocks on the
    // std::async future until the worker returns.
    if (takeBack_)
        takeBack_->watch.cancel.store(true);
}

bool UploadForm::TakingBack() const
{
    // A take-back counts as running only while its future exists and is not ready; the zero wait
    // only polls and never blocks.
    return takeBack_ && takeBack_->done.valid() &&
           takeBack_->done.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

QString UploadForm::Leave(online::MemberLeftovers &leftovers, const online::FtpEndpoint &ftp,
                          const QString &member, const std::vector<online::FtpItem> &left, bool partial)
{
    // Only a cancelled registration that stored something starts a take-back now; every other case
    // only says and notes the files.
    if (left.empty() || !ftp.watch || !ftp.watch->cancel.load())
        return SayLeft(leftovers, left, partial);
    // Noted first, so that whatever the take-back cannot delete (the server
    // silent, the program ended) is found by the member's next registration.
    QString why;
    const bool noted = leftovers.Note(left, &why);
    // Heap-allocated so that the watch keeps its address after the move into takeBack_.
    auto later = std::make_unique<TakeBack>();
    // The endpoint gets a watch of its own, because the registration's watch is a local of
    // Command1_Click and ends with that call.
    online::FtpEndpoint server = ftp;
    server.watch = &later->watch;
    // A separate leftovers object for the worker, captured by value together with the item list.
    online::MemberLeftovers own(LeftoversNote(), server, member);
    try {
        // std::async throws std::system_error when it cannot start a thread; then nothing is
        // deleted now.
        later->done = std::async(std::launch::async, [own, left]() mutable { own.Remove(left); });
    } catch (const std::system_error &) {
        return SayLeft(leftovers, left, partial); // no worker: the next registration deletes them
    }
    // Command1_Click reaches Leave only after AwaitTakeBack reset takeBack_, so this replaces an
    // empty pointer.
    takeBack_ = std::move(later);
    return SayTakingBack(left, noted, why);
}

template <typename F>
auto UploadForm::WhileTransferring(online::FtpWatch &watch, F work, const QString &phase)
{
    // While watch_ is set, CancelCommand_Click and closeEvent act on this transfer.
    watch_ = &watch;
    phase_ = phase;
    // Every input that makes the row or the item list is locked, so the values stay fixed while
    // the worker runs.
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    MidiCheck->setEnabled(false);
    Mp3Check->setEnabled(false);
    TitleText->setEnabled(false);
    ComposerText->setEnabled(false);
    TransferBar->setVisible(true);
    CancelCommand->setVisible(true);
    CancelCommand->setEnabled(true);
    ShowTransfer(watch);
    // work runs on its own thread while the UI thread keeps handling events in the loop below.
    auto future = std::async(std::launch::async, std::move(work));
    QEventLoop loop;
    QTimer poll;
    // Every 50 ms the bar is refreshed from the watch's counters, and the loop ends once the
    // future is ready.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        ShowTransfer(watch);
        if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            loop.quit();
    });
    poll.start(50);
    // Work that has already finished skips the loop instead of waiting for the timer's first tick.
    if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        loop.exec();
    poll.stop();
    // Cleared before the controls come back, so a close from now on closes the window instead of
    // cancelling.
    watch_ = nullptr;
    phase_.clear();
    TitleText->setEnabled(true);
    ComposerText->setEnabled(true);
    TransferBar->setVisible(false);
    CancelCommand->setVisible(false);
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    MidiCheck->setEnabled(true);
    Mp3Check->setEnabled(true);
    // get returns work's result, or rethrows what work threw, only after the controls are
    // restored.
    return future.get();
}

bool UploadForm::AwaitTakeBack(online::FtpWatch &watch)
{
    // The wait runs under this registration's watch, so its cancel button ends only the wait, not
    // the take-back; the take-back's future is polled every 50 ms.
    if (TakingBack()) {
        const TakeBack &running = *takeBack_;
        WhileTransferring(
            watch,
            [&running, &watch] {
                while (!watch.cancel.load() &&
                       running.done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                }
            },
            QStringLiteral("서버에 보낸 파일을 지우는 중..."));
        // Still running after the wait means the user cancelled; the registration stops before
        // sending anything, and takeBack_ is kept.
        if (TakingBack())
            return false;
    }
    // A take-back that has finished is dropped; its future no longer blocks.
    takeBack_.reset();
    return true;
}

void UploadForm::ShowTransfer(const online::FtpWatch &watch)
{
    const qint64 total = watch.totalBytes.load();
    const qint64 sent = watch.sentBytes.load();
    const int file = watch.file.load();
    // Progress is in tenths of a percent on the 0..1000 range: 300 of 1200 bytes gives 250, shown
    // as 25%. The min caps it at 1000, and a zero total shows 0.
    TransferBar->setValue(total > 0 ? int(std::min<qint64>(1000, sent * 1000 / total)) : 0);
    // The cancel wording wins over the phase, and the phase over the file name; a file index
    // outside sending_ shows the connecting text.
    if (watch.cancel.load())
        TransferBar->setFormat(QStringLiteral("취소하는 중..."));
    else if (!phase_.isEmpty())
        TransferBar->setFormat(phase_);
    else if (file >= 0 && file < sending_.size())
        TransferBar->setFormat(sending_[file] + QStringLiteral(" 보내는 중 %p%"));
    else
        TransferBar->setFormat(QStringLiteral("서버에 연결하는 중..."));
}

void UploadForm::CancelCommand_Click()
{
    // Outside a transfer there is nothing to cancel.
    if (!watch_)
        return;
    // Only the shared flag is set here; the running work reads it through the watch. The button is
    // disabled so it is not pressed twice, and the bar shows the cancelling text at once.
    watch_->cancel.store(true);
    CancelCommand->setEnabled(false);
    ShowTransfer(*watch_);
}

void UploadForm::closeEvent(QCloseEvent *event)
{
    // The registration running holds the window: the close cancels it first.
    if (watch_) {
        CancelCommand_Click();
        // Ignored, so the window stays open until the user closes it again after the work ends.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

UploadForm::UploadForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UploadForm"));
    // Qt::Window makes it a top-level window even when it has a parent.
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral(" 파일 업로드"));

    IDText = new QLineEdit(this);
    IDText->setReadOnly(true);
    TitleText = new QLineEdit(this);
    ComposerText = new QLineEdit(this);
    FileNameText = new QLineEdit(this);
    FileNameText->setReadOnly(true);
    // The serial number and session fields are for display only; neither is read when the row is
    // built.
    SerialnoText = new QLineEdit(QStringLiteral("자동생성"), this);
    SerialnoText->setReadOnly(true);
    InputSessionText = new QLineEdit(this);
    InputSessionText->setReadOnly(true);
    Command2 = new QPushButton(QStringLiteral("찾아보기..."), this);
    MidiCheck = new QCheckBox(QStringLiteral("미디파일 포함"), this);
    Mp3Check = new QCheckBox(QStringLiteral("MP3 파일 포함"), this);
    Command1 = new QPushButton(QStringLiteral("악보 등록"), this);
    TransferBar = new QProgressBar(this);
    // The 0..1000 range matches the per-mille value ShowTransfer computes.
    TransferBar->setRange(0, 1000);
    TransferBar->setVisible(false);
    CancelCommand = new QPushButton(QStringLiteral("취소"), this);
    CancelCommand->setVisible(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("작성자 아이디"), IDText);
    form->addRow(QStringLiteral("타이틀(제목)"), TitleText);
    form->addRow(QStringLiteral("작곡자"), ComposerText);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(FileNameText, 1);
    fileRow->addWidget(Command2);
    form->addRow(QStringLiteral("파일명"), fileRow);
    form->addRow(QStringLiteral("악보고유번호"), SerialnoText);
    form->addRow(QStringLiteral("입력세션"), InputSessionText);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(MidiCheck);
    boxes->addWidget(Mp3Check);
    boxes->addStretch(1);
    boxes->addWidget(Command1);
    auto *transfer = new QHBoxLayout;
    transfer->addWidget(TransferBar, 1);
    transfer->addWidget(CancelCommand);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(boxes);
    lay->addLayout(transfer);
    resize(520, sizeHint().height());

    // The default chooser; SetChooseFile replaces it.
    chooseFile_ = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Cadrelle 파일 읽기"), QString(),
                                            QStringLiteral("*.tavr (*.tavr)"));
    };
    NameControls({{IDText, "IDText"},
                  {TitleText, "TitleText"},
                  {ComposerText, "ComposerText"},
                  {FileNameText, "FileNameText"},
                  {SerialnoText, "SerialnoText"},
                  {InputSessionText, "InputSessionText"},
                  {MidiCheck, "MidiCheck"},
                  {Mp3Check, "Mp3Check"},
                  {Command2, "Command2"},
                  {Command1, "Command1"},
                  {TransferBar, "TransferBar"},
                  {CancelCommand, "CancelCommand"}});
    connect(Command2, &QPushButton::clicked, this, &UploadForm::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &UploadForm::Command1_Click);
    connect(CancelCommand, &QPushButton::clicked, this, &UploadForm::CancelCommand_Click);
}

bool UploadForm::Form_Load()
{
    // ServerHelloOk is set by LoginWindowHost::Receive from the editor's request.
    if (TheServerState().ServerHelloOk == 0) {
        Say(QStringLiteral("서버에 연결 되지 않았습니다"), this);
        close();
        return false;
    }
    ShowLogin();
    // Reads the field ShowLogin has just filled, so a blank or whitespace-only id refuses.
    if (IDText->text().trimmed().isEmpty()) {
        Say(QStringLiteral("로그인 하신 후 이용 하시기 바랍니다 ^^"), this);
        close();
        return false;
    }
    return true;
}

void UploadForm::ShowLogin()
{
    IDText->setText(online::TheOnlineSession().LoginUserId);
}

void UploadForm::Command2_Click()
{
    // A null chooser counts as a cancelled choice; a path that is not an existing file keeps the
    // previous name.
    const QString path = chooseFile_ ? chooseFile_() : QString();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        FileNameText->setText(path);
}

void UploadForm::Command1_Click()
{
    const ServerState &server = TheServerState();
    // A host left empty comes from the server text, which may name any host
    // unless it came over https from a verified server: the passwords go there.
    QStringList unnamed;
    // unnamed lists the settings sections whose host would come from the server instead of the
    // settings file.
    if (settings_.dbHost.isEmpty())
        unnamed << QStringLiteral("[database]");
    if (settings_.ftpHost.isEmpty())
        unnamed << QStringLiteral("[ftp]");
    if (!unnamed.isEmpty() && !online::TheOnlineSession().ServerTextVerified) {
        Say(QStringLiteral("서버 정보를 인증된 https로 받지 못해 서버 주소를 믿을 수 없습니다\r\n"
                           "online.cfg의 ") +
                unnamed.join(QStringLiteral(", ")) + QStringLiteral(" 항목에 host를 적어 주시기 바랍니다"),
            this);
        return;
    }
    online::FtpEndpoint ftp;
    // An empty FTP host falls back to the startup web server the editor sent.
    ftp.host = settings_.ftpHost.isEmpty() ? online::TheOnlineSession().StartupWebServer : settings_.ftpHost;
    // Hosts shorter than two characters, or refused by IsPlainHost, are rejected before the user
    // is asked anything.
    if (ftp.host.size() < 2 || !online::IsPlainHost(ftp.host)) {
        Say(QStringLiteral("서버 접속 오류"), this);
        return;
    }
    if (MsgBox(QStringLiteral("정보를 등록하시겠습니까?"), MsgButtons::YesNo, QStringLiteral("등록"),
               MsgIcon::Information, this) != MsgAnswer::Yes)
        return;

    online::ScoreUploadFiles files;
    // On Ok, files holds the score, MIDI and MP3 names and paths that the rest of this method
    // uses.
    switch (online::CheckScoreFile(FileNameText->text(), &files)) {
    case online::ScoreFileCheck::Missing:
        Say(QStringLiteral("전송할 악보 파일이 없습니다"), this);
        return;
    case online::ScoreFileCheck::HasBlank:
        Say(QStringLiteral("파일명에 공백문자가 있으면 안됩니다"), this);
        return;
    case online::ScoreFileCheck::BadName:
        Say(QStringLiteral("악보 파일명이 정확하지 않습니다"), this);
        return;
    case online::ScoreFileCheck::Ok:
        break;
    }
    // Short-circuit evaluation asks about the MP3 file only when the MIDI question did not cancel.
    if (!ConfirmWithout(MidiCheck, files.midiPath(), QStringLiteral("전송할 미디파일이 없습니다"),
                        QStringLiteral("미디 파일을 제외하고 전송 할까요?"), this) ||
        !ConfirmWithout(Mp3Check, files.mp3Path(), QStringLiteral("전송할 MP3파일이 없습니다"),
                        QStringLiteral("MP3 파일을 제외하고 전송 할까요?"), this))
        return;

    // The writer is whoever is logged in now, not who was when the form opened.
    ShowLogin();
    online::ScoreRecord record;
    record.writerId = IDText->text().trimmed();
    record.title = TitleText->text().trimmed();
    record.composer = ComposerText->text();
    // Local date and time, as a four-digit year-month-day and 24-hour hours:minutes:seconds.
    record.inputDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    record.inputTime = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    // The address the login reported is recorded, but never chosen as the
    // upload server.
    record.accessAddress = QString::fromStdString(server.WebServerAddress);
    record.fileName = files.scoreName;
    record.midiFileName = files.midiName;
    record.mp3FileName = files.mp3Name;

    ftp.port = settings_.ftpPort;
    ftp.user = settings_.ftpUser;
    ftp.password = settings_.ftpPassword;
    ftp.plain = settings_.ftpPlain;
    ftp.caFile = settings_.ftpCaFile;
    // The no-progress limit: 30000 ms unless SetStallLimitMs changed it.
    ftp.stallMs = stallLimitMs_;
    online::FtpWatch watch;
    // The watch is local to this call; ftp and its copies point at it only until the call returns.
    ftp.watch = &watch;
    // The score file is always sent; MIDI and MP3 are added only when their boxes are still
    // checked after ConfirmWithout.
    std::vector<online::FtpItem> items{
        {files.scorePath(), QString::fromLatin1(online::kScoreFolder), files.scoreName}};
    if (MidiCheck->isChecked())
        items.push_back({files.midiPath(), QString::fromLatin1(online::kMidiFolder), files.midiName});
    if (Mp3Check->isChecked())
        items.push_back({files.mp3Path(), QString::fromLatin1(online::kMp3Folder), files.mp3Name});
    // sending_ keeps the item order, so the watch's file index names the right file in the bar.
    sending_.clear();
    for (const online::FtpItem &item : items)
        sending_ << item.name;

    // Uses the registration's endpoint and the writer id read above.
    online::MemberLeftovers leftovers(LeftoversNote(), ftp, record.writerId);
    const QString failure = [&]() -> QString {
        const WaitPointer wait;
        const online::DbEndpoint db{
            settings_.dbHost.isEmpty() ? QString::fromStdString(server.DbServerAddress) : settings_.dbHost,
            settings_.dbPort,
            settings_.dbName,
            settings_.dbUser,
            settings_.dbPassword,
            settings_.dbPlain,
            settings_.dbCaFile};
        QString error;
        // The connection comes first, so that an unreachable database sends nothing.
        if (!online::OpenDbConnection(db, &error))
            return QStringLiteral("오류가 생겨서 등록 할 수 없습니다 \r\n") + error;
        // A cancelled registration's take-back may still run: its names and
        // its note are this one's too.
        if (!AwaitTakeBack(watch))
            return QStringLiteral("등록을 취소했습니다");
        // What the member's earlier registrations left goes first, so that
        // their names are free again; the database, asked here on the
        // connection's own thread, tells which are still leftovers.
        leftovers.FindStillLeft();
        // Removing the earlier leftovers and sending run in one worker, so both show progress and
        // can be cancelled; ftp and items are copied into it.
        const online::FtpBatchResult sent = WhileTransferring(watch, [&leftovers, ftp, items] {
            leftovers.Remove();
            return online::FtpUploadAll(ftp, items);
        });
        const QString &member = record.writerId;
        if (sent.cancelled)
            return QStringLiteral("등록을 취소했습니다") + Leave(leftovers, ftp, member, sent.left, true);
        // The failing name already exists on the server; sent.left is only what this batch stored
        // before it, so no partial copy.
        if (sent.nameTaken)
            return sent.failedName +
                   QStringLiteral(" 파일이 서버에 이미 있습니다\r\n파일명을 바꾸어 등록 하시기 바랍니다") +
                   Leave(leftovers, ftp, member, sent.left, false);
        // Any other transfer failure may leave a partly sent file, hence partial.
        if (!sent.ok)
            return sent.failedName + QStringLiteral(" 파일 전송실패\r\n") + sent.error +
                   Leave(leftovers, ftp, member, sent.left, true);
        // The row goes in on a worker too, bounded in time: another
        // session's lock on the table must not hold the window.
        const online::InsertResult inserted = online::InsertScoreRecord(
            record, insertLimitMs_, &watch.cancel, [&](const std::function<void()> &insert) {
                WhileTransferring(watch, insert, QStringLiteral("데이터베이스에 등록하는 중..."));
            });
        switch (inserted.outcome) {
        case online::InsertOutcome::Inserted:
            return {};
        case online::InsertOutcome::Unknown:
            // A row may name the files: they stay, noted, and the member's
            // next registration deletes them only if no row does.
            return inserted.error + SayLeft(leftovers, items, false);
        case online::InsertOutcome::Refused:
            break;
        }
        // After a cancel nothing is deleted here, and every item counts as left for Leave's
        // take-back; otherwise whatever FtpDeleteAll returns is treated as still left.
        const std::vector<online::FtpItem> left =
            watch.cancel.load() ? items
                                : WhileTransferring(
                                      watch, [ftp, items] { return online::FtpDeleteAll(ftp, items); },
                                      QStringLiteral("서버에 보낸 파일을 지우는 중..."));
        // Leave starts a take-back here only if the watch's cancel flag is set.
        if (inserted.cancelled)
            return QStringLiteral("등록을 취소했습니다") + Leave(leftovers, ftp, member, left, false);
        return QStringLiteral("오류가 생겨서 등록 할 수 없습니다 \r\n") + inserted.error +
               Leave(leftovers, ftp, member, left, false);
    }();
    // An empty string from the block means the row was inserted.
    if (!failure.isEmpty()) {
        Say(failure, this);
        return;
    }
    MsgBox(QStringLiteral("악보를 등록하고 파일을 전송했습니다"), MsgButtons::Ok, QStringLiteral("등록"),
           MsgIcon::Information, this);
}

} // namespace tavrino::shell
