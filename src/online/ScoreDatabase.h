#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <optional>

namespace tavrino::online {

// One database server and account. A host beginning with "/" is the folder
// of a local server's socket. Over the network the connection is TLS,
// refused without it unless plain is set (then no TLS at all, as for FTP);
// the server's certificate must come from the system's authorities or
// caFile, and must name host.
struct DbEndpoint
{
    QString host;
    int port = 5432;
    QString name;
    QString user;
    QString password;
    bool plain = false;
    QString caFile;

    bool operator==(const DbEndpoint &) const = default;
};

// Whether host names the folder of a local server's socket.
bool IsSocketFolder(const QString &host);

// One registered score: a row of the server's score table.
struct ScoreRecord
{
    QString writerId;
    QString title;
    QString composer;
    QString inputDate;
    QString inputTime;
    QString accessAddress;
    QString fileName;
    QString midiFileName;
    QString mp3FileName;
};

// Opens the process-wide database connection unless it is open already to
// the same endpoint; one open to another server or account (the settings were
// read again since) is closed first. On failure returns false and puts the
// reason (the driver's message, no password) into error; a ca_file that holds
// no certificate is refused before anything is sent.
bool OpenDbConnection(const DbEndpoint &endpoint, QString *error);

// Closes the process-wide connection; a connection never opened is fine.
void CloseDbConnection();

// How long an insert may take, from its start to the server's confirmation.
constexpr int kInsertLimitMs = 10000;

enum class InsertOutcome {
    Inserted,
    // Not inserted: the server refused it, or it was given up or cancelled
    // before the server was asked to commit it.
    Refused,
    // The server did not confirm the commit in time: the row may be there.
    Unknown,
};

struct InsertResult
{
    InsertOutcome outcome = InsertOutcome::Refused;
    bool cancelled = false;
    QString error; // why, when not inserted; holds no password
};

// Inserts record into the score table as one statement with bound values,
// in a transaction of its own on the open connection. It is given limitMs in
// all: the server ends the statement then (a lock held by another session
// included), and so does the wait for any of the server's answers. *cancel
// (when given) gives up before the commit is sent. runAside (when given) is
// handed the wait and must run it on another thread and return once it
// ended, so that the caller's window answers meanwhile; the connection is
// lent to that thread alone. A connection left in doubt is closed; the next
// OpenDbConnection opens it anew.
InsertResult InsertScoreRecord(const ScoreRecord &record, int limitMs = kInsertLimitMs,
                               const std::atomic<bool> *cancel = nullptr,
                               const std::function<void(const std::function<void()> &)> &runAside = {});

// Whether a row of the score table names the file name of the upload folder
// folder (online/ScoreUploadFiles.h) in that folder's column ("파일명",
// "미디파일명" or "MP3파일명"), asked on the open connection with the name
// bound. Names are compared without regard to case. nullopt, with the reason
// in *error, when the database could not be asked or the folder is none of
// the three.
std::optional<bool> ScoreFileRegistered(const QString &folder, const QString &name, QString *error = nullptr);

} // namespace tavrino::online
