#pragma once

// What the editor and its login program say to each other. The login window
// and the score registration window it opens run in a program of their own
// (tavrino-login), so that the editor never loads the browser engine, the
// database driver or the transfer library. Each message is one line: a kind
// and key=value fields, tab-separated, each value percent-encoded, so that no
// text from a web page can end a line or add a field. Nothing secret is sent:
// the accounts stay in the settings file, which the login program reads.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace tavrino::online {

// Editor to login program: show the login window and open the member site.
struct LoginShowRequest
{
    // The settings file with the member site and the accounts.
    QString settingsFile;
    // The member file a login rewrites (its third line becomes the user id).
    QString memberFile;
    // The start-up's server check and what the server text named; the web
    // server as it is now (a login replaces it).
    bool serverHelloOk = false;
    bool dbServerOk = false;
    QString dbServerAddress;
    QString webServerAddress;
    QString startupWebServer;
    // The server text came over verified https (see OnlineSession).
    bool serverTextVerified = false;
    // The main window's frame, which the login window is centred over (empty:
    // none).
    QRect ownerFrame;

    bool operator==(const LoginShowRequest &) const = default;
};

// Login program to editor: a member logged in. The editor takes the user id
// as its login and member name and the address as the web server's.
struct LoginReport
{
    QString userId;
    QString accessAddress;

    bool operator==(const LoginReport &) const = default;
};

// The longest line either side takes. A show request or a login report is a
// few hundred bytes; a longer line means the other side is broken.
inline constexpr qsizetype kMaxLineBytes = 64 * 1024;

QByteArray EncodeShowRequest(const LoginShowRequest &request);
// nullopt for a line that is no show request: the reader skips it.
std::optional<LoginShowRequest> DecodeShowRequest(const QByteArray &line);

QByteArray EncodeLoginReport(const LoginReport &login);
// nullopt for a line that is no login (blank, unknown, malformed, no user id).
std::optional<LoginReport> DecodeLoginReport(const QByteArray &line);

// Login program to editor: it cannot show the login window and ends; reason
// says why, for the editor's message.
QByteArray EncodeProgramFailure(const QString &reason);
// nullopt for a line that is no failure report.
std::optional<QString> DecodeProgramFailure(const QByteArray &line);

// Takes the complete lines (without their line feed) off the front of
// buffer, leaving a partial last line for the next read.
QList<QByteArray> TakeLines(QByteArray &buffer);

} // namespace tavrino::online
