#pragma once

#include <QString>
#include <QUrl>

namespace tavrino::online {

// The member site, database and upload accounts. They hold passwords, so they
// live in a file of their own (never in member.cfg), readable only by the
// user, and are never written to a log or shown.
struct OnlineSettings
{
    // [member] info_page: the member site's information page, opened first
    // and by the login button; logins are accepted only from this site.
    QUrl memberInfoPage;

    // [database]: empty host means the database server named at start-up,
    // when its server text came over verified https. A host beginning with
    // "/" is the folder of a local server's socket. Over the network TLS is
    // required unless plain=true, with the certificate and host name checked.
    QString dbHost;
    int dbPort = 5432;
    QString dbName;
    QString dbUser;
    QString dbPassword;
    bool dbPlain = false;
    // A certificate file trusted besides the system's, e.g. the server's own.
    QString dbCaFile;

    // [ftp]: empty host means the web server named at start-up, when its
    // server text came over verified https (never the address a login page
    // reports). TLS is required unless plain=true.
    QString ftpHost;
    int ftpPort = 21;
    QString ftpUser;
    QString ftpPassword;
    bool ftpPlain = false;
    // A certificate file trusted besides the system's, e.g. the server's own.
    QString ftpCaFile;
};

// The file name in the program folder, which may end in "/" or not.
QString FileInProgramFolder(const QString &programFolder, const QString &name);

// The settings file beside the member file.
QString OnlineSettingsPath(const QString &programFolder);

// Reads the file; a missing file gives the defaults. A file that others may
// read is first narrowed to the owner (mode 0600).
OnlineSettings LoadOnlineSettings(const QString &path);

} // namespace tavrino::online
