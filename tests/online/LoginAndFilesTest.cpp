/*
 * Tests the helpers the login and upload side relies on. They cover reading the user id and access
 * address from a reached address, and telling member-site pages from others. They also cover
 * rewriting the member file, and checking a score's name while deriving its MIDI and MP3
 * companions. Further tests check building FTP addresses, refusing unusable hosts and names,
 * loading the online settings, and keeping the upload-leftovers note. Most tests are tables whose
 * SCOPED_TRACE names the failing case. The last one puts a FIFO, folder, socket or device where
 * each own file belongs. It expects every reader and writer to treat that as no file, leave it
 * alone and log why.
 */
#include "common/NotAFile.h"
#include "online/FtpTransfer.h"
#include "online/LoginAddress.h"
#include "online/MemberFile.h"
#include "online/OnlineSettings.h"
#include "online/ScoreUploadFiles.h"
#include "online/UploadLeftovers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace tavrino::online;

namespace {

// A failed ASSERT here returns from this helper only; the calling test carries on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(LoginAddress, ReadsUserIdAndAccessAddressUpToTheirBlanks)
{
    struct Case
    {
        const char *address;
        std::optional<std::pair<const char *, const char *>> login;
    };
    // Taken together: '&', space, CR, LF and tab each end a value. An empty user id fails, but an
    // empty access address is accepted (second case). A value that runs to the end of the address
    // fails, and accessip= is only looked for after the user id's value.
    const Case cases[] = {
        {"http://site/welcome.html?userid=abc&accessip=1.2.3.4&x=1", {{"abc", "1.2.3.4"}}},
        {"http://site/w?a=1&userid=abc &accessip= 10.0.0.1&b", {{"abc", ""}}},
        // The user id ends at the first blank, even one right after the key.
        {"http://site/w?userid= abc&accessip=1.2.3.4&x=1", std::nullopt},
        {"http://site/w?userid=abc\r\naccessip=1.2.3.4\tx", {{"abc", "1.2.3.4"}}},
        // The value must be closed by a blank: the trailing one is trimmed away.
        {"http://site/w?userid=abc&accessip=1.2.3.4", std::nullopt},
        {"http://site/w?userid=abc", std::nullopt},
        // "accessip=" counts only after the user id's value.
        {"http://site/w?accessip=1.2.3.4&userid=abc&x=1", std::nullopt},
        {"http://site/w?userid=&accessip=1.2.3.4&x=1", std::nullopt},
        {"http://site/plain-page.html", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const auto got = ParseLoginAddress(QString::fromUtf8(c.address));
        // Presence must match first; the fields are compared only when both sides have a login.
        ASSERT_EQ(got.has_value(), c.login.has_value());
        if (got) {
            EXPECT_EQ(got->userId, QString::fromUtf8(c.login->first));
            EXPECT_EQ(got->accessAddress, QString::fromUtf8(c.login->second));
        }
    }
}

TEST(LoginAddress, OnlyPagesOfTheMemberSiteCount)
{
    // A page counts only with the same scheme, port and host, the host compared without case, and
    // with no user part. A host that merely begins with the site's host does not count. An empty
    // site URL matches no page.
    const QUrl site(QStringLiteral("http://members.example:8080/info.html"));
    struct Case
    {
        const char *reached;
        bool member;
    };
    const Case cases[] = {
        {"http://members.example:8080/welcome.html?userid=abc&accessip=1.2.3.4&x=1", true},
        {"http://MEMBERS.example:8080/welcome.html", true},
        {"http://evil.example:8080/welcome.html?userid=abc&accessip=1.2.3.4&x=1", false},
        {"http://members.example:8081/welcome.html?userid=abc&accessip=1.2.3.4&x=1", false},
        {"https://members.example:8080/welcome.html", false},
        {"http://members.example.evil.example:8080/w?userid=abc&accessip=1.2.3.4&x=1", false},
        {"http://user@members.example:8080/w?userid=abc&accessip=1.2.3.4&x=1", false},
        {"file:///tmp/w.html?userid=abc&accessip=1.2.3.4&x=1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reached);
        EXPECT_EQ(IsMemberSitePage(QUrl(QString::fromUtf8(c.reached)), site), c.member);
    }
    EXPECT_FALSE(IsMemberSitePage(QUrl(QStringLiteral("http://members.example:8080/w")), QUrl()));
}

TEST(MemberFile, LoginRewritesTheThirdLineAndKeepsTheFirstTwo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("member.cfg"));
    // The member file is three CRLF lines; a login replaces the third with the user id and copies
    // the first two unchanged.
    WriteFile(path, "TAVRINO MEMBER\r\nkept line\r\nguest\r\n");
    ASSERT_TRUE(WriteMemberFile(path, QStringLiteral("abc")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("TAVRINO MEMBER\r\nkept line\r\nabc\r\n"));

    // A file that does not exist yet is created with the fixed header, a "-" second line, and the
    // user id.
    const QString fresh = dir.filePath(QStringLiteral("new.cfg"));
    ASSERT_TRUE(WriteMemberFile(fresh, QStringLiteral("abc")));
    QFile g(fresh);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("TAVRINO MEMBER\r\n-\r\nabc\r\n"));
}

TEST(ScoreUploadFiles, ChecksTheNameAndDerivesTheCompanions)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        ScoreFileCheck check;
    };
    // The extension is the part after the last dot and is matched without case. A blank gets its
    // own verdict, HasBlank, apart from BadName. A line break, another extension, no extension or
    // a bare ".tavr" is BadName.
    const Case cases[] = {
        {"봄노래.tavr", ScoreFileCheck::Ok},
        {"a.b.TAVR", ScoreFileCheck::Ok},
        {"with blank.tavr", ScoreFileCheck::HasBlank},
        {"noextension", ScoreFileCheck::BadName},
        {"other.mid", ScoreFileCheck::BadName},
        {"line\nbreak.tavr", ScoreFileCheck::BadName},
        {".tavr", ScoreFileCheck::BadName},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        WriteFile(path, "x");
        // A null output pointer asks only for the verdict.
        EXPECT_EQ(CheckScoreFile(path, nullptr), c.check);
    }
    // Both an absent file and an empty path give Missing.
    EXPECT_EQ(CheckScoreFile(dir.filePath(QStringLiteral("missing.tavr")), nullptr), ScoreFileCheck::Missing);
    EXPECT_EQ(CheckScoreFile(QString(), nullptr), ScoreFileCheck::Missing);

