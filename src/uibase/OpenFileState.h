#pragma once

// How the main window hands a score file to the score window it creates,
// the recent-file list of the file menu, and the folder the scan window's
// image dialog opens in.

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
    // Folder of the last image chosen in the scan window; empty until then.
    // Kept here because the window is deleted when it closes.
    std::string ScanImageFolder;
};

// The one instance of the process.
inline OpenFileState &TheOpenFileState()
{
    static OpenFileState state;
    return state;
}

} // namespace tavrino::shell
