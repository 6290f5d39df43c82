/*
 * Accepts a value as a host when QHostAddress parses it as an address, or else when every
 * dot-separated label passes IsHostLabel.
 */
#include "online/PlainHost.h"

#include <QHostAddress>
#include <QStringList>

namespace tavrino::online {

namespace {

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
    // A scoped address such as "fe80::1%eth0" parses but is refused here, and then fails the label
    // check too.
    if (address.setAddress(value) && !value.contains(u'%'))
        return true;
    // Empty labels, as in "a..b" or the trailing dot of "a.b.", fail IsHostLabel.
    const QStringList labels = value.split(u'.');
    for (const QString &l : labels)
        if (!IsHostLabel(l))
            return false;
    return true;
}

} // namespace tavrino::online
