#include "shell/ServerText.h"

#include <QHostAddress>
#include <QStringList>

namespace tavrino::shell {

namespace {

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

bool IsHostLabel(const QString &label)
{
    if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
        return false;
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool IsPlainHost(const QString &value)
{
    if (value.isEmpty() || value.size() > 253)
        return false;
    QHostAddress address;
    if (address.setAddress(value) && !value.contains(u'%'))
        return true;
    const QStringList labels = value.split(u'.');
    for (const QString &l : labels)
        if (!IsHostLabel(l))
            return false;
    return true;
}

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
