#pragma once

// What scripts/online-test-servers.sh started: its environment file, named
// at TAVRINO_ONLINE_SERVERS (fixed when the tests are configured), read into a map (ports, socket,
// passwords).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace onlinetest {

inline std::optional<QHash<QString, QString>> ReadLocalServers()
{
    QFile f(QStringLiteral(TAVRINO_ONLINE_SERVERS));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QHash<QString, QString> values;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

// Processes events until done or ms have passed; whether done.
inline bool WaitUntil(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace onlinetest
