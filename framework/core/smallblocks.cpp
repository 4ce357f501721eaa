#include "framework/core/smallblocks.h"

#include <new>

// Under AddressSanitizer a freed block is poisoned while it waits on its list, so
// that reading a string after its buffer was freed is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define LUMBRACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMBRACK_ASAN 1
#endif
#endif
#ifdef LUMBRACK_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace smallblocks {
namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = kLargestSmallBlock / kGrain;
constexpr size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Slabs are chained through their first bytes, so that every slab stays reachable
// (leak checkers see the memory as held, not lost).
struct alignas(kGrain) Slab {
    Slab* previous;
};

// Zero-initialized before any code runs: usable from static constructors too.
FreeBlock* g_free[kClasses];
Slab* g_slab;
char* g_next;   // the unused rest of the newest slab
size_t g_left;

void Prefetch(const void* p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

size_t ClassOf(size_t bytes) { return (bytes - 1) / kGrain; }  // bytes 1..256 -> 0..15

void* Cut(size_t size)
{
    if (g_left < size) {
        Slab* slab = static_cast<Slab*>(::operator new(kSlabBytes));
        slab->previous = g_slab;
        g_slab = slab;
        g_next = reinterpret_cast<char*>(slab + 1);
        g_left = kSlabBytes - sizeof(Slab);
        POISON(g_next, g_left);
    }
    void* block = g_next;
    g_next += size;
    g_left -= size;
    UNPOISON(block, size);
    return block;
}

}  // namespace

void* Allocate(size_t bytes)
{
    if (bytes == 0 || bytes > kLargestSmallBlock) return ::operator new(bytes == 0 ? 1 : bytes);
    const size_t c = ClassOf(bytes);
    FreeBlock* block = g_free[c];
    if (!block) return Cut((c + 1) * kGrain);
    UNPOISON(block, (c + 1) * kGrain);
    g_free[c] = block->next;
    // The list runs through memory that is likely out of the cache by now: fetch
    // the next block while the caller works, so the next request need not wait.
    Prefetch(g_free[c]);
    return block;
}

void Free(void* block, size_t bytes)
{
    if (!block) return;
    if (bytes == 0 || bytes > kLargestSmallBlock) {
        ::operator delete(block);
        return;
    }
    const size_t c = ClassOf(bytes);
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = g_free[c];
    g_free[c] = freed;
    POISON(block, (c + 1) * kGrain);
}

}  // namespace smallblocks
