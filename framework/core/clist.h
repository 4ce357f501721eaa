#pragma once
// CList: a linked list holding its elements by value, appended at the tail.
//
// Nodes are carved out of blocks of nBlockSize slots; a new block is taken only when
// no free slot is left, and blocks are released only by RemoveAll or destruction.
// Nodes are linked forward only (every walk goes from the head toward the tail),
// which keeps them small: a scan over many elements reads less memory.
//
// FindIndex(i) starts from the position it found last when i is at or after that
// index, so asking for 0, 1, 2, ... in turn costs one link per step: an ascending
// scan over the whole list is linear. A smaller index walks from the head; the last
// index is the tail itself.

#include <cstddef>
#include <new>
#include <utility>

#include "framework/core/types.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
public:
    explicit CList(int nBlockSize = 10) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    ~CList() { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    // Number of node blocks currently held (each of nBlockSize slots).
    int GetBlockCount() const { return m_nBlocks; }

    POSITION AddTail(ARG_TYPE newElement)
    {
        Node* node = NewNode();
        try {
            // A by-value argument is this call's own copy: it is moved into the node.
            ::new (static_cast<void*>(&node->data)) TYPE(std::forward<ARG_TYPE>(newElement));
        } catch (...) {
            FreeNode(node);
            throw;
        }
        node->pNext = nullptr;
        if (m_pTail)
            m_pTail->pNext = node;
        else
            m_pHead = node;
        m_pTail = node;
        ++m_nCount;
        return ToPos(node);
    }

    POSITION GetHeadPosition() const { return ToPos(m_pHead); }
    POSITION GetTailPosition() const { return ToPos(m_pTail); }

    TYPE& GetHead()
    {
        ASSERT(m_pHead);
        return m_pHead->data;
    }
    const TYPE& GetHead() const
    {
        ASSERT(m_pHead);
        return m_pHead->data;
    }
    TYPE& GetTail()
    {
        ASSERT(m_pTail);
        return m_pTail->data;
    }
    const TYPE& GetTail() const
    {
        ASSERT(m_pTail);
        return m_pTail->data;
    }

    // The element at pos; pos moves to the next element (nullptr after the last).
    TYPE& GetNext(POSITION& pos)
    {
        Node* node = ToNode(pos);
        ASSERT(node);
        pos = ToPos(node->pNext);
        return node->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        Node* node = ToNode(pos);
        ASSERT(node);
        pos = ToPos(node->pNext);
        return node->data;
    }

    TYPE& GetAt(POSITION pos)
    {
        ASSERT(pos);
        return ToNode(pos)->data;
    }
    const TYPE& GetAt(POSITION pos) const
    {
        ASSERT(pos);
        return ToNode(pos)->data;
    }

    // Position of the 0-based element nIndex, or nullptr when nIndex < 0 or >= count.
    POSITION FindIndex(int nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
        Node* node = m_pHead;
        int at = 0;
        if (nIndex == m_nCount - 1) {
            node = m_pTail;
            at = nIndex;
        } else if (m_pCacheNode && nIndex >= m_nCacheIndex) {
            node = m_pCacheNode;
            at = m_nCacheIndex;
        }
        while (at < nIndex) {
            node = node->pNext;
            ++at;
        }
        m_pCacheNode = node;
        m_nCacheIndex = nIndex;
        return ToPos(node);
    }

    // Destroys every element and releases every block.
    void RemoveAll()
    {
        for (Node* node = m_pHead; node; node = node->pNext) node->data.~TYPE();
        while (m_pBlocks) {
            Block* next = m_pBlocks->pNext;
            ::operator delete(static_cast<void*>(m_pBlocks));
            m_pBlocks = next;
        }
        m_pHead = m_pTail = m_pFree = nullptr;
        m_pCacheNode = nullptr;
        m_nCacheIndex = -1;
        m_nCount = 0;
        m_nBlocks = 0;
    }

private:
    struct Node {
        Node* pNext;
        union {
            TYPE data;
        };
        Node() {}
        ~Node() {}
    };
    struct Block {
        Block* pNext;
    };
    static constexpr size_t kHeader = (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);

    static POSITION ToPos(Node* node) { return reinterpret_cast<POSITION>(node); }
    static Node* ToNode(POSITION pos) { return reinterpret_cast<Node*>(pos); }

    Node* NewNode()
    {
        if (!m_pFree) {
            void* raw = ::operator new(kHeader + sizeof(Node) * size_t(m_nBlockSize));
            Block* block = static_cast<Block*>(raw);
            block->pNext = m_pBlocks;
            m_pBlocks = block;
            ++m_nBlocks;
            Node* slots = reinterpret_cast<Node*>(static_cast<unsigned char*>(raw) + kHeader);
            for (int i = m_nBlockSize - 1; i >= 0; --i) {
                Node* slot = ::new (static_cast<void*>(slots + i)) Node;
                slot->pNext = m_pFree;
                m_pFree = slot;
            }
        }
        Node* node = m_pFree;
        m_pFree = node->pNext;
        return node;
    }

    void FreeNode(Node* node)
    {
        node->pNext = m_pFree;
        m_pFree = node;
    }

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    Node* m_pFree = nullptr;
    Block* m_pBlocks = nullptr;
    int m_nCount = 0;
    int m_nBlocks = 0;
    int m_nBlockSize;
    mutable Node* m_pCacheNode = nullptr;
    mutable int m_nCacheIndex = -1;
};
