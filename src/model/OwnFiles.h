#pragma once

// The programs' own files in the program folder: the recent-file list
// (history.txt), the member file (member.cfg), the online settings
// (online.cfg), the upload-leftovers note and the message log. Each is read
// and written only when it is a regular file or missing: anything else in
// its place (a FIFO, which would hold the program at its start until
// someone wrote into it, a device, a folder) counts as missing and is left
// as it is, and the message log says which file and why. Every reader and
// writer of them asks here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrino::model {

// More than any own file holds: a longer one is not read.
inline constexpr std::size_t kMostOwnFileBytes = std::size_t(16) << 20;

// What the file at `path` is when it may not be used as an own file ("FIFO",
// "폴더", ...); nullopt for a regular file (links followed) or none.
std::optional<std::string> OwnFileRefusal(const std::string &path);

// What stands in the way of reading the file the user names: the system's
// error number when the path cannot be looked at or the file opened for
// reading (a link loop, a folder the user may not enter, a file the user may
// not read; ENOENT or ENOTDIR: there is none), else 0, and in `kind` what it
// is when it is no regular file. Nothing is opened that could wait.
int InputFileError(const std::string &path, std::optional<std::string> &kind);

// Why a file the user names to be read is not opened: no regular file
// ("... FIFO라서 열지 않습니다": opening a FIFO would wait for a writer), or
// a path the system refuses, with its reason; empty for a regular file that
// may be read, and for none (each caller says a missing file its own way).
// The windows' open commands and the audio reader ask it.
std::string OpenRefusalText(const std::string &path);

// True when `path` may be used as an own file; otherwise says so in the
// message log of `logFolder` (empty: the file's folder, the program folder).
bool OwnFileUsable(const std::string &path, const std::string &logFolder = {});

// The own file's bytes; nullopt when it is missing, cannot be read, holds
// more than kMostOwnFileBytes or is refused (said in the message log).
std::optional<std::string> ReadOwnFile(const std::string &path);

enum class OwnFileWrite {
    Written,
    Refused, // no regular file: left as it is, said in the message log
    Failed,
};

// Replaces the own file as every writer replaces a file
// (model::FileReplacement). Refused or Failed: the reason in *error.
OwnFileWrite WriteOwnFile(const std::string &path, std::string_view bytes, std::string *error = nullptr);

// Appends `bytes` to the own file, made when missing; false when it cannot,
// or is refused (the message log itself, which says nothing of it).
bool AppendOwnFile(const std::string &path, std::string_view bytes);

} // namespace tavrino::model
