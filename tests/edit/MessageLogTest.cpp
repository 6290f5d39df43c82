#include "edit/MessageLog.h"

#include "common/NotAFile.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace tavrino::edit;

namespace {

std::string Read(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(MessageLog, OneDatedFilePerDayWithCrLfLines)
{
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const LogStamp day{2004, 11, 3, 14, 3, 27};
    EXPECT_EQ(MessageLogFileName(day), "[11-03-2004]Tavrino 메시지.txt");
    const std::string line = MessageLogLine(day, ErrorKind::OutOfRange);
    EXPECT_EQ(line.rfind("14:03:27 오류-1,", 0), 0u) << line;

    ASSERT_TRUE(WriteMessageLog(folder, day, line));
    // The same folder with a trailing separator is the same file.
    ASSERT_TRUE(WriteMessageLog(dir.path().toStdString() + "/", day, "second, with a comma"));
    EXPECT_EQ(Read(folder / MessageLogFileName(day)), line + "\r\nsecond, with a comma\r\n");

    // After midnight a new file starts.
    const LogStamp next{2004, 11, 4, 0, 0, 1};
    ASSERT_TRUE(WriteMessageLog(folder, next, "x"));
    EXPECT_EQ(Read(folder / "[11-04-2004]Tavrino 메시지.txt"), "x\r\n");
}

TEST(MessageLog, ErrorsAreNumberedByKind)
{
    auto kindOf = [](auto error) { return KindOfError(std::make_exception_ptr(error)); };
    EXPECT_EQ(kindOf(std::out_of_range("x")), ErrorKind::OutOfRange);
    EXPECT_EQ(kindOf(std::overflow_error("x")), ErrorKind::Overflow);
    EXPECT_EQ(kindOf(EditError(ErrorKind::DivisionByZero, "x")), ErrorKind::DivisionByZero);
    EXPECT_EQ(kindOf(std::bad_alloc()), ErrorKind::OutOfMemory);
    EXPECT_EQ(kindOf(std::runtime_error("x")), ErrorKind::Other);
    EXPECT_EQ(kindOf(42), ErrorKind::Other);
    EXPECT_NE(MessageLogLine({}, ErrorKind::Overflow).find(" 오류-2,"), std::string::npos);
}

TEST(MessageLog, AnUnwritableFolderLosesTheLineWithoutThrowing)
{
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "plain-file";
    std::ofstream(file) << "x";
    // A "folder" that is a file cannot hold the log.
    EXPECT_FALSE(WriteMessageLog(file, {}, "lost"));
}

// Something else in the place of the day's log (a FIFO held the editor at
// its first logged error for good, a device took the line): the line is
// lost and the thing left as it is.
TEST(MessageLog, SomethingElseInPlaceOfTheLogTakesNoLine)
{
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const LogStamp day{2004, 11, 3, 14, 3, 27};
    for (const tavrino::test::NotAFileKind kind : tavrino::test::kNotAFileKinds) {
        SCOPED_TRACE(tavrino::test::NotAFileName(kind));
        const tavrino::test::NotAFile thing(folder / MessageLogFileName(day), kind);
        if (!thing.Made())
            continue;
        const auto type = thing.Type();
        EXPECT_FALSE(WriteMessageLog(folder, day, "lost"));
        EXPECT_FALSE(thing.Released()) << "it waited on it";
        EXPECT_EQ(thing.Type(), type);
    }
}
