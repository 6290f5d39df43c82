#pragma once

#include "model/WriteErrors.h"

#include <QString>
#include <memory>
#include <vector>

class QByteArray;
class QFileDevice;
class QImage;
class QIODevice;

namespace tavrino::platform {

// Writes an image as a JPEG file at the given quality (0..100), replacing a
// file as every writer does (model::FileReplacement): a failure leaves an old
// file of that name whole. False on failure, with the reason in *error.
bool SaveJpegFile(const QImage &image, const QString &path, int quality, QString *error = nullptr);

// The JPEG of an image at the given quality, in memory: the same bytes
// SaveJpegFile writes. They replace what *jpeg held, in its memory where it
// has room (so a buffer used again takes no fresh memory). False on failure,
// with the encoder's reason in *error, and *jpeg empty.
bool EncodeJpeg(const QImage &image, int quality, QByteArray *jpeg, QString *error = nullptr);

// Writes `bytes` as the file at `path`, replacing it as SaveJpegFile does
// (the MIDI file; the program's own files go through model/OwnFiles.h).
// False on failure, with the reason in *error.
bool SaveBytesAsFile(const QByteArray &bytes, const QString &path, QString *error = nullptr);

// SaveBytesAsFile in two steps, so that files written at once on several
// threads can be put in place in an order of their own: Write puts the bytes
// in a temporary file beside `path` (beside the file it links to, when it
// is a symbolic link), syncs them to the disk (the slow part) and closes it;
// Commit puts that file in place (model::FileReplacement::Commit). Until
// then a file of that name stays as it was; a staged file dropped
// uncommitted leaves nothing behind. Write and Commit may run on different
// threads, one at a time.
class StagedFile
{
public:
    StagedFile();
    ~StagedFile();
    StagedFile(StagedFile &&) noexcept;
    StagedFile &operator=(StagedFile &&) noexcept;

    // False on failure, with the reason in *error; nothing is then staged.
    bool Write(const QByteArray &bytes, const QString &path, QString *error = nullptr);
    // False on failure, with the reason in *error, or when nothing is staged.
    bool Commit(QString *error = nullptr);
    // Commits `files` together (model::FileReplacement::CommitAll: none goes
    // in place unless every one can), emptied afterwards. On failure, the
    // index of the file that failed in `failed`, and in `changed` how many
    // from the first are new or may be in part.
    static bool CommitAll(std::vector<StagedFile> &files, std::size_t &failed, std::size_t &changed,
                          QString *error = nullptr);

private:
    struct Staged;
    std::unique_ptr<Staged> staged_;
};

// Writes an image as a JPEG at the given quality into `device`, open for
// writing. False on failure, with the reason in *error: the device's own
// when it would not take the bytes (FileErrorText for a file), otherwise
// the encoder's.
bool WriteJpeg(const QImage &image, QIODevice &device, int quality, QString *error = nullptr);

// Why a file could not be written: in the project's words where it has
// them (model::WriteErrorText), any other error as the system gives it.
QString FileErrorText(const QFileDevice &file);

} // namespace tavrino::platform
