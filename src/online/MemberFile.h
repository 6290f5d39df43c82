#pragma once

#include <QString>

namespace tavrino::online {

// Rewrites the member file with userId as its third line, keeping the first
// two lines when the file has them (else the start-up's own two). The file is
// replaced whole or not at all. Returns false when it could not be written,
// with the reason in *error.
bool WriteMemberFile(const QString &path, const QString &userId, QString *error = nullptr);

} // namespace tavrino::online
