#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace ado {

// Memory for the big arrays of a large result (cells, texts, the row lists of
// a cursor), taken straight from the operating system in whole 2 MB pieces
// that it may back with huge pages, filled in at once and given back the
// moment it is freed. Filling fresh memory a small page at a time costs one
// fault per 4 KB, and on a virtual machine such a fault can cost more than
// reading the row from the database; a huge page is one fault per 2 MB.
namespace LargeMemory {

constexpr size_t kGranule = size_t(2) << 20;

constexpr size_t rounded(size_t bytes) { return (bytes + kGranule - 1) & ~(kGranule - 1); }
// `bytes` rounded up to whole granules, aligned on one; nullptr when refused.
void *map(size_t bytes);
// Gives back what map(bytes) returned.
void unmap(void *memory, size_t bytes) noexcept;

}

// An allocator for vectors that may grow large: below a megabyte the heap,
// from there whole granules of LargeMemory.
template <typename T>
struct LargeAllocator
{
    using value_type = T;
    static constexpr size_t kThreshold = size_t(1) << 20;

    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U> &) noexcept {}

    T *allocate(size_t n)
    {
        if (n * sizeof(T) < kThreshold)
            return std::allocator<T>().allocate(n);
        if (void *memory = LargeMemory::map(n * sizeof(T)))
            return static_cast<T *>(memory);
        throw std::bad_alloc();
    }
    void deallocate(T *p, size_t n) noexcept
    {
        if (n * sizeof(T) < kThreshold)
            std::allocator<T>().deallocate(p, n);
        else
            LargeMemory::unmap(p, n * sizeof(T));
    }
    template <typename U>
    bool operator==(const LargeAllocator<U> &) const noexcept { return true; }
};

}
