#pragma once
// The few plain types the portable code shares with the Windows side.
// Identical to the system's own definitions, so both may be seen together.

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#ifdef NDEBUG
#define ASSERT(expr) ((void)0)
#else
#include <cassert>
#define ASSERT(expr) assert(expr)
#endif

// Opaque handle to an element of a CList: valid until the list is emptied or destroyed.
struct LumbrackListPosition;
typedef LumbrackListPosition* POSITION;
