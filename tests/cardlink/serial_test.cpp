// Serial links over a pty: unframed, no version query, 115200 8N1.
#include "linktest.h"

#include <chrono>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using linktest::Calls;
using linktest::LinkTest;
using ov::peer::CardPeer;
using ov::peer::CardScript;

namespace {

// Each test starts with slot 2 configured for COM3 and open, and the ini text maps COM3 to the
// peer's pty. The slot enters m_slots before the asserts that follow it, because a failed ASSERT
// leaves SetUp at once.
class CardLinkSerialPeer : public LinkTest {
protected:
    CardPeer peer{CardPeer::Options{0, 2, true}};
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(peer.start());
        writeIni(2, 0, "[Com]\nCOM3=" + peer.ptyPath() + "\n");
        m_slots.push_back(2);
        ASSERT_EQ(mcc_config(2, 0, 3, nullptr), 0);
        ASSERT_EQ(mcc_open(2), 0);
    }
};

} // namespace

TEST_F(CardLinkSerialPeer, ExchangesAreUnframedAt115200)
{
    termios t{};
    const int fd = open(peer.ptyPath().c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) { // the port is the library's alone (TIOCEXCL) unless we are root
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        close(fd);
        EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
        EXPECT_EQ(cfgetispeed(&t), speed_t(B115200));
        // Comparing the masked bits with CS8 alone checks three things at once: eight data bits,
        // no parity and no second stop bit.
        EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
        // With ICANON on, the tty would hold input back until a line end.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    } else {
        // Root opens the port in spite of TIOCEXCL, so a refused open is accepted only for other
        // users.
        EXPECT_EQ(getuid() == 0, false);
    }

    EXPECT_EQ(mcc_gpout_write(2, 1, 5), 0);
    short v = 0;
    EXPECT_EQ(mcc_gpout_read(2, 1, &v), 0);
    EXPECT_EQ(v, 5);
    const auto r = peer.requests();
    ASSERT_EQ(r.size(), 2u); // no version query
    EXPECT_FALSE(r[0].framed);
    EXPECT_EQ(r[0].text, "*GPOUT1=5");

    // 8188 is 2 * 4094, so the data fills exactly two blocks with no shorter one at the end.
    const std::string data(8188, 'd');
    EXPECT_EQ(mcc_data_download(2, data.data(), int(data.size()), nullptr, nullptr), 0);
    EXPECT_EQ(peer.requests()[2].text, "!D8188-4096");
    std::vector<int> sizes;
    for (const auto& q : peer.requests())
        if (q.bulkSize >= 0)
            sizes.push_back(q.bulkSize);
    EXPECT_EQ(sizes, (std::vector<int>{4094, 4094}));
    EXPECT_EQ(peer.blocks().back(), data);

    std::string block(10000, 'u');
    peer.setUploadBlock(4, block);
    peer.setUploadPiece(1460, 2);
    void* out = nullptr;
    int size = 0;
    ASSERT_EQ(mcc_data_upload(2, &out, &size, 4, nullptr, nullptr), 0);
    // Building the string from the returned size checks length and content together, and copies
    // the data out before mcc_data_free.
    EXPECT_EQ(std::string(static_cast<char*>(out), size_t(size)), block);
    mcc_data_free(out);
}

TEST_F(CardLinkSerialPeer, ReadTimeOutIsNoReply)
{
    CardScript s;
    s.match = "#1P";
    s.action = CardScript::Action::Silence;
    peer.addScript(s);
    char buf[32];
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(mcc_get_response(2, "#1P", buf, 32), -4);
    const auto waited = std::chrono::steady_clock::now() - t0;
    // The call may end up to 20 ms early, and three times the time-out leaves room for a busy
    // machine.
    EXPECT_GE(waited, std::chrono::milliseconds(m_timeoutMs - 20));
    EXPECT_LT(waited, std::chrono::milliseconds(m_timeoutMs * 3));
    EXPECT_EQ(mcc_get_response(2, "#2P", buf, 32), 0); // the next exchange is clean
    EXPECT_STREQ(buf, "[CNC]");
}

TEST_F(CardLinkSerialPeer, LateReplyIsNotTakenForTheNextOne)
{
    CardScript late;
    late.match = "#1P";
    late.reply = "LATE";
    // The reply is due 100 ms after the first read gives up. That call and the sleep take about
    // twice m_timeoutMs, which is past that moment as long as m_timeoutMs exceeds 100.
    late.delayMs = m_timeoutMs + 100;
    peer.addScript(late);
    char buf[32];
    EXPECT_EQ(mcc_get_response(2, "#1P", buf, 32), -4);
    std::this_thread::sleep_for(std::chrono::milliseconds(m_timeoutMs)); // the late reply is waiting by then
    peer.setIoWord("GPOUT", 1, 9);
    short v = 0;
    EXPECT_EQ(mcc_gpout_read(2, 1, &v), 0);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(peer.requests().back().text, "*GPOUT1") << "the request itself was not flushed away";
}

TEST_F(CardLinkSerialPeer, TwoThreadsOnOneSlotEachGetTheirOwnReplies)
{
    peer.setIoWord("GPRIN", 1, 11);
    peer.setIoWord("GPRIN", 2, 22);
    // One counter per thread needs no lock, since both are read only after the joins.
    int wrong[2] = {0, 0};
    auto run = [&](int port, int expect, int* bad) {
        for (int i = 0; i < 150; ++i) {
            short v = 0;
            // The two ports hold different values, so a reply that went to the wrong thread counts
            // as wrong even when the call returns 0.
            if (mcc_gpin_read(2, port, &v) != 0 || v != expect)
                ++*bad;
        }
    };
    std::thread a(run, 1, 11, &wrong[0]);
    std::thread b(run, 2, 22, &wrong[1]);
    a.join();
    b.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
    EXPECT_EQ(peer.overlaps(), 0);
}

TEST_F(CardLinkSerialPeer, MissingDeviceFailsToOpen)
{
    writeIni(2, 0, "[Com]\nCOM4=" + m_dir.file("no-such-tty") + "\n");
    // Configuring succeeds without the device; the missing tty shows only in mcc_open.
    ASSERT_EQ(mcc_config(3, 0, 4, nullptr), 0);
    m_slots.push_back(3);
    EXPECT_EQ(mcc_open(3), -1);
    EXPECT_EQ(countInLog("[cardlink.dll][Error][pf_com_open]open com failed!\n"), 1);
}
