#pragma once

#include "online/FtpTransfer.h"

#include <QString>
#include <vector>

namespace tavrino::online {

// Files a failed registration stored on the FTP server and could not delete
// (the server went away before the clean-up): each one blocks its name for
// every later registration. The login program keeps them in a note in the
// program folder, across restarts, with the member who registered and the
// server account, so that the member's next registration deletes them first.
// Only files of this note are ever deleted that way, and only while they are
// still leftovers: any other file of the name still refuses the registration.
struct UploadLeftover
{
    QString server; // the FTP account and server, "user@host:port"
    QString member; // the writer id of the failed registration
    QString folder; // one of the three upload folders
    QString name;

    bool operator==(const UploadLeftover &) const = default;
};

// The note in the program folder.
QString UploadLeftoversPath(const QString &programFolder);

// The note's entries; a missing note gives none, and a damaged line or one
// naming a folder the uploads do not use is skipped.
std::vector<UploadLeftover> ReadUploadLeftovers(const QString &path);

// Replaces the note whole (an empty list leaves an empty note); false on
// failure with the reason in *error, the old note kept.
bool WriteUploadLeftovers(const QString &path, const std::vector<UploadLeftover> &leftovers,
                          QString *error = nullptr);

// One member's leftovers on one server account, as a registration meets them.
class MemberLeftovers
{
public:
    // An empty notePath keeps no note.
    MemberLeftovers(QString notePath, FtpEndpoint server, QString member);

    // Finds which of the member's noted files are still leftovers, asking
    // the database on its open connection (so on the thread that opened it).
    // A leftover never has a row in the score table: a file a row names was
    // cleared meanwhile and its name registered anew, by whoever. It is kept
    // on the server and leaves the note. When the database cannot be asked,
    // nothing is found and the note stays as it is.
    void FindStillLeft();

    // Deletes from the server the files the last FindStillLeft found (on any
    // thread); a file still there afterwards (the server could not be
    // reached) stays in the note.
    void Remove();
    // The same for files this member's registration noted itself (Note),
    // which the database need not be asked about: no row names them.
    void Remove(const std::vector<FtpItem> &noted);

    // Adds files this member's failed registration left on the server to the
    // note. False when the note could not be written, with the reason in
    // *error.
    bool Note(const std::vector<FtpItem> &left, QString *error = nullptr);

private:
    bool Mine(const UploadLeftover &entry) const;

    QString notePath_;
    FtpEndpoint server_;
    QString serverId_;
    QString member_;
    std::vector<FtpItem> stillLeft_;
};

} // namespace tavrino::online
