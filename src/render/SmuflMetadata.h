#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <string>
#include <vector>

namespace tavrino::render {

// The part of a SMuFL font's metadata file (a JSON object of sections, each
// an object of glyph names) that a reader needs: the members `names` of the
// sections `sections` (names as the file writes them, escapes and all), as
// the whole file parsed would give them. The file describes thousands of
// glyphs, and taking all of it apart costs more than the rest of loading the
// font: only those members are parsed. A file the scan cannot follow is
// parsed whole.
QJsonObject SmuflMetadataPart(const QByteArray &json, const std::vector<std::string> &sections,
                              const std::vector<std::string> &names);

} // namespace tavrino::render
