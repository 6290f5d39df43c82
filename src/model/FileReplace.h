#pragma once

// How every writer replaces a file (the score, MIDI, PDF, JPEG pages, every
// audio output, the settings files): FileReplacement, the one sequence of
// create, write, sync, permissions, rename and folder sync, with what a save
// may replace and how it reaches a linked file; the names of its temporary
// files; and the list of live temporary files a stopped tool removes.

#include <csignal>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace tavrino::model {

// The system's protected-links rule: a link in a sticky folder that anyone
// may write is followed only by its owner or when the folder's owner owns
// it. True when following the link would be refused (`ruleOn`: the system
// applies the rule).
bool FollowRefused(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t user, bool ruleOn);

// Room kept in a temporary file's name for what a writer adds after the
// target's name (its process id, a dash and a counter).
inline constexpr std::size_t kTemporaryTailBytes = 32;

// A temporary name beside `target`, in its folder: prefix, the target's
// file name, mark and tail. The file name is shortened (at a character's
// start) so that the whole stays within the longest file name the file
// system takes, with kTemporaryTailBytes for the tail.
std::string TemporaryNameBeside(const std::string &target, std::string_view prefix, std::string_view mark,
                                std::string_view tail);

// The target's file name as TemporaryNameBeside puts it between `prefix`
// and `mark`, for a writer that looks for its own temporary files.
std::string TemporaryStem(std::string_view fileName, std::string_view prefix, std::string_view mark);

// The signals that stop a program: a tool stopped by one of them removes
// its temporary files first (RemoveTemporaryFilesOnStop), then ends as the
// signal ends it by default.
inline constexpr int kStopSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                       SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// A temporary file being written, which a tool stopped by a stop signal
// removes (RemoveTemporaryFilesOnStop), with the folder it was made in when
// `inFolderOfItsOwn`. A writer holds one from the file's creation until the
// file is renamed or removed; it takes no lock the signal handler could
// wait on.
class LiveTemporaryFile
{
public:
    LiveTemporaryFile() = default;
    explicit LiveTemporaryFile(const std::string &path, bool inFolderOfItsOwn = false);
    ~LiveTemporaryFile();
    LiveTemporaryFile(LiveTemporaryFile &&other) noexcept;
    LiveTemporaryFile &operator=(LiveTemporaryFile &&other) noexcept;
    LiveTemporaryFile(const LiveTemporaryFile &) = delete;
    LiveTemporaryFile &operator=(const LiveTemporaryFile &) = delete;

    // Makes the temporary file at `path` by `make` (a descriptor, or -1 with
    // errno) and keeps it: a stop that comes meanwhile waits for it and
    // removes it, and once a stop has begun no file is made (-1, EINTR).
    int Create(const std::string &path, bool inFolderOfItsOwn, const std::function<int()> &make);

    // The file is gone or in place: a stop leaves it alone.
    void Forget();

private:
    int slot_ = -1;
};

// Makes each stop signal remove the kept temporary files and then end the
// process as the signal would have. A signal the program was started with
// ignored (nohup's SIGHUP, a background job's SIGINT) stays ignored.
void RemoveTemporaryFilesOnStop();

// Whether a FIFO that no program reads is waited for (a command-line tool,
// as any writer of a FIFO) or refused at once (a program with windows, which
// would freeze). Process-wide; waited for unless the program says otherwise.
void WaitForFifoReaders(bool wait);
bool WaitsForFifoReaders();

// How a writer's temporary file is made.
struct ReplaceOptions
{
    // Named ".<file name>.part<pid>-<n>", out of the folder's usual view (a
    // sound file that grows for minutes), instead of "<file name>.tmp<pid>-<n>".
    bool Hidden = false;
    // The writer's library opens the file by name (the PDF printer): the
    // temporary file lies in a folder of its own, "<file name>.tmpdir<pid>-<n>"
    // with mode 0700 (where the file system keeps modes), so that nobody else
    // can swap a link in its place, and
    // LibraryName() reaches it through that folder's descriptor.
    bool ByName = false;
    // The writer goes back into what it wrote (a header that states the
    // length of what follows): a target that cannot seek (a FIFO, a
    // terminal) gets the content from a file of ours in the temporary
    // folder, copied in once it is complete, as for ByName.
    bool SeeksBack = false;
    // A regular file or a new one only: a FIFO or a device in its place is
    // refused (the program's own files, model/OwnFiles.h).
    bool RegularOnly = false;
};

