#include "platform/JpegFile.h"

#include <QBuffer>
#include <QByteArray>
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

bool EncodeJpeg(const QImage &image, int quality, QByteArray *jpeg, QString *error)
{
    // Emptied, not freed: its room is written over.
    jpeg->resize(0);
    QBuffer buffer(jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!WriteJpeg(image, buffer, quality, error)) {
        jpeg->clear();
        return false;
    }
    buffer.close();
    return true;
}

bool SaveBytesAsFile(const QByteArray &bytes, const QString &path, QString *error)
{
    QSaveFile file(path);
    // Unbuffered: a write the disk refuses fails here, never unseen in a
    // last flush before the rename.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = FileErrorText(file);
        return false;
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written < bytes.size()) {
        // The reason first: discarding the temporary copy clears it.
        if (error)
            *error = FileErrorText(file);
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = FileErrorText(file);
        return false;
    }
    return true;
}

bool SaveJpegFile(const QImage &image, const QString &path, int quality, QString *error)
{
    QByteArray jpeg;
    return EncodeJpeg(image, quality, &jpeg, error) && SaveBytesAsFile(jpeg, path, error);
}

} // namespace tavrino::platform
