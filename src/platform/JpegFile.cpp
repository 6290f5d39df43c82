#include "platform/JpegFile.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace tavrino::platform {

bool SaveJpegFile(const QImage &image, const QString &path, int quality, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QImageWriter writer(&file, QByteArrayLiteral("jpeg"));
    writer.setQuality(quality);
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tavrino::platform
