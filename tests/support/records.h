#pragma once
// Shared by the tests: a sprite record in one expression.

#include "plist/pngcfg.h"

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
