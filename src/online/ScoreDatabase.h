#pragma once

#include <QString>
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

// Inserts record into the score table as one statement with bound values.
bool InsertScoreRecord(const ScoreRecord &record, QString *error);

// Whether a row of the score table names the file name of the upload folder
// folder (online/ScoreUploadFiles.h) in that folder's column ("파일명",
// "미디파일명" or "MP3파일명"), asked on the open connection with the name
// bound. Names are compared without regard to case. nullopt, with the reason
// in *error, when the database could not be asked or the folder is none of
// the three.
std::optional<bool> ScoreFileRegistered(const QString &folder, const QString &name, QString *error = nullptr);

} // namespace tavrino::online
