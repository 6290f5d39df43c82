#pragma once

namespace tavrino::shell {

// Every score draws with the music font; without it staves would stay blank.
// When fontInstalled is false or the glyph layer could not load the font, says
// so in a message box and returns false: the program then stops.
bool MusicFontReady(bool fontInstalled);

} // namespace tavrino::shell
