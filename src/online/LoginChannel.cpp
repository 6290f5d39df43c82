/*
 * Builds and reads the one-line messages between the editor and the login program. Each Encode
 * function passes its fields to Line. Each Decode function lets Read check the kind and split the
 * fields, then picks values by key, so a missing key reads as an empty string. TakeLines cuts a
 * receive buffer into whole lines before they are decoded.
 */
#include "online/LoginChannel.h"

#include <QMap>

namespace tavrino::online {

namespace {

constexpr char kShow[] = "show";
constexpr char kLogin[] = "login";
constexpr char kFailed[] = "failed";

using Fields = QMap<QByteArray, QString>;

// Keys are fixed literals written as they are; only values are percent-encoded, which escapes tab,
// line feed and "=". A QMap iterates in key order, so fields appear sorted by key, not in the
// order given.
QByteArray Line(const char *kind, const Fields &fields)
{
    QByteArray out = kind;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        out += '\t' + it.key() + '=' + it.value().toUtf8().toPercentEncoding();
    return out + '\n';
}

// The fields of a line of the given kind; nullopt for another kind, a field
// without "=" or a key given twice.
std::optional<Fields> Read(const QByteArray &line, const char *kind)
{
    QByteArray body = line;
    // Both a bare line from TakeLines and one ending in "\r\n" parse the same.
    while (body.endsWith('\n') || body.endsWith('\r'))
        body.chop(1);
    const QList<QByteArray> parts = body.split('\t');
    // split always returns at least one part, so first() is valid even for an empty line, which
    // fails this check.
    if (parts.first() != kind)
        return std::nullopt;
    Fields fields;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype eq = parts[i].indexOf('=');
        // Rejects both a part with no "=" (-1) and one with an empty key (0). Unknown keys pass
        // and are simply never read.
        if (eq <= 0)
            return std::nullopt;
        const QByteArray key = parts[i].left(eq);
        if (fields.contains(key))
            return std::nullopt;
        fields.insert(key, QString::fromUtf8(QByteArray::fromPercentEncoding(parts[i].mid(eq + 1))));
    }
    return fields;
}

QString Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QByteArray EncodeShowRequest(const LoginShowRequest &r)
{
    const QRect &f = r.ownerFrame;
    return Line(kShow,
                {{"settings", r.settingsFile},
                 {"member-file", r.memberFile},
                 {"hello", Flag(r.serverHelloOk)},
                 {"db", Flag(r.dbServerOk)},
                 {"db-server", r.dbServerAddress},
                 {"web-server", r.webServerAddress},
                 {"startup-web-server", r.startupWebServer},
                 {"server-text-verified", Flag(r.serverTextVerified)},
                 {"owner-frame",
                  QStringLiteral("%1 %2 %3 %4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())}});
}

std::optional<LoginShowRequest> DecodeShowRequest(const QByteArray &line)
{
    const auto fields = Read(line, kShow);
    if (!fields)
        return std::nullopt;
    const Fields &f = *fields;
    LoginShowRequest r;
    r.settingsFile = f.value("settings");
    r.memberFile = f.value("member-file");
    // Only exactly "1" is true; "0", "true" or a missing field all read as false.
    r.serverHelloOk = f.value("hello") == QStringLiteral("1");
    r.dbServerOk = f.value("db") == QStringLiteral("1");
    r.dbServerAddress = f.value("db-server");
    r.webServerAddress = f.value("web-server");
    r.startupWebServer = f.value("startup-web-server");
    r.serverTextVerified = f.value("server-text-verified") == QStringLiteral("1");
    const QStringList frame = f.value("owner-frame").split(u' ', Qt::SkipEmptyParts);
    // "10 20 800 600" gives QRect(10, 20, 800, 600). Any other count of parts keeps the default
    // empty frame, and a non-numeric part becomes 0.
    if (frame.size() == 4)
        r.ownerFrame = QRect(frame[0].toInt(), frame[1].toInt(), frame[2].toInt(), frame[3].toInt());
    return r;
}

QByteArray EncodeLoginReport(const LoginReport &login)
{
    return Line(kLogin, {{"user", login.userId}, {"access", login.accessAddress}});
}

std::optional<LoginReport> DecodeLoginReport(const QByteArray &line)
{
    const auto fields = Read(line, kLogin);
    // A login needs a non-empty user; the access address may be empty.
    if (!fields || fields->value("user").isEmpty())
        return std::nullopt;
    return LoginReport{fields->value("user"), fields->value("access")};
}

QByteArray EncodeProgramFailure(const QString &reason)
{
    return Line(kFailed, {{"reason", reason}});
}

std::optional<QString> DecodeProgramFailure(const QByteArray &line)
{
    const auto fields = Read(line, kFailed);
    if (!fields)
        return std::nullopt;
    // A failure line without a reason still counts as a failure, with an empty reason.
    return fields->value("reason");
}

QList<QByteArray> TakeLines(QByteArray &buffer)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // Example: buffer "a\nb\nc" yields "a" and "b", and start ends at 4, so the buffer keeps "c".
    // With no line feed, nothing is taken.
    for (qsizetype end; (end = buffer.indexOf('\n', start)) >= 0; start = end + 1)
        lines.append(buffer.mid(start, end - start));
    buffer.remove(0, start);
    return lines;
}

} // namespace tavrino::online
