#include "platform/JpegFile.h"

#include <QFileDevice>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace tavrino::platform {

QString FileErrorText(const QFileDevice &file)
{
    // The system reports a full disk (ENOSPC) as a resource error.
    if (file.error() == QFileDevice::ResourceError)
        return QString::fromUtf8(kDiskFullText);
    return file.errorString();
}

bool WriteJpeg(const QImage &image, QIODevice &device, int quality, QString *error)
{
    QImageWriter writer(&device, QByteArrayLiteral("jpeg"));
    writer.setQuality(quality);
    if (writer.write(image))
        return true;
    if (error) {
        // The encoder only knows that its output went nowhere ("Unknown
        // error"); the file knows why.
        const auto *file = qobject_cast<const QFileDevice *>(&device);
        *error = file && file->error() != QFileDevice::NoError ? FileErrorText(*file) : writer.errorString();
    }
    return false;
}

bool SaveJpegFile(const QImage &image, const QString &path, int quality, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = FileErrorText(file);
        return false;
    }
    if (!WriteJpeg(image, file, quality, error)) {
        if (file.error() == QFileDevice::NoError) {
            file.cancelWriting();
            return false;
        }
        // A write the disk refused: the file discards its temporary copy
        // on commit and then holds the reason.
        file.commit();
        if (error)
            *error = FileErrorText(file);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = FileErrorText(file);
        return false;
    }
    return true;
}

} // namespace tavrino::platform
