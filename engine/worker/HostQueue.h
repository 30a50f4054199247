// What the engine has announced to its host and keeps for it to read: a queue of fixed
// depth between the worker, which pushes before it posts, and the host's reads, each of
// which takes the oldest item not yet read. When the host has read them all, a read gives
// the last item again, so a host that keeps up may read an item more than once. A full
// queue loses its oldest item. Nothing is allocated after construction.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

template <typename TItem, int kDepth> class CHostQueue
{
public:
    static constexpr int kCapacity = kDepth;

    void Push(const TItem& item)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_nQueued == kDepth)
        {
            m_nHead = (m_nHead + 1) % kDepth;
            --m_nQueued;
            ++m_nLost;
        }
        m_Items[(m_nHead + m_nQueued) % kDepth] = item;
        ++m_nQueued;
    }

    // The oldest unread item into *pItem, or the last one read when none is unread; false
    // when nothing has ever been pushed.
    bool Read(TItem* pItem)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_nQueued > 0)
        {
            m_Current = m_Items[m_nHead];
            m_nHead = (m_nHead + 1) % kDepth;
            --m_nQueued;
            m_bHasCurrent = true;
        }
        if (m_bHasCurrent)
            *pItem = m_Current;
        return m_bHasCurrent;
    }

    // The last item read, without taking another; false when none has been read.
    bool Current(TItem* pItem)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_bHasCurrent)
            *pItem = m_Current;
        return m_bHasCurrent;
    }

    int Unread()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nQueued;
    }

    // Items lost because the queue was full.
    int64_t Lost()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nLost;
    }

private:
    std::mutex m_lock;
    std::array<TItem, kDepth> m_Items{};
    int m_nHead = 0;
    int m_nQueued = 0;
    TItem m_Current{};
    bool m_bHasCurrent = false;
    int64_t m_nLost = 0;
};
