// A caller's thread still exchanging while the process exits finds the library's state in
// place: the static destructors at exit do not take it away. A sanitizer build (scripts/sanitize)
// reports the use of destroyed state; the exit status then is not 0.
#include "linktest.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using linktest::LinkTest;

using CardLinkExitPeer = LinkTest;

TEST_F(CardLinkExitPeer, AnExchangeUnderWayAtExitFindsTheLibraryStateInPlace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ov::peer::CardPeer peer;
    ASSERT_TRUE(peer.start());
    writeIni(2, 0); // every exchange logs: the settings and the log sink are in use too
    EXPECT_EXIT(
        {
            if (openTcp(1, peer) != 0)
                std::_Exit(3);
            static std::atomic<int> exchanges{0};
            std::thread([] {
                char reply[64];
                for (;;) {
                    mcc_get_response(1, "a", reply, int(sizeof reply));
                    ++exchanges;
                }
            }).detach();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (exchanges < 3 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::exit(exchanges >= 3 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}
