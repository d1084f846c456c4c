#include "motion/cardfanout.h"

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
    for (const MccHandle& c : cards)
        threads.emplace_back([&work, c] { work(c); });
    // Each card's exchanges are bounded by its link's time-outs.
    for (std::thread& t : threads)
        t.join();
}

} // namespace ov
