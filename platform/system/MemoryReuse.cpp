#include "MemoryReuse.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReuseFreedMemory() {
#if defined(__GLIBC__)
    // Blocks up to the largest size the library allows here (a 1920 x 1080 picture is 8 MiB)
    // come from the heap rather than from mappings of their own, and freed memory at the
    // heap's end is kept up to twice that.
    constexpr int largestHeapBlock = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * largestHeapBlock);
#endif
}