// What failed in a replacement.
enum class ReplaceStep {
    None,
    Resolve, // a link could not be followed, or may not be
    Refuse,  // the target is nothing a save may replace
    Create,  // the temporary file (or a device) could not be opened
    Write,   // the new content, or its sync, failed
    Replace, // the new file could not be put in the target's place
};

// One file replaced by a writer, as every writer does it:
//
// Begin follows `path`'s symbolic links where the system itself would for a
// write (not a link the protected-links rule refuses), and refuses a target
// that is a folder, a socket or a block device, or that exists but whose own
// permissions do not let the user write it (for root: no write bit at all).
// It creates the temporary file beside the target, exclusively and readable
// by the user alone (0600), and hands its descriptor to the writer, which
// writes through it only. A character device or a FIFO is written directly
// instead (Descriptor() is the opened target) and never replaced; a FIFO
// that nobody reads is waited for or refused as WaitForFifoReaders says.
//
// Commit syncs the temporary file, gives it the target's permissions and,
// where the system allows, its owner and group (a new file gets 0666 less
// the umask, as any new file), renames it over the target and syncs the
// folder. A target with other hard links, or whose owner the replacement
// could not keep, is written in place instead, so that every name and the
// owner keep it: the target is first grown to the new length (a full disk
// fails before any old byte is overwritten), then the content is copied in,
// the rest cut off and the file synced; a kill during that copy can leave a
// mix of old and new. A temporary file that is no longer the one created
// (something else put in its name) is never put in place. After a commit,
// temporary files of the same target left by writers that no longer run
// are removed; a ByName writer, whose library may end the program half-way,
// removes them already when it begins.
//
// Until Commit the target stays as it was; a replacement dropped or
// discarded leaves nothing behind, and a tool stopped by a stop signal
// removes the temporary file.
class FileReplacement
{
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // False, with FailedStep, ErrorNumber and Reason, when nothing can be
    // written; nothing is then left behind.
    bool Begin(const std::string &path, ReplaceOptions options = {});
    // Where the writer writes: the temporary file (open for reading and
    // writing) or the device or FIFO. -1 when Begin failed, after Commit or
    // Discard, and after Seal (but for a device, a FIFO or ByName, which stay
    // open).
    int Descriptor() const { return fd_; }
    // ByName: the name under which the writer's library opens the file.
    const std::string &LibraryName() const { return libraryName_; }
    // The file replaced: `path`, or the end of its links.
    const std::string &Target() const { return target_; }

    // ByName: the library has closed the file it wrote, and Descriptor()
    // is opened anew, to the same file: a file system that keeps what each
    // open of a file knows of it (a FUSE FAT driver) shows one opened before
    // the library wrote as an empty file that refuses to be read. False,
    // with the reason, when the file is no longer the one created.
    bool LibraryClosed();

    // Writes all of `bytes` at the descriptor's position; false (a Write
    // failure) when the system refuses any.
    bool Write(const void *bytes, std::size_t count);
    // The content is complete: syncs it and closes the descriptors, for a
    // writer that holds many files until it commits them all (its temporary
    // file is found again, and checked to be the same file, by Commit).
    bool Seal();
    // Puts the content in place (see the class comment). False with the
    // reason; the temporary file is then removed and the target left as it
    // was (but for a failed in-place copy).
    bool Commit();
    // Commits `files` together, for a writer that puts many files in place
    // at once (the JPEG pages): first every file's conditions are checked
    // (its temporary file still the one created, its target still one a save
    // replaces, its folder taking a rename, a target written in place grown
    // to its new length), and one that fails leaves every target as it was;
    // then they go in place in order, and each folder is synced once. False
    // at the first that fails, its index in `failed` (else files.size()).
    // `changed` is how many files from the first are new, or may be in part:
    // none when a check failed; after a failure half-way, those before
    // `failed` and, when its copy in place had begun, the failed one too.
    // No temporary file is left.
    static bool CommitAll(const std::vector<FileReplacement *> &files, std::size_t &failed,
                          std::size_t &changed);
    // Drops the temporary file; the target stays as it was.
    void Discard();

