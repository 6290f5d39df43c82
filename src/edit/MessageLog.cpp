/*
 * Turns an edit's error into its log line: KindOfError sorts a caught exception into a kind,
 * ErrorDescription gives each kind its text, and MessageLogLine passes both, with the time stamp,
 * to the model's formatter.
 */
#include "edit/MessageLog.h"

#include <filesystem>
#include <ios>
#include <new>

namespace tavrino::edit {

std::string ErrorDescription(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::OutOfRange:
        return "값이 허용 범위를 벗어났습니다";
    case ErrorKind::Overflow:
        return "값이 너무 커서 담을 수 없습니다";
    case ErrorKind::DivisionByZero:
        return "0으로 나누었습니다";
    case ErrorKind::FileError:
        return "파일을 읽거나 쓸 수 없습니다";
    case ErrorKind::OutOfMemory:
        return "메모리가 부족합니다";
    case ErrorKind::Other:
        break;
    }
    // Other, and any number outside the named kinds, falls through to this general text.
    return "알 수 없는 오류가 발생했습니다";
}

ErrorKind KindOfError(std::exception_ptr error) noexcept
{
    // A null pointer must be caught here, since rethrowing it is not allowed.
    if (!error)
        return ErrorKind::Other;
    try {
        std::rethrow_exception(error);
    } catch (const EditError &e) {
        return e.Kind();
    } catch (const std::out_of_range &) {
        return ErrorKind::OutOfRange;
    } catch (const std::length_error &) {
        return ErrorKind::OutOfRange;
    } catch (const std::overflow_error &) {
        return ErrorKind::Overflow;
    } catch (const std::range_error &) {
        return ErrorKind::Overflow;
    } catch (const std::bad_alloc &) {
        return ErrorKind::OutOfMemory;
    } catch (const std::ios_base::failure &) {
        return ErrorKind::FileError;
    } catch (const std::filesystem::filesystem_error &) {
        return ErrorKind::FileError;
    } catch (...) {
        return ErrorKind::Other;
    }
}

std::string MessageLogLine(const LogStamp &when, ErrorKind kind)
{
    // The log shows the enum's own number, so OutOfMemory appears as 오류-5.
    return model::MessageLogLine(when, static_cast<int>(kind), ErrorDescription(kind));
}

} // namespace tavrino::edit
