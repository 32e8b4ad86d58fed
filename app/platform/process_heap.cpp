#include "platform/process_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tamiro {

bool keepLargeBlocksOutOfHeap()
{
#if defined(__GLIBC__)
    // glibc's own starting value; setting it at all keeps it there.
    constexpr int kLargeBlockBytes = 128 * 1024;
    return mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes) == 1;
#else
    return false;
#endif
}

} // namespace tamiro
