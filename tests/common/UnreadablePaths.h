#pragma once

// Input paths the system will not let a reader look at: a symbolic-link
// loop, and a file in a folder the user may not enter. Root enters every
// folder, so a check of the second runs, for root, in a child process as
// the user nobody (AsUserBoundByPermissions).

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrino::test {

// A link that leads to itself, `name` in `dir`.
inline std::filesystem::path LinkLoop(const std::filesystem::path &dir, const std::string &name)
{
    const std::filesystem::path link = dir / name;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(name, link);
    return link;
}

// `name` holding `bytes` in a folder `locked` of `dir` that nobody may
// enter; the folder is opened again when it goes, so that it can be removed.
class FileInLockedFolder
{
public:
    FileInLockedFolder(const std::filesystem::path &dir, const std::string &name, const std::string &bytes)
        : folder_(dir / "locked")
    {
        namespace fs = std::filesystem;
        Unlock();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (FILE *f = std::fopen((folder_ / name).c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        fs::permissions(folder_, fs::perms::none);
        path_ = folder_ / name;
    }
    ~FileInLockedFolder() { Unlock(); }
    FileInLockedFolder(const FileInLockedFolder &) = delete;
    FileInLockedFolder &operator=(const FileInLockedFolder &) = delete;
    const std::filesystem::path &Path() const { return path_; }

private:
    void Unlock()
    {
        std::error_code ec;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
    }

    std::filesystem::path folder_, path_;
};

// What `what` says where the permissions of the file system hold: run here
// for a user, and for root in a child process as the user nobody. nullopt
// when the child cannot become nobody.
inline std::optional<std::string> AsUserBoundByPermissions(const std::function<std::string()> &what)
{
    if (::geteuid() != 0)
        return what();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        std::string said = "\x01"; // could not become nobody
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) {
            try {
                said = what();
            } catch (...) {
                said = "\x02"; // it threw
            }
        }
        for (std::size_t at = 0; at < said.size();) {
            const ssize_t n = ::write(pipe[1], said.data() + at, said.size() - at);
            if (n <= 0)
                break;
            at += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        said.append(buffer, std::size_t(n));
    }
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    if (child < 0 || said == "\x01")
        return std::nullopt;
    return said;
}

} // namespace tavrino::test
