#pragma once
// Sprite and Descriptor: what every descriptor reader yields, whichever file
// format it read. Portable.
//
// Coordinates are sheet pixels, x to the right and y downward. w and h are always
// the sprite's upright size: a rotated sprite lies on the sheet turned 90 degrees
// clockwise and covers h columns and w rows there.

#include <optional>
#include <string>
#include <vector>

// Where a trimmed sprite sat in the image it was cut from: that image's size and
// the top-left corner of the trimmed rectangle (w x h) inside it.
struct SpriteTrim {
    int sourceW = 0;
    int sourceH = 0;
    int left = 0;
    int top = 0;

    bool operator==(const SpriteTrim& o) const
    {
        return sourceW == o.sourceW && sourceH == o.sourceH && left == o.left && top == o.top;
    }
};

struct Sprite {
    std::string name;  // UTF-8
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool rotated = false;
    std::optional<SpriteTrim> trim;    // where the descriptor states it
    std::vector<std::string> aliases;  // further names of the same frame (UTF-8)

    // Columns and rows the sprite covers on the sheet.
    int SheetWidth() const { return rotated ? h : w; }
    int SheetHeight() const { return rotated ? w : h; }

    bool operator==(const Sprite& o) const
    {
        return name == o.name && x == o.x && y == o.y && w == o.w && h == o.h && rotated == o.rotated &&
               trim == o.trim && aliases == o.aliases;
    }
};

// Which reader made a descriptor's records.
enum class DescriptorReader {
    Positional,  // the packing tool's format-2 plist layout, by line position
    PlistKeys,   // an XML property list, by its keys
    Json,        // a JSON hash, array or multi-texture file
};

struct Descriptor {
    DescriptorReader reader = DescriptorReader::Positional;
    int format = 0;  // the descriptor's own format number where it has one
    std::vector<Sprite> sprites;
    // The positional reader ends a well-formed file with one record built from its
    // closing section, which is no sprite.
    bool lastIsPseudoRecord = false;

    // The records that are sprites: all, or all but the pseudo-record.
    size_t SpriteCount() const
    {
        return lastIsPseudoRecord && !sprites.empty() ? sprites.size() - 1 : sprites.size();
    }
};
