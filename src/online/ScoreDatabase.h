#pragma once

#include <QString>

namespace tavrino::online {

struct DbEndpoint
{
    QString host; // a host name, or the folder of a local server's socket
    int port = 5432;
    QString name;
    QString user;
    QString password;
};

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

// Opens the process-wide database connection unless it is open already.
// On failure returns false and puts the driver's message (no password) into error.
bool OpenDbConnection(const DbEndpoint &endpoint, QString *error);

// Closes the process-wide connection; a connection never opened is fine.
void CloseDbConnection();

// Inserts record into the score table as one statement with bound values.
bool InsertScoreRecord(const ScoreRecord &record, QString *error);

} // namespace tavrino::online
