/*
 * Drives CList from outside: elements go in through AddTail, come back through FindIndex with
 * GetAt or through a GetNext walk, and leave through RemoveAll or the destructor. A POSITION links
 * these calls, and a null one means there is no such element. Lists belong to one test; the only
 * state that outlives a test is the static counter in Tracked. The randomized test at the end of
 * the index checks compares the list with a std::vector given the same appends.
 */
#include "framework/core/clist.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "framework/core/cstring.h"

namespace {

// Counts live instances, so that tests see every element destroyed.
struct Tracked {
    // Static, so a value from earlier use would stay: a test that reads it sets it to 0 first.
    static int live;
    int value;
    explicit Tracked(int v = 0) : value(v) { ++live; }
    // The temporary handed to AddTail and the stored element count separately; the temporary gives
    // its one back when the statement ends.
    Tracked(const Tracked& other) : value(other.value) { ++live; }
    // No instance begins or ends here, so the count stays.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --live; }
};
int Tracked::live = 0;

struct Record {
    CString name;
    int x = 0;
};

TEST(CList, EmptyListHasNothing)
{
    CList<int, int> list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.FindIndex(0), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetBlockCount(), 0);
    list.RemoveAll();  // on an empty list: nothing happens
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CList, AppendStoresACopy)
{
    CList<Record, Record> list;
    Record r{CString(L"a.png"), 7};
    list.AddTail(r);
    r.name = L"changed";
    r.x = 99;
    const Record& stored = list.GetAt(list.FindIndex(0));
    EXPECT_EQ(stored.name.str(), L"a.png");
    EXPECT_EQ(stored.x, 7);

    // Taken by value, so the new name must stay in out and not reach the stored record.
    Record out = list.GetAt(list.FindIndex(0));
    out.name = L"other";
    EXPECT_EQ(list.GetAt(list.FindIndex(0)).name.str(), L"a.png");
}

TEST(CList, EmptyNamesCountLikeAnyOther)
{
    CList<Record, Record> list;
    list.AddTail(Record{});
    list.AddTail(Record{CString(L"b"), 1});
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.GetAt(list.FindIndex(0)).name.IsEmpty());
}

TEST(CList, IndexOutsideTheListGivesNothing)
{
    CList<int, int> list;
    // Values are ten times their index, so an index returned in place of an element would show.
    for (int i = 0; i < 5; ++i) list.AddTail(i * 10);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.FindIndex(5), nullptr);
    EXPECT_EQ(list.FindIndex(1 << 30), nullptr);
    // The smallest int, written as a subtraction because 2147483648 itself does not fit an int.
    EXPECT_EQ(list.FindIndex(-2147483647 - 1), nullptr);
    EXPECT_EQ(list.GetAt(list.FindIndex(4)), 40);
}

TEST(CList, StorageComesInBlocksOfTen)
{
    CList<int, int> list;
    EXPECT_EQ(list.GetBlockCount(), 0);
    list.AddTail(0);
    EXPECT_EQ(list.GetBlockCount(), 1);
    for (int i = 1; i < 10; ++i) list.AddTail(i);
    EXPECT_EQ(list.GetBlockCount(), 1);  // ten elements fit in the first block
    list.AddTail(10);                    // the eleventh takes a second block
    EXPECT_EQ(list.GetBlockCount(), 2);
    list.RemoveAll();
    EXPECT_EQ(list.GetBlockCount(), 0);  // both blocks released
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.FindIndex(0), nullptr);
    list.AddTail(42);  // the next append is index 0 again
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(list.FindIndex(0)), 42);
}

TEST(CList, OtherBlockSizes)
{
    CList<int, int> list(3);
    // Seven elements at three to a block fill 3 + 3 + 1, so the third block is only partly used.
    for (int i = 0; i < 7; ++i) list.AddTail(i);
    EXPECT_EQ(list.GetBlockCount(), 3);
}

TEST(CList, RemoveAllAndDestructionDestroyEveryElement)
{
    Tracked::live = 0;
    {
        CList<Tracked, const Tracked&> list;
        // 25 elements fill two blocks of ten and half of a third, so clearing must handle full and
        // partly used blocks.
        for (int i = 0; i < 25; ++i) list.AddTail(Tracked(i));
        EXPECT_EQ(Tracked::live, 25);
        list.RemoveAll();
        EXPECT_EQ(Tracked::live, 0);
        // These 13 are still in the list at the closing brace, which leaves their destruction to
        // the destructor.
        for (int i = 0; i < 13; ++i) list.AddTail(Tracked(i));
        EXPECT_EQ(Tracked::live, 13);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(CList, HeadToTailWalkKeepsAppendOrder)
{
    CList<CString, const CString&> list;
    const wchar_t* names[] = {L"a", L"b", L"c", L"d"};
    for (const wchar_t* n : names) list.AddTail(CString(n));
    // GetNext returns the element at pos and then moves pos on; after the last element pos is
    // null, which ends the loop.
    POSITION pos = list.GetHeadPosition();
    std::wstring seen;
    while (pos) seen += list.GetNext(pos).str();
    EXPECT_EQ(seen, L"abcd");
    EXPECT_EQ(list.GetHead().str(), L"a");
    EXPECT_EQ(list.GetTail().str(), L"d");
}

TEST(CList, AppendReturnsTheNewLastElement)
{
    CList<int, int> list;
    list.AddTail(1);
    POSITION pos = list.AddTail(2);
    EXPECT_EQ(pos, list.GetTailPosition());
    EXPECT_EQ(pos, list.FindIndex(1));
    // GetAt on a non-const list gives a reference, so the assignment changes the stored element.
    list.GetAt(pos) = 5;
    EXPECT_EQ(list.GetAt(list.FindIndex(1)), 5);
}

// Any order of index requests gives the same elements as a plain array, also when
// appends come between the requests.
TEST(CList, EveryIndexOrderFindsTheRightElement)
{
    CList<int, int> list;
    std::vector<int> model;
    // The fixed seed makes every run use the same sequence, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        const int adds = int(random() % 30);
        for (int k = 0; k < adds; ++k) {
            const int value = int(random());
            list.AddTail(value);
            model.push_back(value);
        }
        const int n = int(model.size());
        for (int i = 0; i < n; ++i) ASSERT_EQ(list.GetAt(list.FindIndex(i)), model[size_t(i)]);  // ascending
        for (int i = n - 1; i >= 0; --i)
            ASSERT_EQ(list.GetAt(list.FindIndex(i)), model[size_t(i)]);  // descending
        // The first round may add nothing; the test of n keeps the remainder below from dividing
        // by zero.
        for (int k = 0; k < 50 && n > 0; ++k) {
            const int i = int(random() % unsigned(n));
            ASSERT_EQ(list.GetAt(list.FindIndex(i)), model[size_t(i)]);
        }
        ASSERT_EQ(list.FindIndex(n), nullptr);
        // Rounds 9, 19, 29 and 39 clear both sides, so later rounds also check a list that was
        // emptied and filled again.
        if (round % 10 == 9) {
            list.RemoveAll();
            model.clear();
            ASSERT_EQ(list.FindIndex(0), nullptr);
        }
    }
}

TEST(CList, ConstAccess)
{
    CList<int, int> list;
    list.AddTail(3);
    list.AddTail(4);
    const CList<int, int>& view = list;
    EXPECT_EQ(view.GetAt(view.FindIndex(1)), 4);
    POSITION pos = view.GetHeadPosition();
    EXPECT_EQ(view.GetNext(pos), 3);
    EXPECT_EQ(view.GetNext(pos), 4);
    EXPECT_EQ(pos, nullptr);
}

}  // namespace
