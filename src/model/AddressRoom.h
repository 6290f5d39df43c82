#pragma once

// Room in the address space kept for code that cannot live through memory
// running out: the font and drawing libraries end the program, or leave a
// lock held and hang it, where one of their allocations fails. The room is
// an inaccessible mapping, which costs no memory but counts against an
// address-space limit (ulimit -v, RLIMIT_AS), the limit under which an
// allocation fails at all; given back just before such code runs, it is the
// room that code finds, and when it cannot be had the caller fails with its
// own words before that code starts.

#include <cstddef>

namespace tavrino::model {

class AddressRoom
{
public:
    // Takes `bytes` of room; Held() says whether it could.
    explicit AddressRoom(std::size_t bytes);
    ~AddressRoom();
    AddressRoom(const AddressRoom &) = delete;
    AddressRoom &operator=(const AddressRoom &) = delete;

    bool Held() const { return at_ != nullptr || bytes_ == 0; }
    // Gives the room back, for the code about to run.
    void Release();
    // Takes the room again (held already: true); false when it cannot be had.
    bool Retake();

private:
    std::size_t bytes_;
    void *at_ = nullptr;
};

// Under an address-space limit, every thread takes from the one heap: a heap
// of a thread's own sets aside 64 MB of the limit before it holds a byte, and
// a dozen threads would spend most of a modest limit that way, their own
// allocations and their stacks then failing where a library cannot live
// through it. Without a limit nothing changes. Called before any thread
// starts.
void ShareOneHeapUnderAddressLimit();

// The address-space limit the process runs under, in bytes; 0 without one.
std::size_t AddressSpaceLimit();

} // namespace tavrino::model
