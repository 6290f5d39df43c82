#pragma once

// The parts of a file path the export dialogs suggest and cut: the file
// name after the last "/", and its extension after the name's last ".".

#include <string>

namespace tavrino::model {

// Where the file name starts: after the last "/" (0 when there is none).
inline std::size_t FileNameStart(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The path with its file name cut before the last "." (a leading "." does
// not cut); dots in folder names never cut.
inline std::string WithoutExtension(const std::string &path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= FileNameStart(path))
        return path;
    return path.substr(0, dot);
}

// A bare file name (a score not saved yet) placed in `folder`; a path with
// a folder, or an empty folder, leaves it as it is.
inline std::string InFolderWhenBare(const std::string &path, const std::string &folder)
{
    if (FileNameStart(path) != 0 || folder.empty())
        return path;
    return folder.back() == '/' ? folder + path : folder + '/' + path;
}

} // namespace tavrino::model
