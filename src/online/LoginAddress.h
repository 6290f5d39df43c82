#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace tavrino::online {

// What the member site tells us after a successful login, carried in the
// address of the page it leads to.
struct LoginResult
{
    QString userId;
    QString accessAddress;
};

// Reads a login result from an address the way the member site writes it:
// control characters and "&" count as blanks; the user id runs from
// "userid=" to the next blank, and "accessip=" is looked for only after that
// blank, its value again ending at a blank. A missing key, a missing closing
// blank or an empty user id means the address is no login result.
std::optional<LoginResult> ParseLoginAddress(const QString &address);

// True when reached is a page of the member site: same scheme, host and port
// as the configured site address. Anything else (a typed address, a page of
// another host) may carry "userid=" but is never taken as a login.
bool IsMemberSitePage(const QUrl &reached, const QUrl &memberSite);

} // namespace tavrino::online
