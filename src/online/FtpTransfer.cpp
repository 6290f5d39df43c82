#include "online/FtpTransfer.h"

#include "online/ConnectionWords.h"
#include "online/PlainHost.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <curl/curl.h>
#include <linux/sockios.h>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavrino::online {

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using List = std::unique_ptr<curl_slist, ListDeleter>;

// Names reach the server inside a command for deletion: a line break there
// would start a second command.
bool SafeName(const QString &name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127 || c == u'/' || c == u'\\')
            return false;
    return true;
}

QString HostPart(const QString &host)
{
    return host.contains(u':') ? u'[' + host + u']' : host;
}

// The handle with the account and security of server set. No time limit is
// set on a step: a transfer is watched for a server gone silent instead
// (Perform), so that a slow one that moves is never cut.
Easy Open(const FtpEndpoint &server, const QByteArray &url, QByteArray &user, QByteArray &password,
          QByteArray &caFile, char *errorBuffer)
{
    GlobalInit();
    Easy c(curl_easy_init());
    if (!c)
        return c;
    user = server.user.toUtf8();
    password = server.password.toUtf8();
    caFile = QFile::encodeName(server.caFile);
    curl_easy_setopt(c.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c.get(), CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c.get(), CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c.get(), CURLOPT_USE_SSL, server.plain ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c.get(), CURLOPT_CAINFO, caFile.constData());
    return c;
}

// What a failed transfer means to the user. The way there breaking (no
// answer in time, the connection cut, no connection, a certificate that
// does not check) says it first; otherwise the server's last refusal (an FTP
// reply of 400 or more) says why, and failing that the transfer library's
// code.
QString TransferFailureWords(CURLcode code, long reply, int stallMs)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("서버가 %1초 안에 응답하지 않았습니다").arg((stallMs + 999) / 1000);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("서버와의 연결이 끊겼습니다");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("서버 주소를 찾을 수 없습니다");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("서버에 연결할 수 없습니다");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return CertificateNotVerifiedWords();
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("서버와 보안 연결을 맺을 수 없습니다");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("서버가 보안 연결(TLS)을 받지 않습니다");
    case CURLE_READ_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("보낼 파일을 읽을 수 없습니다");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("메모리가 부족합니다");
    default:
        break;
    }
    switch (reply) {
    case 421:
        return QStringLiteral("서버가 지금은 접속을 받지 않습니다");
    case 425:
    case 426:
        return QStringLiteral("서버와의 연결이 끊겼습니다");
    case 430:
    case 530:
        return QStringLiteral("서버가 계정이나 비밀번호를 받아들이지 않았습니다");
    case 450:
    case 550:
        return QStringLiteral("서버에 그 폴더나 파일이 없거나 쓸 권한이 없습니다");
    case 451:
        return QStringLiteral("서버에서 처리 중 오류가 났습니다");
    case 452:
    case 552:
        return QStringLiteral("서버에 남은 공간이 없습니다");
    case 553:
        return QStringLiteral("서버가 그 파일 이름을 받지 않습니다");
    case 522:
    case 534:
        return QStringLiteral("서버가 보안 연결(TLS)을 받지 않습니다");
    default:
        break;
    }
    if (reply >= 500)
        return QStringLiteral("서버가 요청을 거절했습니다");
    if (reply >= 400)
        return QStringLiteral("서버가 지금은 요청을 처리하지 못했습니다");
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("서버가 계정이나 비밀번호를 받아들이지 않았습니다");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("서버에 그 폴더나 파일이 없거나 쓸 권한이 없습니다");
    case CURLE_REMOTE_DISK_FULL:
        return QStringLiteral("서버에 남은 공간이 없습니다");
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
        return QStringLiteral("서버가 요청을 거절했습니다");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
        return QStringLiteral("서버의 응답을 알아들을 수 없습니다");
    default:
        return QStringLiteral("파일 전송 중 오류가 났습니다");
    }
}

FtpResult Refuse(const QString &why)
{
    return {false, why};
}

// The server's first reply to a command, watched through libcurl's trace of
// the control connection (commands out, replies in). Only the verb and the
// reply code are kept: the trace also carries the password.
struct CommandReply
{
    QByteArray verb; // e.g. "STOR "
    bool sent = false;
    int code = 0; // 0 while no reply came
};

