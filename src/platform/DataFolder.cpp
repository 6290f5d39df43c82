/*
 * Finds the program's folders and reads its settings. DataFolder takes the first candidate folder
 * that holds the music font. ProgramSetting walks the user's config root and then the system's,
 * application file before organisation file. It opens a file with QSettings only after
 * OwnFileUsable accepts it, and returns the first file's value for the key. UserDataFolder gives
 * the writable folder and creates it on each call; ProgramSetting uses it for the OwnFileUsable
 * check.
 */
#include "platform/DataFolder.h"

#include "model/OwnFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tavrino::platform {

namespace {
bool HoldsFont(const QString &dir)
{
    // The empty check matters because QDir("") means the current folder, so an unset variable
    // would otherwise test the working directory.
    return !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(QStringLiteral("bravura.otf")));
}
} // namespace

QString DataFolder()
{
    const QString env = qEnvironmentVariable("TAVRINO_DATA_DIR");
    if (HoldsFont(env))
        return QDir(env).absolutePath();
    const QString bin =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    for (const QString &rel :
         {QStringLiteral("data"), QStringLiteral("../data"), QStringLiteral("../share/tavrino")}) {
        const QString dir = QDir(bin).filePath(rel);
        if (HoldsFont(dir))
            return QDir(dir).absolutePath();
    }
    return {};
}

QVariant ProgramSetting(const QString &key, const QVariant &fallback)
{
    // Where QSettings() looks, the application's file before the
    // organisation's, the user's before the system's.
    QString organisation = QCoreApplication::organizationName();
    if (organisation.isEmpty())
        organisation = QStringLiteral("Unknown Organization");
    const QString application = QCoreApplication::applicationName();
    for (const QString &root : {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                QLibraryInfo::path(QLibraryInfo::SettingsPath)}) {
        QStringList files;
        if (!application.isEmpty())
            files << root + u'/' + organisation + u'/' + application + QStringLiteral(".conf");
        files << root + u'/' + organisation + QStringLiteral(".conf");
        for (const QString &file : files) {
            if (!QFileInfo::exists(file) ||
                !model::OwnFileUsable(QFile::encodeName(file).toStdString(),
                                      QFile::encodeName(UserDataFolder()).toStdString()))
                continue;
            // A file without the key passes the search on to the next file; only a key that is
            // present stops it.
            const QSettings settings(file, QSettings::IniFormat);
            if (settings.contains(key))
                return settings.value(key);
        }
    }
    return fallback;
}

QString UserDataFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::home().filePath(QStringLiteral(".local/share/Tavrino"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace tavrino::platform
