#pragma once

// A full disk for a test: while a FileSizeLimit lives, no file of the
// process can grow beyond `bytes`, and a write past that fails as on a full
// disk (EFBIG; the signal it raises is ignored). Needs no special file
// system and no root, and binds root too. Print nothing while it lives: a
// log in a file would fail as well.

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace tavrino::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &kept_);
        rlimit limit = kept_;
        limit.rlim_cur = std::min<rlim_t>(bytes, kept_.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        keptHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &kept_);
        std::signal(SIGXFSZ, keptHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit kept_{};
    void (*keptHandler_)(int) = SIG_DFL;
};

} // namespace tavrino::test