void WatchCommand(curl_infotype type, const char *data, size_t size, CommandReply &w)
{
    if (type == CURLINFO_HEADER_OUT) {
        if (size >= size_t(w.verb.size()) && qstrnicmp(data, w.verb.constData(), w.verb.size()) == 0) {
            w.sent = true;
            w.code = 0;
        }
    } else if (type == CURLINFO_HEADER_IN && w.sent && w.code == 0 && size >= 3) {
        int code = 0;
        for (size_t i = 0; i < 3 && data[i] >= '0' && data[i] <= '9'; ++i)
            code = code * 10 + (data[i] - '0');
        if (code >= 100)
            w.code = code;
    }
}

// The sockets of one step. Its guard shuts them down from its own thread to
// end the step wherever the transfer library waits: some of its waits (the
// TLS handshake after AUTH TLS, the reply that confirms a stored file, the
// reply to QUIT in its clean-up) call nothing back that could end them.
class StepSockets
{
public:
    StepSockets() = default;
    StepSockets(const StepSockets &) = delete;
    StepSockets &operator=(const StepSockets &) = delete;
    ~StepSockets()
    {
        for (const curl_socket_t s : lingering_)
            ::close(s);
    }

    curl_socket_t Open(const curl_sockaddr &address)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const curl_socket_t s = ::socket(address.family, address.socktype | SOCK_CLOEXEC, address.protocol);
        if (s == CURL_SOCKET_BAD)
            return s;
        open_.push_back(s);
        if (ended_)
            ::shutdown(s, SHUT_RDWR);
        return s;
    }
    // Closed under the lock, so that no shutdown reaches a socket number the
    // system has given to another file since. A connection closed with bytes
    // still on their way to the server (a file's last ones, which a slow
    // server may take long to read) only ends its sending until they are
    // acknowledged: they still count as not taken, and their going as moving.
    int Close(curl_socket_t s)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::erase(open_, s);
        if (!ended_ && Queued(s) > 0 && ::shutdown(s, SHUT_WR) == 0) {
            lingering_.push_back(s);
            return 0;
        }
        return ::close(s);
    }
    void ShutDown()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        for (const curl_socket_t s : open_)
            ::shutdown(s, SHUT_RDWR);
        for (const curl_socket_t s : lingering_)
            ::shutdown(s, SHUT_RDWR);
    }
    // Bytes handed to the system that the server has not yet acknowledged.
    std::int64_t Unacknowledged()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::int64_t queued = 0;
        for (const curl_socket_t s : open_)
            queued += Queued(s);
        std::erase_if(lingering_, [&](curl_socket_t s) {
            const int n = Queued(s);
            queued += n;
            return n == 0 && ::close(s) == 0;
        });
        return queued;
    }

private:
    static int Queued(curl_socket_t s)
    {
        int n = 0;
        return ::ioctl(s, SIOCOUTQ, &n) == 0 ? std::max(n, 0) : 0;
    }

    std::mutex mutex_;
    std::vector<curl_socket_t> open_;
    std::vector<curl_socket_t> lingering_;
    bool ended_ = false;
};

// One step against the server, as Perform and its guard watch it.
struct Call
{
    explicit Call(const FtpEndpoint &s) : server(s) {}

    bool Ended() const { return stalled.load() || cancelled.load(); }

    const FtpEndpoint &server;
    CommandReply *reply = nullptr;       // a command whose first reply is wanted
    std::int64_t sentBefore = -1;        // an upload: the batch's bytes before its file
    std::int64_t fileBytes = 0;          // an upload: its file's bytes
    std::atomic<std::uint64_t> moved{0}; // grows whenever anything goes either way
    curl_off_t up = 0, down = 0;         // the library's counts, on its thread
    std::atomic<bool> stalled{false};
    std::atomic<bool> cancelled{false};
    StepSockets sockets;
};

// Watches a step from a thread of its own for as long as it lives, the
// library's clean-up included: once nothing went either way for the
// server's stallMs, or at the watch's cancel, the step's sockets are shut
// down, which ends every wait of the library at once.
class StepGuard
{
public:
    explicit StepGuard(Call &call) : call_(call), thread_([this] { Watch(); }) {}
    ~StepGuard()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    StepGuard(const StepGuard &) = delete;
    StepGuard &operator=(const StepGuard &) = delete;

private:
    void Watch()
    {
        using Clock = std::chrono::steady_clock;
        const std::chrono::milliseconds limit(std::max(call_.server.stallMs, 1));
        FtpWatch *watch = call_.server.watch;
        std::uint64_t seen = call_.moved.load();
        std::int64_t queuedSeen = call_.sockets.Unacknowledged();
        Clock::time_point quietSince = Clock::now();
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; }))
                return;
            const Clock::time_point now = Clock::now();
            // The server acknowledging what the library handed over moves
            // too, though the library sees nothing of it.
            const std::uint64_t moved = call_.moved.load();
            const std::int64_t queued = call_.sockets.Unacknowledged();
            if (moved != seen || queued != queuedSeen) {
                seen = moved;
                queuedSeen = queued;
                quietSince = now;
            } else if (now - quietSince >= limit) {
                call_.stalled.store(true);
                if (watch)
                    watch->stalled.store(true);
                break;
            }
            if (watch && watch->cancel.load()) {
                call_.cancelled.store(true);
                break;
            }
        }
        call_.sockets.ShutDown();
    }

    Call &call_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

