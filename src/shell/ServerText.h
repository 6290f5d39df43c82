#pragma once

#include "online/PlainHost.h"

#include <QString>

namespace tavrino::shell {

// The longest server text taken: it holds a greeting and two host names, so
// a longer one is no server text and counts as a failed fetch.
inline constexpr qsizetype kMaxServerTextBytes = 64 * 1024;

// What the start-up's fetch of the server text got.
struct FetchedServerText
{
    QString text;          // "" on any failure
    bool verified = false; // came over https from a server whose certificate was verified
};

// What the start-up takes from the server text.
struct ServerTextInfo
{
    bool hello = false;    // "WELCOME" (exact case) anywhere in the text
    bool hasDbKey = false; // "DBIP=" present (looked for only after "WELCOME")
    QString dbAddress;     // the "DBIP=" value when it is a plain host, else empty
    QString webAddress;    // the "WEBIP=" value when it is a plain host, else empty
};

// Control characters count as blanks; a key's value runs from the key, leading
// blanks skipped, to the next blank; only the first occurrence of a key counts
// and "WEBIP=" is read only when "DBIP=" is present. A value that is not a
// plain host name or address is dropped, so the text cannot point the program
// at a URL, a path or a host with a port or user part.
ServerTextInfo ParseServerText(const QString &text);

using online::IsPlainHost;

} // namespace tavrino::shell
