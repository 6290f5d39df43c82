#pragma once

// The editing message log: the canvas handlers catch every error of an edit
// and leave one line per error in a dated text file of the user's data
// folder, "[mm-dd-yyyy]Tavrino 메시지.txt", lines "hh:mm:ss 오류-N,<description>"
// ending in CR LF, UTF-8 like the program's other text files. Nothing reads
// the log back.

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tavrino::edit {

// The program's own error kinds; the number is what the log shows after "오류-".
enum class ErrorKind : int {
    OutOfRange = 1,     // an index or value outside its table
    Overflow = 2,       // a value too large for its field
    DivisionByZero = 3, // a zero divisor (a zero scale unit)
    FileError = 4,      // a file could not be read or written
    OutOfMemory = 5,
    Other = 9,
};

// Korean description of an error kind.
std::string ErrorDescription(ErrorKind kind);

// An error an edit raises itself with its kind.
class EditError : public std::runtime_error
{
public:
    EditError(ErrorKind kind, const std::string &what) : std::runtime_error(what), kind_(kind) {}
    ErrorKind Kind() const { return kind_; }

private:
    ErrorKind kind_;
};

// Kind of a caught error: out_of_range and length_error are OutOfRange,
// overflow_error and range_error Overflow, bad_alloc OutOfMemory, stream
// and file-system failures FileError, an EditError its own kind.
ErrorKind KindOfError(std::exception_ptr error) noexcept;

struct LogStamp
{
    int Year = 2000;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// "[mm-dd-yyyy]Tavrino 메시지.txt"
std::string MessageLogFileName(const LogStamp &when);
// "hh:mm:ss 오류-N,<description>"
std::string MessageLogLine(const LogStamp &when, ErrorKind kind);

// Appends msg and CR LF to the day's log in folder, creating the folder and
// the file when missing; the file is opened and closed for the one line.
// Never throws: a log that cannot be written loses the line and says false.
bool WriteMessageLog(const std::filesystem::path &folder, const LogStamp &when,
                     const std::string &msg) noexcept;

} // namespace tavrino::edit
