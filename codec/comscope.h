#pragma once
// Scoped COM holders for the codec's Windows back end: a COM interface pointer
// that releases on destruction, and COM start-up for the length of a call. Copies
// are forbidden, moves allowed. Windows only.

#include <objbase.h>

#include <utility>

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // The address to receive a new pointer (the one held is released first).
    T** Put()
    {
        Reset();
        return &m_p;
    }
    void Reset()
    {
        if (m_p) std::exchange(m_p, nullptr)->Release();
    }

private:
    T* m_p = nullptr;
};

// Starts COM on this thread (single-threaded apartment) and stops it again on
// destruction if the start-up was this object's. A thread that runs COM already
// keeps it: in the same apartment kind the start-up only counts one more user,
// in the other kind (RPC_E_CHANGED_MODE) nothing is started and COM is usable as it is.
class ComStartup {
public:
    ComStartup() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComStartup()
    {
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }
    ComStartup(const ComStartup&) = delete;
    ComStartup& operator=(const ComStartup&) = delete;

    // Whether COM can be used on this thread.
    bool Ok() const { return SUCCEEDED(m_hr) || m_hr == RPC_E_CHANGED_MODE; }
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr;
};
