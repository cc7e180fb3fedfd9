#include "platform/ado/LargeMemory.h"

#include <cstdint>
#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it and fault in on use
#endif

namespace ado::LargeMemory {

void *map(size_t bytes)
{
    const size_t size = rounded(bytes);
    // One granule more than asked for, so that a granule boundary falls inside;
    // the pieces before and after the aligned part go back at once.
    void *raw = mmap(nullptr, size + kGranule, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    char *base = static_cast<char *>(raw);
    char *aligned = reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(base) + kGranule - 1) & ~(kGranule - 1));
    if (aligned > base)
        munmap(base, size_t(aligned - base));
    if (char *end = aligned + size; end < base + size + kGranule)
        munmap(end, size_t(base + size + kGranule - end));
    madvise(aligned, size, MADV_HUGEPAGE);
    // Filled in by one call rather than by a fault per page on first use.
    madvise(aligned, size, MADV_POPULATE_WRITE);
    return aligned;
}

void unmap(void *memory, size_t bytes) noexcept
{
    if (memory)
        munmap(memory, rounded(bytes));
}

}
