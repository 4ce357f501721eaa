#pragma once
// SmallBlocks: the allocator behind the buffers of strings.
//
// A program of this kind makes strings by the ten thousand (every line kept from a
// descriptor, every sprite name), drops them together, and then makes as many
// again when the next descriptor is read. Small blocks (up to kLargestSmallBlock
// bytes) are therefore cut one after another from 64 KiB slabs, and a slab counts
// the blocks it has handed out that are still in use: when the last of them is
// freed, the whole slab is ready to be cut again. Cutting is a pointer bump over
// memory in order, and freeing is a decrement. The price: one long-lived block
// keeps its whole slab from being reused. Empty slabs are kept for the next
// strings, for the program's lifetime. Larger blocks come from operator new.
//
// Single-threaded, like the reference counts of the strings it serves: nothing
// here is locked. Blocks are aligned to 16 bytes.

#include <cstddef>

namespace smallblocks {

constexpr size_t kLargestSmallBlock = 256;

// A block of at least `bytes` bytes. Throws std::bad_alloc when no memory is left.
void* Allocate(size_t bytes);
// Gives back a block from Allocate; `bytes` must be the size it was asked for.
void Free(void* block, size_t bytes);

// Slabs held, in use or empty (for tests and diagnostics).
size_t SlabCount();

}  // namespace smallblocks
