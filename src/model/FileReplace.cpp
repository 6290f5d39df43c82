#include "model/FileReplace.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavrino::model {

namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows before it reports a loop.
constexpr int kMostLinks = 40;

// The three kinds of temporary names: "<name>.tmp<pid>-<n>" files,
// ".<name>.part<pid>-<n>" files, "<name>.tmpdir<pid>-<n>" folders of their own.
struct Naming
{
    std::string_view prefix, mark;
};
constexpr Naming kPlainFile{"", ".tmp"};
constexpr Naming kHiddenFile{".", ".part"};
constexpr Naming kOwnFolder{"", ".tmpdir"};
// A target's old file that could not go back under its name after a
// temporary file was swapped ("<name>.old", "<name>.old-2", ...): none of
// the temporary names, so that no later write removes it.
constexpr Naming kKeptOldFile{"", ".old"};

constexpr const char *kLinkReason = "링크가 가리키는 파일을 찾을 수 없습니다";
constexpr const char *kProtectedLinkReason =
    "누구나 쓸 수 있는 폴더에 다른 사용자가 둔 링크라서 따라가지 않습니다";
constexpr const char *kFolderReason = "폴더라서 파일로 바꿀 수 없습니다";
constexpr const char *kSocketReason = "소켓이라서 쓸 수 없습니다";
constexpr const char *kBlockDeviceReason = "블록 장치라서 쓸 수 없습니다";
constexpr const char *kFifoReason = "일반 파일이 아닌 FIFO라서 쓰지 않습니다";
constexpr const char *kCharDeviceReason = "일반 파일이 아닌 장치라서 쓰지 않습니다";
constexpr const char *kNoReaderReason = "읽는 프로그램이 없는 FIFO라서 쓸 수 없습니다";
constexpr const char *kNotWritableReason = "쓰기가 허용되지 않은 파일입니다";
constexpr const char *kCreateReason = "옆에 임시 파일을 만들 수 없습니다";
constexpr const char *kOpenReason = "파일을 열 수 없습니다";
constexpr const char *kWriteReason = "파일을 쓰는 중 오류가 났습니다";
constexpr const char *kSwappedReason = "임시 파일이 다른 파일로 바뀌어 있어 제자리에 두지 않았습니다";
constexpr const char *kReplaceReason = "파일을 바꿔 넣을 수 없습니다";
// After kSwappedReason, where the old file went when what was swapped in
// took its name.
constexpr const char *kOldFileKeptReason = ". 원래 파일은 같은 폴더에 ";
constexpr const char *kOldFileKeptReasonEnd = " 이름으로 옮겨 두었습니다";
constexpr const char *kOldFileLeftReasonEnd = " 이름으로 남아 있습니다";
constexpr const char *kOldFileLostReason = ". 원래 파일을 제자리에 되돌리지 못했습니다";

// Whether the system applies the protected-links rule; unknown counts as on.
bool ProtectedLinksOn()
{
    if (TheFileReplaceHooks().ProtectedLinks >= 0)
        return TheFileReplaceHooks().ProtectedLinks != 0;
    const int fd = ::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char c = '1';
    const bool read = ::read(fd, &c, 1) == 1;
    ::close(fd);
    return !read || c != '0';
}

// The file a write to `path` replaces: `path` itself, or the end of its
// chain of links (relative links read from the link's folder), existing or
// not. False, with the errno, for a loop, a link that cannot be read or one
// the protected-links rule refuses (`refusedLink`).
bool ResolveWriteTarget(const std::string &path, std::string &target, int &err, bool &refusedLink)
{
    fs::path current(path);
    refusedLink = false;
    int ruleOn = -1; // read at the first link
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat st
        {
        };
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            // Not there (a new file, or a link's missing target) or no link:
            // the write goes here, and reports its own errors.
            target = current.string();
            err = 0;
            return true;
        }
        struct stat folder
        {
        };
        const fs::path parent = current.has_parent_path() ? current.parent_path() : fs::path(".");
        if (ruleOn < 0)
            ruleOn = ProtectedLinksOn() ? 1 : 0;
        if (ruleOn && ::stat(parent.c_str(), &folder) == 0 &&
            FollowRefused(st.st_uid, folder.st_uid, folder.st_mode, ::geteuid(), true)) {
            err = EACCES;
            refusedLink = true;
            return false;
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) {
            err = ec.value();
            return false;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    err = ELOOP;
    return false;
}

// Why a save may not replace what `st` describes; null when it may.
const char *RefusalOf(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return kFolderReason;
    if (S_ISSOCK(st.st_mode))
        return kSocketReason;
    if (S_ISBLK(st.st_mode))
        return kBlockDeviceReason;
    return nullptr;
}

// Whether the user may write the existing file `name` as its permissions
// say. Root, whom the system lets write anything, is held to the file's own
// bits: a file nobody may write (0444) stays as it is.
bool MayWrite(int folder, const std::string &name, const struct stat &st, int &err)
{
    err = 0;
    if (::geteuid() == 0)
        return (st.st_mode & 0222) != 0;
    if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0)
        return true;
    if (errno == EACCES || errno == EPERM)
        return false;
    if (errno == EROFS) {
        err = EROFS;
        return false;
    }
    return true; // the write itself will say
}

// The mode an ordinary new file gets: 0666 less the umask. The umask is read
// where the system shows it, since setting it to learn it would change it
// for the other threads meanwhile.
mode_t NewFileMode()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[4096];
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n > 0) {
            text[n] = '\0';
            if (const char *at = std::strstr(text, "\nUmask:"))
                return 0666 & ~mode_t(std::strtoul(at + 7, nullptr, 8));
        }
    }
    static std::mutex lock;
    const std::lock_guard held(lock);
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return 0666 & ~mask;
}

bool SameFile(const struct stat &a, dev_t device, ino_t inode)
{
    return a.st_dev == device && a.st_ino == inode;
}

