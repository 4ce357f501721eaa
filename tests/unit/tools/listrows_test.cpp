#include "tools/listrows.h"

#include <gtest/gtest.h>

#include "tests/support/records.h"

namespace {

TEST(ListRows, ColumnsInTheListsOrder)
{
    CList<PNGCfg, PNGCfg> list;
    list.AddTail(Record(L"a.png", 104, 2, 30, 40, true));
    list.AddTail(Record(L"", -1, -2147483647 - 1, 2147483647, 0, false));
    list.AddTail(Record(L"pseudo", 0, 0, 0, 0, false));
    EXPECT_EQ(ListRows(list, false),
              "0\ta.png\t30\t40\t104\t2\t\xE6\x98\xAF\n"
              "1\t\t2147483647\t0\t-1\t-2147483648\t\xE5\x90\xA6\n");
    EXPECT_EQ(ListRows(list, true).substr(ListRows(list, false).size()),
              "2\tpseudo\t0\t0\t0\t0\t\xE5\x90\xA6\n");
}

TEST(ListRows, NamesAsUtf8)
{
    CList<PNGCfg, PNGCfg> list;
    list.AddTail(Record(L"\u4F4D\u56FE\u00E9\x7F", 0, 0, 0, 0, false));
    EXPECT_EQ(ListRows(list, true), "0\t\xE4\xBD\x8D\xE5\x9B\xBE\xC3\xA9\x7F\t0\t0\t0\t0\t\xE5\x90\xA6\n");
}

TEST(ListRows, EmptyAndSingleLists)
{
    CList<PNGCfg, PNGCfg> list;
    EXPECT_EQ(ListRows(list, false), "");
    EXPECT_EQ(ListRows(list, true), "");
    list.AddTail(Record(L"only", 1, 1, 1, 1, true));
    EXPECT_EQ(ListRows(list, false), "");
    EXPECT_EQ(ListRows(list, true), "0\tonly\t1\t1\t1\t1\t\xE6\x98\xAF\n");
}

}  // namespace
