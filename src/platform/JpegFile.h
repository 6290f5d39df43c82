#pragma once

#include <QString>

class QImage;

namespace tavrino::platform {

// Writes an image as a JPEG file at the given quality (0..100). The file is
// written beside its place and renamed into it, so a failure leaves an old
// file of that name whole. False on failure, with the reason in *error.
bool SaveJpegFile(const QImage &image, const QString &path, int quality, QString *error = nullptr);

} // namespace tavrino::platform
