// One card never sees two requests at once: threads and processes share the card's lock, and
// no card waits for another.
#include "linktest.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using linktest::LinkTest;
using ov::peer::CardPeer;
using ov::peer::CardScript;

namespace {

constexpr int kRounds = 40;

int hammer(int slot, const char* cmd)
{
    int failures = 0;
    char buf[32];
    for (int i = 0; i < kRounds; ++i)
        failures += mcc_get_response(slot, cmd, buf, sizeof buf) != 0;
    return failures;
}

// The second process: this test program started again with CARDLINK_LOCK_CHILD=<port>:<slot>
// (CARDLINK_LOCK_ONCE set: one exchange only).
const bool childRan = [] {
    const char* childArg = std::getenv("CARDLINK_LOCK_CHILD");
    if (!childArg)
        return false;
    if (std::getenv("CARDLINK_LOCK_ONCE")) {
        char buf[32];
        const int port = std::atoi(childArg);
        if (mcc_config(1, 1, port, "127.0.0.1") != 0 || mcc_open(1) != 0)
            _exit(3);
        const int r = mcc_get_response(1, "#2P", buf, sizeof buf);
        mcc_close(1);
        _exit(r == 0 ? 0 : 5);
    }
    const int port = std::atoi(childArg);
    const char* colon = std::strchr(childArg, ':');
    const int slot = colon ? std::atoi(colon + 1) : 2;
    if (mcc_config(slot, 1, port, "127.0.0.1") != 0 || mcc_open(slot) != 0)
        _exit(3);
    const int failures = hammer(slot, "#2P");
    mcc_close(slot);
    _exit(failures ? 4 : 0);
}();

bool hasText(const std::vector<ov::peer::CardRequest>& r, const std::string& text)
{
    for (const auto& q : r)
        if (q.text == text)
            return true;
    return false;
}

class CardLinkLockPeer : public LinkTest {
protected:
    CardPeer peer;
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(peer.start());
        peer.setReplyDelayMs(3); // a wide window for a second request to slip in
    }
    pid_t spawnChild(const std::string& lockBase, int slot, bool once = false)
    {
        std::vector<std::string> env;
        if (once)
            env.push_back("CARDLINK_LOCK_ONCE=1");
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "CARDLINK_LOCK_FILE=", 19) != 0)
                env.emplace_back(*e);
        env.push_back("CARDLINK_LOCK_CHILD=" + std::to_string(peer.port()) + ":" + std::to_string(slot));
        env.push_back("CARDLINK_LOCK_FILE=" + lockBase);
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
    // This process hammers card 1 while the child hammers childSlot with its lock base.
    int runAgainstChild(const std::string& childLockBase, int childSlot)
    {
        EXPECT_EQ(openTcp(1, peer), 0);
        peer.clearRecord();
        const pid_t pid = spawnChild(childLockBase, childSlot);
        EXPECT_GT(pid, 0);
        // Start hammering once the child is talking too.
        peer.waitFor([](const std::vector<ov::peer::CardRequest>& r) { return hasText(r, "#2P"); }, 5000);
        EXPECT_EQ(hammer(1, "#1P"), 0);
        int status = -1;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

} // namespace

TEST_F(CardLinkLockPeer, ProcessesShareTheLockOfOneCardOnly)
{
    struct Case {
        const char* name;
        std::string lockBase;
        int childSlot;
        bool overlap;
    };
    const Case cases[] = {
        {"same card", m_dir.file("MCC_PIPE.lock"), 1, false},
        // What the check above would catch: a lock file of the child's own.
        {"other lock file", m_dir.file("other.lock"), 1, true},
        // The file name carries the card: another card's exchanges run beside this one's.
        {"other card", m_dir.file("MCC_PIPE.lock"), 2, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(runAgainstChild(k.lockBase, k.childSlot), 0) << k.name;
        EXPECT_GE(peer.requestCount(), size_t(2 * kRounds)) << k.name;
        if (k.overlap) {
            EXPECT_GT(peer.overlaps(), 0) << k.name;
        } else {
            EXPECT_EQ(peer.overlaps(), 0) << k.name;
        }
    }
}

TEST_F(CardLinkLockPeer, AnotherProcessGetsItsTurnWhileThisOneKeepsTheCardBusy)
{
    // This process sends to card 1 back to back, for far longer than a receive time-out; the
    // child's one exchange with the same card still gets the lock in between.
    ASSERT_EQ(openTcp(1, peer), 0);
    const pid_t pid = spawnChild(m_dir.file("MCC_PIPE.lock"), 1, true);
    ASSERT_GT(pid, 0);
    char buf[32];
    int status = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
        mcc_get_response(1, "#1P", buf, sizeof buf);
    if (std::chrono::steady_clock::now() >= until) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0); // 3 or 5: its open or its exchange timed out waiting for the lock
    EXPECT_TRUE(hasText(peer.requests(), "#2P"));
}

