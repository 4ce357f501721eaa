#pragma once
// The JSON descriptor reader: hash, array and multi-texture forms. Portable.
//
// The reader goes by content, whatever the file's extension. It walks the document
// as a stream of events (never building a tree), so that:
//  - frames come in the file's order, and two frames of one name are two records;
//  - a number out of int's range is clamped and the reading goes on;
//  - nothing is kept of the parts that carry no record.
//
// Per frame: "frame" {x, y, w, h} (w, h upright), "rotated" (true/false),
// "spriteSourceSize" {x, y} (trimmed rectangle inside the source, y downward) and
// "sourceSize" {w, h}; trim is stated when both of the last two are objects. A
// number may be an integer or a real and is cut to its integer part (toward zero).
// A field of the wrong type is ignored (as if it were missing). A frame without
// "frame" (or without "filename" in the array form) is still a record, with zeros
// (or an empty name) there; an entry of "frames" that is not an object is none.
//
// Aseprite's sheets (meta.app naming Aseprite, a frame's "duration", or meta's
// "frameTags", "layers" or "slices") are read the same way, with each frame's
// "duration" (milliseconds) and meta.frameTags (name, from, to, direction); the
// reader is then Aseprite. A document whose meta.target is "paper2d" is Unreal's
// Paper2D form of the hash: reader Paper2D, read as the hash it is.
//
// Bounds: input up to 1 GiB, nesting up to 64 levels, frame names up to 4 KiB;
// beyond that the document is refused with a reason. No exception leaves the reader.
//
// Two readings give the result. The one-pass scanner of our own (formats/jsonscan.h)
// reads the document straight from its bytes; it takes the documents it reads
// exactly as the library does, and declines every other (malformed input, bounds
// reached, rare number forms), which the library's event parser then reads and
// explains. Both drive the same record builder (formats/jsonrecords.h).

#include <cstddef>
#include <optional>
#include <string>

#include "formats/jsonresult.h"

// Reads a JSON descriptor from `size` bytes (UTF-8; a byte-order mark may precede).
// The records come from the root's "frames" (an object: name -> frame; or an array
// of frames with "filename"), with meta's image as their page; without it, from
// every entry of the root's "textures" array, each entry a page. `imageName` names
// the entry JsonResult::texture and sheet tell of: the one whose "image" has the
// base file name of `imageName` (compared without regard to ASCII letter case,
// after the last '/' or '\\' of each), or the first entry when it is empty.
JsonResult ReadJsonDescriptor(const char* bytes, size_t size, const std::string& imageName = "");

// The two readings ReadJsonDescriptor chooses between, for the tests and the fuzz
// target. ReadJsonInOnePass gives no result when it declines the document; when it
// gives one, it is the one ReadJsonWithLibrary gives.
std::optional<JsonResult> ReadJsonInOnePass(const char* bytes, size_t size,
                                            const std::string& imageName = "");
JsonResult ReadJsonWithLibrary(const char* bytes, size_t size, const std::string& imageName = "");