// A sync the file system cannot do (a device, a FIFO, some file systems) is
// no failure.
bool Synced(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

bool WriteAllAt(int fd, const char *p, std::size_t n, off_t at, bool positioned)
{
    while (n > 0) {
        const ssize_t k = positioned ? ::pwrite(fd, p, n, at) : ::write(fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0) {
            if (k == 0)
                errno = ENOSPC;
            return false;
        }
        p += k;
        n -= std::size_t(k);
        at += k;
    }
    return true;
}

// Copies `length` bytes of `from` (from its start) into `to`, at the same
// places (`positioned`) or one after another (a device or FIFO).
bool CopyBytes(int from, int to, off_t length, bool positioned)
{
    std::vector<char> buffer(std::size_t(std::min<off_t>(std::max<off_t>(length, 1), off_t(1) << 20)));
    for (off_t at = 0; at < length;) {
        const ssize_t n =
            ::pread(from, buffer.data(), std::size_t(std::min<off_t>(off_t(buffer.size()), length - at)), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        if (!WriteAllAt(to, buffer.data(), std::size_t(n), at, positioned))
            return false;
        at += n;
    }
    return true;
}

// The temporary name of `naming` for the file name `target`, in its folder.
std::string NameFor(Naming naming, std::string_view target, std::string_view tail)
{
    std::string name(naming.prefix);
    name += TemporaryStem(target, naming.prefix, naming.mark);
    name += naming.mark;
    name += tail;
    return name;
}

// The writer's pid when `entry` is a temporary name of `naming`, with the
// target's name as it stands in it (`stem`); 0 otherwise.
long TemporaryOwner(std::string_view entry, Naming naming, std::string_view &stem)
{
    auto digits = [](std::string_view d) {
        return !d.empty() && d.size() <= 18 &&
               std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::size_t dash = entry.rfind('-');
    if (entry.substr(0, naming.prefix.size()) != naming.prefix || dash == std::string_view::npos ||
        !digits(entry.substr(dash + 1)))
        return 0;
    std::size_t pid = dash;
    while (pid > 0 && entry[pid - 1] >= '0' && entry[pid - 1] <= '9')
        --pid;
    const std::size_t head = naming.prefix.size() + naming.mark.size();
    if (!digits(entry.substr(pid, dash - pid)) || pid < head ||
        entry.substr(pid - naming.mark.size(), naming.mark.size()) != naming.mark)
        return 0;
    stem = entry.substr(naming.prefix.size(), pid - head);
    return std::stol(std::string(entry.substr(pid, dash - pid)));
}

bool WriterGone(long pid)
{
    return pid > 0 && pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// A folder of its own left by a killed writer: ours, holding at most its one
// regular file. Removed with it; anything else in it keeps it.
void RemoveStaleOwnFolder(int folder, const char *name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st
    {
    };
    DIR *dir = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> files;
    bool other = false;
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat f
        {
        };
        if (::fstatat(fd, e->d_name, &f, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(f.st_mode))
            other = true;
        else
            files.emplace_back(e->d_name);
    }
    if (!other && files.size() <= 1) {
        for (const std::string &f : files)
            ::unlinkat(fd, f.c_str(), 0);
        ::unlinkat(folder, name, AT_REMOVEDIR);
    }
    ::closedir(dir);
}

// A write killed half-way leaves its temporary file (or folder) beside the
// target. Removes those of the files `names` in `folder` whose writer is
// gone, in one pass over the folder; files of a running writer (this program
// included), other names, links and anything that is not what a writer
// makes are left alone.
void RemoveStaleTemporaries(int folder, const std::vector<std::string> &names)
{
    const int fd = ::dup(folder);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    ::rewinddir(dir);
    constexpr Naming kNamings[] = {kPlainFile, kHiddenFile, kOwnFolder};
    std::set<std::string, std::less<>> stems[std::size(kNamings)];
    for (std::size_t k = 0; k < std::size(kNamings); ++k)
        for (const std::string &name : names)
            stems[k].insert(TemporaryStem(name, kNamings[k].prefix, kNamings[k].mark));
    std::vector<std::string> files, folders;
    while (const dirent *e = ::readdir(dir)) {
        const std::string_view entry(e->d_name);
        for (std::size_t k = 0; k < std::size(kNamings); ++k) {
            std::string_view stem;
            const long pid = TemporaryOwner(entry, kNamings[k], stem);
            if (pid != 0 && stems[k].count(stem) != 0 && WriterGone(pid)) {
                (kNamings[k].mark == kOwnFolder.mark ? folders : files).emplace_back(entry);
                break;
            }
        }
    }
    ::closedir(dir);
    for (const std::string &f : files) {
        struct stat st
        {
        };
        if (::fstatat(folder, f.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder, f.c_str(), 0);
    }
    for (const std::string &f : folders)
        RemoveStaleOwnFolder(folder, f.c_str());
}

static_assert(ENOTSUP == EOPNOTSUPP);

// The answers by which a system, a sandbox that denies a call, or a file
// system says that it does not do what was asked of it here.
bool NotDoneHere(int err)
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EPERM;
}

// Gives the folder a writer has just made for itself (`fd`) the mode 0700
// (`hooked`: the error a test makes that fail with). A file system that
// keeps no modes (FAT: no mode change through FUSE, none but the mount's own
// from the kernel's driver) refuses it: there the folder serves as it is,
// for no mode of it could keep anyone out, and such a file system has no
// links to swap in. A folder someone else put in its name meanwhile
// (another user's, which refuses its mode to all but root) does not.
bool KeepsOwnFolderPrivate(int fd, int hooked)
{
    if (hooked == 0 && ::fchmod(fd, 0700) == 0)
        return true;
    const int err = hooked != 0 ? hooked : errno;
    struct stat st
    {
    };
    if (NotDoneHere(err) && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_uid == ::geteuid() || ::geteuid() == 0))
        return true;
    errno = err;
    return false;
}

// The error a test's hook makes `step` fail with for `target`; 0 for none.
int HookedFailure(const std::string &target, PlaceStep step)
{
    const auto &hook = TheFileReplaceHooks().BeforePlace;
    return hook ? hook(target, step) : 0;
}

void CloseFd(int &fd)
{
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}

} // namespace

bool FollowRefused(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t user, bool ruleOn)
{
    const bool shared = (folderMode & S_ISVTX) && (folderMode & S_IWOTH);
    return ruleOn && shared && linkOwner != user && linkOwner != folderOwner;
}

std::string TemporaryStem(std::string_view fileName, std::string_view prefix, std::string_view mark)
{
    const std::size_t used = prefix.size() + mark.size() + kTemporaryTailBytes;
    const std::size_t room = used < NAME_MAX ? NAME_MAX - used : 0;
    if (fileName.size() <= room)
        return std::string(fileName);
    std::size_t cut = room;
    // Not inside a UTF-8 character: the name stays readable text.
    while (cut > 0 && (static_cast<unsigned char>(fileName[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(fileName.substr(0, cut));
}

std::string TemporaryNameBeside(const std::string &target, std::string_view prefix, std::string_view mark,
                                std::string_view tail)
{
    const fs::path t(target);
    return (t.parent_path() / NameFor({prefix, mark}, t.filename().string(), tail)).string();
}

FileReplaceHooks &TheFileReplaceHooks()
{
    static FileReplaceHooks hooks;
    return hooks;
}

FileReplacement::~FileReplacement()
{
    Discard();
}

bool FileReplacement::Fail(ReplaceStep step, int err, std::string_view reason)
{
    if (step_ == ReplaceStep::None) {
        step_ = step;
        err_ = err;
        reason_ = reason;
    }
    return false;
}

bool FileReplacement::Begin(const std::string &path, ReplaceOptions options)
{
    Reset();
    options_ = options;
    int err = 0;
    bool refusedLink = false;
    if (!ResolveWriteTarget(path, target_, err, refusedLink))
        return Fail(ReplaceStep::Resolve, refusedLink ? 0 : err,
                    refusedLink ? kProtectedLinkReason : kLinkReason);
    const fs::path t(target_);
    folder_ = t.has_parent_path() ? t.parent_path().string() : std::string(".");
    name_ = t.filename().string();
    folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return Fail(ReplaceStep::Create, errno, kCreateReason);
    struct stat st
    {
    };
    if (name_.empty() || name_ == "." || name_ == "..")
        return Fail(ReplaceStep::Refuse, 0, kFolderReason);
    if (::fstatat(folderFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) // put there since it was followed
            return Fail(ReplaceStep::Resolve, ELOOP, kLinkReason);
        if (const char *refusal = RefusalOf(st))
            return Fail(ReplaceStep::Refuse, 0, refusal);
        if (!MayWrite(folderFd_, name_, st, err))
            return Fail(ReplaceStep::Refuse, err, kNotWritableReason);
        direct_ = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
        if (direct_ && options_.RegularOnly)
            return Fail(ReplaceStep::Refuse, 0, S_ISFIFO(st.st_mode) ? kFifoReason : kCharDeviceReason);
    } else if (errno != ENOENT) {
        return Fail(ReplaceStep::Create, errno, kCreateReason);
    }
    if (direct_) {
        // Written into, never replaced: a device node stays a device node.
        // A FIFO waits here for its reader, as any writer of it does, unless
        // the program refuses one that nobody reads (WaitForFifoReaders).
        const bool wait = WaitsForFifoReaders();
        const int device = ::openat(folderFd_, name_.c_str(),
                                    O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | (wait ? 0 : O_NONBLOCK));
        if (device < 0) {
            if (!wait && errno == ENXIO && S_ISFIFO(st.st_mode))
                return Fail(ReplaceStep::Refuse, 0, kNoReaderReason);
            return Fail(ReplaceStep::Create, errno, kOpenReason);
        }
        // Its writes wait for the reader as any writer's do.
        if (!wait)
            (void)::fcntl(device, F_SETFL, ::fcntl(device, F_GETFL) & ~O_NONBLOCK);
        if (!options_.ByName && !(options_.SeeksBack && ::lseek(device, 0, SEEK_CUR) < 0)) {
            fd_ = device;
            return true;
        }
        // A library that opens by name, or a writer that goes back into what
        // it wrote where the target cannot seek, fills a file of ours in the
        // temporary folder, copied into the device when it is complete.
        deviceFd_ = device;
        std::error_code ec;
        outerFolder_ = fs::temp_directory_path(ec).string();
        if (ec)
            outerFolder_ = "/tmp";
        outerFd_ = ::open(outerFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (outerFd_ < 0)
            return Fail(ReplaceStep::Create, errno, kCreateReason);
    }
    // A library that writes by name (the PDF printer) may end the program
    // half-way, where no stop signal removes what it wrote: what such writers
    // of the same file left is removed before this one begins, whatever
    // becomes of it.
    if (options_.ByName && !direct_)
        RemoveStaleTemporaries(folderFd_, {name_});
    return OpenTemporary();
}

bool FileReplacement::OpenTemporary()
{
    static std::atomic<unsigned> counter{0};
    const std::string pid = std::to_string(long(::getpid())) + "-";
    const int outer = outerFd_ >= 0 ? outerFd_ : folderFd_;
    if (outerFolder_.empty())
        outerFolder_ = folder_;
    // The folder of its own, then the file in it; or the file beside the
    // target. -1 with errno, and nothing left, when either cannot be made.
    auto make = [this, outer]() -> int {
        if (options_.ByName) {
            if (::mkdirat(outer, ownFolder_.c_str(), 0700) != 0)
                return -1;
            const auto &hook = TheFileReplaceHooks().OwnFolderMode;
            const int hooked = hook ? hook((fs::path(outerFolder_) / ownFolder_).string()) : 0;
            stageFd_ = ::openat(outer, ownFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // A umask could have taken the user's own rights.
            if (stageFd_ < 0 || !KeepsOwnFolderPrivate(stageFd_, hooked)) {
                const int err = errno;
                CloseFd(stageFd_);
                ::unlinkat(outer, ownFolder_.c_str(), AT_REMOVEDIR);
                errno = err == EEXIST ? EIO : err;
                return -1;
            }
        }
        const int fd =
            ::openat(StageFd(), stageName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && options_.ByName) {
            // Nothing else can be in a folder just made: no name to try again.
            const int err = errno == EEXIST ? EIO : errno;
            CloseFd(stageFd_);
            ::unlinkat(outer, ownFolder_.c_str(), AT_REMOVEDIR);
            errno = err;
        }
        return fd;
    };
    std::string temporary;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        const std::string tail = pid + std::to_string(counter++);
        if (options_.ByName) {
            ownFolder_ = NameFor(kOwnFolder, name_, tail);
            stageName_ = name_;
            temporary = (fs::path(outerFolder_) / ownFolder_ / stageName_).string();
        } else {
            stageName_ = NameFor(options_.Hidden ? kHiddenFile : kPlainFile, name_, tail);
            temporary = (fs::path(outerFolder_) / stageName_).string();
        }
        fd_ = live_.Create(temporary, options_.ByName, make);
        err = fd_ < 0 ? errno : 0;
    }
    if (fd_ < 0) {
        ownFolder_.clear();
        return Fail(ReplaceStep::Create, err, kCreateReason);
    }
    made_ = true;
    struct stat st
    {
    };
    ::fstat(fd_, &st);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    if (options_.ByName) {
        // Through the folder's descriptor, the name leads to this folder
        // even if another one were put where its name was.
        const std::string viaDescriptor = "/proc/self/fd/" + std::to_string(stageFd_);
        struct stat same
        {
        }, own{};
        const bool reachable = ::stat(viaDescriptor.c_str(), &same) == 0 && ::fstat(stageFd_, &own) == 0 &&
                               same.st_dev == own.st_dev && same.st_ino == own.st_ino;
        libraryName_ = reachable ? viaDescriptor + "/" + stageName_ : temporary;
    }
    if (TheFileReplaceHooks().AfterCreate)
        TheFileReplaceHooks().AfterCreate(temporary);
    return true;
}

int FileReplacement::StageFd() const
{
    if (stageFd_ >= 0)
        return stageFd_;
    return outerFd_ >= 0 ? outerFd_ : folderFd_;
}

namespace {
constinit std::atomic<bool> waitForFifoReaders{true};

// While files are put in place together: the stop signals held back on this
// thread, and a stop handled on another waiting for the files (a while at
// most). None is placed once a stop has begun.
class StopsHeldWhilePlacing
{
public:
    StopsHeldWhilePlacing();
    ~StopsHeldWhilePlacing();
    StopsHeldWhilePlacing(const StopsHeldWhilePlacing &) = delete;
    StopsHeldWhilePlacing &operator=(const StopsHeldWhilePlacing &) = delete;
    bool MayPlace() const { return mayPlace_; }

private:
    sigset_t kept_{};
    bool mayPlace_ = false;
};
} // namespace

void WaitForFifoReaders(bool wait)
{
    waitForFifoReaders.store(wait);
}

bool WaitsForFifoReaders()
{
    return waitForFifoReaders.load();
}

bool FileReplacement::Write(const void *bytes, std::size_t count)
{
    if (fd_ < 0 || step_ != ReplaceStep::None)
        return false;
    if (WriteAllAt(fd_, static_cast<const char *>(bytes), count, 0, false))
        return true;
    return Fail(ReplaceStep::Write, errno, kWriteReason);
}

bool FileReplacement::LibraryClosed()
{
    if (fd_ < 0 || step_ != ReplaceStep::None)
        return false;
    if (!options_.ByName)
        return true;
    const int fd = ::openat(StageFd(), stageName_.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    const int err = errno;
    struct stat st
    {
    };
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && SameFile(st, device_, inode_)) {
        ::close(std::exchange(fd_, fd));
        return true;
    }
    if (fd >= 0)
        ::close(fd);
    if (fd >= 0 || !TemporaryIsOurs()) {
        made_ = false; // what has its name is not ours to remove
        return Fail(ReplaceStep::Replace, 0, kSwappedReason);
    }
    return Fail(ReplaceStep::Write, err, kWriteReason);
}

bool FileReplacement::TemporaryIsOurs() const
{
    struct stat st
    {
    };
    return StageFd() >= 0 && ::fstatat(StageFd(), stageName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode) && SameFile(st, device_, inode_);
}

bool FileReplacement::LookAtTarget(TargetState &state)
{
    struct stat now
    {
    };
    state = {};
    if (::fstatat(folderFd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return true; // a new file
    if (!S_ISREG(now.st_mode)) {
        // Changed since Begin into something no save replaces.
        const char *refusal = RefusalOf(now);
        return Fail(ReplaceStep::Refuse, 0, refusal ? refusal : kReplaceReason);
    }
    state = {
        true, now.st_dev, now.st_ino, now.st_uid, now.st_gid, mode_t(now.st_mode & 07777), now.st_nlink > 1};
    return true;
}

void FileReplacement::TakeTargetState(const TargetState &state)
{
    inPlace_ = false;
    if (!state.exists) {
        (void)::fchmod(fd_, NewFileMode());
    } else {
        // Other names of the file keep it only if it is written in place; so
        // does its owner where the new file cannot take it.
        struct stat mine
        {
        };
        inPlace_ = state.linked || ::fstat(fd_, &mine) != 0;
        if (!inPlace_ && (mine.st_uid != state.uid || mine.st_gid != state.gid))
            inPlace_ = ::fchown(fd_, state.uid, state.gid) != 0;
        if (!inPlace_)
            (void)::fchmod(fd_, state.mode);
    }
    taken_ = state;
    tookState_ = true;
}

bool FileReplacement::Seal()
{
    if (fd_ < 0 || step_ != ReplaceStep::None)
        return false;
    if (direct_ || options_.ByName)
        return true; // nothing to let go of: committed as it is
    // The target's permissions now, synced with the content: Commit has
    // nothing left to sync unless the target changes meanwhile.
    TargetState state;
    if (!LookAtTarget(state))
        return false;
    TakeTargetState(state);
    if (!Synced(fd_))
        return Fail(ReplaceStep::Write, errno, kWriteReason);
    NoteSealedChange();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        return Fail(ReplaceStep::Write, errno, kWriteReason);
    CloseFd(folderFd_);
    sealed_ = true;
    return true;
}

void FileReplacement::NoteSealedChange()
{
    struct stat st
    {
    };
    sealedChange_ = ::fstat(fd_, &st) == 0 ? st.st_ctim : timespec{};
}

bool FileReplacement::FindSealedFile()
{
    folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return Fail(ReplaceStep::Replace, errno, kReplaceReason);
    fd_ = ::openat(folderFd_, stageName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st
    {
    };
    // Closed, the file's number may be given to a file made in its name
    // since: the time of its last change tells them apart.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !SameFile(st, device_, inode_) ||
        st.st_ctim.tv_sec != sealedChange_.tv_sec || st.st_ctim.tv_nsec != sealedChange_.tv_nsec) {
        made_ = false; // what has its name is not ours to remove
        return Fail(ReplaceStep::Replace, 0, kSwappedReason);
    }
    sealed_ = false;
    return true;
}

bool FileReplacement::Prepare()
{
    if (step_ != ReplaceStep::None)
        return false;
    if (const int e = HookedFailure(target_, PlaceStep::Check))
        return Fail(ReplaceStep::Replace, e, kReplaceReason);
    const bool wasSealed = sealed_;
    if (sealed_ && !FindSealedFile())
        return false;
    if (fd_ < 0)
        return Fail(ReplaceStep::Write, EBADF, kWriteReason);
    if (direct_ && deviceFd_ < 0)
        return prepared_ = true; // written into already
    if (!TemporaryIsOurs()) {
        made_ = false;
        return Fail(ReplaceStep::Replace, 0, kSwappedReason);
    }
    if (!direct_) {
        TargetState now;
        if (!LookAtTarget(now))
            return false;
        if (!tookState_ || !(now == taken_)) {
            TakeTargetState(now);
            if (!Synced(fd_))
                return Fail(ReplaceStep::Write, errno, kWriteReason);
        }
        if (inPlace_ ? !Grow() : !FolderTakesRename())
            return false;
    }
    // A writer of many files holds no descriptor of each until it commits.
    if (wasSealed) {
        NoteSealedChange();
        CloseFd(fd_);
        CloseFd(folderFd_);
        sealed_ = true;
    }
    prepared_ = true;
    return true;
}

bool FileReplacement::FolderTakesRename()
{
    // A folder the user may no longer change (its permissions, or for root a
    // read-only or unchangeable folder) would refuse the rename.
    if (::faccessat(folderFd_, ".", W_OK | X_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS))
        return Fail(ReplaceStep::Replace, errno, kReplaceReason);
    return true;
}

int FileReplacement::OpenTargetInPlace()
{
    const int out = ::openat(folderFd_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (out < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, taken_.device, taken_.inode)) {
        ::close(out);
        errno = 0; // another file than the one looked at
        return -1;
    }
    return out;
}

bool FileReplacement::FailToOpenInPlace()
{
    return errno != 0 ? Fail(ReplaceStep::Replace, errno, kReplaceReason)
                      : Fail(ReplaceStep::Replace, 0, kSwappedReason);
}

bool FileReplacement::Grow()
{
    const int out = OpenTargetInPlace();
    struct stat st
    {
    }, mine{};
    if (out < 0)
        return FailToOpenInPlace();
    if (::fstat(out, &st) != 0 || ::fstat(fd_, &mine) != 0) {
        const int err = errno;
        ::close(out);
        return Fail(ReplaceStep::Replace, err, kReplaceReason);
    }
    const off_t oldLength = st.st_size;
    const off_t newLength = mine.st_size;
    bool ok = true;
    // The room is had first, so that a full disk fails before any old byte
    // is overwritten. It is reserved past the end, the length kept: the
    // target's other names, and a stop before the copy, see the old file
    // and not one lengthened by zeros. Where the file system cannot reserve
    // room, the file grows by zeros, cut back when the copy does not begin.
    reservedOnly_ = false;
    if (newLength > oldLength) {
        const int hooked = HookedFailure(target_, PlaceStep::Grow);
        if (hooked != 0)
            errno = hooked;
        reservedOnly_ =
            hooked == 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, oldLength, newLength - oldLength) == 0;
        if (!reservedOnly_) {
            ok = (errno == EOPNOTSUPP || errno == ENOSYS) && [&] {
                static const char zeros[65536] = {};
                for (off_t at = oldLength; at < newLength;) {
                    const std::size_t n = std::size_t(std::min<off_t>(sizeof zeros, newLength - at));
                    if (!WriteAllAt(out, zeros, n, at, true))
                        return false;
                    at += off_t(n);
                }
                return true;
            }();
        }
        if (!ok) {
            const int err = errno;
            (void)::ftruncate(out, oldLength);
            ::close(out);
            return Fail(ReplaceStep::Write, err, kWriteReason);
        }
        grownFrom_ = oldLength;
    }
    ::close(out);
    return true;
}

void FileReplacement::ShrinkBack()
{
    if (grownFrom_ < 0 || copyBegan_)
        return;
    if (folderFd_ < 0)
        folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int out = folderFd_ >= 0 ? OpenTargetInPlace() : -1;
    if (out >= 0) {
        // Zeros are cut off, and room reserved past the end given back
        // (while nobody else lengthened the file meanwhile).
        struct stat st
        {
        };
        if (!reservedOnly_ || (::fstat(out, &st) == 0 && st.st_size == grownFrom_))
            (void)::ftruncate(out, grownFrom_);
        ::close(out);
    }
    grownFrom_ = -1;
}

bool FileReplacement::Place()
{
    if (!prepared_ && !Prepare())
        return false;
    if (sealed_ && !FindSealedFile())
        return false;
    if (direct_ && deviceFd_ < 0) {
        if (!Synced(fd_) || ::close(std::exchange(fd_, -1)) != 0)
            return Fail(ReplaceStep::Write, errno, kWriteReason);
        return true;
    }
    // Looked at again: other files may have gone in place since the check.
    if (!TemporaryIsOurs()) {
        made_ = false;
        return Fail(ReplaceStep::Replace, 0, kSwappedReason);
    }
    if (direct_)
        return CopyIntoDevice();
    if (inPlace_)
        return CopyInPlace();
    return RenameIntoPlace();
}

bool FileReplacement::RenameIntoPlace()
{
    const int stage = StageFd();
    // Whatever took the temporary file's name since it was looked at goes
    // in place only for as long as it takes to see that it is not ours: the
    // temporary file is exchanged with the target (moved to a name still
    // free where there is none), and what then has the target's name is put
    // back with the target when it is not the file written.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat old
        {
        };
        const bool exists = ::fstatat(folderFd_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        const unsigned how = exists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
        const int hooked = HookedFailure(target_, PlaceStep::Rename);
        if (hooked == 0 && ::renameat2(stage, stageName_.c_str(), folderFd_, name_.c_str(), how) == 0) {
            // What has the temporary file's name now is not ours: neither
            // this replacement nor a stop removes it.
            made_ = false;
            live_.Forget();
            struct stat placed
            {
            };
            if (::fstatat(folderFd_, name_.c_str(), &placed, AT_SYMLINK_NOFOLLOW) == 0 &&
                SameFile(placed, device_, inode_)) {
                if (exists) // the old file, now under the temporary name
                    ::unlinkat(stage, stageName_.c_str(), 0);
                return true;
            }
            return SwapBack(old, exists, how);
        }
        const int err = hooked != 0 ? hooked : errno;
        if (NotDoneHere(err))
            break; // a file system, or a sandbox, that exchanges no names
        if (err == EEXIST || (err == ENOENT && exists && TemporaryIsOurs()))
            continue; // the target came or went meanwhile
        if (err == ENOENT || err == ENOTDIR || err == EISDIR || !TemporaryIsOurs()) {
            made_ = false; // what has the temporary file's name is not ours
            return Fail(ReplaceStep::Replace, 0, kSwappedReason);
        }
        return Fail(ReplaceStep::Replace, err, kReplaceReason);
    }
    if (::renameat(stage, stageName_.c_str(), folderFd_, name_.c_str()) != 0)
        return Fail(ReplaceStep::Replace, errno, kReplaceReason);
    made_ = false;
    struct stat placed
    {
    };
    if (::fstatat(folderFd_, name_.c_str(), &placed, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(placed, device_, inode_))
        return Fail(ReplaceStep::Replace, 0, kSwappedReason);
    return true;
}

bool FileReplacement::SwapBack(const struct stat &old, bool exists, unsigned how)
{
    const int stage = StageFd();
    const int hooked = HookedFailure(target_, PlaceStep::SwapBack);
    if (hooked == 0 && ::renameat2(folderFd_, name_.c_str(), stage, stageName_.c_str(), how) == 0)
        return Fail(ReplaceStep::Replace, 0, kSwappedReason);
    if (!exists) // no old file: what went in place stays where it was put
        return Fail(ReplaceStep::Replace, 0, kSwappedReason);
    // The old file has the temporary name, which a later write of the target
    // removes once this program has ended: it goes back under its own name
    // where that is free, else to a name of its own beside it that nothing
    // removes (or gets that name as a second one where it cannot move).
    struct stat now
    {
    };
    if (::fstatat(stage, stageName_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(now.st_mode) ||
        !SameFile(now, old.st_dev, old.st_ino))
        return Fail(ReplaceStep::Replace, 0, std::string(kSwappedReason) + kOldFileLostReason);
    if (::renameat2(stage, stageName_.c_str(), folderFd_, name_.c_str(), RENAME_NOREPLACE) == 0)
        return Fail(ReplaceStep::Replace, 0, kSwappedReason);
    for (const bool move : {true, false})
        for (int n = 1; n <= 100; ++n) {
            const std::string kept = NameFor(kKeptOldFile, name_, n == 1 ? "" : "-" + std::to_string(n));
            const bool done =
                move ? ::renameat2(stage, stageName_.c_str(), folderFd_, kept.c_str(), RENAME_NOREPLACE) == 0
                     : ::linkat(stage, stageName_.c_str(), folderFd_, kept.c_str(), 0) == 0;
            if (done)
                return Fail(ReplaceStep::Replace, 0,
                            std::string(kSwappedReason) + kOldFileKeptReason + "\"" + kept + "\"" +
                                kOldFileKeptReasonEnd);
            if (errno != EEXIST)
                break;
        }
    const std::string left = ownFolder_.empty() ? stageName_ : ownFolder_ + "/" + stageName_;
    return Fail(ReplaceStep::Replace, 0,
                std::string(kSwappedReason) + kOldFileKeptReason + "\"" + left + "\"" +
                    kOldFileLeftReasonEnd);
}

bool FileReplacement::Commit()
{
    const bool ok = Place();
    if (ok)
        live_.Forget();
    else
        ShrinkBack();
    RemoveTemporary();
    if (ok && folderFd_ >= 0 && !direct_) {
        (void)Synced(folderFd_);
        RemoveStaleTemporaries(folderFd_, {name_});
    }
    CloseAll();
    return ok;
}

bool FileReplacement::CommitAll(const std::vector<FileReplacement *> &files, std::size_t &failed,
                                std::size_t &changed)
{
    changed = 0;
    // Every file's conditions before the first goes in place: a file that
    // cannot go leaves every target as it was.
    for (failed = 0; failed < files.size(); ++failed)
        if (!files[failed]->Prepare())
            break;
    // The folders once each, after all renames in them: a folder's sync
    // keeps every rename made in it before.
    std::map<std::string, std::vector<std::string>> placed;
    bool checked = failed == files.size();
    if (checked) {
        // The stop signals wait for the short loop that puts them in place.
        const StopsHeldWhilePlacing held;
        if (!held.MayPlace() && !files.empty()) {
            checked = false;
            files.front()->Fail(ReplaceStep::Replace, EINTR, kReplaceReason);
        }
        for (failed = 0; checked && failed < files.size(); ++failed) {
            FileReplacement &file = *files[failed];
            if (!file.Place()) {
                changed = failed + (file.copyBegan_ ? 1 : 0);
                break;
            }
            file.live_.Forget();
            if (!file.direct_)
                placed[file.folder_].push_back(file.name_);
            file.RemoveTemporary();
            file.CloseAll();
        }
    }
    const bool ok = failed == files.size();
    if (ok)
        changed = files.size();
    // What did not go in place is dropped, its target as it was (but for a
    // copy in place that began).
    for (std::size_t i = checked ? failed : 0; i < files.size(); ++i) {
        files[i]->ShrinkBack();
        files[i]->Discard();
    }
    for (const auto &[folder, names] : placed) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        (void)Synced(fd);
        RemoveStaleTemporaries(fd, names);
        ::close(fd);
    }
    return ok;
}

bool FileReplacement::CopyInPlace()
{
    const int out = OpenTargetInPlace();
    struct stat mine
    {
    };
    if (out < 0)
        return FailToOpenInPlace();
    if (::fstat(fd_, &mine) != 0) {
        const int err = errno;
        ::close(out);
        return Fail(ReplaceStep::Replace, err, kReplaceReason);
    }
    // From here the target may hold new bytes.
    copyBegan_ = true;
    if (const int e = HookedFailure(target_, PlaceStep::Copy)) {
        ::close(out);
        return Fail(ReplaceStep::Write, e, kWriteReason);
    }
    const off_t newLength = mine.st_size;
    bool ok = CopyBytes(fd_, out, newLength, true) && ::ftruncate(out, newLength) == 0 && Synced(out);
    const int err = errno;
    if (::close(out) != 0 && ok)
        return Fail(ReplaceStep::Write, errno, kWriteReason);
    return ok || Fail(ReplaceStep::Write, err, kWriteReason);
}

bool FileReplacement::CopyIntoDevice()
{
    struct stat mine
    {
    };
    if (::fstat(fd_, &mine) != 0 || !CopyBytes(fd_, deviceFd_, mine.st_size, false) ||
        ::close(std::exchange(deviceFd_, -1)) != 0)
        return Fail(ReplaceStep::Write, errno, kWriteReason);
    return true;
}

void FileReplacement::RemoveTemporary()
{
    if (made_) {
        if (StageFd() < 0)
            folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (TemporaryIsOurs())
            ::unlinkat(StageFd(), stageName_.c_str(), 0);
        made_ = false;
    }
    if (!ownFolder_.empty()) {
        const int outer = outerFd_ >= 0 ? outerFd_ : folderFd_;
        struct stat st
        {
        }, own{};
        // Only the folder this replacement made, not one put in its name.
        if (outer >= 0 && stageFd_ >= 0 && ::fstat(stageFd_, &own) == 0 &&
            ::fstatat(outer, ownFolder_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(st, own.st_dev, own.st_ino))
            ::unlinkat(outer, ownFolder_.c_str(), AT_REMOVEDIR);
        ownFolder_.clear();
    }
    live_.Forget();
}

void FileReplacement::CloseAll()
{
    CloseFd(fd_);
    CloseFd(deviceFd_);
    CloseFd(stageFd_);
    CloseFd(outerFd_);
    CloseFd(folderFd_);
    sealed_ = false;
}

void FileReplacement::Reset()
{
    Discard();
    options_ = {};
    target_.clear();
    folder_.clear();
    name_.clear();
    stageName_.clear();
    outerFolder_.clear();
    libraryName_.clear();
    direct_ = inPlace_ = tookState_ = prepared_ = copyBegan_ = false;
    grownFrom_ = -1;
    taken_ = {};
    device_ = 0;
    inode_ = 0;
    step_ = ReplaceStep::None;
    err_ = 0;
    reason_.clear();
}

void FileReplacement::Discard()
{
    CloseFd(fd_);
    CloseFd(deviceFd_);
    RemoveTemporary();
    CloseAll();
}

namespace {

// The live temporary files, in fixed slots the signal handler reads without
// taking a lock or touching the heap.
constexpr std::size_t kSlots = 512;
// kCreating: the file is being made under the slot's name, on a thread that
// holds the stop signals back meanwhile.
constexpr int kFree = 0, kFilling = 1, kCreating = 2, kLive = 3;

// Set by a stop: no temporary file is made from then on.
constinit std::atomic<bool> stopping{false};
// Files being put in place together (CommitAll): a stop waits for them, so
// that it leaves the whole set new or, before it began, old.
constinit std::atomic<int> placingTogether{0};

struct TemporarySlot
{
    std::atomic<int> state{kFree};
    std::array<char, PATH_MAX> path{};
    bool inFolderOfItsOwn = false; // set before the slot is live
};

// Removes the file, and its folder of its own; signal-safe.
void RemoveLive(TemporarySlot &slot)
{
    ::unlink(slot.path.data());
    if (!slot.inFolderOfItsOwn)
        return;
    std::array<char, PATH_MAX> folder = slot.path;
    char *cut = std::strrchr(folder.data(), '/');
    if (!cut)
        return;
    *cut = '\0';
    ::rmdir(folder.data());
}

// Made before the program starts: the handler may be the first to read it.
constinit std::array<TemporarySlot, kSlots> slots;

std::array<TemporarySlot, kSlots> &Slots()
{
    return slots;
}

// Takes a free slot for `path` (shorter than PATH_MAX) and leaves it in
// `state`; its index, or kSlots when every slot is taken.
std::size_t ClaimSlot(const std::string &path, bool inFolderOfItsOwn, int state)
{
    auto &slots = Slots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling))
            continue;
        std::memcpy(slots[i].path.data(), path.c_str(), path.size() + 1);
        slots[i].inFolderOfItsOwn = inFolderOfItsOwn;
        slots[i].state.store(state);
        return i;
    }
    return kSlots;
}

// What each stop signal did before: a program holding this library twice
// (a module of its own) has a handler for each copy's files, one calling the
// other.
struct sigaction previousStop[std::size(kStopSignals)];

std::size_t StopIndex(int sig)
{
    std::size_t i = 0;
    while (i + 1 < std::size(kStopSignals) && kStopSignals[i] != sig)
        ++i;
    return i;
}

// The stop signals, for a mask.
sigset_t StopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kStopSignals)
        sigaddset(&set, sig);
    return set;
}

} // namespace

StopsHeldWhilePlacing::StopsHeldWhilePlacing()
{
    const sigset_t stops = StopSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &stops, &kept_);
    placingTogether.fetch_add(1);
    mayPlace_ = !stopping.load();
}

StopsHeldWhilePlacing::~StopsHeldWhilePlacing()
{
    placingTogether.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &kept_, nullptr);
}

namespace {

extern "C" void RemoveTemporaryFilesAndStop(int sig)
{
    // Other threads go on writing meanwhile: none makes a file any more, and
    // one being made is waited for (a while at most), so it is removed too.
    stopping.store(true);
    for (int waits = 0; placingTogether.load() > 0 && waits < 5000; ++waits) {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    for (TemporarySlot &slot : Slots()) {
        for (int waits = 0; slot.state.load() == kCreating && waits < 5000; ++waits) {
            const timespec pause{0, 1000000};
            ::nanosleep(&pause, nullptr);
        }
        if (slot.state.load() == kLive)
            RemoveLive(slot);
    }
    const struct sigaction &previous = previousStop[StopIndex(sig)];
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL &&
        previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
        return;
    }
    // Ends the process as the signal does by default (its status shows it).
    struct sigaction byDefault
    {
    };
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(sig, &byDefault, nullptr);
    ::raise(sig);
}

} // namespace

LiveTemporaryFile::LiveTemporaryFile(const std::string &path, bool inFolderOfItsOwn)
{
    if (path.size() >= PATH_MAX)
        return;
    // Every slot taken: this file is left behind if the tool is stopped.
    if (const std::size_t i = ClaimSlot(path, inFolderOfItsOwn, kLive); i < kSlots)
        slot_ = int(i);
}

int LiveTemporaryFile::Create(const std::string &path, bool inFolderOfItsOwn,
                              const std::function<int()> &make)
{
    Forget();
    if (path.size() >= PATH_MAX)
        return make(); // no slot can hold it: left behind if the tool is stopped
    // Held back on this thread while the file is made and kept: a stop
    // handled here could not wait for it.
    const sigset_t stops = StopSignalSet();
    sigset_t kept;
    ::pthread_sigmask(SIG_BLOCK, &stops, &kept);
    const std::size_t i = ClaimSlot(path, inFolderOfItsOwn, kCreating);
    int fd = -1;
    int err = EINTR;
    if (i == kSlots) {
        // Every slot taken: this file is left behind if the tool is stopped.
        fd = make();
        err = errno;
    } else {
        if (!stopping.load()) {
            fd = make();
            err = errno;
        }
        Slots()[i].state.store(fd >= 0 ? kLive : kFree);
        if (fd >= 0)
            slot_ = int(i);
    }
    ::pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    errno = err;
    return fd;
}

LiveTemporaryFile::~LiveTemporaryFile()
{
    Forget();
}

LiveTemporaryFile::LiveTemporaryFile(LiveTemporaryFile &&other) noexcept
    : slot_(std::exchange(other.slot_, -1))
{
}

LiveTemporaryFile &LiveTemporaryFile::operator=(LiveTemporaryFile &&other) noexcept
{
    if (this != &other) {
        Forget();
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

void LiveTemporaryFile::Forget()
{
    if (slot_ >= 0)
        Slots()[std::size_t(slot_)].state.store(kFree);
    slot_ = -1;
}

void RemoveTemporaryFilesOnStop()
{
    struct sigaction stop
    {
    };
    stop.sa_handler = RemoveTemporaryFilesAndStop;
    // Each stop signal waits while another one's handler runs.
    stop.sa_mask = StopSignalSet();
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        const int sig = kStopSignals[i];
        struct sigaction previous
        {
        };
        ::sigaction(sig, nullptr, &previous);
        // Already so, or ignored (a background job's SIGINT, nohup's SIGHUP):
        // left as it is.
        if (previous.sa_handler == RemoveTemporaryFilesAndStop || previous.sa_handler == SIG_IGN)
            continue;
        previousStop[i] = previous;
        ::sigaction(sig, &stop, nullptr);
    }
}

} // namespace tavrino::model
