#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrino::audio {

// Memory for long runs of samples, such as the undo data of an edit. A block
// of several megabytes is mapped on its own and asks for huge pages: filling
// it then takes one page fault per 2 MB instead of one per 4 KB (some fifty
// instead of twenty-six thousand for a 10-minute stereo wave), and freeing it
// gives it straight back. Smaller blocks come from the ordinary heap.
void *AllocateSampleMemory(std::size_t bytes);
void FreeSampleMemory(void *block, std::size_t bytes) noexcept;

template <typename T> struct SampleAllocator
{
    using value_type = T;
    SampleAllocator() = default;
    template <typename U> SampleAllocator(const SampleAllocator<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(AllocateSampleMemory(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { FreeSampleMemory(p, n * sizeof(T)); }
    template <typename U> bool operator==(const SampleAllocator<U> &) const noexcept { return true; }
};

using SampleBlock = std::vector<int16_t, SampleAllocator<int16_t>>;

} // namespace tavrino::audio
