/*
 * Keeps a note of files that a failed registration left on the FTP server, one percent-encoded
 * line per entry, and clears them per member and server account. MemberLeftovers ties the note to
 * one member: Note adds entries, FindStillLeft asks the database which of them are still
 * unregistered, and Remove deletes files over FTP. Each step rereads the note and rewrites it
 * whole, so entries of other members and servers are carried through unchanged.
 */
#include "online/UploadLeftovers.h"

#include "model/OwnFiles.h"
#include "online/OnlineSettings.h"
#include "online/ScoreDatabase.h"
#include "online/ScoreUploadFiles.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <optional>
#include <utility>

namespace tavrino::online {

namespace {

// Matching is exact, so a note line that names any other folder, even one differing only in case,
// is dropped on reading.
bool UploadFolder(const QString &folder)
{
    for (const char *known : {kScoreFolder, kMidiFolder, kMp3Folder})
        if (folder == QLatin1String(known))
            return true;
    return false;
}

// With user "u", host "h" and port 21 this gives "u@h:21"; entries count as this account's only
// when the text is identical.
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
    const std::optional<std::string> note = model::ReadOwnFile(QFile::encodeName(path).toStdString());
    if (!note)
        return out;
    for (QByteArray line : QByteArray::fromStdString(*note).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> fields = line.split('\t');
        // A line with more or fewer than four fields, including the empty piece after the final
        // newline, is skipped.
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
    std::string why;
    const bool written = model::WriteOwnFile(QFile::encodeName(path).toStdString(), bytes.toStdString(),
                                             &why) == model::OwnFileWrite::Written;
    if (!written && error)
        *error = QString::fromStdString(why);
    return written;
}

// serverId_ is built from the moved-in server_, which works only because server_ is declared
// before serverId_.
MemberLeftovers::MemberLeftovers(QString notePath, FtpEndpoint server, QString member)
    : notePath_(std::move(notePath)), server_(std::move(server)), serverId_(ServerId(server_)),
      member_(std::move(member))
{
}

bool MemberLeftovers::Mine(const UploadLeftover &e) const
{
    return e.server == serverId_ && e.member == member_;
}

void MemberLeftovers::FindStillLeft()
{
    // Cleared first, so an early return (no note, or a database failure) leaves nothing for
    // Remove() to delete.
    stillLeft_.clear();
    if (notePath_.isEmpty())
        return;
    std::vector<UploadLeftover> note = ReadUploadLeftovers(notePath_);
    std::vector<FtpItem> stillLeft;
    std::vector<UploadLeftover> registered;
    for (const UploadLeftover &e : note) {
        if (!Mine(e))
            continue;
        const std::optional<bool> named = ScoreFileRegistered(e.folder, e.name);
        // A single failed question abandons the whole pass before stillLeft_ is set, so nothing is
        // deleted and the note is not rewritten.
        if (!named)
            return;
        if (*named)
            registered.push_back(e);
        else
            stillLeft.push_back({QString(), e.folder, e.name});
    }
    stillLeft_ = std::move(stillLeft);
    if (registered.empty())
        return;
    // Entries are compared whole, server and member included, so the same name noted for another
    // member stays.
    std::erase_if(note, [&](const UploadLeftover &e) {
        return std::find(registered.begin(), registered.end(), e) != registered.end();
    });
    // A note that cannot be rewritten keeps them: the next registration asks again.
    (void)WriteUploadLeftovers(notePath_, note);
}

void MemberLeftovers::Remove()
{
    Remove(stillLeft_);
    // Cleared afterwards, so a second call deletes nothing until FindStillLeft runs again.
    stillLeft_.clear();
}

void MemberLeftovers::Remove(const std::vector<FtpItem> &noted)
{
    if (noted.empty())
        return;
    // The deletion runs even without a note; still lists the items that could not be deleted.
    const std::vector<FtpItem> still = FtpDeleteAll(server_, noted);
    if (notePath_.isEmpty())
        return;
    std::vector<UploadLeftover> note = ReadUploadLeftovers(notePath_);
    // An entry leaves only if it is this member's, was among those to delete and is not still
    // there; deleting a.mid and b.mp3 while b.mp3 stays keeps b.mp3's line.
    std::erase_if(note, [&](const UploadLeftover &e) {
        const auto same = [&](const FtpItem &s) { return s.folder == e.folder && s.name == e.name; };
        return Mine(e) && std::any_of(noted.begin(), noted.end(), same) &&
               std::none_of(still.begin(), still.end(), same);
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
        // Already noted entries are not added again, so noting the same file twice leaves one
        // line.
        if (std::find(note.begin(), note.end(), entry) == note.end())
            note.push_back(entry);
    }
    return WriteUploadLeftovers(notePath_, note, error);
}

} // namespace tavrino::online
