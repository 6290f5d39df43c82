#include "online/ScoreDatabase.h"

#include "online/ScoreUploadFiles.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryFile>
#include <QVariant>
#include <algorithm>
#include <iterator>
#include <optional>

namespace tavrino::online {

namespace {

const QString kConnectionName = QStringLiteral("tavrino-online");

// Table and column names are fixed here; values only ever travel as bound
// parameters.
const QString kInsert = QStringLiteral(
    R"(INSERT INTO "악보테이블" ("작성자아이디", "타이틀", "서브타이틀", "작곡가코드", "작곡자", "설명", )"
    R"("입력일자", "입력시간", "접속IP", "파일명", "다운로드횟수", "악보분류작업", "미디파일명", )"
    R"("MP3파일명", "WSF파일명") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");

// Whether a row names a file, one statement per upload folder's column. The
// server may not tell names apart by case, and then a row naming the file in
// other letters is the very file a delete would reach.
struct FileColumnQuery
{
    const char *folder;
    QString select;
};

const FileColumnQuery kFileQueries[] = {
    {kScoreFolder, QStringLiteral(R"(SELECT 1 FROM "악보테이블" WHERE lower("파일명") = lower(?) LIMIT 1)")},
    {kMidiFolder,
     QStringLiteral(R"(SELECT 1 FROM "악보테이블" WHERE lower("미디파일명") = lower(?) LIMIT 1)")},
    {kMp3Folder, QStringLiteral(R"(SELECT 1 FROM "악보테이블" WHERE lower("MP3파일명") = lower(?) LIMIT 1)")},
};

QString Message(const QSqlError &e)
{
    const QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("알 수 없는 데이터베이스 오류") : text;
}

// What the open connection was opened with.
std::optional<DbEndpoint> &OpenEndpoint()
{
    static std::optional<DbEndpoint> endpoint;
    return endpoint;
}

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A value of the driver's option text, quoted as libpq reads it. The driver
// turns every ";" of that text into a blank, so a value holding one cannot
// be passed unchanged.
std::optional<QString> OptionValue(QString value)
{
    if (value.contains(u';'))
        return std::nullopt;
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

// The authorities the server's certificate may come from, the system's and
// caFile's, written to file: libpq takes them as one file, and names no
// system store of its own before version 16.
bool WriteTrustedRoots(const QString &caFile, QTemporaryFile &file, QString *error)
{
    QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> own =
            QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
        if (own.isEmpty())
            return Fail(error,
                        QStringLiteral("데이터베이스 인증서 파일(ca_file)에서 인증서를 읽을 수 없습니다: ") +
                            caFile);
        roots += own;
    }
    if (roots.isEmpty())
        return Fail(error, QStringLiteral("데이터베이스 서버를 확인할 인증서가 없습니다"));
    if (!file.open())
        return Fail(error, QStringLiteral("인증서 목록을 만들 수 없습니다: ") + file.errorString());
    for (const QSslCertificate &c : roots)
        file.write(c.toPem());
    if (!file.flush())
        return Fail(error, QStringLiteral("인증서 목록을 만들 수 없습니다: ") + file.errorString());
    return true;
}

// The statement prepared on the open connection; nullopt, with the reason in
// *error, when there is none or it refuses the statement.
std::optional<QSqlQuery> Prepared(const QString &statement, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
    if (!db.isOpen()) {
        Fail(error, QStringLiteral("데이터베이스에 연결되어 있지 않습니다"));
        return std::nullopt;
    }
    QSqlQuery q(db);
    if (!q.prepare(statement)) {
        Fail(error, Message(q.lastError()));
        return std::nullopt;
    }
    return q;
}

} // namespace

bool IsSocketFolder(const QString &host)
{
    return host.startsWith(u'/');
}

bool OpenDbConnection(const DbEndpoint &endpoint, QString *error)
{
    if (QSqlDatabase::contains(kConnectionName)) {
        if (QSqlDatabase::database(kConnectionName, false).isOpen() && OpenEndpoint() == endpoint)
            return true;
        CloseDbConnection();
    }
    // A local socket needs no TLS; over the network the server must show a
    // trusted certificate for its host name before the password is sent.
    QString options = QStringLiteral("connect_timeout=10");
    QTemporaryFile roots;
    if (endpoint.plain) {
        options += QStringLiteral(";sslmode=disable");
    } else if (!IsSocketFolder(endpoint.host)) {
        if (!WriteTrustedRoots(endpoint.caFile, roots, error))
            return false;
        const std::optional<QString> rootsValue = OptionValue(roots.fileName());
        if (!rootsValue)
            return Fail(error, QStringLiteral("인증서 목록의 경로를 쓸 수 없습니다: ") + roots.fileName());
        options += QStringLiteral(";sslmode=verify-full;sslrootcert=") + *rootsValue;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kConnectionName);
        if (!db.isValid()) {
            if (error)
                *error = QStringLiteral("PostgreSQL 드라이버를 찾을 수 없습니다");
        } else {
            db.setHostName(endpoint.host);
            db.setPort(endpoint.port);
            db.setDatabaseName(endpoint.name);
            db.setUserName(endpoint.user);
            db.setPassword(endpoint.password);
            db.setConnectOptions(options);
            if (db.open()) {
                OpenEndpoint() = endpoint;
                return true;
            }
            if (error)
                *error = Message(db.lastError());
        }
    }
    QSqlDatabase::removeDatabase(kConnectionName);
    return false;
}

void CloseDbConnection()
{
    OpenEndpoint().reset();
    if (!QSqlDatabase::contains(kConnectionName))
        return;
    QSqlDatabase::database(kConnectionName, false).close();
    QSqlDatabase::removeDatabase(kConnectionName);
}

bool InsertScoreRecord(const ScoreRecord &r, QString *error)
{
    std::optional<QSqlQuery> query = Prepared(kInsert, error);
    if (!query)
        return false;
    QSqlQuery &q = *query;
    const QString empty = QStringLiteral("");
    for (const QVariant &v :
         {QVariant(r.writerId), QVariant(r.title), QVariant(empty), QVariant(empty), QVariant(r.composer),
          QVariant(empty), QVariant(r.inputDate), QVariant(r.inputTime), QVariant(r.accessAddress),
          QVariant(r.fileName), QVariant(0), QVariant(0), QVariant(r.midiFileName), QVariant(r.mp3FileName),
          QVariant(empty)})
        q.addBindValue(v);
    if (!q.exec())
        return Fail(error, Message(q.lastError()));
    return true;
}

std::optional<bool> ScoreFileRegistered(const QString &folder, const QString &name, QString *error)
{
    const auto column =
        std::find_if(std::begin(kFileQueries), std::end(kFileQueries),
                     [&](const FileColumnQuery &c) { return folder == QLatin1String(c.folder); });
    if (column == std::end(kFileQueries)) {
        Fail(error, QStringLiteral("업로드 폴더가 아닙니다: ") + folder);
        return std::nullopt;
    }
    std::optional<QSqlQuery> query = Prepared(column->select, error);
    if (!query)
        return std::nullopt;
    query->addBindValue(name);
    if (!query->exec()) {
        Fail(error, Message(query->lastError()));
        return std::nullopt;
    }
    return query->next();
}

} // namespace tavrino::online
