#pragma once

// How the main window hands a score file to the score window it creates,
// and the recent-file list of the file menu.

#include <array>
#include <cstdint>
#include <string>

namespace tavrino::shell {

struct OpenFileState
{
    // OpeningFileFlag is 1 while a new score window is being created to open
    // OpenPath; RecentFiles is newest first.
    int16_t OpeningFileFlag = 0;
    std::string OpenPath;
    std::array<std::string, 5> RecentFiles{};
};

// The one instance of the process.
inline OpenFileState &TheOpenFileState()
{
    static OpenFileState state;
    return state;
}

} // namespace tavrino::shell
