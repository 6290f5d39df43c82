#pragma once

// Memory for a whole file's bytes. A large buffer is taken straight from the
// system, not zero-filled first, and on large pages where the system offers
// them: touching fresh memory costs a page fault per 4 KB, and on some
// machines those faults cost more than decoding the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrino::model {

class FileBytes
{
public:
    explicit FileBytes(std::size_t size);
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    std::uint8_t *Data() { return data_; }
    std::size_t Size() const { return size_; }
    // Keeps the first n bytes (n no more than Size()).
    void Shrink(std::size_t n) { size_ = n < size_ ? n : size_; }
    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

private:
    std::uint8_t *data_ = nullptr;
    std::size_t size_ = 0;
    void *mapped_ = nullptr; // the mapping that holds data_, if any
    std::size_t mappedSize_ = 0;
    std::vector<std::uint8_t> small_;
};

} // namespace tavrino::model