TEST_F(CardLinkLockPeer, ThreadsOnOneCardNeverOverlap)
{
    ASSERT_EQ(openTcp(1, peer), 0);
    int f1 = -1, f2 = -1;
    std::thread a([&] { f1 = hammer(1, "#1P"); });
    std::thread b([&] { f2 = hammer(1, "#2P"); });
    a.join();
    b.join();
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f2, 0);
    EXPECT_EQ(peer.overlaps(), 0);
}

TEST_F(CardLinkLockPeer, TransfersAreNeverInterleaved)
{
    // A download and a CPWM table hold the card's lock for their whole run, nested exchanges
    // included, against another thread on the same card.
    ASSERT_EQ(openTcp(1, peer), 0);
    std::atomic<bool> done{false};
    int failures = 0;
    std::thread other([&] {
        char buf[32];
        while (!done)
            failures += mcc_get_response(1, "#2P", buf, sizeof buf) != 0;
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
        if (q.text == "#2P") {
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
    EXPECT_GT(otherInside, 0) << "the other thread was busy while the transfers ran";
    EXPECT_GT(otherTotal, 0);
}

TEST_F(CardLinkLockPeer, SilentCardHoldsUpNoOtherCard)
{
    m_timeoutMs = 1000;
    writeIni();
    CardPeer healthy;
    ASSERT_TRUE(healthy.start());
    ASSERT_EQ(openTcp(1, peer), 0);
    ASSERT_EQ(openTcp(2, healthy), 0);
    // Card 1 goes silent: no request answered, not even the version query of a reconnect.
    CardScript silent;
    silent.match = "";
    silent.prefix = true;
    silent.times = -1;
    silent.action = CardScript::Action::Silence;
    peer.addScript(silent);
    peer.clearRecord();

    // The shutdown's kill lines, card 1 first, on their own thread.
    const char* const kills[] = {"#1K", "#2K", "#3K", "#4K"};
    std::vector<int> results;
    std::thread shutdown([&] {
        for (int card : {1, 2})
            for (const char* k : kills)
                results.push_back(mcc_send_line(card, k));
    });
    ASSERT_TRUE(peer.waitFor([](const std::vector<ov::peer::CardRequest>& r) { return hasText(r, "#1K"); }, 5000));
    // A stop line to card 2 from here while card 1's exchange waits; timed on the clock the
    // library uses for its time-outs.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(mcc_send_line(2, "#1J/"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    shutdown.join();

    EXPECT_EQ(results, (std::vector<int>{-4, -4, -4, -4, 0, 0, 0, 0}));
    std::vector<std::string> toCard2;
    for (const auto& r : healthy.requests())
        if (r.text != "%GNPV")
            toCard2.push_back(r.text);
    EXPECT_EQ(toCard2, (std::vector<std::string>{"#1J/", "#1K", "#2K", "#3K", "#4K"}));
    // One reconnect cycle of card 1, not one per line; the lines after it failed at once
    // without reaching the card, logged once.
    EXPECT_EQ(countInLog("[cardlink.dll][Info][pf_net_reconnect]Reconnect to mcc...\n"), 1);
    EXPECT_EQ(countInLog("the link of slot [1] is down"), 1);
    EXPECT_FALSE(hasText(peer.requests(), "#2K"));
}

TEST_F(CardLinkLockPeer, LockFileWaitIsBoundedByTheReceiveTimeOut)
{
    CardPeer card2;
    ASSERT_TRUE(card2.start());
    ASSERT_EQ(openTcp(1, peer), 0);
    ASSERT_EQ(openTcp(2, card2), 0);
    // Another holder of card 1's lock file (a descriptor of its own counts as another process).
    const int holder = open(m_dir.file("MCC_PIPE-1.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    peer.clearRecord();
    char buf[32];
    EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), -4);
    EXPECT_EQ(peer.requestCount(), 0u);
    EXPECT_EQ(countInLog("[cardlink.dll][Critical][pf_mutex_wait]Wait for mutex [" + m_dir.file("MCC_PIPE-1.lock")
                         + "] timeout!(300 ms)\n"),
              1);
    EXPECT_EQ(mcc_data_download(1, "abc", 3, nullptr, nullptr), -1);
    EXPECT_EQ(mcc_get_response(2, "#2P", buf, sizeof buf), 0); // card 2 has a file of its own
    flock(holder, LOCK_UN);
    close(holder);
    EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), 0);
}
