#pragma once
// Catches order indexes of stored entities written while a worker holds the store's read
// lock. A worker thread counts the store's entities (flattenCount, under the read lock) over
// and over; when it reaches the probe entity, the probe notes every watched order index and
// looks at them again for a while before the lock is let go. Under the lock nothing may
// change them.

#include "document/kdrawingdocument.h"
#include "entity/kentityline.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace ordertest {

class OrderWatch {
public:
    explicit OrderWatch(const QList<KEntityHandle>& watched)
    {
        for (const KEntityHandle& e : watched)
            m_watched.push_back(e.data());
        m_probe = KEntityHandle(new Probe(this));
        m_probe->setLayer(1);
    }
    ~OrderWatch() { stop(); }
    OrderWatch(const OrderWatch&) = delete;
    OrderWatch& operator=(const OrderWatch&) = delete;

    // The entity that must be in the store for the watch to see anything.
    KEntityHandle probe() const { return m_probe; }

    void start()
    {
        m_stop = false;
        m_thread.reset(QThread::create([this] {
            while (!m_stop)
                KDrawingDocument::ins()->flattenCount();
        }));
        m_thread->start();
    }
    // Ends the worker (bounded) and gives the number of looks that saw a change.
    int stop()
    {
        if (m_thread) {
            m_stop = true;
            m_thread->wait(10000);
            m_thread.reset();
        }
        return m_changes.load();
    }
    int looks() const { return m_looks.load(); }

private:
    class Probe : public KEntityLine {
    public:
        explicit Probe(OrderWatch* watch) : KEntityLine(-1, -1, -2, -2), m_watch(watch) {}
        int type() const override
        {
            if (m_watch->m_thread && QThread::currentThread() == m_watch->m_thread.get())
                m_watch->look();
            return KEntity::LINE;
        }

    private:
        OrderWatch* m_watch;
    };

    void look()
    {
        std::vector<int> before;
        before.reserve(m_watched.size());
        for (const KEntity* e : m_watched)
            before.push_back(e->orderIndex());
        // Long enough to span an unlocked renumbering on the GUI thread.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        bool changed = false;
        while (!changed && std::chrono::steady_clock::now() < until) {
            for (size_t i = 0; i < m_watched.size() && !changed; ++i)
                changed = m_watched[i]->orderIndex() != before[i];
        }
        ++m_looks;
        if (changed)
            ++m_changes;
    }

    std::vector<const KEntity*> m_watched;
    KEntityHandle m_probe;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_looks{0};
    std::atomic<int> m_changes{0};
};

} // namespace ordertest
