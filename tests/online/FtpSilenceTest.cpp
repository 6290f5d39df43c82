// The upload steps against a throw-away FTP server on loopback that goes
// silent at a chosen point: in the TLS handshake after "AUTH TLS", in the
// middle of the data (alone, or stopping as a whole), before the reply that
// confirms a stored file, or before its reply to QUIT. A step fails once
// nothing has moved for the stall limit, and a cancel ends it within
// moments, wherever the transfer library waits.
#include "online/FtpTransfer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tavrino::online;

namespace {

enum class Silence {
    AfterAuthTls,       // answers "AUTH TLS" and then takes and sends nothing
    InTheData,          // takes the first bytes of a stored file, then no more
    StopsInTheData,     // the same, and greets no later connection either, as a
                        // stopped server whose system still takes them
    BeforeClosingReply, // takes a whole file and never confirms it
    BeforeQuitReply,    // answers all but QUIT, once a file was stored or
                        // deleted in the session, as each step's clean-up sends it
};

// One client at a time, in turn. The name checks find every name free; a
// store goes silent where the server was made to; a delete succeeds.
class SilentFtpServer
{
public:
    explicit SilentFtpServer(Silence where) : where_(where)
    {
        listener_ = Listen(&port_);
        if (listener_ >= 0)
            worker_ = std::thread([this] { Serve(); });
    }
    ~SilentFtpServer()
    {
        stop_ = true;
        if (worker_.joinable())
            worker_.join();
        ::close(listener_);
    }
    SilentFtpServer(const SilentFtpServer &) = delete;
    SilentFtpServer &operator=(const SilentFtpServer &) = delete;

    int Port() const { return port_; }
    // Waits until the server went silent; whether it did within ms.
    bool WaitSilent(int ms)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return silent_; });
    }
    bool Silent()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return silent_;
    }
    std::chrono::steady_clock::time_point SilentSince()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return silentSince_;
    }
    // The bytes of stored files the server read.
    std::int64_t Taken() const { return taken_.load(); }
    int Deletes() const { return deletes_.load(); }

    // What the server takes of a file before it stops reading.
    static constexpr std::int64_t kTakenBeforeSilence = 64 * 1024;

