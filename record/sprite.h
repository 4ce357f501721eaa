#pragma once
// Sprite and Descriptor: what every descriptor reader yields, whichever file
// format it read. Portable.
//
// Coordinates are sheet pixels, x to the right and y downward. w and h are always
// the sprite's upright size: a rotated sprite lies on the sheet turned 90 degrees
// (clockwise, or counter-clockwise where `counterClockwise` says so) and covers h
// columns and w rows there.

#include <optional>
#include <string>
#include <vector>

#include "record/spritename.h"

// Where a trimmed sprite sat in the image it was cut from: that image's size and
// the top-left corner of the trimmed rectangle (w x h) inside it.
struct SpriteTrim {
    int sourceW = 0;
    int sourceH = 0;
    int left = 0;
    int top = 0;
    // False where the format states the trim position but not the source size (CSS):
    // sourceW and sourceH are then the least canvas that holds the trimmed
    // rectangle at its place, (left + w) x (top + h).
    bool sourceStated = true;

    bool operator==(const SpriteTrim& o) const
    {
        return sourceW == o.sourceW && sourceH == o.sourceH && left == o.left && top == o.top &&
               sourceStated == o.sourceStated;
    }
};

struct Sprite {
    SpriteName name;  // UTF-8
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool rotated = false;
    // With `rotated`: the piece lies turned 90 degrees counter-clockwise (libGDX,
    // Spine) instead of clockwise (every other format); turn it clockwise to cut it.
    bool counterClockwise = false;
    std::optional<SpriteTrim> trim;    // where the descriptor states it
    std::vector<std::string> aliases;  // further names of the same frame (UTF-8)
    int page = 0;  // the page (Descriptor::pages) the sprite lies on
    // libGDX / Spine: regions of one name numbered by `index` (>= 0) are frames of
    // one animation; `name` is then "NAME_INDEX" and `sequence` is NAME. -1: none.
    int index = -1;
    std::string sequence;
    int durationMs = -1;  // Aseprite: how long the frame is shown; -1: not stated

    // Columns and rows the sprite covers on the sheet.
    int SheetWidth() const { return rotated ? h : w; }
    int SheetHeight() const { return rotated ? w : h; }

    bool operator==(const Sprite& o) const
    {
        return name == o.name && x == o.x && y == o.y && w == o.w && h == o.h && rotated == o.rotated &&
               counterClockwise == o.counterClockwise && trim == o.trim && aliases == o.aliases &&
               page == o.page && index == o.index && sequence == o.sequence && durationMs == o.durationMs;
    }
};

// Which reader made a descriptor's records.
enum class DescriptorReader {
    Positional,  // the packing tool's format-2 plist layout, by line position
    PlistKeys,   // an XML property list, by its keys
    Json,        // a JSON hash, array or multi-texture file
    Starling,    // Sparrow / Starling XML: <TextureAtlas> with <SubTexture>
    XmlGeneric,  // the generic XML atlas: <TextureAtlas> with <sprite n=...>
    UIKit,       // a property list with "meta" and frames keyed x y w h oX oY oW oH
    LibGdx,      // a libGDX / Spine text atlas (either syntax)
    Unity,       // the Unity .tpsheet text
    Godot,       // Godot .tpsheet / .tpset JSON (textures[] with sprites[])
    Egret2D,     // Egret2D JSON ("file" and flat "frames")
    Aseprite,    // Aseprite JSON (hash or array)
    Paper2D,     // a JSON hash with meta.target "paper2d"
    Css,         // CSS sprite rules
};

// A packed image a descriptor describes. `image` is as the descriptor writes it
// (relative to the descriptor's folder; may be empty when it names none); w and h
// are 0 where the descriptor does not state the size.
struct DescriptorPage {
    std::string image;
    int w = 0;
    int h = 0;

    bool operator==(const DescriptorPage& o) const { return image == o.image && w == o.w && h == o.h; }
};

// An animation a descriptor states over its frames (Aseprite's frameTags): frames
// `from` to `to`, both included, indexes into the descriptor's frame order.
struct FrameTag {
    enum Direction { Forward, Reverse, PingPong, PingPongReverse };
    std::string name;
    int from = 0;
    int to = 0;
    Direction direction = Forward;

    bool operator==(const FrameTag& o) const
    {
        return name == o.name && from == o.from && to == o.to && direction == o.direction;
    }
};

struct Descriptor {
    DescriptorReader reader = DescriptorReader::Positional;
    int format = 0;  // the descriptor's own format number where it has one
    std::vector<Sprite> sprites;
    // The positional reader ends a well-formed file with one record built from its
    // closing section, which is no sprite.
    bool lastIsPseudoRecord = false;
    // The images the descriptor names, in its order (empty where it names none);
    // each sprite's `page` indexes this list.
    std::vector<DescriptorPage> pages;
    std::vector<FrameTag> frameTags;
    // What the format can state at all: Unity, Godot, Egret2D and UIKit files never
    // say a sprite is rotated; Unity and CSS never state a source size.
    bool statesRotation = true;
    bool statesSourceSize = true;

    // The records that are sprites: all, or all but the pseudo-record.
    size_t SpriteCount() const
    {
        return lastIsPseudoRecord && !sprites.empty() ? sprites.size() - 1 : sprites.size();
    }
};
