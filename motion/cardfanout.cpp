/*
 * Runs the same work for several cards at once, so that a slow card does not hold up the start of
 * the others. One form joins its threads; the other detaches them, waits a limited time on a
 * shared record and returns the late cards, which the shutdown form then gives up.
 */
#include "motion/cardfanout.h"

#include "motion/cardlinkbinding.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ov {

void toEachCard(const QList<MccHandle>& cards, const std::function<void(const MccHandle&)>& work)
{
    if (cards.size() == 1) {
        work(cards.front());
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(size_t(cards.size()));
    // work is captured by reference, which holds because the joins below outlast every thread.
    for (const MccHandle& c : cards)
        threads.emplace_back([&work, c] { work(c); });
    // Each card's exchanges are bounded by its link's time-outs.
    for (std::thread& t : threads)
        t.join();
}

QList<MccHandle> toEachCardWithin(const QList<MccHandle>& cards, int waitMs,
                                  const std::function<void(const MccHandle&)>& work, const std::function<void()>& done)
{
    struct Shared {
        std::mutex mx;
        std::condition_variable cv;
        std::vector<bool> done;
        int left = 0;
    };
    // Shared ownership, since a late thread still writes its result after this call has returned.
    const auto shared = std::make_shared<Shared>();
    shared->done.assign(size_t(cards.size()), false);
    shared->left = int(cards.size());
    // With no cards there is no last thread to call done.
    if (cards.isEmpty() && done)
        done();
    for (int i = 0; i < cards.size(); ++i) {
        // Detached: a card that does not answer keeps its thread past the wait, never the caller.
        std::thread([shared, work, done, c = cards.at(i), i] {
            work(c);
            bool last = false;
            {
                std::lock_guard<std::mutex> g(shared->mx);
                shared->done[size_t(i)] = true;
                // The count reaches 0 once, under the lock, so a single thread calls done.
                last = --shared->left == 0;
            }
            shared->cv.notify_all();
            if (last && done)
                done();
        }).detach();
    }
    std::unique_lock<std::mutex> lock(shared->mx);
    const auto allDone = [&shared] {
        return std::all_of(shared->done.begin(), shared->done.end(), [](bool d) { return d; });
    };
    // A negative wait counts as 0. The lock is held again on return, so the flags can be read
    // below.
    shared->cv.wait_for(lock, std::chrono::milliseconds(qMax(0, waitMs)), allDone);
    QList<MccHandle> late;
    for (int i = 0; i < cards.size(); ++i)
        if (!shared->done[size_t(i)])
            late << cards.at(i);
    return late;
}

void toEachCardOrGiveUp(const QList<MccHandle>& cards, const std::function<void(const MccHandle&)>& work)
{
    for (const MccHandle& c : toEachCardWithin(cards, cardLinkReceiveTimeoutMs(), work)) {
        qWarning("板卡%d无应答, 关机不再等待", c->cardNo());
        c->giveUp();
    }
}

} // namespace ov
