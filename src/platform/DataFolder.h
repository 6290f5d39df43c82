#pragma once

#include <QString>
#include <QVariant>

namespace tavrino::platform {

// The folder of read-only data shipped with the program (the music font and its
// metadata): $TAVRINO_DATA_DIR, else "data" beside the binary or one level up,
// else the install prefix's share/tavrino. Empty when none holds the font.
QString DataFolder();

// The user's writable folder (recent files, member file, message log); created on demand.
QString UserDataFolder();

// The program's setting `key` (of its organisation and name), as QSettings
// finds it in the files it reads, in its order (the user's, then the
// system's), read only from those that are regular files: a FIFO in one's
// place would hold QSettings for good. One that is anything else is passed
// over, and the message log says so (model/OwnFiles.h).
QVariant ProgramSetting(const QString &key, const QVariant &fallback = {});

} // namespace tavrino::platform
