#include "platform/JpegFile.h"

#include "model/FileReplace.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QImage>
#include <QImageWriter>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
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

// A file written and closed under its temporary name, waiting for its
// rename; dropped, it is removed.
struct StagedFile::Staged
{
    std::string temporary;
    std::string target;
    model::LiveTemporaryFile live;

    ~Staged()
    {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
    }
};

namespace {

bool Refused(int err, QString *error)
{
    if (error)
        *error = QString::fromStdString(WriteErrorText(err));
    return false;
}

bool WriteWhole(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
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
    int err = 0;
    if (!model::ResolveWriteTarget(QFile::encodeName(path).toStdString(), staged->target, err))
        return Refused(err, error);
    // A folder of that name could not be replaced: said now, before any
    // file of a set is put in place.
    struct stat existing
    {
    };
    if (::stat(staged->target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return Refused(EISDIR, error);
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const std::string name = model::TemporaryNameBeside(
            staged->target, "", ".tmp", std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        err = errno;
        if (fd >= 0) {
            staged->temporary = name;
            staged->live = model::LiveTemporaryFile(name);
        } else if (err != EEXIST) {
            break;
        }
    }
    if (fd < 0)
        return Refused(err, error);
    bool ok = WriteWhole(fd, bytes);
    err = errno;
    if (ok) {
        // The file replaced keeps who may read it.
        struct stat st
        {
        };
        if (::stat(staged->target.c_str(), &st) == 0)
            (void)::fchmod(fd, st.st_mode & 07777);
        // Flushed here, files staged on several threads reach the disk
        // together and the rename finds nothing left to flush. A flush the
        // file system cannot do is no failure.
        if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
            ok = false;
            err = errno;
        }
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        return Refused(err, error);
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
    if (::rename(staged->temporary.c_str(), staged->target.c_str()) != 0)
        return Refused(errno, error); // the temporary file goes with `staged`
    staged->temporary.clear();
    return true;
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
