#include "online/MemberFile.h"

#include "platform/JpegFile.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace tavrino::online {

bool WriteMemberFile(const QString &path, const QString &userId, QString *error)
{
    QStringList head{QStringLiteral("TAVRINO MEMBER"), QStringLiteral("-")};
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) {
        QTextStream in(&old);
        QStringList lines;
        while (lines.size() < 2 && !in.atEnd())
            lines.append(in.readLine());
        if (lines.size() == 2)
            head = lines;
    }
    // Every write and the flush are checked before the file takes its name:
    // a full disk keeps the old file.
    return platform::SaveBytesAsFile((head[0] + QStringLiteral("\r\n") + head[1] + QStringLiteral("\r\n") +
                                      userId + QStringLiteral("\r\n"))
                                         .toUtf8(),
                                     path, error);
}

} // namespace tavrino::online
