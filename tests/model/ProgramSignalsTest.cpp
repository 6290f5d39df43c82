// The programs' signal policy, in a child process that starts as a program
// does (the signals at their default) and sets it up as each program's start
// does: a write past a real file-size limit, or into a pipe whose reader has
// gone, fails with its words and the program goes on.

#include "model/ProgramSignals.h"

#include "common/LinkedFile.h"
#include "common/ScoreFixtures.h"
#include "model/FileReplace.h"
#include "model/ScoreFile.h"
#include "model/WriteErrors.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrino;
using namespace tavrino::model;
namespace fs = std::filesystem;

namespace {

// Runs `what` in a child whose write signals are at their default, after
// the program's start; its exit status, or 128 + the signal that ended it.
int AsAProgram(const std::function<int()> &what)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL);
        SetUpProgramSignals();
        ::_exit(what());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

} // namespace

TEST(ProgramSignals, AWritePastAFileSizeLimitFailsWithItsWordsAndTheProgramGoesOn)
{
    const fs::path dir = fs::path(TAVRINO_TEST_OUTPUT) / "program-signals" / "limit";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "song.tavr";
    std::ofstream(target) << "old";
    const int status = AsAProgram([&] {
        const rlimit limit{100, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const ScoreFileResult r = WriteScoreFile(test::MakeScore(2, 8), target.string());
        return !r.Ok() && r.Message.find(kFileTooLargeText) != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "128 + " << status - 128 << ": ended by the signal";
    EXPECT_EQ(test::ContentOf(target), "old");
    EXPECT_EQ(test::NamesIn(dir), std::vector<std::string>{"song.tavr"});
}

TEST(ProgramSignals, AWriteIntoAPipeWhoseReaderLeftFailsWithItsWordsAndTheProgramGoesOn)
{
    const fs::path dir = fs::path(TAVRINO_TEST_OUTPUT) / "program-signals" / "pipe";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fifo = dir / "live.tavr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int status = AsAProgram([&] {
        // A reader that takes a little and leaves, before the score comes.
        const pid_t reader = ::fork();
        if (reader == 0) {
            const int fd = ::open(fifo.c_str(), O_RDONLY);
            ::close(fd);
            ::_exit(0);
        }
        FileReplacement file;
        if (!file.Begin(fifo.string()))
            return 2;
        ::waitpid(reader, nullptr, 0);
        const std::string bytes(100000, 'x');
        const bool written = file.Write(bytes.data(), bytes.size()) && file.Commit();
        return !written && ReplaceFailureText(file).find(kReaderGoneText) != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "128 + " << status - 128 << ": ended by the signal";
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
}

// A program the editor starts gets the two signals back at their default,
// as any program expects to start.
TEST(ProgramSignals, AProgramStartedGetsTheWriteSignalsAtTheirDefault)
{
    const int status = AsAProgram([] {
        std::signal(SIGXFSZ, SIG_IGN); // as the program ignores it
        const pid_t child = ::fork();
        if (child == 0) {
            RestoreDefaultSignals();
            ::execl("/bin/sh", "sh", "-c", "kill -XFSZ $$; exit 0", static_cast<char *>(nullptr));
            ::_exit(3);
        }
        int shell = 0;
        ::waitpid(child, &shell, 0);
        return WIFSIGNALED(shell) && WTERMSIG(shell) == SIGXFSZ ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}