    ScoreUploadFiles files;
    // With an output, the folder keeps its trailing slash. The companions replace the last
    // extension in lower case, so "a.b.TAVR" gives "a.b.mid" and "a.b.mp3".
    ASSERT_EQ(CheckScoreFile(dir.filePath(QStringLiteral("a.b.TAVR")), &files), ScoreFileCheck::Ok);
    EXPECT_EQ(files.folder, dir.path() + u'/');
    EXPECT_EQ(files.midiName, QStringLiteral("a.b.mid"));
    EXPECT_EQ(files.mp3Name, QStringLiteral("a.b.mp3"));
}

TEST(FtpTransfer, NamesArePercentEncodedInTheAddress)
{
    FtpEndpoint server;
    server.host = QStringLiteral("ftp.example");
    server.port = 2121;
    // Only the name is percent-encoded, as UTF-8 bytes: a blank becomes %20, '#' becomes %23, '?'
    // becomes %3F and ';' becomes %3B. The folder is joined as given.
    EXPECT_EQ(FtpFileUrl(server, QString::fromLatin1(kScoreFolder), QStringLiteral("봄 #1?;.tavr")),
              QStringLiteral("ftp://ftp.example:2121/wwwroot/musicdata/kvt/%EB%B4%84%20%231%3F%3B.tavr"));
    // An IPv6 literal is put in brackets so that its colons are not read as the port separator.
    server.host = QStringLiteral("::1");
    EXPECT_EQ(FtpFileUrl(server, QStringLiteral("d/"), QStringLiteral("a.tavr")),
              QStringLiteral("ftp://[::1]:2121/d/a.tavr"));
}

TEST(FtpTransfer, RefusesHostsAndNamesThatCouldRedirectOrInjectCommands)
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("a.tavr"));
    WriteFile(local, "x");
    FtpEndpoint server;
    server.stallMs = 2000;
    // A host carrying a path, a user part or a port, or an empty host, is refused. Names with
    // CR/LF, a parent reference, or nothing at all are refused in the same way.
    for (const char *host : {"evil.example/x", "user@host", "host:21", ""}) {
        server.host = QString::fromUtf8(host);
        EXPECT_FALSE(FtpUpload(server, local, QStringLiteral("d/"), QStringLiteral("a.tavr")).ok) << host;
    }
    server.host = QStringLiteral("127.0.0.1");
    for (const char *name : {"a\r\nDELE x", "../a.tavr", "", ".."})
        EXPECT_FALSE(FtpDelete(server, QStringLiteral("d/"), QString::fromUtf8(name)).ok) << name;
}

