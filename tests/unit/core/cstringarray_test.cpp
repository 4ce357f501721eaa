/*
 * Checks that CStringArray numbers its strings from 0 in the order added, keeps each as a copy of
 * its own, and starts again at 0 after RemoveAll.
 */
#include "framework/core/cstringarray.h"

#include <gtest/gtest.h>

namespace {

TEST(CStringArray, AddIndexAndRemoveAll)
{
    CStringArray a;
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Add(CString(L"x")), 0);
    // An empty string takes an index too, so z gets 2.
    EXPECT_EQ(a.Add(CString(L"")), 1);
    EXPECT_EQ(a.Add(CString(L"z")), 2);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetUpperBound(), 2);
    EXPECT_EQ(a.GetAt(0).str(), L"x");
    EXPECT_TRUE(a[1].IsEmpty());
    a[2] = L"changed";
    EXPECT_EQ(a.GetAt(2).str(), L"changed");
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.Add(CString(L"again")), 0);
}

TEST(CStringArray, HoldsCopies)
{
    CStringArray a;
    CString s(L"abc");
    a.Add(s);
    s += L"d";
    EXPECT_EQ(a[0].str(), L"abc");
}

}  // namespace
