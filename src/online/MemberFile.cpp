#include "online/MemberFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

namespace tavrino::online {

bool WriteMemberFile(const QString &path, const QString &userId)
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
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((head[0] + QStringLiteral("\r\n") + head[1] + QStringLiteral("\r\n") + userId +
             QStringLiteral("\r\n"))
                .toUtf8());
    return f.commit();
}

} // namespace tavrino::online