TEST(OnlineSettings, ReadsTheFileAndNarrowsItToTheOwner)
{
    QTemporaryDir dir;
    // With no file present, loading yields empty values and both plain flags false.
    const QString path = OnlineSettingsPath(dir.path());
    EXPECT_EQ(path, dir.path() + QStringLiteral("/online.cfg"));
    EXPECT_TRUE(LoadOnlineSettings(path).memberInfoPage.isEmpty());
    EXPECT_FALSE(LoadOnlineSettings(path).ftpPlain);
    EXPECT_FALSE(LoadOnlineSettings(path).dbPlain);

    // Three INI sections. The password keeps its inner blank, both "true" and "TRUE" turn plain
    // on, and a port of 99999 is out of range.
    WriteFile(path, "[member]\ninfo_page=http://127.0.0.1:8080/info.html\n"
                    "[database]\nhost=/tmp/pg\nport=6543\nname=scores\nuser=u\npassword=p w\nplain=true\n"
                    "ca_file=/d.pem\n"
                    "[ftp]\nhost=127.0.0.1\nport=99999\nuser=f\npassword=s\nplain=TRUE\nca_file=/c.pem\n");
    // The file starts out readable by group and others; loading it must narrow it to the owner's
    // read and write.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    const OnlineSettings s = LoadOnlineSettings(path);
    // The User bits are masked out because Qt reports them for whoever runs the test, not as
    // stored bits.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(s.memberInfoPage, QUrl(QStringLiteral("http://127.0.0.1:8080/info.html")));
    EXPECT_EQ(s.dbHost, QStringLiteral("/tmp/pg"));
    EXPECT_EQ(s.dbPort, 6543);
    EXPECT_EQ(s.dbName, QStringLiteral("scores"));
    EXPECT_EQ(s.dbPassword, QStringLiteral("p w"));
    EXPECT_TRUE(s.dbPlain);
    EXPECT_EQ(s.dbCaFile, QStringLiteral("/d.pem"));
    EXPECT_EQ(s.ftpPort, 21); // out of range: the default
    EXPECT_TRUE(s.ftpPlain);
    EXPECT_EQ(s.ftpCaFile, QStringLiteral("/c.pem"));
}

TEST(UploadLeftovers, TheNoteKeepsEachNameWholeSkipsDamagedLinesAndAddsPerMember)
{
    QTemporaryDir dir;
    // The note lives beside the other files; a missing note reads as empty.
    const QString path = UploadLeftoversPath(dir.path());
    EXPECT_EQ(path, dir.path() + QStringLiteral("/upload-leftovers.txt"));
    EXPECT_TRUE(ReadUploadLeftovers(path).empty());

    const QString score = QString::fromLatin1(kScoreFolder);
    // Each entry is server key, member, folder and name. Tabs, newlines and '%' inside fields must
    // survive a write and read unchanged.
    const std::vector<UploadLeftover> kept{
        {QStringLiteral("f@127.0.0.1:21"), QStringLiteral("abc"), score, QStringLiteral("찬송 50%.tavr")},
        {QStringLiteral("f@127.0.0.1:21"), QStringLiteral("a\tb"), QString::fromLatin1(kMp3Folder),
         QStringLiteral("x\ny\tz.mp3")},
    };
    ASSERT_TRUE(WriteUploadLeftovers(path, kept));
    EXPECT_EQ(ReadUploadLeftovers(path), kept);

    // Damaged lines and folders no upload uses are passed over, not deleted.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Lines without enough fields, a blank line, a folder that decodes to "../../", and an
        // entry with no member are all skipped on reading. The lines stay in the file.
        f.write("half a line\n\ns\tabc\t" + QByteArray("../../").toPercentEncoding() + "\tx.tavr\ns\t\t" +
                score.toUtf8().toPercentEncoding() + "\tno-member.tavr\n");
    }
    EXPECT_EQ(ReadUploadLeftovers(path), kept);

    // A member's note adds to the others' and names each file once.
    FtpEndpoint server;
    server.host = QStringLiteral("127.0.0.1");
    server.user = QStringLiteral("f");
    // The server key is built as user@host:port with port 21 when unset, which matches the kept
    // entries. The first field of each noted item is left empty.
    MemberLeftovers def(path, server, QStringLiteral("def"));
    ASSERT_TRUE(def.Note({{QString(), score, QStringLiteral("a.tavr")}}));
    // Noting the same file twice stores it once, and the other members' entries are kept.
    ASSERT_TRUE(def.Note({{QString(), score, QStringLiteral("a.tavr")}}));
    std::vector<UploadLeftover> expected = kept;
    expected.push_back(
        {QStringLiteral("f@127.0.0.1:21"), QStringLiteral("def"), score, QStringLiteral("a.tavr")});
    EXPECT_EQ(ReadUploadLeftovers(path), expected);

    // Without a note there is nowhere to keep them, and that is said.
    QString why;
    // Without a path, Note fails and fills in the reason.
    EXPECT_FALSE(MemberLeftovers(QString(), server, QStringLiteral("def"))
                     .Note({{QString(), score, QStringLiteral("a.tavr")}}, &why));
    EXPECT_FALSE(why.isEmpty());
}

