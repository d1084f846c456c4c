#pragma once
// The library's own reference-counted pointer. Drills and their programs cross between the
// program and the library in it, so both sides compile this one layout.

#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace NS_VEL_VDS2 {

template <class T>
class shared_ptr {
public:
    // Even an empty pointer owns a block, so copies of it share one count.
    shared_ptr() : m_pBlock(new TBlock(nullptr)) {}
    explicit shared_ptr(T* p) : m_pBlock(new TBlock(p)) {}
    shared_ptr(const shared_ptr& other) : m_pBlock(other.m_pBlock) { m_pBlock->nCount.fetch_add(1); }
    ~shared_ptr() { release(); }

    shared_ptr& operator=(const shared_ptr& other)
    {
        if (m_pBlock != other.m_pBlock) {
            other.m_pBlock->nCount.fetch_add(1);
            release();
            m_pBlock = other.m_pBlock;
        }
        return *this;
    }

    void reset()
    {
        release();
        m_pBlock = new TBlock(nullptr);
    }

    T* get() const { return m_pBlock->pObj; }
    T& operator*() const { return *checked(); }
    T* operator->() const { return checked(); }
    std::int32_t use_count() const { return m_pBlock->nCount.load(); }

private:
    struct TBlock {
        explicit TBlock(T* p) : pObj(p), nCount(1) {}
        T* pObj;
        // Atomic: one drill program is shared by drills of several driver threads.
        std::atomic<std::int32_t> nCount;
    };

    T* checked() const
    {
        if (!m_pBlock->pObj)
            throw std::runtime_error("null pointer dereferenced");
        return m_pBlock->pObj;
    }

    void release()
    {
        if (m_pBlock->nCount.fetch_sub(1) == 1) {
            delete m_pBlock->pObj;
            delete m_pBlock;
        }
    }

    TBlock* m_pBlock;
};

} // namespace NS_VEL_VDS2
