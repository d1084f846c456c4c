// Worker threads read the store under its lock and never renumber it.
#include "docfixture.h"

#include <QThread>

#include <atomic>

using namespace doctest;

// Both entities keep their given indexes 7 and 3 through the worker's calls: the worker gets them
// sorted, b before a, but leaves orderIndex() alone. The same call from the test's own thread then
// turns 3 and 7 into 1 and 2.
TEST_F(StoreTest, WorkerGetsTheOrderWithoutRenumbering)
{
    const KEntityHandle a = line(0, 0, 1, 1, 1, 7), b = line(2, 2, 3, 3, 1, 3);
    doc()->addEntity(a);
    doc()->addEntity(b);
    QList<KEntityHandle> fromWorker, selectedFromWorker;
    b->setFlag(KEntity::Selected, true);
    QThread* t = QThread::create([&] {
        fromWorker = doc()->orderedEntities();
        selectedFromWorker = doc()->selectedOrderedEntities();
    });
    t->start();
    // The lambda fills both lists by reference, so they may be read only once the thread has
    // finished.
    ASSERT_TRUE(t->wait(10000));
    delete t;
    EXPECT_EQ(fromWorker, QList<KEntityHandle>({b, a}));
    EXPECT_EQ(selectedFromWorker, QList<KEntityHandle>({b}));
    EXPECT_EQ(b->orderIndex(), 3);
    EXPECT_EQ(a->orderIndex(), 7);
    // The GUI thread's call numbers them.
    doc()->orderedEntities();
    EXPECT_EQ(b->orderIndex(), 1);
    EXPECT_EQ(a->orderIndex(), 2);
}

TEST_F(StoreTest, WorkerReadsWhileTheGuiThreadEdits)
{
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::atomic<bool> sorted{true};
    QThread* t = QThread::create([&] {
        while (!stop) {
            const QList<KEntityHandle> list = doc()->orderedEntities();
            for (int i = 1; i < list.size(); ++i) {
                if (list[i - 1]->orderIndex() > list[i]->orderIndex())
                    sorted = false;
            }
            doc()->selectedCount();
            doc()->queryIntersects(indexBox(0, 0, 50, 50));
            ++rounds;
        }
    });
    t->start();
    QList<KEntityHandle> added;
    for (int i = 0; i < 10000; ++i) {
        // Order indexes fall from 10000 to 1 while entities are appended, so a list in insertion
        // order would fail the worker's check. The GUI thread does not call orderedEntities()
        // here, which keeps the indexes fixed while the worker compares them.
        added << line(i % 100, i / 100, i % 100 + 1, i / 100 + 1, 1, 10000 - i);
        doc()->addEntity(added.last());
        if (i % 3 == 0) {
            doc()->removeEntity(added.takeFirst());
        }
    }
    for (const KEntityHandle& e : added)
        doc()->removeEntity(e);
    stop = true;
    ASSERT_TRUE(t->wait(30000));
    delete t;
    EXPECT_GT(rounds.load(), 0);
    EXPECT_TRUE(sorted.load());
    EXPECT_EQ(doc()->count(), 0);
}
