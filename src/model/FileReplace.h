#pragma once

// What every writer that replaces a file when its new content is complete
// shares: the file a write really replaces (the end of a chain of symbolic
// links), the name of the temporary file beside it, and the list of live
// temporary files a stopped tool removes.

#include <string>
#include <string_view>

namespace tavrino::model {

// The file a write to `path` replaces: `path` itself, or, when it is a
// symbolic link, the end of its chain of links (relative links read from
// the link's folder), existing or not, so that a save reaches the linked
// file instead of putting a new file in the link's place. False, with the
// errno in `err`, for a loop of links or a link that cannot be read.
bool ResolveWriteTarget(const std::string &path, std::string &target, int &err);

// Room kept in a temporary file's name for what a writer adds after the
// target's name (its process id, a dash and a counter).
inline constexpr std::size_t kTemporaryTailBytes = 32;

// A temporary name beside `target`, in its folder: prefix, the target's
// file name, mark and tail. The file name is shortened (at a character's
// start) so that the whole stays within the longest file name the file
// system takes, with kTemporaryTailBytes for the tail.
std::string TemporaryNameBeside(const std::string &target, std::string_view prefix, std::string_view mark,
                                std::string_view tail);

// The target's file name as TemporaryNameBeside puts it between `prefix`
// and `mark`, for a writer that looks for its own temporary files.
std::string TemporaryStem(std::string_view fileName, std::string_view prefix, std::string_view mark);

// A temporary file being written, which a tool stopped by SIGINT or SIGTERM
// removes (RemoveTemporaryFilesOnStop). A writer holds one from the file's
// creation until the file is renamed or removed; it takes no lock the
// signal handler could wait on.
class LiveTemporaryFile
{
public:
    LiveTemporaryFile() = default;
    explicit LiveTemporaryFile(const std::string &path);
    ~LiveTemporaryFile();
    LiveTemporaryFile(LiveTemporaryFile &&other) noexcept;
    LiveTemporaryFile &operator=(LiveTemporaryFile &&other) noexcept;
    LiveTemporaryFile(const LiveTemporaryFile &) = delete;
    LiveTemporaryFile &operator=(const LiveTemporaryFile &) = delete;

    // The file is gone or in place: a stop leaves it alone.
    void Forget();

private:
    int slot_ = -1;
};

// Makes SIGINT and SIGTERM remove the kept temporary files and then end the
// process as the signal would have.
void RemoveTemporaryFilesOnStop();

} // namespace tavrino::model
