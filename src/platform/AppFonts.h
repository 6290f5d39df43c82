#pragma once

#include <QString>

namespace tavrino::platform {

// Registers the music font from the data folder and maps the Korean font names
// that scores and dialogs use onto the Nanum fonts. Returns false when the
// music font could not be loaded.
bool InstallAppFonts();

// The family name under which the music font was registered ("" before InstallAppFonts).
QString MusicFontFamily();

} // namespace tavrino::platform
