/*
 * Races the first calls of both ins() accessors from eight threads, then checks which vision types
 * let connectExternal() succeed. Both tests use the same process-wide KVisionProxy, so the type
 * one test leaves behind is what the other sees.
 */
#include "drilling/kgalvodrillmode.h"
#include "vision/kvisionproxy.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(Accessor, FirstCallsFromSeveralThreadsGetOneInstance)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<KGalvoDrillMode*> modes(kThreads);
    std::vector<KVisionProxy*> proxies(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            // Spin barrier: no thread goes on until all eight have counted themselves in, so the
            // ins() calls overlap as closely as possible.
            while (ready < kThreads) {}
            modes[i] = KGalvoDrillMode::ins();
            proxies[i] = KVisionProxy::ins();
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(modes[i], modes[0]);
        EXPECT_EQ(proxies[i], proxies[0]);
    }
    // Fully constructed: the held values are the initial ones.
    EXPECT_EQ(modes[0]->mode(), 0);
    EXPECT_EQ(proxies[0]->getVisionType(), 0);
}

TEST(Accessor, VisionProxyConnectsOnlyForTheInProcessVision)
{
    KVisionProxy* p = KVisionProxy::ins();
    const std::pair<int, bool> cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}};
    for (const auto& [type, connected] : cases) {
        p->setVisionType(type);
        EXPECT_EQ(p->connectExternal(), connected) << type;
    }
    // The proxy outlives this test, and the test above expects type 0.
    p->setVisionType(0);
}
