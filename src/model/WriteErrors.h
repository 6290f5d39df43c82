#pragma once

// The words for a write the system refused, shared by every writer: the
// score file, the code with Qt and the codec modules without it; the audio
// reader says with them why a file could not be read.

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

// What a system error number means to the user, in Korean; empty for an
// error with no words of its own here.
inline std::string SystemErrorWords(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return kDiskFullText;
    case EFBIG:
        return kFileTooLargeText;
    case EPIPE:
        return kReaderGoneText;
    case ENOENT:
    case ENOTDIR:
        return "폴더가 없습니다";
    case EACCES:
    case EPERM:
        return "권한이 없습니다";
    case EROFS:
        return "읽기 전용 디스크입니다";
    case ENAMETOOLONG:
        return "파일 이름이 너무 깁니다";
    case EIO:
        return "디스크를 읽거나 쓰는 중 장치에 오류가 났습니다";
    case EMFILE:
    case ENFILE:
        return "열린 파일이 너무 많습니다";
    case ELOOP:
        return "링크가 너무 많이 이어집니다";
    case ENOMEM:
        return "메모리가 부족합니다";
    default:
        return {};
    }
}

// Why a system call failed, from its error number: the Korean words first,
// then the system's own for whoever helps ("폴더가 없습니다 (Not a
// directory)"); an error without words as the system gives it.
inline std::string SystemErrorText(int err)
{
    const std::string words = SystemErrorWords(err);
    return words.empty() ? std::string(std::strerror(err)) : words + " (" + std::strerror(err) + ")";
}

// Why a write failed: the writers' name for SystemErrorText.
inline std::string WriteErrorText(int err)
{
    return SystemErrorText(err);
}

// Why a file could not be replaced: the step that failed, then why.
inline std::string ReplaceFailureText(const FileReplacement &file)
{
    const int err = file.ErrorNumber();
    if (err == 0)
        return file.Reason();
    if (SystemErrorWords(err).empty())
        return file.Reason() + " (" + std::strerror(err) + ")";
    return file.Reason() + ": " + SystemErrorText(err);
}

} // namespace tavrino::model
