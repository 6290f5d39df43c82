#pragma once

#include <QString>

namespace tavrino::platform {

// The folder of read-only data shipped with the program (the music font and its
// metadata): $TAVRINO_DATA_DIR, else "data" beside the binary or one level up,
// else the install prefix's share/tavrino. Empty when none holds the font.
QString DataFolder();

// The user's writable folder (recent files, member file, message log); created on demand.
QString UserDataFolder();

} // namespace tavrino::platform
