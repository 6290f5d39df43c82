#pragma once

// A file reached through symbolic links, for the writers' tests: a save to
// the link must reach the file it leads to, leave the links as they were
// and keep the file's permissions. And a link put where a writer's
// temporary file was, which the writer must never write through.

#include "model/FileReplace.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavrino::test {

enum class LinkKind {
    Relative, // name -> real/name
    Chain,    // name -> <dir>/hop (absolute), hop -> real/name (relative)
    Dangling, // name -> real/name, which does not exist yet
};

inline constexpr LinkKind kLinkKinds[] = {LinkKind::Relative, LinkKind::Chain, LinkKind::Dangling};

inline const char *LinkKindName(LinkKind kind)
{
    return kind == LinkKind::Relative ? "relative" : kind == LinkKind::Chain ? "chain" : "dangling";
}

inline constexpr std::filesystem::perms kLinkedFilePerms = std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write |
                                                           std::filesystem::perms::group_read;

struct LinkedFile
{
    std::filesystem::path Link;   // what the writer is given
    std::filesystem::path Target; // the file it must write
    std::string Old;              // the target's content before ("" when dangling)
};

// Makes `dir` afresh with the link `name` of the given kind; an existing
// target holds `old` with the permissions kLinkedFilePerms (rw-r-----).
inline LinkedFile MakeLinkedFile(const std::filesystem::path &dir, const std::string &name, LinkKind kind,
                                 const std::string &old = "old content\n")
{
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
    LinkedFile f{dir / name, dir / "real" / name, kind == LinkKind::Dangling ? std::string() : old};
    if (kind != LinkKind::Dangling) {
        std::ofstream(f.Target, std::ios::binary) << old;
        fs::permissions(f.Target, kLinkedFilePerms);
    }
    if (kind == LinkKind::Chain) {
        fs::create_symlink(fs::path("real") / name, dir / "hop");
        fs::create_symlink(fs::absolute(dir / "hop"), f.Link);
    } else {
        fs::create_symlink(fs::path("real") / name, f.Link);
    }
    return f;
}

// The names in a folder, sorted.
inline std::vector<std::string> NamesIn(const std::filesystem::path &dir)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The links are as MakeLinkedFile left them and no temporary file is left
// in either folder.
inline bool LinksKeptAndNothingLeft(const LinkedFile &f, LinkKind kind)
{
    namespace fs = std::filesystem;
    const fs::path dir = f.Link.parent_path();
    const std::string name = f.Link.filename().string();
    std::vector<std::string> top = {name, "real"};
    if (kind == LinkKind::Chain)
        top.push_back("hop");
    std::sort(top.begin(), top.end());
    const bool linked = fs::is_symlink(f.Link) && (kind != LinkKind::Chain || fs::is_symlink(dir / "hop"));
    return linked && NamesIn(dir) == top && NamesIn(dir / "real") == std::vector<std::string>{name};
}

// From now on (until the test ends), each temporary file a writer makes is
// replaced at once by a link to `outside`, as anyone who may write in the
// folder could do between its creation and its writing.
inline void SwapLinkForTemporaryFiles(const std::filesystem::path &outside)
{
    model::TheFileReplaceHooks().AfterCreate = [outside](const std::string &temporary) {
        std::filesystem::remove(temporary);
        std::filesystem::create_symlink(outside, temporary);
    };
}

// Reads what is written into the FIFO at `path` until Finish: open for
// writing meanwhile, so that neither side waits for the other, and a writer
// that never opens it leaves nothing read rather than a test that hangs.
class FifoReader
{
public:
    explicit FifoReader(const std::filesystem::path &path)
        : keep_(::open(path.c_str(), O_RDWR | O_CLOEXEC)), read_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)),
          reader_([this] {
              char buffer[65536];
              for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0;)
                  bytes_.append(buffer, std::size_t(n));
          })
    {
    }
    ~FifoReader() { Finish(); }
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    // What was written, once the writer has closed it.
    const std::string &Finish()
    {
        if (keep_ >= 0)
            ::close(keep_);
        keep_ = -1;
        if (reader_.joinable())
            reader_.join();
        if (read_ >= 0)
            ::close(read_);
        read_ = -1;
        return bytes_;
    }

private:
    int keep_, read_;
    std::string bytes_;
    std::thread reader_;
};

// The file's bytes ("<none>" when it cannot be read).
inline std::string ContentOf(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<none>");
}

} // namespace tavrino::test
