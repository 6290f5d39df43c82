#pragma once

#include <QIcon>
#include <QString>

namespace tavrino::shell {

// The picture of a palette button, by its image key. Note values, rests, dots
// and marks are drawn with the music font; file and edit keys use simple
// drawings. An unknown key gives an empty icon.
QIcon PaletteIcon(const QString &imageKey);

} // namespace tavrino::shell
