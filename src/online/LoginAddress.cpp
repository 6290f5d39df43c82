/*
 * Decides whether an address is a login result of the member site and reads it. ParseLoginAddress
 * turns control characters and "&" into blanks, then calls ValueUpToBlank twice: the first call's
 * end index, the user id's closing blank, is where the search for the second key starts.
 * IsMemberSitePage is separate and compares a reached page with the configured site.
 */
#include "online/LoginAddress.h"

namespace tavrino::online {

namespace {

// The value after key, starting at from, up to the next blank; nullopt when
// the key or the closing blank is missing. end receives the blank's index.
std::optional<QString> ValueUpToBlank(const QString &text, const QString &key, qsizetype from, qsizetype &end)
{
    const qsizetype k = text.indexOf(key, from);
    if (k < 0)
        return std::nullopt;
    const qsizetype start = k + key.size();
    end = text.indexOf(u' ', start);
    if (end < 0)
        return std::nullopt;
    return text.mid(start, end - start).trimmed();
}

} // namespace

std::optional<LoginResult> ParseLoginAddress(const QString &address)
{
    QString text = address;
    for (QChar &c : text)
        if (c.unicode() < 32 || c == u'&')
            c = u' ';
    // Trimming drops trailing blanks, so a trailing "&" is lost. An address ending right after the
    // access value therefore has no closing blank and gives nullopt.
    text = text.trimmed();

    qsizetype end = 0;
    const auto userId = ValueUpToBlank(text, QStringLiteral("userid="), 0, end);
    if (!userId || userId->isEmpty())
        return std::nullopt;
    const auto access = ValueUpToBlank(text, QStringLiteral("accessip="), end + 1, end);
    if (!access)
        return std::nullopt;
    return LoginResult{*userId, *access};
}

bool IsMemberSitePage(const QUrl &reached, const QUrl &memberSite)
{
    if (!reached.isValid() || !memberSite.isValid() || memberSite.host().isEmpty())
        return false;
    const QString scheme = reached.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return false;
    const int defaultPort = scheme == QStringLiteral("https") ? 443 : 80;
    return scheme == memberSite.scheme().toLower() &&
           reached.host().compare(memberSite.host(), Qt::CaseInsensitive) == 0 &&
           reached.port(defaultPort) == memberSite.port(defaultPort) && reached.userInfo().isEmpty();
}

} // namespace tavrino::online
