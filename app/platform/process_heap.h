#pragma once

namespace tamiro {

// Gives every large block of memory (128 KiB and more: decoded pictures, pages of messages, the
// text of big answers) a mapping of its own, handed back to the system when it is freed.
//
// glibc's allocator otherwise moves that line up to the largest block freed so far. After the
// first large picture is freed, blocks of that size come from the heap instead, and a heap only
// shrinks from its top: a long session keeps what its largest pictures once took. Returns false
// where the allocator is not glibc's, which has no such rule to fix.
bool keepLargeBlocksOutOfHeap();

} // namespace tamiro
