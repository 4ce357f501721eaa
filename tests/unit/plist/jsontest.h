#pragma once
// Shared helpers of the JSON reader tests: records in one expression, printable.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "plist/jsonreader.h"
#include "plist/sprite.h"

inline Sprite MakeSprite(const std::string& name, int x, int y, int w, int h, bool rotated = false,
                         std::optional<SpriteTrim> trim = std::nullopt)
{
    Sprite s;
    s.name = name;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.rotated = rotated;
    s.trim = trim;
    return s;
}

// Source size (w, h) and the trimmed rectangle's top-left (left, top) inside it.
inline SpriteTrim MakeTrim(int sourceW, int sourceH, int left, int top)
{
    return SpriteTrim{sourceW, sourceH, left, top};
}

inline std::ostream& operator<<(std::ostream& os, const Sprite& s)
{
    os << "{" << testing::PrintToString(s.name) << ", " << s.x << ", " << s.y << ", " << s.w << ", " << s.h
       << (s.rotated ? ", rotated" : "");
    if (s.trim)
        os << ", trim " << s.trim->sourceW << "x" << s.trim->sourceH << " at " << s.trim->left << ","
           << s.trim->top;
    return os << "}";
}

inline JsonResult ReadJson(const std::string& text, const std::string& imageName = "")
{
    return ReadJsonDescriptor(text.data(), text.size(), imageName);
}
