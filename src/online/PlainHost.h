#pragma once

#include <QString>

namespace tavrino::online {

// A host name (letters, digits and hyphens in dot-separated labels of at most
// 63 characters, no leading or trailing hyphen, at most 253 characters) or an
// IPv4 or IPv6 address: nothing that could carry a path, a port or a user.
bool IsPlainHost(const QString &value);

} // namespace tavrino::online
