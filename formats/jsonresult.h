#pragma once
// What the JSON descriptor reader gives (formats/jsonreader.h). Portable.

#include <string>
#include <vector>

#include "record/sprite.h"

// A sheet's image name and pixel size as the document states them.
struct JsonSheetInfo {
    std::string image;     // "image" (UTF-8), empty when missing
    bool hasSize = false;  // "size" was an object
    int w = 0;
    int h = 0;
};

struct JsonResult {
    enum Status {
        Read,     // a JSON document (with frames or not: see hasFrames)
        NotJson,  // not a JSON document at all, or malformed; reason says where and why
        Refused,  // beyond the reader's bounds; reason says which
    } status = NotJson;
    std::string reason;

    // The document's root object had a "frames" member that is an object or an
    // array, or a "textures" member that is an array.
    bool hasFrames = false;

    // Multi-texture form: each entry's "image" in the file's order ("" for an entry
    // without one), and the index of the entry whose image matches the name asked
    // for, or the first when no name was given; -1 when the document has no
    // textures, or when no entry matches the name asked for. The records are those
    // of every entry, each a page of the descriptor (Sprite::page, Descriptor::pages).
    std::vector<std::string> images;
    int texture = -1;

    // reader = Json, or Aseprite / Paper2D where the document says it is one of
    // theirs; format = 0; frameTags from Aseprite's meta.
    Descriptor descriptor;

    // For messages and machine-readable output: "meta" as written (image, size, app,
    // version, and format, which is a pixel format such as "RGBA8888" here), and the
    // sheet the records belong to (meta's image and size; for the multi-texture form,
    // the entry's).
    JsonSheetInfo meta;
    std::string app;
    std::string version;
    std::string pixelFormat;
    JsonSheetInfo sheet;
};
