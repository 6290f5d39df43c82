#include "model/FileBytes.h"

#include <sys/mman.h>

namespace tavrino::model {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;
// Below this the faults are few and an ordinary vector serves.
constexpr std::size_t kMapAbove = std::size_t(1) << 20;

} // namespace

FileBytes::FileBytes(std::size_t size) : size_(size)
{
    if (size > kMapAbove) {
        // Whole large pages, and one more so that the buffer can start on a
        // large-page boundary.
        const std::size_t whole = (size + kLargePage - 1) & ~(kLargePage - 1);
        mappedSize_ = whole + kLargePage;
        void *p = ::mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            mapped_ = p;
            const auto at = (reinterpret_cast<std::uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
            data_ = reinterpret_cast<std::uint8_t *>(at);
            // Only advice: without large pages the buffer works as well.
            (void)::madvise(data_, whole, MADV_HUGEPAGE);
            return;
        }
        mappedSize_ = 0;
    }
    small_.resize(size);
    data_ = small_.data();
}

FileBytes::~FileBytes()
{
    if (mapped_)
        ::munmap(mapped_, mappedSize_);
}

} // namespace tavrino::model
