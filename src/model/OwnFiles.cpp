/*
 * Lets the program's own files be used only when they are regular files or missing. OwnFileRefusal
 * looks at the path with stat, which follows links, and KindOf names any other kind of file.
 * OpenRegular looks again on the opened descriptor, so a file swapped in between the look and the
 * open is caught too. Reads and appends go through OpenRegular, and whole writes go through
 * FileReplacement with RegularOnly. SayRefused reports refusals in the message log. The log's own
 * appends reach AppendOwnFile, which does not report, so a refused log file loses its line
 * silently.
 */
#include "model/OwnFiles.h"

#include "model/FileReplace.h"
#include "model/MessageLog.h"
#include "model/WriteErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrino::model {

namespace {

// nullopt means a regular file; any other result is the label used in the messages.
std::optional<std::string> KindOf(const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return std::nullopt;
    if (S_ISFIFO(st.st_mode))
        return std::string("FIFO");
    if (S_ISDIR(st.st_mode))
        return std::string("폴더");
    if (S_ISCHR(st.st_mode))
        return std::string("문자 장치");
    if (S_ISBLK(st.st_mode))
        return std::string("블록 장치");
    if (S_ISSOCK(st.st_mode))
        return std::string("소켓");
    return std::string("일반 파일이 아닌 것");
}

// The log goes in logFolder if one is given, else in the file's own folder, else in "." when the
// path is a bare name such as "history.txt".
void SayRefused(const std::string &path, const std::string &kind, const std::string &logFolder = {})
{
    std::filesystem::path folder(logFolder);
    if (folder.empty())
        folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    const LogStamp now = LogStampNow();
    const std::string said =
        path + ": 일반 파일이 아니라(" + kind + ") 없는 것으로 보고 읽거나 쓰지 않았습니다";
    (void)WriteMessageLog(folder, now, MessageLogLine(now, kFileErrorNumber, said));
}

// The own file opened without waiting (a FIFO swapped in after the look
// would hold the open), kept only when it is a regular file; -1 otherwise,
// with `kind` set when it is something else.
int OpenRegular(const std::string &path, int flags, std::optional<std::string> &kind)
{
    kind = OwnFileRefusal(path);
    if (kind)
        return -1;
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer. O_NOCTTY
    // keeps a terminal from becoming the controlling one. The 0666 mode is used only when O_CREAT
    // makes the file.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    // fstat judges what was actually opened, not what the earlier stat saw; kind is set here as
    // well, so the caller can report it.
    if (::fstat(fd, &st) != 0 || (kind = KindOf(st))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<std::string> OwnFileRefusal(const std::string &path)
{
    struct stat st
    {
    };
    // A failed stat is not a refusal; the open that follows reports the real error.
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt; // missing, or the open will say why not
    return KindOf(st);
}

int InputFileError(const std::string &path, std::optional<std::string> &kind)
{
    // Cleared first, so a value left by the caller never survives an error return.
    kind.reset();
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    // A file that is not regular is never opened, so a FIFO cannot block here.
    if ((kind = KindOf(st)))
        return 0;
    // The open only tests read permission; the descriptor is closed at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

std::string OpenRefusalText(const std::string &path)
{
    std::optional<std::string> kind;
    const int err = InputFileError(path, kind);
    if (kind)
        return path + ": 일반 파일이 아니라 " + *kind + "(이)라서 열지 않습니다";
    // ENOENT and ENOTDIR mean there is no file; each caller reports that itself, so the text is
    // empty.
    if (err != 0 && err != ENOENT && err != ENOTDIR)
        return path + ": 파일을 읽을 수 없습니다: " + SystemErrorText(err);
    return {};
}

bool OwnFileUsable(const std::string &path, const std::string &logFolder)
{
    const std::optional<std::string> kind = OwnFileRefusal(path);
    if (kind)
        SayRefused(path, *kind, logFolder);
    return !kind;
}

std::optional<std::string> ReadOwnFile(const std::string &path)
{
    std::optional<std::string> kind;
    const int fd = OpenRegular(path, O_RDONLY, kind);
    if (fd < 0) {
        if (kind)
            SayRefused(path, *kind);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried; 0 means end of file and counts as success,
        // and a negative result fails the whole read.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // The check comes before the append, so a file of exactly kMostOwnFileBytes is read but
        // one byte more gives nullopt.
        if (bytes.size() + std::size_t(n) > kMostOwnFileBytes) {
            ok = false;
            break;
        }
        bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return ok ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

OwnFileWrite WriteOwnFile(const std::string &path, std::string_view bytes, std::string *error)
{
    const auto refused = [&](const std::string &kind) {
        SayRefused(path, kind);
        if (error)
            *error = "일반 파일이 아니라(" + kind + ") 쓰지 않았습니다";
        return OwnFileWrite::Refused;
    };
    // The look happens before FileReplacement starts, so a refused path gets no temporary file.
    if (const std::optional<std::string> kind = OwnFileRefusal(path))
        return refused(*kind);
    FileReplacement file;
    // The steps run in order and stop at the first failure, which FailedStep then tells.
    if (file.Begin(path, {.RegularOnly = true}) && file.Write(bytes.data(), bytes.size()) && file.Commit())
        return OwnFileWrite::Written;
    // Put there since the look.
    if (file.FailedStep() == ReplaceStep::Refuse)
        if (const std::optional<std::string> kind = OwnFileRefusal(file.Target()))
            return refused(*kind);
    // Other failures are not logged here; only their text goes back to the caller.
    if (error)
        *error = ReplaceFailureText(file);
    return OwnFileWrite::Failed;
}

bool AppendOwnFile(const std::string &path, std::string_view bytes)
{
    std::optional<std::string> kind;
    // A refusal is not logged here, because logging goes through this same function and would call
    // it again.
    const int fd = OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT, kind);
    if (fd < 0)
        return false;
    bool ok = true;
    // A partial write continues from `done`. A write that returns 0 ends the loop as a failure
    // instead of spinning.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? std::size_t(n) : 0;
    }
    // An error reported by close also makes the append fail, even after every write succeeded.
    return ::close(fd) == 0 && ok;
}

} // namespace tavrino::model
