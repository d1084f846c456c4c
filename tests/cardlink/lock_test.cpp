// One card never sees two requests at once: threads and processes share one lock.
#include "linktest.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using linktest::LinkTest;
using ovpeer::CardPeer;

namespace {

constexpr int kRounds = 40;

int hammer(int slot)
{
    int failures = 0;
    char buf[32];
    for (int i = 0; i < kRounds; ++i)
        failures += mcc_get_response(slot, slot == 1 ? "#1P" : "#2P", buf, sizeof buf) != 0;
    return failures;
}

// The second process: this test program started again with CARDLINK_LOCK_CHILD=<port>.
const bool childRan = [] {
    const char* port = std::getenv("CARDLINK_LOCK_CHILD");
    if (!port)
        return false;
    if (mcc_config(2, 1, std::atoi(port), "127.0.0.1") != 0 || mcc_open(2) != 0)
        _exit(3);
    const int failures = hammer(2);
    mcc_close(2);
    _exit(failures ? 4 : 0);
}();

class CardLinkLockPeer : public LinkTest {
protected:
    CardPeer peer;
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(peer.start());
        peer.setReplyDelayMs(3); // a wide window for a second request to slip in
    }
    pid_t spawnChild(const std::string& lockFile)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "CARDLINK_LOCK_FILE=", 19) != 0)
                env.emplace_back(*e);
        env.push_back("CARDLINK_LOCK_CHILD=" + std::to_string(peer.port()));
        env.push_back("CARDLINK_LOCK_FILE=" + lockFile);
        std::vector<char*> envp;
        for (auto& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        char exe[] = "/proc/self/exe";
        char* argv[] = {exe, nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, exe, nullptr, nullptr, argv, envp.data()) != 0)
            return -1;
        return pid;
    }
    int runAgainstChild(const std::string& childLock)
    {
        EXPECT_EQ(openTcp(1, peer), 0);
        const pid_t pid = spawnChild(childLock);
        EXPECT_GT(pid, 0);
        // Start hammering once the child is talking too.
        peer.waitFor([](const std::vector<ovpeer::CardRequest>& r) {
            for (const auto& q : r)
                if (q.text == "#2P")
                    return true;
            return false;
        }, 5000);
        EXPECT_EQ(hammer(1), 0);
        int status = -1;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

} // namespace

TEST_F(CardLinkLockPeer, TwoProcessesOnTwoSlotsNeverOverlap)
{
    EXPECT_EQ(runAgainstChild(m_dir.file("MCC_PIPE.lock")), 0);
    EXPECT_GE(peer.requestCount(), size_t(2 * kRounds));
    EXPECT_EQ(peer.overlaps(), 0);
}

TEST_F(CardLinkLockPeer, WithoutTheSharedLockFileTheyDo)
{
    // The same run with a lock file of the child's own shows what the check above would catch.
    EXPECT_EQ(runAgainstChild(m_dir.file("other.lock")), 0);
    EXPECT_GT(peer.overlaps(), 0);
}

TEST_F(CardLinkLockPeer, ThreadsOnTwoSlotsNeverOverlap)
{
    ASSERT_EQ(openTcp(1, peer), 0);
    ASSERT_EQ(openTcp(2, peer), 0);
    int f1 = -1, f2 = -1;
    std::thread a([&] { f1 = hammer(1); });
    std::thread b([&] { f2 = hammer(2); });
    a.join();
    b.join();
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f2, 0);
    EXPECT_EQ(peer.overlaps(), 0);
}

TEST_F(CardLinkLockPeer, TransfersAreNeverInterleaved)
{
    // A download and a CPWM table hold the lock for their whole run, nested exchanges included.
    ASSERT_EQ(openTcp(1, peer), 0);
    ASSERT_EQ(openTcp(2, peer), 0);
    std::atomic<bool> done{false};
    int failures = 0;
    std::thread other([&] {
        char buf[32];
        while (!done)
            failures += mcc_get_response(2, "#2P", buf, sizeof buf) != 0;
    });
    const std::string data(8188, 'd');
    const double first[] = {0.1, 0.2, 0.3}, second[] = {1, 2, 3};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mcc_data_download(1, data.data(), int(data.size()), nullptr, nullptr), 0);
        EXPECT_EQ(mcc_do_cpwm(1, 1.0, 3, first, second, nullptr), 0);
    }
    done = true;
    other.join();
    EXPECT_EQ(failures, 0);

    int pendingPackets = -1; // packets still due in the running transfer, -1 outside one
    int interleaved = 0, otherInside = 0, otherTotal = 0;
    bool started = false;
    for (const auto& q : peer.requests()) {
        if (q.connection != 1) {
            ++otherTotal;
            interleaved += pendingPackets >= 0;
            otherInside += started;
            continue;
        }
        if (q.text == "CPWM1")
            pendingPackets = 1; // its table goes as one packet
        else if (q.text == "!D8188-4093")
            pendingPackets = 3, started = true;
        else if (q.text == "!R" && pendingPackets > 0 && --pendingPackets == 0)
            pendingPackets = -1;
    }
    EXPECT_EQ(interleaved, 0);
    EXPECT_GT(otherInside, 0) << "the other slot was busy while the transfers ran";
    EXPECT_GT(otherTotal, 0);
}
