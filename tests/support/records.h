#pragma once
// Shared by the tests: a sprite record in one expression.

#include <optional>
#include <string>
#include <vector>

#include "plist/pngcfg.h"
#include "record/sprite.h"

// A record as the positional reader builds it.
inline PNGCfg Record(const wchar_t* name, int x, int y, int w, int h, bool rotated = false)
{
    PNGCfg cfg;
    cfg.strName = name;
    cfg.x = x;
    cfg.y = y;
    cfg.w = w;
    cfg.h = h;
    cfg.bRotated = rotated;
    return cfg;
}

// Where a trimmed sprite sat in its source: the source's size and the trimmed
// rectangle's top-left corner inside it.
inline SpriteTrim Trim(int sourceW, int sourceH, int left, int top)
{
    return SpriteTrim{sourceW, sourceH, left, top};
}

// A sprite as every reader yields it (name and aliases in UTF-8), trimmed where a
// trim is given.
inline Sprite MakeSprite(std::string name, int x, int y, int w, int h, bool rotated = false,
                         std::optional<SpriteTrim> trim = std::nullopt, std::vector<std::string> aliases = {})
{
    Sprite sprite;
    sprite.name = std::move(name);
    sprite.x = x;
    sprite.y = y;
    sprite.w = w;
    sprite.h = h;
    sprite.rotated = rotated;
    sprite.trim = trim;
    sprite.aliases = std::move(aliases);
    return sprite;
}
