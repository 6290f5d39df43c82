#pragma once

// The words for a write the system refused, shared by every writer: the
// score file, the code with Qt and the codec modules without it.

#include "model/FileReplace.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace tavrino::model {

inline constexpr const char *kDiskFullText = "디스크에 남은 공간이 없습니다";

// Why a write failed, from the system's error number: a full disk in words
// (kDiskFullText), any other error as the system gives it.
inline std::string WriteErrorText(int err)
{
    return err == ENOSPC ? std::string(kDiskFullText) : std::string(std::strerror(err));
}

// Why a file could not be replaced: the replacement's reason, with the
// system's words for its error.
inline std::string ReplaceFailureText(const FileReplacement &file)
{
    return file.Reason() + (file.ErrorNumber() != 0 ? " (" + WriteErrorText(file.ErrorNumber()) + ")" : "");
}

} // namespace tavrino::model
