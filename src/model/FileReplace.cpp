#include "model/FileReplace.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tavrino::model {

namespace {

// As many links as the system itself follows before it reports a loop.
constexpr int kMostLinks = 40;

} // namespace

bool ResolveWriteTarget(const std::string &path, std::string &target, int &err)
{
    namespace fs = std::filesystem;
    fs::path current(path);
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
    const std::filesystem::path t(target);
    std::string name(prefix);
    name += TemporaryStem(t.filename().string(), prefix, mark);
    name += mark;
    name += tail;
    return (t.parent_path() / name).string();
}

namespace {

// The live temporary files, in fixed slots the signal handler reads without
// taking a lock or touching the heap.
constexpr std::size_t kSlots = 512;
constexpr int kFree = 0, kFilling = 1, kLive = 2;

struct TemporarySlot
{
    std::atomic<int> state{kFree};
    std::array<char, PATH_MAX> path{};
};

// Made before the program starts: the handler may be the first to read it.
constinit std::array<TemporarySlot, kSlots> slots;

std::array<TemporarySlot, kSlots> &Slots()
{
    return slots;
}

// What SIGINT and SIGTERM did before: a program holding this library twice
// (a module of its own) has a handler for each copy's files, one calling the
// other.
struct sigaction previousStop[2];

extern "C" void RemoveTemporaryFilesAndStop(int sig)
{
    for (TemporarySlot &slot : Slots())
        if (slot.state.load() == kLive)
            ::unlink(slot.path.data());
    const struct sigaction &previous = previousStop[sig == SIGINT ? 0 : 1];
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

LiveTemporaryFile::LiveTemporaryFile(const std::string &path)
{
    if (path.size() >= PATH_MAX)
        return;
    auto &slots = Slots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling))
            continue;
        std::memcpy(slots[i].path.data(), path.c_str(), path.size() + 1);
        slots[i].state.store(kLive);
        slot_ = int(i);
        return;
    }
    // Every slot taken: this file is left behind if the tool is stopped.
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
    sigemptyset(&stop.sa_mask);
    // Either signal waits while the other one's handler runs.
    sigaddset(&stop.sa_mask, SIGINT);
    sigaddset(&stop.sa_mask, SIGTERM);
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction previous
        {
        };
        ::sigaction(sig, nullptr, &previous);
        // Already so, or ignored (a background job's SIGINT): left as it is.
        if (previous.sa_handler == RemoveTemporaryFilesAndStop || previous.sa_handler == SIG_IGN)
            continue;
        previousStop[sig == SIGINT ? 0 : 1] = previous;
        ::sigaction(sig, &stop, nullptr);
    }
}

} // namespace tavrino::model
