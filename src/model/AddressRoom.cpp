#include "model/AddressRoom.h"

#include <sys/mman.h>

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
    void *at = ::mmap(nullptr, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    at_ = at == MAP_FAILED ? nullptr : at;
    return at_ != nullptr;
}

} // namespace tavrino::model
