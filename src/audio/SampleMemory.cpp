#include "audio/SampleMemory.h"

#include <new>
#include <sys/mman.h>

namespace tavrino::audio {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this the heap serves: rounding up to whole huge pages would waste too
// large a share of the block.
constexpr std::size_t kMappedFrom = 4 * kHugePage;

std::size_t MappedSize(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void *AllocateSampleMemory(std::size_t bytes)
{
    if (bytes < kMappedFrom)
        return ::operator new(bytes);
    const std::size_t size = MappedSize(bytes);
    // One huge page more than needed, so that the block can start on a huge
    // page boundary; the ends beyond it are given back at once.
    void *raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > at)
        munmap(raw, aligned - at);
    const std::uintptr_t end = aligned + size;
    if (at + size + kHugePage > end)
        munmap(reinterpret_cast<void *>(end), at + size + kHugePage - end);
    void *block = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE); // a hint: without huge pages the block still works
#endif
    return block;
}

void FreeSampleMemory(void *block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < kMappedFrom)
        ::operator delete(block);
    else
        munmap(block, MappedSize(bytes));
}

} // namespace tavrino::audio
