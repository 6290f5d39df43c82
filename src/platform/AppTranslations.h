#pragma once

namespace tavrino::platform {

// Loads Qt's own Korean texts (standard buttons, file and print dialogs) so
// the toolkit's dialogs speak the program's language whatever the system's
// locale. Returns false when the translation file is missing. Once is enough.
bool InstallQtTranslations();

} // namespace tavrino::platform
