// The database connection over the network against a server that offers no
// TLS and asks for the password in clear: the password must not reach it
// unless the settings allow a plain connection.
#include "online/ScoreDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tavrino::online;

namespace {

// Listens on loopback; answers "no" to every request for encryption and
// asks for the password in clear after the start-up message. Keeps every
// byte its clients sent.
class CleartextDbServer
{
public:
    // Binds to port 0 on loopback so the system picks a free port, then reads it back with
    // getsockname; on any failure port_ stays 0 and no worker starts, which the test asserts
    // against.
    CleartextDbServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&a), size) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            return;
        port_ = ntohs(a.sin_port);
        worker_ = std::thread([this] { Serve(); });
    }
    // Setting stop_ ends both the accept loop and Talk within one 50 ms poll, so join returns even
    // while a client is still connected.
    ~CleartextDbServer()
    {
        stop_ = true;
        if (worker_.joinable())
            worker_.join();
        ::close(listener_);
    }
    int Port() const { return port_; }
    // Copies under the lock because the worker thread appends to received_ concurrently.
    QByteArray Received()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    // The 50 ms timeout lets each caller recheck stop_ between waits instead of blocking in accept
    // or read.
    static bool Ready(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 50) > 0;
    }
    // Reads a big-endian 32-bit value at offset at; the caller must ensure four bytes are present.
    static quint32 Int32(const QByteArray &b, qsizetype at)
    {
        return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 |
               quint32(quint8(b[at + 2])) << 8 | quint32(quint8(b[at + 3]));
    }
    // Serves one client at a time: the next connection is accepted only after Talk returns.
    void Serve()
    {
        while (!stop_) {
            if (!Ready(listener_))
                continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client >= 0) {
                Talk(client);
                ::close(client);
            }
        }
    }
    // Every byte read is recorded before any parsing, so the test sees what the client sent even
    // if parsing stops early.
    void Talk(int client)
    {
        QByteArray pending;
        bool started = false;
        while (!stop_) {
            if (!Ready(client))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0)
                return;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                received_.append(buffer, n);
            }
            pending.append(buffer, n);
            // Before the start-up message: length and code, no type byte.
            while (!started && pending.size() >= 8 && pending.size() >= qsizetype(Int32(pending, 0))) {
                const quint32 length = Int32(pending, 0), code = Int32(pending, 4);
                pending.remove(0, length);
                // An 8-byte message with one of the two encryption request codes is declined with
                // 'N'; anything else is taken as the start-up message and answered with an 'R'
                // message of length 8 asking for the password in clear.
                if (length == 8 && (code == 80877103 || code == 80877104)) {
                    (void)!::write(client, "N", 1); // no TLS, no GSS encryption
                } else {
                    started = true;
                    const char cleartext[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
                    (void)!::write(client, cleartext, sizeof cleartext);
                }
            }
            // After start-up, messages carry a type byte; one of type 'p' holds the password, so
            // the conversation ends there.
            if (started && pending.startsWith('p'))
                return; // the password came
        }
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor writes it on the test thread while the worker reads it.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QByteArray received_;
    std::thread worker_;
};

} // namespace

// Each case runs against its own fresh server: the connection must fail, the password must reach
// the server only when plain connections are allowed, and the error must name the cause without
// containing the password.
TEST(ScoreDatabase, ThePasswordGoesOnlyOverCheckedTlsUnlessPlainIsAllowed)
{
    QTemporaryDir dir;
    const QString notCertificate = dir.filePath(QStringLiteral("not-a-certificate.pem"));
    {
        QFile f(notCertificate);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no certificate here");
    }
    struct Case
    {
        const char *what;
        bool plain;
        QString caFile;
        bool passwordSent;
        QString errorHas;
    };
    const Case cases[] = {
        {"the server offers no TLS", false, QString(), false, QStringLiteral("SSL")},
        {"plain allowed", true, QString(), true, QString()},
        // Refused before anything is sent.
        {"an unreadable ca_file", false, notCertificate, false, notCertificate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CleartextDbServer server;
        ASSERT_NE(server.Port(), 0);
        // Adding the port gives each case its own password, and the non-ASCII part checks the
        // UTF-8 bytes on the wire.
        const QString password = QStringLiteral("secret-비밀-%1").arg(server.Port());
        DbEndpoint endpoint{QStringLiteral("127.0.0.1"),
                            server.Port(),
                            QStringLiteral("scores"),
                            QStringLiteral("member"),
                            password,
                            c.plain,
                            c.caFile};
        QString error;
        // Opening fails in every case, since this server never completes authentication even after
        // the password arrives.
        EXPECT_FALSE(OpenDbConnection(endpoint, &error));
        EXPECT_EQ(server.Received().contains(password.toUtf8()), c.passwordSent);
        EXPECT_TRUE(error.contains(c.errorHas)) << error.toStdString();
        EXPECT_FALSE(error.contains(password));
        if (!c.caFile.isEmpty()) {
            // With an unreadable ca_file the connection is refused before even the start-up
            // message is sent.
            EXPECT_TRUE(server.Received().isEmpty());
        }
        // Closes the shared connection so the next case starts without one.
        CloseDbConnection();
    }
}
