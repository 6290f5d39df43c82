#include "platform/JpegFile.h"

#include "model/FileReplace.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QImage>
#include <QImageWriter>

namespace tavrino::platform {

QString FileErrorText(const QFileDevice &file)
{
    // The system reports a full disk (ENOSPC) as a resource error, and
    // gives the system's words for the others.
    if (file.error() == QFileDevice::ResourceError)
        return QString::fromUtf8(model::kDiskFullText);
    // Qt keeps only the system's text: the error it names, where the
    // project has words for it.
    for (int err = 1; err < 256; ++err)
        if (!model::SystemErrorWords(err).empty() &&
            file.errorString() == QString::fromLocal8Bit(std::strerror(err)))
            return QString::fromStdString(model::WriteErrorText(err));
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

// A file written, synced and closed under its temporary name, waiting for
// its rename; dropped, it is removed.
struct StagedFile::Staged
{
    model::FileReplacement file;
};

namespace {

QString ReasonOf(const model::FileReplacement &file)
{
    return QString::fromStdString(model::ReplaceFailureText(file));
}

} // namespace

StagedFile::StagedFile() = default;
StagedFile::~StagedFile() = default;
StagedFile::StagedFile(StagedFile &&) noexcept = default;
StagedFile &StagedFile::operator=(StagedFile &&) noexcept = default;

bool StagedFile::Write(const QByteArray &bytes, const QString &path, QString *error)
{
    staged_.reset();
    auto staged = std::make_unique<Staged>();
    model::FileReplacement &file = staged->file;
    // Synced here, files staged on several threads reach the disk together,
    // and closed, a thousand pages hold no thousand descriptors.
    if (!file.Begin(QFile::encodeName(path).toStdString()) ||
        !file.Write(bytes.constData(), std::size_t(bytes.size())) || !file.Seal()) {
        if (error)
            *error = ReasonOf(file);
        return false;
    }
    staged_ = std::move(staged);
    return true;
}

bool StagedFile::Commit(QString *error)
{
    if (!staged_) {
        if (error)
            *error = QStringLiteral("nothing staged");
        return false;
    }
    const std::unique_ptr<Staged> staged = std::move(staged_);
    if (staged->file.Commit())
        return true;
    if (error)
        *error = ReasonOf(staged->file);
    return false;
}

bool StagedFile::CommitAll(std::vector<StagedFile> &files, std::size_t &failed, std::size_t &changed,
                           QString *error)
{
    std::vector<model::FileReplacement *> staged;
    changed = 0;
    for (StagedFile &f : files) {
        if (!f.staged_) {
            failed = staged.size();
            if (error)
                *error = QStringLiteral("nothing staged");
            return false;
        }
        staged.push_back(&f.staged_->file);
    }
    const bool ok = model::FileReplacement::CommitAll(staged, failed, changed);
    if (!ok && error)
        *error = ReasonOf(*staged[failed]);
    files.clear();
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
