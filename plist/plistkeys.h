#pragma once
// ReadPlistKeys: reads an XML property-list descriptor by its keys. Portable.
//
// The root <dict> (inside <plist>, or the root element itself) holds `frames`, a dict
// of frame name -> frame dict, and `metadata`, a dict whose `format` (0 when missing)
// says which keys a frame dict uses:
//   0  x, y, width, height; offsetX, offsetY; originalWidth, originalHeight
//   1  frame, offset, sourceSize
//   2  frame, offset, rotated, sourceColorRect, sourceSize
//   3  textureRect, textureRotated, spriteSize, spriteOffset, spriteSourceSize, aliases
// Any other format number: a frame that has textureRect is read as in format 3, else
// one that has frame as in format 2, else as in format 0.
//
// One Sprite per frame dict, in file order (a name given twice gives two sprites):
//  - name: the key, entities and character references decoded;
//  - x, y: the rectangle's origin; w, h: the upright size (format 3: spriteSize, as
//    rotated frames may write textureRect's size turned); rotated (formats 2, 3);
//  - trim where the frame states its source size (originalWidth and originalHeight,
//    sourceSize, spriteSourceSize): the source size (format 0: its absolute value), and
//    the trimmed rectangle's top-left inside it, from format 2's sourceColorRect where
//    present, otherwise from the offset (y up): left = (W - w) / 2 + offsetX,
//    top = (H - h) / 2 - offsetY, rounded to the nearest integer (halves away from
//    zero); a missing offset counts as 0;
//  - aliases: format 3's `aliases`, the strings of that array.
// UIKit's plists: a root dict with `meta` (image, width, height) instead of
// `metadata`, and frame dicts keyed x, y, w, h (the piece on the sheet, never
// rotated) and oX, oY, oW, oH (its place in a source of oW x oH): read as such,
// with reader UIKit, the meta's image as the one page, and no rotation stated.
//
// Numbers with a fraction are cut to their integer part; numbers out of the int range
// are clamped. A field whose value has another type than its key calls for, or does
// not read as its kind of number, point or rectangle, is left out: the record keeps 0
// or false there. A frames entry whose value is no dict gives no sprite. Where the
// root dict or a frame dict names a key twice, the later value counts.
//
// Bounds (beyond them the file is Refused): 1 GiB of input, 64 levels of nesting,
// element names and <key> texts of 4096 bytes, alias strings of 4096 bytes.

#include <cstddef>
#include <string>

#include "record/sprite.h"

struct PlistKeysResult {
    enum Status {
        Read,           // a well-formed XML property list; `descriptor` holds its frames
        NotWellFormed,  // not XML, XML that is not well-formed, or XML that is no property list
        Refused,        // a binary property list, or beyond the reader's bounds (size, nesting,
                        // name length, memory)
    } status = NotWellFormed;
    std::string reason;      // why it is not Read, in short English, mostly with the line or byte
                             // where ("line 12: unclosed <dict>"); empty when Read
    bool hasFrames = false;  // Read, and the root dict has a `frames` dict (which may be empty)
    Descriptor descriptor;   // reader = PlistKeys (or UIKit); format = metadata.format; no sprites
                             // unless Read
};

// Reads the descriptor in bytes[0 .. size). Never throws.
PlistKeysResult ReadPlistKeys(const char* bytes, size_t size);

// Whether bytes[0 .. size) start as a binary property list does: "bplist" and a
// two-digit version ("bplist00"). A text that merely starts with the word (a libGDX
// atlas whose first page is "bplist.png") is none.
bool IsBinaryPlist(const char* bytes, size_t size);