// Something else in the place of the login program's own files (the member
// file, the online settings, the upload-leftovers note): a FIFO held the
// program for good, a folder, a socket or a device was read or written as a
// file. Each is now taken for no file and left as it is; a write that could
// not go there says why, and the message log beside it says which.
TEST(OwnFiles, SomethingElseInPlaceOfTheLoginProgramsFilesIsTakenForNone)
{
    QTemporaryDir dir;
    FtpEndpoint server;
    server.host = QStringLiteral("127.0.0.1");
    const QString score = QString::fromLatin1(kScoreFolder);
    // A reader's use returns nullopt; a writer's returns the reason its write failed, which is
    // checked below.
    const struct
    {
        QString path;
        std::function<std::optional<QString>()> use; // why a write did not go there, for a writer
    } files[] = {
        {dir.filePath(QStringLiteral("member.cfg")),
         [&] {
             QString why;
             EXPECT_FALSE(
                 WriteMemberFile(dir.filePath(QStringLiteral("member.cfg")), QStringLiteral("abc"), &why));
             return std::optional<QString>(why);
         }},
        {OnlineSettingsPath(dir.path()),
         [&] {
             EXPECT_TRUE(LoadOnlineSettings(OnlineSettingsPath(dir.path())).dbHost.isEmpty());
             return std::nullopt;
         }},
        {UploadLeftoversPath(dir.path()),
         [&] {
             EXPECT_TRUE(ReadUploadLeftovers(UploadLeftoversPath(dir.path())).empty());
             QString why;
             EXPECT_FALSE(MemberLeftovers(UploadLeftoversPath(dir.path()), server, QStringLiteral("abc"))
                              .Note({{QString(), score, QStringLiteral("a.tavr")}}, &why));
             return std::optional<QString>(why);
         }},
    };
    for (const auto &file : files) {
        // Kinds that cannot be made in this environment are skipped.
        for (const tavrino::test::NotAFileKind kind : tavrino::test::kNotAFileKinds) {
            const QString what = QString::fromUtf8(tavrino::test::NotAFileName(kind));
            SCOPED_TRACE(file.path.toStdString() + " as " + what.toStdString());
            const tavrino::test::NotAFile thing(file.path.toStdString(), kind);
            if (!thing.Made())
                continue;
            const auto type = thing.Type();
            const std::optional<QString> why = file.use();
            // The failure message says the code waited on the thing; the type check below requires
            // that the thing be left in place.
            EXPECT_FALSE(thing.Released()) << "it waited on it";
            EXPECT_EQ(thing.Type(), type);
            if (why) {
                // The reason must contain the message with the kind's name in parentheses.
                EXPECT_TRUE(why->contains(QStringLiteral("일반 파일이 아니라(") + what + u')'))
                    << why->toStdString();
            }
            QString said;
            // Each message log in the folder is read and then removed, so every case sees only its
            // own lines. The text must name the path, followed by the same message.
            for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("*Tavrino 메시지.txt")})) {
                QFile log(dir.filePath(name));
                if (log.open(QIODevice::ReadOnly))
                    said += QString::fromUtf8(log.readAll());
                log.remove();
            }
            EXPECT_TRUE(said.contains(file.path + QStringLiteral(": 일반 파일이 아니라(") + what + u')'))
                << said.toStdString();
        }
    }
}
