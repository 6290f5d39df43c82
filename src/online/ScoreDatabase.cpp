#include "online/ScoreDatabase.h"

#include "online/ConnectionWords.h"
#include "online/ScoreUploadFiles.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryFile>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <vector>

namespace tavrino::online {

namespace {

const QString kConnectionName = QStringLiteral("tavrino-online");

// Table and column names are fixed here; values only ever travel as bound
// parameters.
const char kInsert[] =
    R"(INSERT INTO "악보테이블" ("작성자아이디", "타이틀", "서브타이틀", "작곡가코드", "작곡자", "설명", )"
    R"("입력일자", "입력시간", "접속IP", "파일명", "다운로드횟수", "악보분류작업", "미디파일명", )"
    R"("MP3파일명", "WSF파일명") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15))";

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

// How long the server has to answer a connection, in seconds.
constexpr int kConnectTimeoutSeconds = 10;

// What a database failure means to the user, from its SQLSTATE (the code
// itself where it has words of its own, else its class, the first two
// characters); no code: the server never answered.
QString FailureWords(const QString &state, bool connecting)
{
    if (state.isEmpty())
        return connecting ? QStringLiteral("서버에 연결할 수 없습니다")
                          : QStringLiteral("서버에서 답을 받지 못했습니다");
    static const std::pair<const char *, const char *> words[] = {
        {"3D000", "설정한 데이터베이스가 서버에 없습니다"},
        {"53300", "서버에 접속한 사용자가 너무 많습니다"},
        {"42501", "계정에 이 일을 할 권한이 없습니다"},
        {"28", "서버가 계정이나 비밀번호를 받아들이지 않았습니다"},
        {"08", "서버와의 연결이 끊겼습니다"},
        {"53", "서버의 자원이 부족합니다"},
        {"57", "서버가 멈추는 중이거나 아직 준비되지 않았습니다"},
        {"42", "서버의 악보 테이블이 이 프로그램과 맞지 않습니다"},
        {"23", "서버가 이 자료를 받아들이지 않았습니다"},
        {"22", "입력한 값이 서버의 악보 테이블에 맞지 않습니다"},
        {"40", "서버가 이번 요청을 끝내지 못했습니다. 다시 시도해 주시기 바랍니다"},
    };
    for (const auto &[code, text] : words)
        if (state.startsWith(QLatin1String(code)))
            return QString::fromUtf8(text);
    return QStringLiteral("서버가 요청을 처리하지 못했습니다");
}

// A failed step in words: the step, why, then the driver's own words.
QString FailureText(const QString &step, const QString &why, const QSqlError &e)
{
    const QString detail = e.text().trimmed();
    return step + QStringLiteral(": ") + why +
           (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')');
}

// A statement the server refused: by the SQLSTATE the driver keeps.
QString Message(const QSqlError &e)
{
    return FailureText(QStringLiteral("데이터베이스에 요청하지 못했습니다"),
                       FailureWords(e.nativeErrorCode(), false), e);
}

// A value of a connection string, quoted as libpq reads it.
QString Quoted(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

// The SQLSTATE with which the server refused a connection. The driver keeps
// only the text of a refusal, so the connection is tried once more through
// libpq, whose verbose messages carry the code; empty when the server gave
// none (it could not be reached, or no secure connection came about).
QString RefusalState(const QString &connection)
{
    PGconn *c = PQconnectStart(connection.toUtf8().constData());
    if (!c)
        return {};
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    QElapsedTimer clock;
    clock.start();
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (PQstatus(c) != CONNECTION_BAD && state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        const qint64 left = kConnectTimeoutSeconds * 1000 - clock.elapsed();
        pollfd wait{PQsocket(c), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (left <= 0 || ::poll(&wait, 1, int(left)) <= 0)
            break;
        state = PQconnectPoll(c);
    }
    const QString text = QString::fromUtf8(PQerrorMessage(c));
    PQfinish(c);
    // "FATAL:  28P01: password authentication failed ...", the severity in
    // the server's language.
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
    const QRegularExpressionMatch m = code.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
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
std::optional<QString> OptionValue(const QString &value)
{
    if (value.contains(u';'))
        return std::nullopt;
    return Quoted(value);
}

// The authorities the server's certificate may come from, the system's and
// caFile's, written to file: libpq takes them as one file, and names no
// system store of its own before version 16.
QList<QSslCertificate> TrustedRoots(const QString &caFile)
{
    QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
    if (!caFile.isEmpty())
        roots += QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    return roots;
}

bool WriteTrustedRoots(const QString &caFile, QTemporaryFile &file, QString *error)
{
    if (!caFile.isEmpty() &&
        QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString).isEmpty())
        return Fail(error,
                    QStringLiteral("데이터베이스 인증서 파일(ca_file)에서 인증서를 읽을 수 없습니다: ") +
                        caFile);
    const QList<QSslCertificate> roots = TrustedRoots(caFile);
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

// Whether the server answers a secure connection with a certificate that
// does not check: no trusted root vouches for it, or it names another host.
// Asked when a connection failed without a word from the server, because
// libpq words this case in the user's language only.
bool CertificateRefused(const DbEndpoint &endpoint)
{
    QSslSocket socket;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(TrustedRoots(endpoint.caFile));
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket.setSslConfiguration(config);
    socket.setPeerVerifyName(endpoint.host);
    const int ms = kConnectTimeoutSeconds * 1000;
    socket.connectToHost(endpoint.host, quint16(endpoint.port));
    if (!socket.waitForConnected(ms))
        return false;
    // The server's request for TLS (length 8, code 80877103), answered "S".
    static const char request[] = {0, 0, 0, 8, 4, char(0xd2), 0x16, 0x2f};
    socket.write(request, sizeof request);
    char answer = 0;
    if (!socket.waitForBytesWritten(ms) || !socket.waitForReadyRead(ms) || socket.read(&answer, 1) != 1 ||
        answer != 'S')
        return false;
    socket.startClientEncryption();
    return !socket.waitForEncrypted(ms) && !socket.sslHandshakeErrors().isEmpty();
}

// The open connection's own handle, which the bounded insert speaks through.
PGconn *OpenHandle()
{
    QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver names the type by its struct, or the library's typedef.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// Statements on a connection in non-blocking mode, each waited for no later
// than one deadline, and given up at a cancel where allowed.
class BoundedStatements
{
public:
    using Clock = std::chrono::steady_clock;
    enum class End { Answered, TimedOut, Cancelled, Broken };

    BoundedStatements(PGconn *pg, Clock::time_point deadline, const std::atomic<bool> *cancel)
        : pg_(pg), deadline_(deadline), cancel_(cancel)
    {
    }
    BoundedStatements(const BoundedStatements &) = delete;
    BoundedStatements &operator=(const BoundedStatements &) = delete;
    ~BoundedStatements() { PQclear(result_); }

    // Sends statement with values bound (a null one as NULL) and waits for
    // its result, kept for Succeeded and Failure.
    End Run(const char *statement, const std::vector<QString> &values, bool mayCancel)
    {
        PQclear(result_);
        result_ = nullptr;
        std::vector<QByteArray> bytes;
        std::vector<const char *> pointers;
        bytes.reserve(values.size());
        for (const QString &v : values) {
            bytes.push_back(v.toUtf8());
            pointers.push_back(v.isNull() ? nullptr : bytes.back().constData());
        }
        if (!PQsendQueryParams(pg_, statement, int(values.size()), nullptr, pointers.data(), nullptr, nullptr,
                               0))
            return End::Broken;
        for (;;) {
            const int unsent = PQflush(pg_);
            if (unsent < 0)
                return End::Broken;
            if (unsent == 0 && !PQisBusy(pg_)) {
                PGresult *r = PQgetResult(pg_);
                if (!r)
                    return result_ ? End::Answered : End::Broken;
                if (!result_)
                    result_ = r;
                else
                    PQclear(r);
                continue;
            }
            if (const End waited = Wait(unsent ? POLLIN | POLLOUT : POLLIN, mayCancel);
                waited != End::Answered)
                return waited;
            if (!PQconsumeInput(pg_))
                return End::Broken;
        }
    }
    bool Succeeded(ExecStatusType wanted) const { return result_ && PQresultStatus(result_) == wanted; }
    // Why the last statement failed, in the words of the other failures.
    QString Failure(End end, int limitMs) const
    {
        const QString late =
            QStringLiteral("서버가 %1초 안에 등록을 끝내지 못했습니다").arg((limitMs + 999) / 1000);
        if (end == End::TimedOut)
            return QStringLiteral("데이터베이스에 요청하지 못했습니다: ") + late;
        const QString state =
            result_ ? QString::fromLatin1(PQresultErrorField(result_, PG_DIAG_SQLSTATE)) : QString();
        QString detail = QString::fromUtf8(result_ ? PQresultErrorField(result_, PG_DIAG_MESSAGE_PRIMARY)
                                                   : PQerrorMessage(pg_))
                             .trimmed();
        // The server's own limit, or a lock it gave up waiting for.
        const QString why =
            state == QLatin1String("57014") || state == QLatin1String("55P03")
                ? late
                : FailureWords(end == End::Broken && !result_ ? QStringLiteral("08") : state, false);
        return QStringLiteral("데이터베이스에 요청하지 못했습니다: ") + why +
               (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')');
    }
    // Whether the last statement was confirmed with this command tag.
    bool Tagged(const char *tag) const { return result_ && qstrcmp(PQcmdStatus(result_), tag) == 0; }

private:
    // Until the connection's socket is ready for events; the cancel is
    // looked at every tenth of a second.
    End Wait(short events, bool mayCancel)
    {
        for (;;) {
            if (mayCancel && cancel_ && cancel_->load())
                return End::Cancelled;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
            if (left <= 0)
                return End::TimedOut;
            pollfd p{PQsocket(pg_), events, 0};
            const int ready = ::poll(&p, 1, int(std::min<std::int64_t>(left, 100)));
            if (ready > 0)
                return End::Answered;
            if (ready < 0 && errno != EINTR)
                return End::Broken;
        }
    }

    PGconn *pg_;
    Clock::time_point deadline_;
    const std::atomic<bool> *cancel_;
    PGresult *result_ = nullptr;
};

// The insert in a transaction of its own: it begins, the server is given
// the limit for its statements, the row goes in, and only then the commit
// is sent. Whatever ends it before the commit was sent leaves no row; only
// a commit the server does not confirm in time leaves the outcome unknown.
InsertResult BoundedInsert(PGconn *pg, const ScoreRecord &r, int limitMs, const std::atomic<bool> *cancel)
{
    using End = BoundedStatements::End;
    const int limit = std::max(limitMs, 1);
    BoundedStatements sql(pg, BoundedStatements::Clock::now() + std::chrono::milliseconds(limit), cancel);
    if (PQsetnonblocking(pg, 1) != 0)
        return {InsertOutcome::Refused, false, sql.Failure(End::Broken, limit)};
    const QString empty = QStringLiteral("");
    const QString zero = QStringLiteral("0");
    struct Step
    {
        const char *statement;
        std::vector<QString> values;
        ExecStatusType wanted;
    };
    const Step steps[] = {
        {"BEGIN", {}, PGRES_COMMAND_OK},
        {"SELECT set_config('statement_timeout', $1, true)", {QString::number(limit)}, PGRES_TUPLES_OK},
        {kInsert,
         {r.writerId, r.title, empty, empty, r.composer, empty, r.inputDate, r.inputTime, r.accessAddress,
          r.fileName, zero, zero, r.midiFileName, r.mp3FileName, empty},
         PGRES_COMMAND_OK},
    };
    for (const Step &step : steps) {
        const End end = sql.Run(step.statement, step.values, true);
        if (end == End::Cancelled)
            return {InsertOutcome::Refused, true, QStringLiteral("등록을 취소했습니다")};
        if (end != End::Answered || !sql.Succeeded(step.wanted))
            return {InsertOutcome::Refused, false, sql.Failure(end, limit)};
    }
    const End committed = sql.Run("COMMIT", {}, false);
    // A transaction the server had aborted answers its commit "ROLLBACK".
    if (committed == End::Answered && sql.Succeeded(PGRES_COMMAND_OK) && sql.Tagged("COMMIT")) {
        PQsetnonblocking(pg, 0);
        return {InsertOutcome::Inserted, false, {}};
    }
    if (committed == End::Answered)
        return {InsertOutcome::Refused, false, sql.Failure(committed, limit)};
    return {InsertOutcome::Unknown, false,
            QStringLiteral("데이터베이스에 요청하지 못했습니다: 서버가 %1초 안에 등록을 확인해 주지 않아 "
                           "등록되었는지 알 수 없습니다")
                .arg((limit + 999) / 1000)};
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
    QString options = QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds);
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
            QElapsedTimer clock;
            clock.start();
            if (db.open()) {
                OpenEndpoint() = endpoint;
                return true;
            }
            if (error) {
                QString why;
                if (clock.elapsed() >= kConnectTimeoutSeconds * 1000) {
                    why = QStringLiteral("서버가 %1초 안에 응답하지 않았습니다").arg(kConnectTimeoutSeconds);
                } else {
                    // As the driver connects: its values, then the options.
                    const QString connection =
                        QStringLiteral("host=%1 dbname=%2 user=%3 password=%4 port=%5 ")
                            .arg(Quoted(endpoint.host), Quoted(endpoint.name), Quoted(endpoint.user),
                                 Quoted(endpoint.password), Quoted(QString::number(endpoint.port))) +
                        QString(options).replace(u';', u' ');
                    const QString state = RefusalState(connection);
                    why = state.isEmpty() && !endpoint.plain && !IsSocketFolder(endpoint.host) &&
                                  CertificateRefused(endpoint)
                              ? CertificateNotVerifiedWords()
                              : FailureWords(state, true);
                }
                *error = FailureText(QStringLiteral("데이터베이스 서버에 접속하지 못했습니다"), why,
                                     db.lastError());
            }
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

InsertResult InsertScoreRecord(const ScoreRecord &record, int limitMs, const std::atomic<bool> *cancel,
                               const std::function<void(const std::function<void()> &)> &runAside)
{
    PGconn *pg = OpenHandle();
    if (!pg)
        return {InsertOutcome::Refused, false, QStringLiteral("데이터베이스에 연결되어 있지 않습니다")};
    InsertResult result;
    const auto insert = [&] { result = BoundedInsert(pg, record, limitMs, cancel); };
    if (runAside)
        runAside(insert);
    else
        insert();
    // A transaction given up, refused or in doubt ends with its connection:
    // the server takes back whatever it had not committed.
    if (result.outcome != InsertOutcome::Inserted)
        CloseDbConnection();
    return result;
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
