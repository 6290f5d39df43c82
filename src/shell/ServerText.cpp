/*
 * Reads the start-up server text after turning every control character into a blank; each key's
 * value is the blank-delimited word found by ValueAfter.
 */
#include "shell/ServerText.h"

#include "online/PlainHost.h"

#include <QStringList>

namespace tavrino::shell {

namespace {

// Skips the blanks after the key, then takes the value up to the next blank or the end. For
// example, "DBIP=  a.b c" gives "a.b"; a key at the very end gives an empty value.
QString ValueAfter(const QString &text, int keyPos, int keyLength)
{
    int i = keyPos + keyLength;
    while (i < text.size() && text[i] == u' ')
        ++i;
    int end = i;
    while (end < text.size() && text[end] != u' ')
        ++end;
    return text.mid(i, end - i);
}

} // namespace

ServerTextInfo ParseServerText(const QString &raw)
{
    QString text = raw;
    for (QChar &c : text)
        if (c.unicode() < 32)
            c = u' ';

    ServerTextInfo info;
    info.hello = text.contains(QStringLiteral("WELCOME"));
    if (!info.hello)
        return info;
    // indexOf is case-sensitive here, so a lower-case "dbip=" is not found.
    const int db = text.indexOf(QStringLiteral("DBIP="));
    if (db < 0)
        return info;
    info.hasDbKey = true;
    const QString dbValue = ValueAfter(text, db, 5);
    if (IsPlainHost(dbValue))
        info.dbAddress = dbValue;
    const int web = text.indexOf(QStringLiteral("WEBIP="));
    if (web >= 0) {
        const QString webValue = ValueAfter(text, web, 6);
        if (IsPlainHost(webValue))
            info.webAddress = webValue;
    }
    return info;
}

} // namespace tavrino::shell
