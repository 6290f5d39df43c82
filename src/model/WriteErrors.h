#pragma once

// The words for a write the system refused, shared by every writer: the
// score file, the code with Qt and the codec modules without it.

#include "model/FileReplace.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace tavrino::model {

inline constexpr const char *kDiskFullText = "디스크에 남은 공간이 없습니다";
// Past the size the system allows a file: a file-size limit (ulimit -f) or
// the file system's largest file.
inline constexpr const char *kFileTooLargeText = "파일이 허용된 크기를 넘어 더 쓸 수 없습니다";
// A FIFO or pipe whose reader has gone.
inline constexpr const char *kReaderGoneText = "읽던 프로그램이 끝나 더 쓸 수 없습니다";

// The system's errors of a write said in words, for a writer whose library
// hands on only the system's text or its own code for them.
inline constexpr int kWordedWriteErrors[] = {ENOSPC, EFBIG, EPIPE};

// Why a write failed, from the system's error number: a full disk, a file
// past its allowed size and a reader gone in words (kWordedWriteErrors),
// any other error as the system gives it.
inline std::string WriteErrorText(int err)
{
    switch (err) {
    case ENOSPC:
        return kDiskFullText;
    case EFBIG:
        return kFileTooLargeText;
    case EPIPE:
        return kReaderGoneText;
    default:
        return std::strerror(err);
    }
}

// Why a file could not be replaced: the replacement's reason, with the
// system's words for its error.
inline std::string ReplaceFailureText(const FileReplacement &file)
{
    return file.Reason() + (file.ErrorNumber() != 0 ? " (" + WriteErrorText(file.ErrorNumber()) + ")" : "");
}

} // namespace tavrino::model