private:
    // A listener on loopback; a data listener takes little into its buffer,
    // so that what the client counts as sent stays close to what was read.
    static int Listen(int *port, bool smallBuffer = false)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (smallBuffer) {
            const int size = 16 * 1024;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), size) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) != 0) {
            ::close(fd);
            return -1;
        }
        *port = ntohs(a.sin_port);
        return fd;
    }
    bool Ready(int fd, short events = POLLIN)
    {
        pollfd p{fd, events, 0};
        return !stop_ && ::poll(&p, 1, 50) > 0;
    }
    int Accept(int listener)
    {
        while (!stop_)
            if (Ready(listener))
                return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        return -1;
    }
    void Say(int fd, const char *line) { (void)!::send(fd, line, strlen(line), MSG_NOSIGNAL); }
    void GoSilent()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        silent_ = true;
        silentSince_ = std::chrono::steady_clock::now();
        changed_.notify_all();
    }
    // Neither answers nor reads the data connection until the client hangs
    // up the control connection; what it sends there is dropped unanswered.
    void StaySilent(int control)
    {
        GoSilent();
        char buffer[4096];
        while (Ready(control))
            if (::recv(control, buffer, sizeof buffer, 0) <= 0)
                return;
        while (!stop_) {
            if (Ready(control) && ::recv(control, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    }
    // Reads the data connection: up to limit bytes, or to its end (-1).
    void Take(int data, std::int64_t limit)
    {
        char buffer[4096];
        while (limit < 0 || taken_ < limit) {
            if (!Ready(data))
                continue;
            const std::int64_t want =
                limit < 0 ? sizeof buffer : std::min<std::int64_t>(sizeof buffer, limit - taken_);
            const ssize_t n = ::recv(data, buffer, size_t(want), 0);
            if (n <= 0)
                return;
            taken_ += n;
        }
    }
    void Serve()
    {
        while (!stop_) {
            const int control = Accept(listener_);
            if (control < 0)
                return;
            Talk(control);
            ::close(control);
            if (where_ == Silence::StopsInTheData && Silent())
                break;
        }
    }
    void Talk(int control)
    {
        int dataListener = -1;
        bool changed = false; // a file stored or deleted in this session
        Say(control, "220 ready\r\n");
        QByteArray pending;
        for (;;) {
            if (stop_)
                break;
            if (!Ready(control))
                continue;
            char buffer[1024];
            const ssize_t n = ::recv(control, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            pending.append(buffer, n);
            qsizetype end = 0;
            bool over = false;
            while (!over && (end = pending.indexOf("\r\n")) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 2);
                const QByteArray verb = line.split(' ').first().toUpper();
                if (verb == "AUTH") {
                    if (where_ != Silence::AfterAuthTls) {
                        Say(control, "502 no TLS here\r\n");
                        continue;
                    }
                    Say(control, "234 go ahead\r\n");
                    StaySilent(control);
                    over = true;
                } else if (verb == "USER") {
                    Say(control, "331 password please\r\n");
                } else if (verb == "PASS") {
                    Say(control, "230 logged in\r\n");
                } else if (verb == "PWD") {
                    Say(control, "257 \"/\"\r\n");
                } else if (verb == "CWD" || verb == "TYPE") {
                    Say(control, "200 ok\r\n");
                } else if (verb == "SIZE") {
                    Say(control, "550 no such file\r\n");
                } else if (verb == "DELE") {
                    ++deletes_;
                    changed = true;
                    Say(control, "250 deleted\r\n");
                } else if (verb == "EPSV") {
                    int port = 0;
                    if (dataListener >= 0)
                        ::close(dataListener);
                    dataListener = Listen(&port, true);
                    Say(control,
                        QByteArray("229 passive (|||" + QByteArray::number(port) + "|)\r\n").constData());
                } else if (verb == "STOR" && dataListener >= 0) {
                    const int data = Accept(dataListener);
                    Say(control, "150 send it\r\n");
                    const bool part = where_ == Silence::InTheData || where_ == Silence::StopsInTheData;
                    Take(data, part ? kTakenBeforeSilence : -1);
                    if (where_ == Silence::BeforeQuitReply) {
                        ::close(data);
                        changed = true;
                        Say(control, "226 stored\r\n");
                        continue;
                    }
                    StaySilent(control);
                    ::close(data);
                    over = true;
                } else if (verb == "QUIT") {
                    if (where_ == Silence::BeforeQuitReply && changed)
                        StaySilent(control);
                    else
                        Say(control, "221 bye\r\n");
                    over = true;
                } else {
                    Say(control, "502 not here\r\n");
                }
            }
            if (over)
                break;
        }
        if (dataListener >= 0)
            ::close(dataListener);
    }

    const Silence where_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> taken_{0};
    std::atomic<int> deletes_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool silent_ = false;
    std::chrono::steady_clock::time_point silentSince_;
    std::thread worker_;
};

} // namespace

// A server that went silent in the TLS handshake held a step for the
// transfer library's own five minutes, a cancel included, and one that went
// silent before its closing reply held it for two, though found silent at
// the limit. The stall said the library's English words after the limit,
// and the progress counted bytes the server never took, a file whole before
// the server confirmed it.
TEST(FtpSilence, AStepFailsOnceNothingMovedForTheLimitOrAtOnceOnACancel)
{
    struct Case
    {
        const char *what;
        Silence where;
        std::int64_t fileBytes;
        bool cancel;
    };
    const Case cases[] = {
        {"TLS handshake, stall", Silence::AfterAuthTls, 1000, false},
        {"TLS handshake, cancel", Silence::AfterAuthTls, 1000, true},
        {"data, stall", Silence::InTheData, 8 << 20, false},
        {"data, cancel", Silence::InTheData, 8 << 20, true},
        {"closing reply, stall", Silence::BeforeClosingReply, 1 << 20, false},
        {"closing reply, cancel", Silence::BeforeClosingReply, 1 << 20, true},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SilentFtpServer server(c.where);
        ASSERT_NE(server.Port(), 0);
        const QString local = dir.filePath(QStringLiteral("악보.tavr"));
        {
            QFile f(local);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(c.fileBytes, 'n'));
        }
        FtpWatch watch;
        FtpEndpoint ftp;
        ftp.host = QStringLiteral("127.0.0.1");
        ftp.port = server.Port();
        ftp.user = QStringLiteral("member");
        ftp.password = QStringLiteral("secret");
        // The handshake needs TLS asked for; the other cases speak plainly.
        ftp.plain = c.where != Silence::AfterAuthTls;
        // A cancel is waited for long beyond the limit it must beat.
        const int limitMs = c.cancel ? 600000 : 1000;
        ftp.stallMs = limitMs;
        ftp.watch = &watch;
        auto batch = std::async(std::launch::async, [&] {
            return FtpUploadAll(ftp, {{local, QStringLiteral("kvt/"), QStringLiteral("악보.tavr")}});
        });
        ASSERT_TRUE(server.WaitSilent(60000));
        const auto silent = server.SilentSince();
        if (c.cancel)
            watch.cancel.store(true);
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_EQ(batch.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const auto ended = std::chrono::steady_clock::now();
        const FtpBatchResult result = batch.get();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.cancelled, c.cancel);
        if (c.cancel) {
            EXPECT_LT(ended - asked, std::chrono::seconds(10));
        } else {
            EXPECT_EQ(result.error, QStringLiteral("서버가 1초 안에 응답하지 않았습니다"));
            // Not before the limit: the client may have sent its last bytes
            // a moment before the server found them all read.
            EXPECT_GE(ended - silent, std::chrono::milliseconds(limitMs / 2));
            EXPECT_LT(ended - silent, std::chrono::seconds(20));
        }
        // Neither a cancel nor a stall takes back what was stored: after a
        // stall the server is not spoken to again, and after a cancel the
        // user waits for nothing more. The partial copy goes to the caller.
        EXPECT_EQ(server.Deletes(), 0);
        EXPECT_EQ(result.left.size(), c.where == Silence::AfterAuthTls ? 0u : 1u);
        // The bar never showed a file whole that the server had not confirmed.
        EXPECT_LT(watch.sentBytes.load(), c.fileBytes);
        if (c.where == Silence::InTheData) {
            EXPECT_LE(watch.sentBytes.load(), server.Taken() + 256 * 1024) << server.Taken();
        }
    }
}

