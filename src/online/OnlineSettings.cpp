/*
 * Reads the online settings file into OnlineSettings. Loading starts from the struct's defaults
 * and returns them untouched when the file is missing or unusable. Otherwise it narrows the file's
 * mode, then reads each key through Text, Flag or Port, so a missing or malformed key gives empty
 * text, false or the default port.
 */
#include "online/OnlineSettings.h"

#include "model/OwnFiles.h"

#include <QFile>
#include <QSettings>

namespace tavrino::online {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Any group or other bit, execute included, counts: a file with mode 0644 or 0700 is narrowed.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

QString Text(const QSettings &s, const char *key)
{
    return s.value(QLatin1String(key)).toString().trimmed();
}

bool Flag(const QSettings &s, const char *key)
{
    // Only "true", in any letter case, is on; "1" or "yes" read as false.
    return Text(s, key).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

int Port(const QSettings &s, const char *key, int fallback)
{
    bool ok = false;
    const int port = s.value(QLatin1String(key)).toString().toInt(&ok);
    // Example: "5433" gives 5433; "0", "70000", "abc" or a missing key give fallback, the struct's
    // 5432 or 21.
    return ok && port > 0 && port < 65536 ? port : fallback;
}

} // namespace

QString FileInProgramFolder(const QString &programFolder, const QString &name)
{
    QString folder = programFolder;
    // An empty folder gives the bare name: ("", "online.cfg") gives "online.cfg", and "/opt/t"
    // gives "/opt/t/online.cfg".
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + name;
}

QString OnlineSettingsPath(const QString &programFolder)
{
    return FileInProgramFolder(programFolder, QStringLiteral("online.cfg"));
}

OnlineSettings LoadOnlineSettings(const QString &path)
{
    OnlineSettings out;
    // Read as it stands only when it is a regular file (a FIFO would hold
    // the read), and never changed otherwise.
    if (!QFile::exists(path) || !model::OwnFileUsable(QFile::encodeName(path).toStdString()))
        return out;
    if (QFile::permissions(path) & kOthers)
        QFile::setPermissions(path, kOwnerOnly);

    const QSettings s(path, QSettings::IniFormat);
    out.memberInfoPage = QUrl(Text(s, "member/info_page"));
    out.dbHost = Text(s, "database/host");
    out.dbPort = Port(s, "database/port", out.dbPort);
    out.dbName = Text(s, "database/name");
    out.dbUser = Text(s, "database/user");
    // Passwords skip Text's trimming, so their leading and trailing spaces are kept; every other
    // text value is trimmed.
    out.dbPassword = s.value(QStringLiteral("database/password")).toString();
    out.dbPlain = Flag(s, "database/plain");
    out.dbCaFile = Text(s, "database/ca_file");
    out.ftpHost = Text(s, "ftp/host");
    out.ftpPort = Port(s, "ftp/port", out.ftpPort);
    out.ftpUser = Text(s, "ftp/user");
    out.ftpPassword = s.value(QStringLiteral("ftp/password")).toString();
    out.ftpPlain = Flag(s, "ftp/plain");
    out.ftpCaFile = Text(s, "ftp/ca_file");
    return out;
}

} // namespace tavrino::online
