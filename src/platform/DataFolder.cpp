#include "platform/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavrino::platform {

namespace {
bool HoldsFont(const QString &dir)
{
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

QString UserDataFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::home().filePath(QStringLiteral(".local/share/Tavrino"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace tavrino::platform
