// Counting allocation functions: they replace the C library's for the whole
// program (the Qt and Ostrel libraries included) and forward to glibc.
#include "heappeak.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include <malloc.h>

extern "C" {
// glibc's own entry points. Calling malloc from the replacements below would only call the
// replacement again.
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *p);
}

namespace {

std::atomic<long long> inUse{ 0 };
std::atomic<long long> peak{ 0 };
std::atomic<long long> base{ 0 };

void counted(void *p)
{
    if (!p) {
        return;
    }
    // Usable sizes are counted, not requested ones, because free gets no size and must subtract
    // the same amount.
    const long long now = inUse += static_cast<long long>(malloc_usable_size(p));
    long long seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once another thread has stored a peak at
    // least as high as now.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void released(void *p)
{
    if (p) {
        inUse -= static_cast<long long>(malloc_usable_size(p));
    }
}

} // namespace

extern "C" {

void *malloc(size_t size)
{
    void *p = __libc_malloc(size);
    counted(p);
    return p;
}

void *calloc(size_t count, size_t size)
{
    void *p = __libc_calloc(count, size);
    counted(p);
    return p;
}

void *realloc(void *old, size_t size)
{
    const long long oldSize = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void *p = __libc_realloc(old, size);
    if (p || size == 0) {
        // Subtracted before the new block is added, so that the peak never counts both: growing
        // 100 bytes to 200 with 1000 in use gives 1100. When realloc fails, the old block is still
        // allocated and the count stays.
        inUse -= oldSize;
        counted(p);
    }
    return p;
}

void free(void *p)
{
    // The size must be read while the block is still allocated.
    released(p);
    __libc_free(p);
}

void *memalign(size_t alignment, size_t size)
{
    void *p = __libc_memalign(alignment, size);
    counted(p);
    return p;
}

void *aligned_alloc(size_t alignment, size_t size)
{
    // Counted inside memalign; counting here too would double it.
    return memalign(alignment, size);
}

int posix_memalign(void **result, size_t alignment, size_t size)
{
    void *p = memalign(alignment, size);
    if (!p) {
        return ENOMEM;
    }
    *result = p;
    return 0;
}

} // extern "C"

namespace HeapPeak {

void reset()
{
    base = inUse.load();
    peak = base.load();
}

long long peakSinceReset()
{
    return peak.load() - base.load();
}

} // namespace HeapPeak
