#pragma once
// Large pages for a short-lived program's heap. Portable; does nothing where the
// system offers no such thing.
//
// A program that reads one large descriptor builds its records, their names and its
// output once and then exits: the time goes into first touching fresh memory as
// much as into the work. On Linux every 4 KiB page of the heap costs a page fault
// when first written, and on virtual machines that shadow page tables a fault can
// cost more than reading the page's worth of file. PrepareHeapForFile lets the C
// library's heap grow in one step by four times the size of the file at `path`,
// keeps large blocks on that heap instead of in mappings of their own, and asks the
// system to back the grown heap with 2 MiB pages: the records of a 20,000-frame
// sheet then take a few faults instead of some 1,800. Call it before building
// anything large; it only changes where memory comes from, never what the program
// does.

#include "framework/core/cstring.h"

void PrepareHeapForFile(const CString& path);
