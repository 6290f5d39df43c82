#pragma once

// The editing message log: the canvas handlers catch every error of an edit
// and leave one line per error in the programs' message log
// (model/MessageLog.h), "hh:mm:ss 오류-N,<description>".

#include "model/MessageLog.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tavrino::edit {

// The program's own error kinds; the number is what the log shows after "오류-".
enum class ErrorKind : int {
    OutOfRange = 1,                      // an index or value outside its table
    Overflow = 2,                        // a value too large for its field
    DivisionByZero = 3,                  // a zero divisor (a zero scale unit)
    FileError = model::kFileErrorNumber, // a file could not be read or written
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

using model::LogStamp;
using model::MessageLogFileName;
using model::WriteMessageLog;

// "hh:mm:ss 오류-N,<description>"
std::string MessageLogLine(const LogStamp &when, ErrorKind kind);

} // namespace tavrino::edit
