#pragma once
// The one-pass JSON scanner. Portable.
//
// Reads a whole JSON document straight from its bytes, in one pass, and hands its
// events to the record builder: no input adapter, no call per character, strings as
// views of the bytes unless they hold an escape, numbers converted without the C
// library (and so without its locale).
//
// It takes a document exactly as the JSON library does (RFC 8259, strict UTF-8 in
// strings, one value and nothing after it but white space, a byte-order mark
// allowed first) and gives the same events; it declines, returning false, on every
// input it does not read exactly that way, so that the library reads it instead:
//  - any malformed input (the library's message says what is wrong, and where);
//  - a document beyond the builder's bounds (the library reaches them in its order);
//  - a number whose integer part a double's rounding could change (a fraction
//    that starts with six nines).
// After a decline the builder holds part of a document and is of no further use.

#include <cstddef>

namespace jsonrecords {
class JsonRecords;
}

bool ScanJson(const char* bytes, size_t size, jsonrecords::JsonRecords& records);