// A cancel waited for the stall limit where the take-back of what was stored
// met a server that had stopped (the system takes the connection, nothing
// greets it) or one that withholds its reply to QUIT, which each step's
// clean-up waits for: the take-back heeded no cancel. A cancel ends the batch
// at once and hands back what it stored, and a take-back ends at once at its
// own watch's cancel. The limit is far beyond the wait for the batch, which
// fails only when the cancel is not heeded.
TEST(FtpSilence, ACancelEndsTheBatchAndTheTakeBackAtOnceWhereverTheServerHoldsThem)
{
    struct Case
    {
        const char *what;
        Silence where;
        bool takeBack; // FtpDeleteAll of the file, not FtpUploadAll
    };
    const Case cases[] = {
        {"upload, the server stops in the data", Silence::StopsInTheData, false},
        {"upload, no reply to the store's QUIT", Silence::BeforeQuitReply, false},
        {"take-back, no reply to the delete's QUIT", Silence::BeforeQuitReply, true},
    };
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("악보.tavr"));
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1 << 20, 'n'));
    }
    const FtpItem item{local, QStringLiteral("kvt/"), QStringLiteral("악보.tavr")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SilentFtpServer server(c.where);
        ASSERT_NE(server.Port(), 0);
        FtpWatch watch;
        FtpEndpoint ftp;
        ftp.host = QStringLiteral("127.0.0.1");
        ftp.port = server.Port();
        ftp.user = QStringLiteral("member");
        ftp.password = QStringLiteral("secret");
        ftp.plain = true;
        ftp.stallMs = 600000;
        ftp.watch = &watch;
        auto batch = std::async(std::launch::async, [&] {
            return c.takeBack ? FtpBatchResult{false, false, false, {}, {}, FtpDeleteAll(ftp, {item})}
                              : FtpUploadAll(ftp, {item});
        });
        ASSERT_TRUE(server.WaitSilent(60000));
        watch.cancel.store(true);
        ASSERT_EQ(batch.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const FtpBatchResult result = batch.get();
        if (c.takeBack) {
            // The server confirmed the delete before it fell silent.
            EXPECT_TRUE(result.left.empty());
            EXPECT_EQ(server.Deletes(), 1);
        } else {
            EXPECT_TRUE(result.cancelled);
            ASSERT_EQ(result.left.size(), 1u);
            EXPECT_EQ(result.left[0].name, item.name);
            EXPECT_EQ(server.Deletes(), 0);
        }
    }
}
