#include "online/UploadLeftovers.h"

#include "online/OnlineSettings.h"
#include "online/ScoreUploadFiles.h"
#include "platform/JpegFile.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <utility>

namespace tavrino::online {

namespace {

bool UploadFolder(const QString &folder)
{
    for (const char *known : {kScoreFolder, kMidiFolder, kMp3Folder})
        if (folder == QLatin1String(known))
            return true;
    return false;
}

QString ServerId(const FtpEndpoint &server)
{
    return server.user + u'@' + server.host + u':' + QString::number(server.port);
}

} // namespace

QString UploadLeftoversPath(const QString &programFolder)
{
    return FileInProgramFolder(programFolder, QStringLiteral("upload-leftovers.txt"));
}

// One line an entry: its four fields percent-encoded and tab-separated, so
// that no name can end a line or add a field.
std::vector<UploadLeftover> ReadUploadLeftovers(const QString &path)
{
    std::vector<UploadLeftover> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 4)
            continue;
        QString text[4];
        for (int i = 0; i < 4; ++i)
            text[i] = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[i]));
        UploadLeftover entry{text[0], text[1], text[2], text[3]};
        if (entry.member.isEmpty() || entry.name.isEmpty() || !UploadFolder(entry.folder))
            continue;
        out.push_back(std::move(entry));
    }
    return out;
}

bool WriteUploadLeftovers(const QString &path, const std::vector<UploadLeftover> &leftovers, QString *error)
{
    QByteArray bytes;
    for (const UploadLeftover &e : leftovers)
        bytes += e.server.toUtf8().toPercentEncoding() + '\t' + e.member.toUtf8().toPercentEncoding() + '\t' +
                 e.folder.toUtf8().toPercentEncoding() + '\t' + e.name.toUtf8().toPercentEncoding() + '\n';
    return platform::SaveBytesAsFile(bytes, path, error);
}

MemberLeftovers::MemberLeftovers(QString notePath, FtpEndpoint server, QString member)
    : notePath_(std::move(notePath)), server_(std::move(server)), serverId_(ServerId(server_)),
      member_(std::move(member))
{
}

void MemberLeftovers::Remove()
{
    if (notePath_.isEmpty())
        return;
    std::vector<UploadLeftover> note = ReadUploadLeftovers(notePath_);
    const auto mine = [this](const UploadLeftover &e) {
        return e.server == serverId_ && e.member == member_;
    };
    std::vector<FtpItem> noted;
    for (const UploadLeftover &e : note)
        if (mine(e))
            noted.push_back({QString(), e.folder, e.name});
    if (noted.empty())
        return;
    const std::vector<FtpItem> still = FtpDeleteAll(server_, noted);
    std::erase_if(note, [&](const UploadLeftover &e) {
        return mine(e) && std::none_of(still.begin(), still.end(), [&](const FtpItem &s) {
                   return s.folder == e.folder && s.name == e.name;
               });
    });
    // A note that cannot be rewritten keeps names already gone: the next
    // registration finds them free and drops them then.
    (void)WriteUploadLeftovers(notePath_, note);
}

bool MemberLeftovers::Note(const std::vector<FtpItem> &left, QString *error)
{
    if (notePath_.isEmpty()) {
        if (error)
            *error = QStringLiteral("기록할 곳이 없습니다");
        return false;
    }
    std::vector<UploadLeftover> note = ReadUploadLeftovers(notePath_);
    for (const FtpItem &item : left) {
        const UploadLeftover entry{serverId_, member_, item.folder, item.name};
        if (std::find(note.begin(), note.end(), entry) == note.end())
            note.push_back(entry);
    }
    return WriteUploadLeftovers(notePath_, note, error);
}

} // namespace tavrino::online
