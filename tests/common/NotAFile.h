#pragma once

// Something other than a regular file in a file's place (a FIFO, a folder, a
// socket, a character device), for the tests of the program's own files,
// which must take it for no file at all. A FIFO that nobody reads or writes
// holds whoever opens it for good: after a while (`patience`) it is opened
// from the other side and read to its end, so that a program that waits on
// it makes its test fail (Released) rather than hang. The while is long: a
// window that starts in a second may take many on a busy machine under the
// sanitizers, and must not be taken for one that waited.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tavrino::test {

enum class NotAFileKind { Fifo, Folder, Socket, Device };

inline constexpr NotAFileKind kNotAFileKinds[] = {NotAFileKind::Fifo, NotAFileKind::Folder,
                                                  NotAFileKind::Socket, NotAFileKind::Device};

inline const char *NotAFileName(NotAFileKind kind)
{
    switch (kind) {
    case NotAFileKind::Fifo:
        return "FIFO";
    case NotAFileKind::Folder:
        return "폴더";
    case NotAFileKind::Socket:
        return "소켓";
    case NotAFileKind::Device:
        return "문자 장치";
    }
    return "";
}

class NotAFile
{
public:
    NotAFile(const std::filesystem::path &path, NotAFileKind kind,
             std::chrono::milliseconds patience = std::chrono::seconds(60))
        : path_(path)
    {
        std::filesystem::remove_all(path);
        switch (kind) {
        case NotAFileKind::Fifo:
            made_ = ::mkfifo(path.c_str(), 0644) == 0;
            if (made_)
                guard_ = std::thread([this, patience] { Guard(patience); });
            break;
        case NotAFileKind::Folder:
            made_ = std::filesystem::create_directory(path);
            break;
        case NotAFileKind::Socket: {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = path.string();
            made_ = s >= 0 && name.size() < sizeof address.sun_path;
            if (made_) {
                name.copy(address.sun_path, name.size());
                made_ = ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
            }
            if (s >= 0)
                ::close(s);
            break;
        }
        case NotAFileKind::Device:
            // The null device's numbers (as root only).
            made_ = ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
            break;
        }
    }
    ~NotAFile()
    {
        {
            const std::lock_guard held(lock_);
            done_ = true;
        }
        wake_.notify_all();
        if (guard_.joinable())
            guard_.join();
    }
    NotAFile(const NotAFile &) = delete;
    NotAFile &operator=(const NotAFile &) = delete;

    // False where the system would not make it (a device without root).
    bool Made() const { return made_; }
    // A FIFO that someone waited on, and that had to be let go.
    bool Released() const { return released_.load(); }
    // Still what it was made as.
    std::filesystem::file_type Type() const { return std::filesystem::symlink_status(path_).type(); }

private:
    void Guard(std::chrono::milliseconds patience)
    {
        std::unique_lock held(lock_);
        if (wake_.wait_for(held, patience, [this] { return done_; }))
            return;
        held.unlock();
        released_.store(true);
        // Both sides at once: a reader waiting for a writer and a writer
        // waiting for a reader go on; what is written is read to its end.
        const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0)
            return;
        char buffer[4096];
        for (int quiet = 0; quiet < 50; ++quiet) {
            while (::read(fd, buffer, sizeof buffer) > 0)
                quiet = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(fd);
    }

    std::filesystem::path path_;
    bool made_ = false;
    std::atomic<bool> released_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread guard_;
};

} // namespace tavrino::test
