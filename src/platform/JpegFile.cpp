#include "platform/JpegFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileDevice>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <unistd.h>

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

StagedFile::StagedFile() = default;
// Dropping the file uncommitted removes its temporary copy.
StagedFile::~StagedFile() = default;
StagedFile::StagedFile(StagedFile &&) noexcept = default;
StagedFile &StagedFile::operator=(StagedFile &&) noexcept = default;

bool StagedFile::Write(const QByteArray &bytes, const QString &path, QString *error)
{
    file_ = std::make_unique<QSaveFile>(path);
    QSaveFile &file = *file_;
    // Unbuffered: a write the disk refuses fails here, never unseen in a
    // last flush before the rename.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = FileErrorText(file);
        file_.reset();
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
        if (error)
            *error = FileErrorText(file);
        file_.reset();
        return false;
    }
    // Committing flushes the file too, but one file at a time: flushed here,
    // files staged on several threads reach the disk together and Commit
    // finds nothing left to flush. As in Commit, a flush the system cannot
    // do is no failure.
    (void)::fdatasync(file.handle());
    return true;
}

bool StagedFile::Commit(QString *error)
{
    if (!file_) {
        if (error)
            *error = QStringLiteral("nothing staged");
        return false;
    }
    const bool ok = file_->commit();
    if (!ok && error)
        *error = FileErrorText(*file_);
    file_.reset();
    return ok;
}

bool SaveBytesAsFile(const QByteArray &bytes, const QString &path, QString *error)
{
    StagedFile file;
    return file.Write(bytes, path, error) && file.Commit(error);
}

bool SaveJpegFile(const QImage &image, const QString &path, int quality, QString *error)
{
    QByteArray jpeg;
    return EncodeJpeg(image, quality, &jpeg, error) && SaveBytesAsFile(jpeg, path, error);
}

} // namespace tavrino::platform
