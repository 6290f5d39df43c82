/*
 * Holds a reserved, inaccessible mapping that Release gives back and Retake claims again, and
 * reads the address-space limit to decide whether threads share one heap.
 */
#include "model/AddressRoom.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

namespace tavrino::model {

AddressRoom::AddressRoom(std::size_t bytes) : bytes_(bytes)
{
    Retake();
}

AddressRoom::~AddressRoom()
{
    Release();
}

void AddressRoom::Release()
{
    if (at_)
        ::munmap(at_, bytes_);
    at_ = nullptr;
}

bool AddressRoom::Retake()
{
    if (at_ || bytes_ == 0)
        return true;
    // PROT_NONE with MAP_NORESERVE commits no memory or swap, yet the span still counts against
    // RLIMIT_AS.
    void *at = ::mmap(nullptr, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    at_ = at == MAP_FAILED ? nullptr : at;
    return at_ != nullptr;
}

std::size_t AddressSpaceLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return std::size_t(limit.rlim_cur);
}

void ShareOneHeapUnderAddressLimit()
{
    if (AddressSpaceLimit() != 0)
        ::mallopt(M_ARENA_MAX, 1);
}

} // namespace tavrino::model
