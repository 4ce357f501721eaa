// Scoped handles: each releases what it holds at its end, once, and moves hand the
// handle over. Released handles are seen through the system refusing them.
#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include <utility>
#include "framework/win/afxwin.h"

namespace {

// The query fails on a closed handle. Ask before another key is opened: the system may reuse a
// freed handle value, and the answer would then concern the new key.
bool KeyOpen(HKEY key)
{
    DWORD subKeys = 0;
    return ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

LONG OpenSoftware(HKEY* slot)
{
    return ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, slot);
}

bool CursorAlive(HCURSOR cursor)
{
    ICONINFO info = {};
    // GetIconInfo fails once the cursor is destroyed. On success it creates bitmaps that belong to
    // the caller, so both are deleted here or each call would leak them.
    if (!cursor || !::GetIconInfo(reinterpret_cast<HICON>(cursor), &info)) return false;
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    return true;
}

HCURSOR NewCursor()
{
    // One bit per pixel makes 32 pixels 4 bytes, and 32 rows make 128 bytes per mask. Ones in the
    // AND mask with zeros in the XOR mask give a fully transparent cursor.
    BYTE andMask[32 * 4], xorMask[32 * 4];
    memset(andMask, 0xFF, sizeof(andMask));
    memset(xorMask, 0, sizeof(xorMask));
    return ::CreateCursor(::GetModuleHandleW(nullptr), 0, 0, 32, 32, andMask, xorMask);
}

// A COM object that counts the references given back to it.
class CCountedUnknown : public IUnknown {
public:
    // The count starts at 1, the reference a scoped pointer takes over. Releases are counted apart
    // because refs alone can hide one: an AddRef and a Release leave it at 1 again.
    ULONG refs = 1;
    int releases = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ++releases;
        // Nothing is deleted at zero: the objects live on the test's stack and are inspected after
        // their last release.
        return --refs;
    }
};

TEST(ScopedHandles, RegistryKeyIsClosedOnceWhereItsLastOwnerEnds)
{
    HKEY raw = nullptr;
    {
        CScopedRegKey key;
        ASSERT_EQ(ERROR_SUCCESS, OpenSoftware(key.Receive()));
        // The raw value is kept outside the block so the key can still be queried after its owners
        // are gone.
        raw = key.Get();
        ASSERT_TRUE(KeyOpen(raw));
        CScopedRegKey moved(std::move(key));
        // The moved-from owner must hold null. Otherwise its destructor would close the key too,
        // as all three owners end at the same brace.
        EXPECT_EQ(nullptr, key.Get());
        EXPECT_EQ(raw, moved.Get());
        CScopedRegKey assigned;
        assigned = std::move(moved);
        EXPECT_EQ(nullptr, moved.Get());
        EXPECT_TRUE(KeyOpen(raw)) << "a move closed the key";
    }
    EXPECT_FALSE(KeyOpen(raw)) << "the key outlived its owner";
}

TEST(ScopedHandles, ReceiveResetAndMoveAssignmentCloseWhatWasHeld)
{
    CScopedRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, OpenSoftware(key.Receive()));
    HKEY first = key.Get();
    // The held key must be closed before its slot is handed out, since the open call overwrites
    // the slot and the old handle would be lost.
    HKEY* slot = key.Receive();
    EXPECT_FALSE(KeyOpen(first)) << "Receive kept the held key open";
    EXPECT_EQ(nullptr, *slot);

    // The slot points into `key`, so a handle written through it is what key.Get() returns next.
    ASSERT_EQ(ERROR_SUCCESS, OpenSoftware(slot));
    HKEY second = key.Get();
    key.Reset(second);  // the key it holds: kept
    EXPECT_TRUE(KeyOpen(second));
    key.Reset();
    EXPECT_FALSE(KeyOpen(second));

    CScopedRegKey other;
    ASSERT_EQ(ERROR_SUCCESS, OpenSoftware(key.Receive()));
    ASSERT_EQ(ERROR_SUCCESS, OpenSoftware(other.Receive()));
    HKEY replaced = key.Get();
    HKEY kept = other.Get();
    // Two different keys are open here, so the checks can tell the one that was replaced from the
    // one taken over.
    key = std::move(other);
    EXPECT_FALSE(KeyOpen(replaced)) << "move assignment kept the old key open";
    EXPECT_TRUE(KeyOpen(kept));

    // Detach passes the duty to close to the caller, hence the explicit RegCloseKey below.
    HKEY given = key.Detach();
    EXPECT_EQ(nullptr, key.Get());
    EXPECT_TRUE(KeyOpen(given));
    ::RegCloseKey(given);
}

