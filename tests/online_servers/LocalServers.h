#pragma once

// What scripts/online-test-servers.sh started: its environment file, named
// at TAVRINO_ONLINE_SERVERS (fixed when the tests are configured), read into a map (ports, socket,
// passwords).

#include <QFile>
#include <QHash>
#include <QString>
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

} // namespace onlinetest
