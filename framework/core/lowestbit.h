#pragma once
// LowestBit: the index of the lowest set bit of a mask that is not 0, for the
// scanners that find bytes sixteen or sixty-four at a time and get a bit a byte.
// Portable.

#include <cstdint>

#ifdef _MSC_VER
#include <intrin.h>
#endif

inline int LowestBit(uint32_t mask)
{
#ifdef _MSC_VER
    unsigned long index;
    _BitScanForward(&index, mask);
    return int(index);
#else
    return __builtin_ctz(mask);
#endif
}

inline int LowestBit(uint64_t mask)
{
#ifdef _MSC_VER
    unsigned long index;
    _BitScanForward64(&index, mask);
    return int(index);
#else
    return __builtin_ctzll(mask);
#endif
}
