#include "framework/core/smallblocks.h"

#include <cstdint>
#include <new>

// Under AddressSanitizer freed blocks and the unused parts of slabs are poisoned,
// so that reading a string after its buffer was freed is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define LUMBRACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMBRACK_ASAN 1
#endif
#endif
#ifdef LUMBRACK_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n)   ASAN_POISON_MEMORY_REGION((p), (n))
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POISON(p, n)   ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace smallblocks {
namespace {

constexpr size_t kGrain = 16;
constexpr size_t kSlabBytes = 64 * 1024;

// A slab starts with this header; it is aligned to its own size, so the slab of a
// block is the block's address rounded down.
struct alignas(kGrain) Slab {
    size_t live;  // blocks handed out and not yet freed
    Slab* next;   // the next empty slab, while this one waits on the empty list
};

// Zero-initialized before any code runs: usable from static constructors too.
Slab* g_current;  // the slab blocks are cut from
char* g_next;     // its unused rest
char* g_end;
Slab* g_empty;  // slabs with no block in use, other than the current one
size_t g_slabs;

char* Start(Slab* slab)
{
    return reinterpret_cast<char*>(slab + 1);
}
char* End(Slab* slab)
{
    return reinterpret_cast<char*>(slab) + kSlabBytes;
}
Slab* SlabOf(void* block)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSlabBytes - 1));
}

// Makes `slab` (empty) the one blocks are cut from, from its start.
void MakeCurrent(Slab* slab)
{
    g_current = slab;
    g_next = Start(slab);
    g_end = End(slab);
}

// The current slab is used up: an empty one takes its place.
void NextSlab()
{
    Slab* slab = g_empty;
    if (slab) {
        g_empty = slab->next;
    } else {
        slab = static_cast<Slab*>(::operator new(kSlabBytes, std::align_val_t(kSlabBytes)));
        ++g_slabs;
        POISON(Start(slab), kSlabBytes - sizeof(Slab));
    }
    slab->live = 0;
    slab->next = nullptr;
    MakeCurrent(slab);
}

}  // namespace

void* Allocate(size_t bytes)
{
    if (bytes == 0 || bytes > kLargestSmallBlock) return ::operator new(bytes == 0 ? 1 : bytes);
    const size_t size = (bytes + kGrain - 1) & ~(kGrain - 1);
    if (size_t(g_end - g_next) < size) NextSlab();
    char* block = g_next;
    g_next += size;
    ++g_current->live;
    UNPOISON(block, size);
    return block;
}

void Free(void* block, size_t bytes)
{
    if (!block) return;
    if (bytes == 0 || bytes > kLargestSmallBlock) {
        ::operator delete(block);
        return;
    }
    POISON(block, (bytes + kGrain - 1) & ~(kGrain - 1));
    Slab* slab = SlabOf(block);
    if (--slab->live != 0) return;
    if (slab == g_current) {
        MakeCurrent(slab);  // all its blocks are back: cut again from the start
    } else {
        slab->next = g_empty;
        g_empty = slab;
    }
}

size_t SlabCount()
{
    return g_slabs;
}

}  // namespace smallblocks