TEST(ScopedHandles, CursorIsDestroyedOnceWhereItsLastOwnerEnds)
{
    HCURSOR raw = NewCursor();
    ASSERT_TRUE(CursorAlive(raw));
    {
        CScopedCursor cursor(raw);
        CScopedCursor moved(std::move(cursor));
        EXPECT_FALSE(cursor);
        EXPECT_EQ(raw, moved.Get());
        EXPECT_TRUE(CursorAlive(raw)) << "a move destroyed the cursor";
    }
    EXPECT_FALSE(CursorAlive(raw)) << "the cursor outlived its owner";

    HCURSOR kept = NewCursor();
    {
        CScopedCursor cursor(kept);
        // The owner ends right after the detach, so its destructor runs while it holds nothing.
        EXPECT_EQ(kept, cursor.Detach());
    }
    EXPECT_TRUE(CursorAlive(kept)) << "a detached cursor was destroyed";
    ::DestroyCursor(kept);
}

TEST(ScopedHandles, MenuIsDestroyedOnceWhereItsLastOwnerEnds)
{
    HMENU raw = ::CreatePopupMenu();
    ASSERT_TRUE(::IsMenu(raw));
    {
        CScopedMenu menu(raw);
        CScopedMenu moved(std::move(menu));
        EXPECT_EQ(nullptr, menu.Get());
        EXPECT_TRUE(::IsMenu(raw)) << "a move destroyed the menu";
    }
    EXPECT_FALSE(::IsMenu(raw)) << "the menu outlived its owner";
}

TEST(ScopedHandles, ComPointerGivesItsOneReferenceBackOnce)
{
    CCountedUnknown object;
    {
        CScopedComPtr<CCountedUnknown> p(&object);
        CScopedComPtr<CCountedUnknown> moved(std::move(p));
        EXPECT_FALSE(p);
        EXPECT_EQ(&object, moved.Get());
        EXPECT_EQ(0, object.releases) << "a move gave the reference back";
    }
    EXPECT_EQ(1, object.releases);
    EXPECT_EQ(0u, object.refs);

    CCountedUnknown a, b;
    {
        CScopedComPtr<CCountedUnknown> p(&a);
        // Receive gives back the reference to `a` and empties the slot; `b` then enters through
        // the slot with its initial reference and no AddRef.
        CCountedUnknown** slot = p.Receive();
        EXPECT_EQ(1, a.releases) << "Receive kept the reference it held";
        EXPECT_EQ(nullptr, *slot);
        *slot = &b;
        CScopedComPtr<CCountedUnknown> other;
        // Reset takes over a reference without adding one, so `other` needs its own. Now b.refs is
        // 2, one for each pointer, and the assignment below brings it down to 1 with one release.
        b.AddRef();
        other.Reset(&b);
        p = std::move(other);  // p's own reference to b is given back, other's is kept
        EXPECT_EQ(1, b.releases);
        EXPECT_EQ(1u, b.refs);
        EXPECT_EQ(&b, p.Detach());
    }
    EXPECT_EQ(1, b.releases) << "a detached reference was given back";
    EXPECT_EQ(1, a.releases);
}

TEST(ScopedHandles, ComStartUpEndsOnlyWhenItSucceeded)
{
    // COM start-up is counted per thread, so a fresh thread keeps the test clear of whatever the
    // test runner's thread has started.
    std::thread([] {
        {
            CScopedCoInit com(COINIT_APARTMENTTHREADED);
            // S_OK means this was the thread's first start-up; an earlier one still on would give
            // S_FALSE.
            EXPECT_EQ(S_OK, com.Result());
            EXPECT_TRUE(com.Succeeded());
        }
        // Ended: the thread may start again in the other kind of apartment.
        EXPECT_EQ(S_OK, ::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        {
            CScopedCoInit otherKind(COINIT_APARTMENTTHREADED);
            EXPECT_EQ(RPC_E_CHANGED_MODE, otherKind.Result());
            EXPECT_FALSE(otherKind.Succeeded());
        }
        // The failed start-up ended nothing: the thread is still started.
        EXPECT_EQ(S_FALSE, ::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        ::CoUninitialize();
        {
            CScopedCoInit nested(COINIT_MULTITHREADED);  // S_FALSE: counts, so it ends too
            EXPECT_EQ(S_FALSE, nested.Result());
            // Only `moved` may end the start-up. The count goes from 1 to 2 with `nested` and back
            // to 1 here; a second end would make it 0, and the next CoInitializeEx would return
            // S_OK.
            CScopedCoInit moved(std::move(nested));
        }
        // One end for the nested start-up, not two: the first start is still on.
        EXPECT_EQ(S_FALSE, ::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        ::CoUninitialize();
        ::CoUninitialize();
    }).join();
}

}  // namespace
