#pragma once

// The message log of the programs: a dated text file in the program folder,
// "[mm-dd-yyyy]Tavrino 메시지.txt", lines "hh:mm:ss 오류-N,<description>"
// ending in CR LF, UTF-8 like the program's other text files. The score
// windows leave their editing errors there (edit/MessageLog.h), and every
// program its own files it did not use (model/OwnFiles.h). Nothing reads the
// log back.

#include <filesystem>
#include <string>

namespace tavrino::model {

struct LogStamp
{
    int Year = 2000;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// The local time now.
LogStamp LogStampNow();

// The number of a file that could not be read or written.
inline constexpr int kFileErrorNumber = 4;

// "[mm-dd-yyyy]Tavrino 메시지.txt"
std::string MessageLogFileName(const LogStamp &when);
// "hh:mm:ss 오류-N,<description>"
std::string MessageLogLine(const LogStamp &when, int number, const std::string &description);

// Appends msg and CR LF to the day's log in folder, creating the folder and
// the file when missing; the file is opened and closed for the one line, and
// only when it is a regular file (model/OwnFiles.h). Never throws: a log that
// cannot be written loses the line and says false.
bool WriteMessageLog(const std::filesystem::path &folder, const LogStamp &when,
                     const std::string &msg) noexcept;

} // namespace tavrino::model