int TraceCall(CURL *, curl_infotype type, char *data, size_t size, void *call)
{
    auto *c = static_cast<Call *>(call);
    if (type != CURLINFO_TEXT)
        ++c->moved;
    if (c->reply)
        WatchCommand(type, data, size, *c->reply);
    return 0;
}

int CallProgress(void *call, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto *c = static_cast<Call *>(call);
    if (up != c->up || down != c->down) {
        c->up = up;
        c->down = down;
        ++c->moved;
    }
    // What the server took: what was handed over less what still waits for
    // its acknowledgement, and never the whole file before the server
    // confirmed it. A step ended by its guard leaves the count where it was.
    if (c->sentBefore >= 0 && c->server.watch && !c->Ended()) {
        const std::int64_t taken = std::max<std::int64_t>(0, std::int64_t(up) - c->sockets.Unacknowledged());
        c->server.watch->sentBytes.store(c->sentBefore +
                                         std::min(taken, std::max<std::int64_t>(0, c->fileBytes - 1)));
    }
    return c->Ended() ? 1 : 0;
}

curl_socket_t OpenSocket(void *call, curlsocktype, curl_sockaddr *address)
{
    return static_cast<Call *>(call)->sockets.Open(*address);
}

int CloseSocket(void *call, curl_socket_t s)
{
    return static_cast<Call *>(call)->sockets.Close(s);
}

// Runs the step. It ends as timed out once nothing went either way for the
// server's stallMs (waiting for a greeting, a handshake, a reply, or room to
// send), and at once when the watch's cancel comes; after a stall the
// server is not spoken to again. The library's own time limits lie beyond
// any stall limit, so that the stall is the one rule.
CURLcode Perform(CURL *c, Call &call)
{
    FtpWatch *watch = call.server.watch;
    if (watch && watch->stalled.load()) {
        call.stalled = true;
        return CURLE_OPERATION_TIMEDOUT;
    }
    if (watch && watch->cancel.load()) {
        call.cancelled = true;
        return CURLE_ABORTED_BY_CALLBACK;
    }
    const long libraryLimitMs = std::max(24L * 3600 * 1000, 2L * call.server.stallMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, libraryLimitMs);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, libraryLimitMs / 1000);
    // A name still being looked up is left to its thread, not waited for.
    curl_easy_setopt(c, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, TraceCall);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &call);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CallProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &call);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &call);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &call);
    CURLM *multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    bool finished = false;
    {
        // The connection is closed in the multi handle's clean-up, which
        // sends QUIT and waits for its reply: the guard watches that too.
        const StepGuard guard(call);
        curl_multi_add_handle(multi, c);
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_OUT_OF_MEMORY;
                break;
            }
            if (running == 0) {
                int queued = 0;
                const CURLMsg *done = curl_multi_info_read(multi, &queued);
                result = done && done->msg == CURLMSG_DONE ? done->data.result : CURLE_GOT_NOTHING;
                // Not when the guard had ended it first: what a shut socket
                // made of the step is no server's answer.
                finished = !call.Ended();
                break;
            }
            if (call.Ended())
                break;
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        curl_multi_remove_handle(multi, c);
        curl_multi_cleanup(multi);
    }
    // The handle outlives the call its callbacks point at.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, nullptr);
    // A step done before its clean-up stalled or was cancelled stands; the
    // stall still keeps the batch from the server.
    if (finished)
        return result;
    if (call.stalled)
        return CURLE_OPERATION_TIMEDOUT;
    if (call.cancelled)
        return CURLE_ABORTED_BY_CALLBACK;
    return result;
}

