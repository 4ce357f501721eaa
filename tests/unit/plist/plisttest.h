#pragma once
// Shared helpers of the reader tests: records as plain comparable values.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "plist/plistfile.h"
#include "tests/unit/core/testfiles.h"

struct Rec {
    std::wstring name;
    int x, y, w, h;
    bool rotated;
    bool operator==(const Rec& o) const
    {
        return name == o.name && x == o.x && y == o.y && w == o.w && h == o.h && rotated == o.rotated;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    return os << "{" << testing::PrintToString(r.name) << ", x=" << r.x << ", y=" << r.y << ", w=" << r.w
              << ", h=" << r.h << ", rotated=" << r.rotated << "}";
}

inline std::vector<Rec> Records(const CPlistFile& plist)
{
    std::vector<Rec> out;
    for (int i = 0; i < plist.m_cfgList.GetCount(); ++i) {
        const PNGCfg& c = plist.m_cfgList.GetAt(plist.m_cfgList.FindIndex(i));
        out.push_back({c.strName.str(), c.x, c.y, c.w, c.h, c.bRotated});
    }
    return out;
}

inline std::vector<std::wstring> Lines(const CPlistFile& plist)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < plist.m_lines.GetSize(); ++i) out.push_back(plist.m_lines[i].str());
    return out;
}

// Parses a file and returns its records (the parse must succeed).
inline std::vector<Rec> ParseFile(const std::filesystem::path& file)
{
    CPlistFile plist;
    plist.SetPath(testfiles::ToCString(file));
    EXPECT_TRUE(plist.Parse()) << file;
    return Records(plist);
}

// Writes bytes into a fresh temporary file, parses it and returns the records.
inline std::vector<Rec> ParseBytes(const std::string& bytes)
{
    testfiles::TempDir dir;
    return ParseFile(dir.Write("sheet.plist", bytes));
}
