#include "tools/heappages.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

#include "framework/core/utf8.h"

#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;  // Linux's MADV_COLLAPSE, which older C library headers do not name
#endif
#endif

void PrepareHeapForFile(const CString& path)
{
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr size_t kLargePage = size_t(2) << 20;
    constexpr size_t kMostFromHeap = size_t(32) << 20;  // the C library's bound for M_MMAP_THRESHOLD
    struct stat st;
    if (::stat(EncodeUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (st.st_size < off_t(kLargePage / 2)) return;  // small: nothing worth it
    // Four times the file (records, their names and the output together take
    // about that much), at most 512 MiB: mallopt takes an int.
    const size_t bytes = 4 * size_t(st.st_size < off_t(1) << 27 ? st.st_size : off_t(1) << 27);
    // Blocks up to 32 MiB come from the heap; the heap grows by `bytes` more than
    // asked each time and is not given back while that much of it is free.
    if (!mallopt(M_MMAP_THRESHOLD, int(kMostFromHeap)) || !mallopt(M_TOP_PAD, int(bytes)) ||
        !mallopt(M_TRIM_THRESHOLD, int(2 * bytes)))
        return;
    // The heap's end moves to a large-page boundary first: small blocks would fill
    // the part of a large page below it one small page at a time. The C library
    // takes a break moved by others in its stride and leaves the gap alone.
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t from = (before + kLargePage - 1) / kLargePage * kLargePage;
    if (sbrk(intptr_t(from - before)) == reinterpret_cast<void*>(-1)) return;
    // Makes the heap grow now, by the padding (through a volatile pointer, which the
    // compiler cannot leave out as it could a malloc freed at once).
    void* volatile block = malloc(1 << 20);
    free(block);
    const uintptr_t to = reinterpret_cast<uintptr_t>(sbrk(0)) / kLargePage * kLargePage;
    if (to <= from) return;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // a hint only
    // The C library wrote its bookkeeping at the start of the new space before the
    // hint was given, so that first large page is made of small ones already; it
    // takes the next blocks, so make it one large page too (Linux 6.1 on; where the
    // system cannot, it stays as it is).
    madvise(reinterpret_cast<void*>(from), kLargePage, kCollapse);
#else
    (void)path;
#endif
}
