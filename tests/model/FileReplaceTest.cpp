// How every writer replaces a file, through the score writer: what a save
// may replace, how it reaches a linked file, who may read its temporary
// file and what it leaves. The other writers' tests show that they share it.

#include "model/FileReplace.h"

#include "common/AddressSpaceLimit.h"
#include "common/FileSizeLimit.h"
#include "common/LinkedFile.h"
#include "common/ScoreFixtures.h"
#include "model/ScoreFile.h"
#include "model/WriteErrors.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

fs::path ReplaceFolder(const std::string &name)
{
    const fs::path dir = fs::path(TAVRINO_TEST_OUTPUT) / "file-replace" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A folder that another user can reach, under the system's temporary folder
// (the test output may lie where only its owner can).
fs::path SharedFolder(const std::string &name, fs::perms perms)
{
    const fs::path top = fs::temp_directory_path() / ("tavrino-file-replace-" + std::to_string(::getpid()));
    const fs::path dir = top / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::permissions(top, fs::perms(0755));
    fs::permissions(dir, perms);
    return dir;
}

void RemoveSharedFolders()
{
    fs::remove_all(fs::temp_directory_path() / ("tavrino-file-replace-" + std::to_string(::getpid())));
}

const Score &SmallScore()
{
    static const Score score = test::MakeScore(1, 2);
    return score;
}

std::string ScoreBytes()
{
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(EncodeScoreFile(SmallScore(), bytes).Ok());
    return std::string(bytes.begin(), bytes.end());
}

void Put(const fs::path &file, const std::string &text, fs::perms perms = fs::perms(0644))
{
    std::ofstream(file, std::ios::binary) << text;
    fs::permissions(file, perms);
}

struct stat StatOf(const fs::path &p)
{
    struct stat st
    {
    };
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

} // namespace

// The system's rule: a link in a sticky folder anyone may write (/tmp) is
// followed by its owner, or when the folder's owner owns it, never by others.
TEST(FileReplace, ALinkIsFollowedOnlyWhereTheSystemWouldFollowIt)
{
    struct Case
    {
        uid_t link, folder;
        mode_t mode;
        bool ruleOn, refused;
    };
    const uid_t me = 0;
    for (const Case &c : {Case{1000, 0, 01777, true, true}, Case{me, 0, 01777, true, false},
                          Case{1000, 1000, 01777, true, false}, Case{1000, 0, 0777, true, false},
                          Case{1000, 0, 01775, true, false}, Case{1000, 0, 01777, false, false}}) {
        EXPECT_EQ(FollowRefused(c.link, c.folder, c.mode, me, c.ruleOn), c.refused)
            << c.link << " " << c.folder << " " << std::oct << c.mode << " " << c.ruleOn;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root to be made";

    // Planted in a sticky folder anyone may write, by another user.
    const fs::path sticky = SharedFolder("sticky", fs::perms(01777));
    const fs::path real = ReplaceFolder("planted") / "real.tavr";
    const fs::path link = sticky / "song.tavr";
    fs::create_symlink(real, link);
    ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
    int system = -1;
    std::ifstream("/proc/sys/fs/protected_symlinks") >> system;
    for (const int setting : {1, 0, -1}) {
        SCOPED_TRACE(setting);
        Put(real, "old");
        TheFileReplaceHooks().ProtectedLinks = setting;
        const bool followed = setting == 0 || (setting == -1 && system == 0);
        const ScoreFileResult r = WriteScoreFile(SmallScore(), link.string());
        EXPECT_EQ(r.Ok(), followed) << r.Message;
        EXPECT_TRUE(test::ContentOf(real) == (followed ? ScoreBytes() : "old"));
        EXPECT_TRUE(fs::is_symlink(link));
        if (!followed) {
            EXPECT_NE(r.Message.find(link.string()), std::string::npos) << r.Message;
            EXPECT_NE(r.Message.find("다른 사용자가 둔 링크"), std::string::npos) << r.Message;
        }
    }
    RemoveSharedFolders();
}

// A device or a FIFO is written into, never replaced by a file; a socket,
// a block device, a folder and a file the user may not write are refused
// with a message naming them. Nothing is left beside them.
TEST(FileReplace, WhatASaveMayReplace)
{
    const fs::path dir = ReplaceFolder("kinds");
    struct Case
    {
        const char *what;
        std::function<bool(const fs::path &)> make; // false: cannot be made here
        bool written;
        const char *says; // the refusal
    };
    const Case cases[] = {
        {"fifo", [](const fs::path &p) { return ::mkfifo(p.c_str(), 0644) == 0; }, true, ""},
        {"device", [](const fs::path &p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         true, ""},
        {"socket",
         [](const fs::path &p) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound = ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
             ::close(s);
             return bound;
         },
         false, "소켓"},
        {"block", [](const fs::path &p) { return ::mknod(p.c_str(), S_IFBLK | 0600, makedev(7, 250)) == 0; },
         false, "블록 장치"},
        {"folder", [](const fs::path &p) { return fs::create_directory(p); }, false, "폴더"},
        {"read-only",
         [](const fs::path &p) {
             Put(p, "old", fs::perms(0444));
             return true;
         },
         false, "쓰기가 허용되지 않은"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir / (std::string(c.what) + ".tavr");
        if (!c.make(target)) {
            std::cout << "(" << c.what << " cannot be made here: not tried)\n";
            continue;
        }
        const fs::file_type kind = fs::symlink_status(target).type();
        std::optional<test::FifoReader> reader;
        if (kind == fs::file_type::fifo)
            reader.emplace(target);
        const ScoreFileResult r = WriteScoreFile(SmallScore(), target.string());
        EXPECT_EQ(r.Ok(), c.written) << r.Message;
        EXPECT_EQ(fs::symlink_status(target).type(), kind);
        if (reader) {
            EXPECT_TRUE(reader->Finish() == ScoreBytes());
        }
        if (!c.written) {
            EXPECT_EQ(r.Error, ScoreFileError::CannotReplace);
            EXPECT_NE(r.Message.find(target.string()), std::string::npos) << r.Message;
            EXPECT_NE(r.Message.find(c.says), std::string::npos) << r.Message;
        }
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(test::ContentOf(target), "old");
            EXPECT_EQ(fs::status(target).permissions(), fs::perms(0444));
        }
        EXPECT_EQ(test::NamesIn(dir), std::vector<std::string>{target.filename().string()});
        fs::remove_all(target);
    }
}

// A file with a second name keeps it: the new content is written into the
// file itself, which both names show. On a full disk both keep the old.
TEST(FileReplace, AFileWithAnotherHardLinkIsWrittenInPlace)
{
    const fs::path dir = ReplaceFolder("hard-link");
    const fs::path a = dir / "a.tavr", b = dir / "b.tavr";
    Put(a, "old", fs::perms(0640));
    fs::create_hard_link(a, b);
    const ino_t inode = StatOf(a).st_ino;
    {
        test::FileSizeLimit full(ScoreBytes().size() / 2);
        EXPECT_FALSE(WriteScoreFile(SmallScore(), a.string()).Ok());
    }
    EXPECT_EQ(test::ContentOf(a), "old");
    EXPECT_EQ(test::ContentOf(b), "old");
    EXPECT_EQ(test::NamesIn(dir), (std::vector<std::string>{"a.tavr", "b.tavr"}));

    ASSERT_TRUE(WriteScoreFile(SmallScore(), a.string()).Ok());
    EXPECT_TRUE(test::ContentOf(b) == ScoreBytes());
    EXPECT_EQ(StatOf(a).st_ino, inode);
    EXPECT_EQ(StatOf(b).st_nlink, 2u);
    EXPECT_EQ(fs::status(b).permissions(), fs::perms(0640));
    EXPECT_EQ(test::NamesIn(dir), (std::vector<std::string>{"a.tavr", "b.tavr"}));

    // Shorter than before: the rest is cut off.
    Put(dir / "c.tavr", ScoreBytes() + std::string(5000, 'x'));
    fs::create_hard_link(dir / "c.tavr", dir / "d.tavr");
    ASSERT_TRUE(WriteScoreFile(SmallScore(), (dir / "c.tavr").string()).Ok());
    EXPECT_TRUE(test::ContentOf(dir / "d.tavr") == ScoreBytes());
}

// A target written in place keeps its length until its new bytes go in: its
// other names, while files put in place together wait for each other, and
// after a stop between the two, showed the old file lengthened by zeros.
TEST(FileReplace, AHardLinkedTargetKeepsItsLengthUntilItsNewBytesGoIn)
{
    const fs::path dir = ReplaceFolder("hard-link-length");
    const fs::path a = dir / "a", b = dir / "b";
    Put(a, "old");
    fs::create_hard_link(a, b);
    const std::string fresh(64 << 10, 'n');
    std::uintmax_t lengthBeforeCopy = 0;
    TheFileReplaceHooks().BeforePlace = [&](const std::string &, PlaceStep step) {
        if (step == PlaceStep::Copy)
            lengthBeforeCopy = fs::file_size(b);
        return 0;
    };
    FileReplacement file;
    ASSERT_TRUE(file.Begin(a.string()) && file.Write(fresh.data(), fresh.size()) && file.Commit());
    EXPECT_EQ(lengthBeforeCopy, 3u);
    EXPECT_TRUE(test::ContentOf(b) == fresh);
}

namespace {

// A hard-linked target written in place where the temporary file fits but
// the target cannot grow: 16 KiB of old bytes under two names, a, b, with
// 96 KiB coming. On a real disk the caller left 128 KiB free (the temporary
// file's 96 and 32 more, less than the 80 the growth needs); else the growth
// is refused as a full disk refuses it. What went otherwise than it should.
std::string GrowthRefused(const fs::path &dir, bool realDisk)
{
    const fs::path a = dir / "a", b = dir / "b";
    const std::string old(16 << 10, 'o'), fresh(96 << 10, 'n');
    std::string problems;
    const auto expect = [&](bool holds, const char *what) {
        if (!holds)
            problems += std::string(what) + "; ";
    };
    if (!realDisk)
        TheFileReplaceHooks().BeforePlace = [](const std::string &, PlaceStep step) {
            return step == PlaceStep::Grow ? ENOSPC : 0;
        };
    FileReplacement file;
    expect(file.Begin(a.string()), "begun");
    expect(file.Write(fresh.data(), fresh.size()), "the temporary file written whole");
    expect(!file.Commit(), "the commit refused");
    expect(file.FailedStep() == ReplaceStep::Write && file.ErrorNumber() == ENOSPC,
           "failed as on a full disk");
    expect(ReplaceFailureText(file).find(kDiskFullText) != std::string::npos, "said as a full disk");
    expect(test::ContentOf(a) == old && test::ContentOf(b) == old, "both names keep the old bytes");
    std::vector<std::string> names = test::NamesIn(dir);
    std::erase(names, "filler");
    expect(names == std::vector<std::string>{"a", "b"}, "nothing left beside them");
    // With room, the same write goes in place.
    TheFileReplaceHooks().BeforePlace = nullptr;
    fs::remove(dir / "filler");
    expect(file.Begin(a.string()) && file.Write(fresh.data(), fresh.size()) && file.Commit(),
           "written with room");
    expect(test::ContentOf(b) == fresh && StatOf(a).st_ino == StatOf(b).st_ino, "written in place");
    return problems;
}

// Fills the file system at `dir` but for `free` bytes, with a file "filler".
bool FillBut(const fs::path &dir, off_t free)
{
    const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string block(4096, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;)
        size += n;
    const bool ok = errno == ENOSPC && size > free && ::ftruncate(fd, size - free) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// The in-place write's promise for a full disk: a target with a second name
// gets the new content whole in the temporary file, then grows to the new
// length, and on a disk with room for the one but not the other fails there,
// before any old byte is overwritten. The earlier tests' file-size limit
// made the temporary file's write fail first, so the growth never failed.
// On a real small file system, where the test may mount one (root, in a
// mount namespace of its own child process); else through the growth
// refused as a full disk refuses it.
TEST(FileReplace, AHardLinkedTargetThatCannotGrowKeepsItsOldBytes)
{
    const fs::path dir = ReplaceFolder("small-disk");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        constexpr int kNoDisk = 77;
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tavrino-small-disk", dir.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
            ::_exit(kNoDisk);
        std::ofstream(dir / "a", std::ios::binary) << std::string(16 << 10, 'o');
        fs::create_hard_link(dir / "a", dir / "b");
        const std::string problems =
            FillBut(dir, 128 << 10) ? GrowthRefused(dir, true) : std::string("the disk not filled");
        const bool sent = ::write(report[1], problems.data(), problems.size()) == ssize_t(problems.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(report[1]);
    std::string problems;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        problems.append(buffer, std::size_t(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        RecordProperty("disk", "the growth refused through the hook");
        std::ofstream(dir / "a", std::ios::binary) << std::string(16 << 10, 'o');
        fs::create_hard_link(dir / "a", dir / "b");
        problems = GrowthRefused(dir, false);
    } else {
        RecordProperty("disk", "a real tmpfs");
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(problems, "");
}

// Files put in place together (as the JPEG pages are): one written in place
// for its second name, one renamed, in a folder that stops taking renames
// once both are written (another user's save, who cannot get past its
// permissions). The first went in place before the second failed; now
// neither goes, and both targets keep their old bytes.
TEST(FileReplace, FilesPutInPlaceTogetherGoOnlyWhenEachCan)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to save as another user";
    const fs::path dir = SharedFolder("together", fs::perms(0755));
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(9);
        Put(dir / "a", "old a");
        Put(dir / "b", "old b");
        fs::create_hard_link(dir / "a", dir / "a2");
        FileReplacement a, b;
        const bool staged = a.Begin((dir / "a").string()) && a.Write("new a", 5) && a.Seal() &&
                            b.Begin((dir / "b").string()) && b.Write("new b", 5) && b.Seal();
        TheFileReplaceHooks().BeforePlace = [&](const std::string &target, PlaceStep step) {
            if (step == PlaceStep::Check && target.ends_with("/a"))
                fs::permissions(dir, fs::perms(0555));
            return 0;
        };
        std::size_t failed = 0, changed = 0;
        const bool committed = FileReplacement::CommitAll({&a, &b}, failed, changed);
        const bool kept = test::ContentOf(dir / "a") == "old a" && test::ContentOf(dir / "a2") == "old a" &&
                          test::ContentOf(dir / "b") == "old b";
        ::_exit(!staged ? 8 : (committed ? 4 : 0) | (failed == 1 && changed == 0 ? 0 : 2) | (kept ? 0 : 1));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    RemoveSharedFolders();
}

// Saves by another user in a folder anyone may write: a file of root's that
// its permissions do not let the user write is refused, not replaced; one
// they do is written in place, so that root still owns it.
TEST(FileReplace, AnotherUsersFileIsWrittenOnlyAsItsPermissionsSayAndKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to save as another user";
    const fs::path dir = SharedFolder("others", fs::perms(0777));
    const fs::path closed = dir / "closed.tavr", open = dir / "open.tavr";
    Put(closed, "old");
    Put(open, "old", fs::perms(0666));
    const ino_t inode = StatOf(open).st_ino;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(9);
        const ScoreFileResult refused = WriteScoreFile(SmallScore(), closed.string());
        const bool said = refused.Error == ScoreFileError::CannotReplace &&
                          refused.Message.find(closed.string()) != std::string::npos;
        ::_exit((said ? 1 : 0) | (WriteScoreFile(SmallScore(), open.string()).Ok() ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(test::ContentOf(closed), "old");
    EXPECT_EQ(StatOf(closed).st_uid, 0u);
    EXPECT_TRUE(test::ContentOf(open) == ScoreBytes());
    EXPECT_EQ(StatOf(open).st_uid, 0u);
    EXPECT_EQ(StatOf(open).st_ino, inode);
    EXPECT_EQ(fs::status(open).permissions(), fs::perms(0666));
    EXPECT_EQ(test::NamesIn(dir), (std::vector<std::string>{"closed.tavr", "open.tavr"}));
    RemoveSharedFolders();
}

// While it holds the new content, the temporary file is readable by the user
// alone, also for a private file; the file put in place has the target's
// mode, and a new file what any new file gets (0666 less the umask).
TEST(FileReplace, TheTemporaryFileIsPrivateAndTheFileInPlaceHasTheTargetsMode)
{
    const fs::path dir = ReplaceFolder("modes");
    mode_t seen = 0;
    TheFileReplaceHooks().AfterCreate = [&](const std::string &temporary) {
        seen = StatOf(temporary).st_mode & 07777;
    };
    for (const mode_t mode : {0600, 0644}) {
        const fs::path target = dir / ("old-" + std::to_string(mode) + ".tavr");
        Put(target, "old", fs::perms(mode));
        seen = 0;
        ASSERT_TRUE(WriteScoreFile(SmallScore(), target.string()).Ok());
        EXPECT_EQ(seen, 0600u) << std::oct << mode;
        EXPECT_EQ(StatOf(target).st_mode & 07777, mode);
    }
    for (const mode_t mask : {022, 027}) {
        const fs::path target = dir / ("new-" + std::to_string(mask) + ".tavr");
        const mode_t kept = ::umask(mask);
        const ScoreFileResult r = WriteScoreFile(SmallScore(), target.string());
        ::umask(kept);
        ASSERT_TRUE(r.Ok()) << r.Message;
        EXPECT_EQ(seen, 0600u);
        EXPECT_EQ(StatOf(target).st_mode & 07777, 0666 & ~mask) << std::oct << mask;
    }
}

// Someone who may write in the folder replaces the temporary file by a link
// to a file elsewhere between its creation and its writing: that file stays
// as it was, the save fails and the old file stays.
TEST(FileReplace, ALinkSwappedForTheTemporaryFileIsNeverWrittenThrough)
{
    const fs::path dir = ReplaceFolder("swapped");
    const fs::path outside = ReplaceFolder("swapped-outside") / "elsewhere";
    Put(outside, "elsewhere");
    Put(dir / "song.tavr", "old");
    test::SwapLinkForTemporaryFiles(outside);
    const ScoreFileResult r = WriteScoreFile(SmallScore(), (dir / "song.tavr").string());
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.Message.find("임시 파일이 다른 파일로 바뀌어"), std::string::npos) << r.Message;
    EXPECT_EQ(test::ContentOf(outside), "elsewhere");
    EXPECT_EQ(test::ContentOf(dir / "song.tavr"), "old");
    EXPECT_FALSE(fs::is_symlink(dir / "song.tavr"));
}

// What writers of the same file left when they were stopped half-way (their
// process is gone) goes with the next write of it: hidden files, and folders
// of their own with their one file. A running writer's stay, and so does a
// folder holding anything else.
TEST(FileReplace, AWriteRemovesWhatStoppedWritersOfTheSameFileLeft)
{
    const fs::path dir = ReplaceFolder("stale");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child), running = std::to_string(::getppid());

    const std::vector<std::string> stale = {".song.tavr.part" + gone + "-1",
                                            "song.tavr.tmpdir" + gone + "-2"};
    const std::vector<std::string> kept = {
        ".song.tavr.part" + running + "-1", "song.tavr.tmpdir" + running + "-2",
        "song.tavr.tmpdir" + gone + "-3", ".other.tavr.part" + gone + "-1"};
    for (const std::string &name : {stale[0], kept[0], kept[3]})
        Put(dir / name, "half");
    for (const std::string &name : {stale[1], kept[1], kept[2]}) {
        fs::create_directory(dir / name);
        Put(dir / name / "song.tavr", "half");
    }
    Put(dir / kept[2] / "more", "not a writer's");

    ASSERT_TRUE(WriteScoreFile(SmallScore(), (dir / "song.tavr").string()).Ok());
    for (const std::string &name : stale)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const std::string &name : kept)
        EXPECT_TRUE(fs::exists(dir / name)) << name;

    // A writer whose library writes by name (the PDF printer) may end the
    // program itself, where nothing removes its folder: the next such writer
    // removes what stopped ones left as it begins, even one that then fails.
    const std::string leftByPrint = "song.tavr.tmpdir" + gone + "-4";
    fs::create_directory(dir / leftByPrint);
    Put(dir / leftByPrint / "song.tavr", "half");
    {
        FileReplacement file;
        ASSERT_TRUE(file.Begin((dir / "song.tavr").string(), {.ByName = true}));
        EXPECT_FALSE(fs::exists(dir / leftByPrint));
        file.Discard();
    }
    for (const std::string &name : kept)
        EXPECT_TRUE(fs::exists(dir / name)) << name;
}

namespace {

// The system's temporary folder (TMPDIR) for as long as it lives.
class TemporaryFolderAt
{
public:
    explicit TemporaryFolderAt(const fs::path &folder)
    {
        if (const char *was = std::getenv("TMPDIR"))
            kept_ = was;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderAt() { kept_ ? (void)::setenv("TMPDIR", kept_->c_str(), 1) : (void)::unsetenv("TMPDIR"); }

private:
    std::optional<std::string> kept_;
};

// What a writer of a header that states a length does: the header with the
// length unknown, the content, then the header again, over the first.
bool WriteWithALengthHeader(FileReplacement &file)
{
    const std::string head = "LEN=????;", body = "content of 23 bytes ...", final = "LEN=0023;";
    return file.Write(head.data(), head.size()) && file.Write(body.data(), body.size()) &&
           ::pwrite(file.Descriptor(), final.data(), final.size(), 0) == ssize_t(final.size()) &&
           file.Commit();
}
constexpr const char *kWithItsLength = "LEN=0023;content of 23 bytes ...";

bool IsRegular(int fd)
{
    struct stat st
    {
    };
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// A writer that goes back into what it wrote (a WAV's header states the
// length of the sound, filled in last) reaches a target that cannot seek, a
// FIFO or a terminal, whole: it writes a file of its own in the temporary
// folder, copied in once complete. Written straight, the FIFO got a header
// stating no length, then the content and the header again. A device that
// can seek is written into as it stands.
TEST(FileReplace, AWriterThatGoesBackReachesATargetThatCannotSeekWhole)
{
    const fs::path dir = ReplaceFolder("seeks-back");
    const fs::path tmp = ReplaceFolder("seeks-back-tmp");
    const TemporaryFolderAt temporary(tmp);

    const fs::path fifo = dir / "live.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    {
        test::FifoReader reader(fifo);
        FileReplacement file;
        ASSERT_TRUE(file.Begin(fifo.string(), {.Hidden = true, .SeeksBack = true})) << file.Reason();
        EXPECT_TRUE(IsRegular(file.Descriptor()));
        EXPECT_EQ(test::NamesIn(tmp).size(), 1u);
        EXPECT_TRUE(WriteWithALengthHeader(file)) << file.Reason();
        file.Discard(); // closed, whatever happened
        EXPECT_EQ(reader.Finish(), kWithItsLength);
    }
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
    EXPECT_EQ(test::NamesIn(dir), std::vector<std::string>{"live.wav"});
    EXPECT_TRUE(test::NamesIn(tmp).empty());

    // A terminal, raw, read at its other end.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    const int held = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    termios raw{};
    ::tcgetattr(held, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(held, TCSANOW, &raw);
    {
        FileReplacement file;
        ASSERT_TRUE(file.Begin(terminal, {.SeeksBack = true})) << file.Reason();
        EXPECT_TRUE(IsRegular(file.Descriptor()));
        EXPECT_TRUE(WriteWithALengthHeader(file)) << file.Reason();
    }
    std::string shown(64, '\0');
    const ssize_t n = ::read(master, shown.data(), shown.size());
    shown.resize(std::size_t(std::max<ssize_t>(n, 0)));
    EXPECT_EQ(shown, kWithItsLength);
    ::close(held);
    ::close(master);
    EXPECT_TRUE(test::NamesIn(tmp).empty());

    const fs::path device = dir / "null.wav";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        FileReplacement file;
        ASSERT_TRUE(file.Begin(device.string(), {.SeeksBack = true})) << file.Reason();
        EXPECT_FALSE(IsRegular(file.Descriptor()));
        EXPECT_TRUE(WriteWithALengthHeader(file)) << file.Reason();
        EXPECT_TRUE(test::NamesIn(tmp).empty());
    }
}

// A FIFO that no program reads: a command-line tool waits for its reader,
// as any writer of a FIFO does; a program with windows refuses it at once
// (it froze for good), saying so, and writes into it once a reader is there.
TEST(FileReplace, AFifoThatNobodyReadsIsWaitedForOrRefusedAsTheProgramSays)
{
    const fs::path dir = ReplaceFolder("fifo-reader");
    const fs::path fifo = dir / "nobody.tavr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // A write that waits is let go after a while (read to its end), so that
    // the test fails rather than hangs.
    const auto guarded = [&](int patienceMs, const std::function<void()> &write) {
        std::atomic<bool> done{false}, released{false};
        std::thread guard([&] {
            for (int waited = 0; waited < patienceMs && !done.load(); waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done.load())
                return;
            released.store(true);
            const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            ::fcntl(fd, F_SETFL, 0);
            char buffer[4096];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
            ::close(fd);
        });
        write();
        done.store(true);
        guard.join();
        return released.load();
    };

    WaitForFifoReaders(false);
    ScoreFileResult r;
    EXPECT_FALSE(guarded(60000, [&] { r = WriteScoreFile(SmallScore(), fifo.string()); })) << "it waited";
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error, ScoreFileError::CannotReplace);
    EXPECT_NE(r.Message.find("읽는 프로그램이 없는 FIFO라서 쓸 수 없습니다"), std::string::npos) << r.Message;
    {
        test::FifoReader reader(fifo);
        EXPECT_TRUE(WriteScoreFile(SmallScore(), fifo.string()).Ok());
        EXPECT_TRUE(reader.Finish() == ScoreBytes());
    }

    WaitForFifoReaders(true);
    EXPECT_TRUE(guarded(300, [&] { r = WriteScoreFile(SmallScore(), fifo.string()); })) << "it did not wait";
    EXPECT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(test::NamesIn(dir), std::vector<std::string>{"nobody.tavr"});
}

// Memory that ran out while a score was saved or read ended the program
// (std::bad_alloc through the writer and the reader). Under an address-space
// limit with little room, the save fails with its words and leaves the old
// file whole and nothing beside it, and the read refuses the file.
TEST(FileReplace, MemoryThatRunsOutFailsTheSaveAndTheReadWithTheirWords)
{
    if (test::kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory alone passes any address-space limit";
    const fs::path dir = ReplaceFolder("memory");
    Score big = test::MakeScore(2, 400);
    for (int i = 0; i < 20000; ++i)
        test::AppendNote(big, int16_t(1 + i % 2), int16_t(1 + i / 50), float(i % 50) * 0.5f);
    ASSERT_TRUE(WriteScoreFile(big, (dir / "big.tavr").string()).Ok());
    Put(dir / "song.tavr", "old");
    const std::string words = SystemErrorText(ENOMEM);
    // 0 when `r` failed with the memory's words, else why not.
    const auto saidMemory = [&](const ScoreFileResult &r) {
        return r.Ok() ? 1 : r.Message.find(words) == std::string::npos ? 2 : 0;
    };
    EXPECT_EQ(test::InChildProcess([&] {
                  const auto held = test::LimitAddressSpaceToNewRoom(256 << 10);
                  return saidMemory(WriteScoreFile(big, (dir / "song.tavr").string()));
              }),
              0);
    EXPECT_EQ(test::ContentOf(dir / "song.tavr"), "old");
    EXPECT_EQ(test::NamesIn(dir), (std::vector<std::string>{"big.tavr", "song.tavr"}));
    EXPECT_EQ(test::InChildProcess([&] {
                  Score read;
                  const auto held = test::LimitAddressSpaceToNewRoom(256 << 10);
                  return saidMemory(ReadScoreFile((dir / "big.tavr").string(), read));
              }),
              0);
}

// Someone who may write in the folder swaps the temporary file for a link, a
// file of their own or a folder, or removes it, right before it goes in
// place, or while it waits closed (whose number a new file may take): the
// save said "폴더가 없습니다" for one removed, and put a link or a file of
// theirs in the target's place. The old file stays, and the save says that
// the temporary file was swapped.
TEST(FileReplace, ATemporaryFileSwappedRightBeforeItGoesInPlaceNeverGoesThere)
{
    const fs::path dir = ReplaceFolder("swapped-late");
    const fs::path outside = ReplaceFolder("swapped-late-outside") / "elsewhere";
    Put(outside, "elsewhere");
    const std::function<void(const fs::path &)> swaps[] = {
        [](const fs::path &t) { fs::remove(t); },
        [](const fs::path &t) { fs::remove(t), Put(t, "theirs"); },
        [&](const fs::path &t) { fs::remove(t), fs::create_symlink(outside, t); },
        [](const fs::path &t) { fs::remove(t), fs::create_directory(t); },
    };
    for (const PlaceStep step : {PlaceStep::Rename, PlaceStep::Check})
        for (const bool sealed : {false, true})
            for (std::size_t k = 0; k < std::size(swaps); ++k) {
                SCOPED_TRACE(std::to_string(int(step)) + (sealed ? " sealed " : " open ") +
                             std::to_string(k));
                fs::remove_all(dir);
                fs::create_directories(dir);
                Put(dir / "song.tavr", "old");
                std::string temporary;
                TheFileReplaceHooks().AfterCreate = [&](const std::string &t) { temporary = t; };
                TheFileReplaceHooks().BeforePlace = [&](const std::string &, PlaceStep now) {
                    if (now == step && !temporary.empty())
                        swaps[k](std::exchange(temporary, std::string()));
                    return 0;
                };
                FileReplacement file;
                ASSERT_TRUE(file.Begin((dir / "song.tavr").string()));
                ASSERT_TRUE(file.Write("new", 3));
                if (sealed) {
                    ASSERT_TRUE(file.Seal());
                }
                EXPECT_FALSE(file.Commit());
                TheFileReplaceHooks() = {};
                EXPECT_EQ(file.ErrorNumber(), 0) << ReplaceFailureText(file);
                EXPECT_NE(ReplaceFailureText(file).find("임시 파일이 다른 파일로 바뀌어"), std::string::npos)
                    << ReplaceFailureText(file);
                EXPECT_FALSE(fs::is_symlink(dir / "song.tavr"));
                EXPECT_EQ(test::ContentOf(dir / "song.tavr"), "old");
                EXPECT_EQ(test::ContentOf(outside), "elsewhere");
            }
}

namespace {

// Replaces `target` with "new" through a replacement of `options`; the
// failure's words, or empty when it went in place.
std::string ReplaceWithNew(const fs::path &target, ReplaceOptions options)
{
    FileReplacement file;
    if (!file.Begin(target.string(), options) || !file.Write("new", 3) || !file.Commit())
        return "failed: " + ReplaceFailureText(file);
    return {};
}

} // namespace

// A FAT drive keeps no modes: the folder of its own that the PDF writer
// makes could not be given its mode (through FUSE "Function not
// implemented", from the kernel's driver "Operation not permitted") and the
// print failed. The folder serves as it is made; a folder that another user
// put in its name does not.
TEST(FileReplace, AFolderOfItsOwnServesOnAFileSystemThatKeepsNoModes)
{
    const fs::path dir = ReplaceFolder("no-modes");
    for (const int err : {ENOSYS, EPERM, EOPNOTSUPP})
        for (const bool exists : {true, false}) {
            SCOPED_TRACE(std::string(std::strerror(err)) + (exists ? " over an old file" : " new"));
            fs::remove_all(dir);
            fs::create_directories(dir);
            if (exists)
                Put(dir / "song.pdf", "old");
            int asked = 0;
            TheFileReplaceHooks().OwnFolderMode = [&](const std::string &) { return ++asked, err; };
            EXPECT_EQ(ReplaceWithNew(dir / "song.pdf", {.ByName = true}), "");
            TheFileReplaceHooks() = {};
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(test::ContentOf(dir / "song.pdf"), "new");
            EXPECT_EQ(test::NamesIn(dir), std::vector<std::string>{"song.pdf"});
        }

    if (::geteuid() != 0)
        return; // the other user's folder needs root to be made
    const fs::path shared = SharedFolder("no-modes", fs::perms(0777));
    const fs::path theirs = shared / "theirs";
    fs::create_directory(theirs);
    fs::permissions(theirs, fs::perms(0777));
    Put(shared / "song.pdf", "old", fs::perms(0666));
    const int status = test::InChildProcess([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return 9;
        // Root's folder put where the writer's own was, before its mode is
        // given: the system's own answer refuses it.
        TheFileReplaceHooks().OwnFolderMode = [&](const std::string &folder) {
            std::error_code ec;
            fs::remove(folder, ec);
            fs::rename(theirs, folder, ec);
            return ec ? EIO : 0;
        };
        FileReplacement file;
        return file.Begin((shared / "song.pdf").string(), {.ByName = true}) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::ContentOf(shared / "song.pdf"), "old");
    RemoveSharedFolders();
}

// A sandbox that denies the exchange of names (EPERM) and a file system that
// does not do it (EOPNOTSUPP) refused the save where a plain rename works:
// every such answer falls back to the rename, for a new file and an old one,
// a plain writer's and one whose temporary file lies in a folder of its own.
TEST(FileReplace, ASystemThatExchangesNoNamesGetsAPlainRename)
{
    const fs::path dir = ReplaceFolder("no-exchange");
    for (const int err : {EPERM, EOPNOTSUPP, ENOSYS, EINVAL})
        for (const bool exists : {true, false})
            for (const bool byName : {false, true}) {
                SCOPED_TRACE(std::string(std::strerror(err)) + (exists ? " old" : " new") +
                             (byName ? " by name" : ""));
                fs::remove_all(dir);
                fs::create_directories(dir);
                if (exists)
                    Put(dir / "song.tavr", "old", fs::perms(0640));
                int asked = 0;
                TheFileReplaceHooks().BeforePlace = [&](const std::string &, PlaceStep step) {
                    return step == PlaceStep::Rename ? (++asked, err) : 0;
                };
                EXPECT_EQ(ReplaceWithNew(dir / "song.tavr", {.ByName = byName}), "");
                TheFileReplaceHooks() = {};
                EXPECT_EQ(asked, 1);
                EXPECT_EQ(test::ContentOf(dir / "song.tavr"), "new");
                if (exists) {
                    EXPECT_EQ(StatOf(dir / "song.tavr").st_mode & 07777, 0640u);
                }
                EXPECT_EQ(test::NamesIn(dir), std::vector<std::string>{"song.tavr"});
            }
}

// A file swapped for the temporary file went in place by the exchange, and
// putting it back failed: the old file stayed under the temporary name, which
// the next save (once the program had ended) removed as a stopped writer's.
// The old file goes back under its own name where that is free, else to a
// name of its own that no write removes; the save says where it is.
TEST(FileReplace, AnOldFileThatCannotGoBackUnderItsNameIsKeptWhereNoLaterWriteRemovesIt)
{
    const fs::path dir = ReplaceFolder("swap-back");
    const fs::path said = ReplaceFolder("swap-back-said") / "words";
    struct Case
    {
        bool byName;
        bool theirsStays; // else it is gone from the target's name before the swap back
        const char *kept; // where the old file then is
    };
    const Case cases[] = {
        {false, true, "song.tavr.old"},
        {true, true, "song.tavr.old"},
        {false, false, "song.tavr"},
        {true, false, "song.tavr"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.byName ? "by name, " : "") +
                     (c.theirsStays ? "theirs stays" : "theirs gone"));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path target = dir / "song.tavr";
        Put(target, "old");
        // The failed save, by a program that then ends.
        const int status = test::InChildProcess([&] {
            std::string temporary;
            TheFileReplaceHooks().AfterCreate = [&](const std::string &t) { temporary = t; };
            TheFileReplaceHooks().BeforePlace = [&](const std::string &, PlaceStep step) {
                if (step == PlaceStep::Rename && !temporary.empty()) {
                    fs::remove(temporary);
                    Put(std::exchange(temporary, std::string()), "theirs");
                }
                if (step != PlaceStep::SwapBack)
                    return 0;
                if (c.theirsStays)
                    return EPERM;
                fs::remove(target);
                return ENOENT;
            };
            const std::string words = ReplaceWithNew(target, {.ByName = c.byName});
            std::ofstream(said) << words;
            return 0;
        });
        ASSERT_EQ(status, 0);
        const std::string words = test::ContentOf(said);
        EXPECT_NE(words.find("임시 파일이 다른 파일로 바뀌어"), std::string::npos) << words;
        EXPECT_EQ(test::ContentOf(dir / c.kept), "old") << words;
        if (c.theirsStays) {
            EXPECT_NE(words.find("\"song.tavr.old\""), std::string::npos) << words;
            EXPECT_EQ(test::ContentOf(target), "theirs");
        }
        // The next save of the target removes what stopped writers left.
        ASSERT_TRUE(WriteScoreFile(SmallScore(), target.string()).Ok());
        std::vector<std::string> names{"song.tavr"};
        if (c.theirsStays) {
            EXPECT_EQ(test::ContentOf(dir / c.kept), "old");
            names.push_back(c.kept);
        }
        EXPECT_EQ(test::NamesIn(dir), names);
    }
}
