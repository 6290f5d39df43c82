/*
 * Turns a local-time stamp into the dated log file name and into one log line, and appends a line
 * to that day's file. WriteMessageLog makes the folder first and catches any exception, so that a
 * log that cannot be written only returns false.
 */
#include "model/MessageLog.h"

#include "model/OwnFiles.h"

#include <cstdio>
#include <ctime>
#include <system_error>

namespace tavrino::model {

LogStamp LogStampNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    // tm counts years from 1900 and months from 0, hence the two additions.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string MessageLogFileName(const LogStamp &when)
{
    char date[32];
    std::snprintf(date, sizeof date, "[%02d-%02d-%04d]", when.Month, when.Day, when.Year);
    return std::string(date) + "Tavrino 메시지.txt";
}

std::string MessageLogLine(const LogStamp &when, int number, const std::string &description)
{
    char time[48];
    // For example, Hour 9, Minute 5, Second 7 and number 4 give "09:05:07 오류-4,", and the
    // description follows straight after the comma.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d 오류-%d,", when.Hour, when.Minute, when.Second, number);
    return std::string(time) + description;
}

bool WriteMessageLog(const std::filesystem::path &folder, const LogStamp &when,
                     const std::string &msg) noexcept
{
    try {
        std::error_code ec;
        // Passing ec means a folder that cannot be made does not throw here; the append that
        // follows then fails and returns false.
        std::filesystem::create_directories(folder, ec);
        return AppendOwnFile((folder / std::filesystem::path(MessageLogFileName(when))).string(),
                             msg + "\r\n");
    } catch (...) {
        return false;
    }
}

} // namespace tavrino::model
