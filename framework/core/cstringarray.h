/*
 * Keeps strings in a std::vector and offers it through int indices. Adding a copy shares the
 * text's buffer until one side changes it, so it costs a pointer and a count. Element access goes
 * through GetAt or ElementAt, which assert the range.
 */
#pragma once
// CStringArray: a growable array of CString values, indexed from 0.

#include <utility>
#include <vector>

#include "framework/core/cstring.h"

class CStringArray {
public:
    // Appends a copy of text; returns its index.
    int Add(const CString& text)
    {
        m_items.push_back(text);
        return int(m_items.size()) - 1;
    }
    int Add(CString&& text)
    {
        m_items.push_back(std::move(text));
        return int(m_items.size()) - 1;
    }
    int GetSize() const { return int(m_items.size()); }
    int GetCount() const { return int(m_items.size()); }
    // Gives -1 when empty, so a loop up to and including it runs zero times.
    int GetUpperBound() const { return int(m_items.size()) - 1; }
    bool IsEmpty() const { return m_items.empty(); }

    const CString& GetAt(int index) const
    {
        ASSERT(index >= 0 && index < GetSize());
        return m_items[size_t(index)];
    }
    // The reference lasts only until an Add, which may move the elements.
    CString& ElementAt(int index)
    {
        ASSERT(index >= 0 && index < GetSize());
        return m_items[size_t(index)];
    }
    void SetAt(int index, const CString& text) { ElementAt(index) = text; }
    const CString& operator[](int index) const { return GetAt(index); }
    CString& operator[](int index) { return ElementAt(index); }

    void RemoveAll() { m_items.clear(); }

private:
    std::vector<CString> m_items;
};
