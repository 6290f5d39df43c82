// The upload steps against a throw-away FTP server on loopback that goes
// silent at a chosen point: in the TLS handshake after "AUTH TLS", in the
// middle of the data, or before the reply that confirms a stored file. A
// step fails once nothing has moved for the stall limit, and a cancel ends
// it within moments, wherever the transfer library waits.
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
    BeforeClosingReply, // takes a whole file and never confirms it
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
        }
    }
    void Talk(int control)
    {
        int dataListener = -1;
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
                    Take(data, where_ == Silence::InTheData ? kTakenBeforeSilence : -1);
                    StaySilent(control);
                    ::close(data);
                    over = true;
                } else if (verb == "QUIT") {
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
        // What a cancel found stored is taken back; after a stall the server
        // is not spoken to again.
        EXPECT_EQ(server.Deletes(), c.cancel && c.where != Silence::AfterAuthTls ? 1 : 0);
        // The bar never showed a file whole that the server had not confirmed.
        EXPECT_LT(watch.sentBytes.load(), c.fileBytes);
        if (c.where == Silence::InTheData) {
            EXPECT_LE(watch.sentBytes.load(), server.Taken() + 256 * 1024) << server.Taken();
        }
    }
}
