#pragma once

#include <QString>

namespace tavrino::online {

// Process-wide login values that only the online windows use.
struct OnlineSession
{
    // The user id of the last login; empty until a login.
    QString LoginUserId;
    // The web server the start-up's server text named. Uploads go here (or
    // to the configured FTP host), never to an address a web page reports.
    QString StartupWebServer;
    // The server text came over https from a server whose certificate was
    // verified. Only then may a host left empty in the settings be taken
    // from it: a text over plain http may have been rewritten on the way.
    bool ServerTextVerified = false;
};

inline OnlineSession &TheOnlineSession()
{
    static OnlineSession session;
    return session;
}

} // namespace tavrino::online
