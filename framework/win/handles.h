#pragma once
// Scoped handles of the system, one small type per kind, in the manner of the GDI
// objects of gdi.h: the destructor releases what is held, copies are forbidden,
// moves hand the handle over (the source is left empty).
//
//   CScopedRegKey key;
//   if (::RegOpenKeyExW(root, name, 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS) ...
//
// Receive() releases what is held and hands out the place where a system call
// stores a new handle.

#include <windows.h>
#include <objbase.h>

// A handle released by Traits::Release(handle) unless it is null.
template <class Traits>
class CScopedHandle {
public:
    using Handle = typename Traits::Handle;

    CScopedHandle() = default;
    explicit CScopedHandle(Handle handle) : m_handle(handle) {}
    ~CScopedHandle() { Reset(); }
    CScopedHandle(const CScopedHandle&) = delete;
    CScopedHandle& operator=(const CScopedHandle&) = delete;
    CScopedHandle(CScopedHandle&& other) noexcept : m_handle(other.Detach()) {}
    CScopedHandle& operator=(CScopedHandle&& other) noexcept
    {
        if (this != &other) Reset(other.Detach());
        return *this;
    }

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Releases what is held, then holds `handle`.
    void Reset(Handle handle = nullptr)
    {
        if (m_handle && m_handle != handle) Traits::Release(m_handle);
        m_handle = handle;
    }
    Handle* Receive()
    {
        Reset();
        return &m_handle;
    }
    // Gives the handle up without releasing it.
    Handle Detach()
    {
        Handle handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    Handle m_handle = nullptr;
};

struct RegKeyTraits {
    using Handle = HKEY;
    static void Release(HKEY key) { ::RegCloseKey(key); }
};
// An opened or created registry key: RegCloseKey.
using CScopedRegKey = CScopedHandle<RegKeyTraits>;

struct CursorTraits {
    using Handle = HCURSOR;
    static void Release(HCURSOR cursor) { ::DestroyCursor(cursor); }
};
// A cursor this program made (CopyIcon, CreateCursor, LoadImage without LR_SHARED):
// DestroyCursor. Never for a shared cursor from LoadCursor.
using CScopedCursor = CScopedHandle<CursorTraits>;

struct ModuleTraits {
    using Handle = HMODULE;
    static void Release(HMODULE module) { ::FreeLibrary(module); }
};
// A module from LoadLibrary / LoadLibraryEx: FreeLibrary.
using CScopedModule = CScopedHandle<ModuleTraits>;

struct MenuTraits {
    using Handle = HMENU;
    static void Release(HMENU menu) { ::DestroyMenu(menu); }
};
// A menu this program made (CreatePopupMenu, CreateMenu) and attached to no window:
// DestroyMenu.
using CScopedMenu = CScopedHandle<MenuTraits>;

// One reference to a COM object: Release.
template <class T>
class CScopedComPtr {
public:
    CScopedComPtr() = default;
    explicit CScopedComPtr(T* object) : m_p(object) {}  // takes over a reference
    ~CScopedComPtr() { Reset(); }
    CScopedComPtr(const CScopedComPtr&) = delete;
    CScopedComPtr& operator=(const CScopedComPtr&) = delete;
    CScopedComPtr(CScopedComPtr&& other) noexcept : m_p(other.Detach()) {}
    CScopedComPtr& operator=(CScopedComPtr&& other) noexcept
    {
        if (this != &other) Reset(other.Detach());
        return *this;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Gives back the reference held, then holds `object`, taking over the reference
    // the caller had (also when it is the object already held: that is another
    // reference to it).
    void Reset(T* object = nullptr)
    {
        T* old = m_p;
        m_p = object;
        if (old) old->Release();
    }
    T** Receive()
    {
        Reset();
        return &m_p;
    }
    // For calls that store an interface pointer through void** (CoCreateInstance).
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
    T* Detach()
    {
        T* object = m_p;
        m_p = nullptr;
        return object;
    }

private:
    T* m_p = nullptr;
};

// COM start-up of the calling thread: CoInitializeEx now, CoUninitialize at the
// end only when the start-up succeeded (S_OK or S_FALSE; not when the thread was
// already started in another apartment kind).
class CScopedCoInit {
public:
    explicit CScopedCoInit(DWORD flags = COINIT_APARTMENTTHREADED) : m_hr(::CoInitializeEx(nullptr, flags)) {}
    ~CScopedCoInit()
    {
        if (SUCCEEDED(m_hr)) ::CoUninitialize();
    }
    CScopedCoInit(const CScopedCoInit&) = delete;
    CScopedCoInit& operator=(const CScopedCoInit&) = delete;
    CScopedCoInit(CScopedCoInit&& other) noexcept : m_hr(other.m_hr) { other.m_hr = E_FAIL; }
    CScopedCoInit& operator=(CScopedCoInit&& other) noexcept
    {
        if (this != &other) {
            if (SUCCEEDED(m_hr)) ::CoUninitialize();
            m_hr = other.m_hr;
            other.m_hr = E_FAIL;
        }
        return *this;
    }

    HRESULT Result() const { return m_hr; }
    bool Succeeded() const { return SUCCEEDED(m_hr); }

private:
    HRESULT m_hr;
};