    ReplaceStep FailedStep() const { return step_; }
    int ErrorNumber() const { return err_; } // the system's error, 0 for a refusal
    const std::string &Reason() const { return reason_; }

private:
    // What the temporary file took of the target (its owner and mode, or
    // the in-place write), to be taken again if the target changes.
    struct TargetState
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        uid_t uid = 0;
        gid_t gid = 0;
        mode_t mode = 0;
        bool linked = false; // other hard links
        bool operator==(const TargetState &) const = default;
    };

    bool Fail(ReplaceStep step, int err, std::string_view reason);
    bool LookAtTarget(TargetState &state);
    void TakeTargetState(const TargetState &state);
    // Commit in two steps: Prepare checks that the content can go in place
    // (and grows a target written in place), Place puts it there.
    bool Prepare();
    bool Place();
    bool RenameIntoPlace();
    // After an exchange put in place what is not the file written (`old`:
    // the target then, `how`: the exchange's flags): puts both back, or
    // keeps the old file where no later write removes it, and says so.
    bool SwapBack(const struct stat &old, bool exists, unsigned how);
    bool FolderTakesRename();
    // The target to be written in place, the file looked at; -1 with errno
    // (0: another file is there now).
    int OpenTargetInPlace();
    bool FailToOpenInPlace();
    bool Grow();
    // A target grown for a content that did not go in place gets its old
    // length back.
    void ShrinkBack();
    void Reset();
    int StageFd() const;
    bool OpenTemporary();
    bool FindSealedFile();
    // Notes when the sealed file last changed, as its descriptor closes.
    void NoteSealedChange();
    bool TemporaryIsOurs() const;
    bool CopyInPlace();
    bool CopyIntoDevice();
    void RemoveTemporary();
    void CloseAll();

    ReplaceOptions options_;
    std::string target_;
    std::string folder_;      // the target's folder
    std::string name_;        // the target's name in it
    std::string stageName_;   // the temporary file's name in its folder
    std::string ownFolder_;   // ByName: the folder of its own, in outerFolder_
    std::string outerFolder_; // where the temporary file, or its folder of its own, lies
    std::string libraryName_;
    int fd_ = -1;         // the temporary file, or the device
    int folderFd_ = -1;   // the target's folder
    int stageFd_ = -1;    // ByName: the folder of its own (else the target's folder holds the file)
    int outerFd_ = -1;    // a device filled at Commit: the temporary folder (else the target's folder)
    int deviceFd_ = -1;   // ByName or SeeksBack to a device that needs it: the device, filled at Commit
    bool direct_ = false; // a device or FIFO written directly
    bool sealed_ = false;
    bool made_ = false; // a temporary file exists that is ours to remove
    bool inPlace_ = false;
    bool tookState_ = false;
    bool prepared_ = false;
    bool copyBegan_ = false;    // the copy in place has begun: the target may hold new bytes
    off_t grownFrom_ = -1;      // the length of a target grown for the copy, until it begins
    bool reservedOnly_ = false; // its room reserved past its end, its length kept
    TargetState taken_;
    dev_t device_ = 0; // the temporary file's identity
    ino_t inode_ = 0;
    timespec sealedChange_{}; // its last change as its descriptor closed, while sealed
    LiveTemporaryFile live_;
    ReplaceStep step_ = ReplaceStep::None;
    int err_ = 0;
    std::string reason_;
};

// The steps of putting a file in place, where a test may make one fail.
enum class PlaceStep {
    Check,    // before the file's conditions are looked at
    Grow,     // a target written in place grown to the new length
    Copy,     // the new content copied into a target written in place
    Rename,   // the temporary file exchanged with the target (an error is the
              // exchange's answer: one by which the system says it does no
              // exchange falls back to a plain rename)
    SwapBack, // what an exchange put in place, not the file written, put back
};

// For tests: what a replacement does at chosen points. Reset between tests.
struct FileReplaceHooks
{
    // Called with the temporary file's path right after Begin created it.
    std::function<void(const std::string &temporary)> AfterCreate;
    // Called with the target before each step of putting it in place: 0 goes
    // on, an error number makes the step fail as if the system had refused it
    // with that error.
    std::function<int(const std::string &target, PlaceStep step)> BeforePlace;
    // Called with a writer's folder of its own (ByName) right after it is
    // made, before it is opened and given its mode: an error number makes
    // the mode change fail with it, as on a file system that keeps no modes
    // (0: the system answers).
    std::function<int(const std::string &folder)> OwnFolderMode;
    // The protected-links setting to use instead of the system's (-1: the
    // system's, /proc/sys/fs/protected_symlinks).
    int ProtectedLinks = -1;
};
FileReplaceHooks &TheFileReplaceHooks();

} // namespace tavrino::model
