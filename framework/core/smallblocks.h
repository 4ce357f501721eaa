#pragma once
// SmallBlocks: the allocator behind the buffers of strings.
//
// A program of this kind makes and drops strings by the ten thousand (every line
// kept from a descriptor, every sprite name) and then makes as many again when the
// next descriptor is read. Blocks of up to kLargestSmallBlock bytes are therefore
// handed out in sizes rounded up to 16 bytes, each size from its own list of freed
// blocks, or else cut from a 64 KiB slab; freed small blocks wait on their list for
// the next request of that size, and slabs are kept for the program's lifetime.
// Larger blocks come from operator new and go back to operator delete.
//
// Single-threaded, like the reference counts of the strings it serves: nothing
// here is locked. Blocks are aligned to 16 bytes.

#include <cstddef>

namespace smallblocks {

constexpr size_t kLargestSmallBlock = 256;

// A block of at least `bytes` bytes (bytes > 0). Throws std::bad_alloc when no
// memory is left.
void* Allocate(size_t bytes);
// Gives back a block from Allocate; `bytes` must be the size it was asked for.
void Free(void* block, size_t bytes);

}  // namespace smallblocks