// A finished transfer: on failure, the words for the user, then the
// library's own (which never hold the password). A stall or a cancel is the
// watch's, not the library's: its words alone.
FtpResult Finish(CURL *c, CURLcode code, const char *errorBuffer, const Call &call)
{
    if (code == CURLE_OK)
        return {true, {}};
    if (code == CURLE_ABORTED_BY_CALLBACK && call.cancelled)
        return {false, QStringLiteral("전송을 취소했습니다")};
    if (code == CURLE_OPERATION_TIMEDOUT && call.stalled)
        return {false, TransferFailureWords(code, 0, call.server.stallMs)};
    long reply = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    return {false,
            TransferFailureWords(code, reply, call.server.stallMs) + QStringLiteral(" (") + detail + u')'};
}

size_t ReadFromFile(char *buffer, size_t size, size_t count, void *file)
{
    const qint64 got = static_cast<QFile *>(file)->read(buffer, qint64(size * count));
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

} // namespace

QString FtpFileUrl(const FtpEndpoint &server, const QString &folder, const QString &name)
{
    QString path;
    for (const QString &segment : folder.split(u'/', Qt::SkipEmptyParts))
        path += QString::fromLatin1(QUrl::toPercentEncoding(segment)) + u'/';
    return QStringLiteral("ftp://") + HostPart(server.host) + u':' + QString::number(server.port) + u'/' +
           path + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

namespace {

// Sends a local file; sentBefore (when not -1) is what the batch sent before
// it, for the watch's count.
FtpResult Upload(const FtpEndpoint &server, const QString &localPath, const QString &folder,
                 const QString &name, std::int64_t sentBefore)
{
    if (!IsPlainHost(server.host))
        return Refuse(QStringLiteral("서버 주소가 올바르지 않습니다"));
    if (!SafeName(name))
        return Refuse(QStringLiteral("파일명이 올바르지 않습니다"));
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(file.errorString());
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray user, password, ca;
    const QByteArray url = FtpFileUrl(server, folder, name).toUtf8();
    Easy c = Open(server, url, user, password, ca, errorBuffer);
    if (!c)
        return Refuse(QStringLiteral("전송을 준비할 수 없습니다"));
    curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.get(), CURLOPT_READFUNCTION, ReadFromFile);
    curl_easy_setopt(c.get(), CURLOPT_READDATA, &file);
    curl_easy_setopt(c.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    CommandReply store{"STOR ", false, 0};
    Call call(server);
    call.reply = &store;
    call.sentBefore = sentBefore;
    call.fileBytes = file.size();
    const CURLcode code = Perform(c.get(), call);
    FtpResult result = Finish(c.get(), code, errorBuffer, call);
    // Once the store command went out, the server may have opened the name
    // for writing, unless it refused the command outright.
    result.nameTouched = store.sent && store.code < 400;
    if (result.ok) {
        curl_off_t sent = 0;
        curl_easy_getinfo(c.get(), CURLINFO_SIZE_UPLOAD_T, &sent);
        if (sent != curl_off_t(file.size()))
            result = Refuse(QStringLiteral("파일의 일부만 전송되었습니다"));
    }
    return result;
}

} // namespace

FtpResult FtpUpload(const FtpEndpoint &server, const QString &localPath, const QString &folder,
                    const QString &name)
{
    return Upload(server, localPath, folder, name, -1);
}

FtpResult FtpDelete(const FtpEndpoint &server, const QString &folder, const QString &name)
{
    if (!IsPlainHost(server.host))
        return Refuse(QStringLiteral("서버 주소가 올바르지 않습니다"));
    if (!SafeName(name) || folder.contains(u'\r') || folder.contains(u'\n'))
        return Refuse(QStringLiteral("파일명이 올바르지 않습니다"));
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray user, password, ca;
    const QByteArray url = FtpFileUrl(server, QString(), QString()).toUtf8();
    Easy c = Open(server, url, user, password, ca, errorBuffer);
    if (!c)
        return Refuse(QStringLiteral("전송을 준비할 수 없습니다"));
    // The command runs in the login folder, before any change of folder.
    const QByteArray command = "DELE " + (folder + name).toUtf8();
    List commands(curl_slist_append(nullptr, command.constData()));
    curl_easy_setopt(c.get(), CURLOPT_QUOTE, commands.get());
    curl_easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
    Call call(server);
    const CURLcode code = Perform(c.get(), call);
    return Finish(c.get(), code, errorBuffer, call);
}

FtpNameCheck FtpCheckName(const FtpEndpoint &server, const QString &folder, const QString &name)
{
    if (!IsPlainHost(server.host))
        return {FtpNameState::Unknown, QStringLiteral("서버 주소가 올바르지 않습니다")};
    if (!SafeName(name) || folder.contains(u'\r') || folder.contains(u'\n'))
        return {FtpNameState::Unknown, QStringLiteral("파일명이 올바르지 않습니다")};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray user, password, ca;
    const QByteArray url = FtpFileUrl(server, QString(), QString()).toUtf8();
    Easy c = Open(server, url, user, password, ca, errorBuffer);
    if (!c)
        return {FtpNameState::Unknown, QStringLiteral("전송을 준비할 수 없습니다")};
    // SIZE answers 213 for a file and 550 for no file; servers refuse it in
    // ASCII mode with the same 550, hence the binary type first.
    const QByteArray size = "SIZE " + (folder + name).toUtf8();
    List commands(curl_slist_append(nullptr, "TYPE I"));
    curl_slist_append(commands.get(), size.constData());
    curl_easy_setopt(c.get(), CURLOPT_QUOTE, commands.get());
    curl_easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
    CommandReply reply{"SIZE ", false, 0};
    Call call(server);
    call.reply = &reply;
    const CURLcode code = Perform(c.get(), call);
    const FtpResult r = Finish(c.get(), code, errorBuffer, call);
    if (reply.code == 213)
        return {FtpNameState::Taken, {}};
    if (reply.code == 550)
        return {FtpNameState::Free, {}};
    return {FtpNameState::Unknown, r.ok ? QStringLiteral("서버가 파일을 확인해 주지 않습니다") : r.error};
}

FtpBatchResult FtpUploadAll(const FtpEndpoint &server, const std::vector<FtpItem> &items)
{
    const auto cancelled = [&server] { return server.watch && server.watch->cancel.load(); };
    const auto refuse = [&](const FtpItem &item, const FtpNameCheck &check) {
        return FtpBatchResult{false, check.state == FtpNameState::Taken, cancelled(), item.name, check.error,
                              {}};
    };
    std::vector<std::int64_t> sizes;
    std::int64_t total = 0;
    for (const FtpItem &item : items) {
        sizes.push_back(std::max<std::int64_t>(0, QFileInfo(item.localPath).size()));
        total += sizes.back();
    }
    if (server.watch) {
        server.watch->totalBytes.store(total);
        server.watch->sentBytes.store(0);
        server.watch->file.store(-1);
    }
    // Every name first, so that a taken companion name stops the
    // registration before anything is sent.
    for (const FtpItem &item : items) {
        const FtpNameCheck check = FtpCheckName(server, item.folder, item.name);
        if (check.state != FtpNameState::Free)
            return refuse(item, check);
    }
    // What the batch stored is taken back at a failure; after a cancel the
    // user waits for nothing more, and it goes to the caller as it is.
    const auto takeBack = [&](const std::vector<FtpItem> &stored) {
        return cancelled() ? stored : FtpDeleteAll(server, stored);
    };
    std::vector<FtpItem> sent;
    std::int64_t sentBefore = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const FtpItem &item = items[i];
        if (server.watch)
            server.watch->file.store(int(i));
        // Again right before the store: the earlier files may have taken a while.
        const FtpNameCheck check = FtpCheckName(server, item.folder, item.name);
        if (check.state != FtpNameState::Free) {
            FtpBatchResult result = refuse(item, check);
            result.left = takeBack(sent);
            return result;
        }
        const FtpResult r = Upload(server, item.localPath, item.folder, item.name, sentBefore);
        if (!r.ok) {
            // The name was free a moment ago, so what it holds now is our
            // partial copy; a store the server refused left nothing of ours.
            if (r.nameTouched)
                sent.push_back(item);
            return {false, false, cancelled(), item.name, r.error, takeBack(sent)};
        }
        sent.push_back(item);
        sentBefore += sizes[i];
        if (server.watch)
            server.watch->sentBytes.store(sentBefore);
    }
    // A cancel that came while the last file was being closed still ends
    // the batch as cancelled.
    if (cancelled() && !items.empty())
        return {false, false, true, items.back().name, QStringLiteral("전송을 취소했습니다"), sent};
    return {true, false, false, {}, {}, {}};
}

std::vector<FtpItem> FtpDeleteAll(const FtpEndpoint &server, const std::vector<FtpItem> &items)
{
    std::vector<FtpItem> left;
    for (const FtpItem &item : items)
        if (!FtpDelete(server, item.folder, item.name).ok &&
            FtpCheckName(server, item.folder, item.name).state != FtpNameState::Free)
            left.push_back(item);
    return left;
}

} // namespace tavrino::online
