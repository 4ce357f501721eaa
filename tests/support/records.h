#pragma once
// Shared by the tests: a sprite record in one expression.

#include <string>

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

// A sprite as every reader yields it (name in UTF-8).
inline Sprite MakeSprite(const std::string& name, int x, int y, int w, int h, bool rotated = false)
{
    Sprite sprite;
    sprite.name = name;
    sprite.x = x;
    sprite.y = y;
    sprite.w = w;
    sprite.h = h;
    sprite.rotated = rotated;
    return sprite;
}
