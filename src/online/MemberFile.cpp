/*
 * Rewrites the member file's third line with a user id. It reads the old file through ReadOwnFile
 * and keeps its first two lines when there are two. Otherwise it uses the default head. Three
 * CRLF-ended lines then go through WriteOwnFile.
 */
#include "online/MemberFile.h"

#include "model/OwnFiles.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace tavrino::online {

bool WriteMemberFile(const QString &path, const QString &userId, QString *error)
{
    QStringList head{QStringLiteral("TAVRINO MEMBER"), QStringLiteral("-")};
    const std::string file = QFile::encodeName(path).toStdString();
    if (const std::optional<std::string> old = model::ReadOwnFile(file)) {
        QTextStream in(QByteArray::fromStdString(*old));
        QStringList lines;
        // At most two lines are read. A file with only one line leaves the default head in place,
        // so its own first line is replaced too.
        while (lines.size() < 2 && !in.atEnd())
            lines.append(in.readLine());
        if (lines.size() == 2)
            head = lines;
    }
    // Every write and the flush are checked before the file takes its name:
    // a full disk keeps the old file.
    std::string why;
    const bool written = model::WriteOwnFile(file,
                                             (head[0] + QStringLiteral("\r\n") + head[1] +
                                              QStringLiteral("\r\n") + userId + QStringLiteral("\r\n"))
                                                 .toStdString(),
                                             &why) == model::OwnFileWrite::Written;
    // error may be null; the reason is copied only when a place for it was given.
    if (!written && error)
        *error = QString::fromStdString(why);
    return written;
}

} // namespace tavrino::online
