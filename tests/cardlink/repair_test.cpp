// Link repair: resets, closes, silence, stale and broken frames, an offline card.
#include "linktest.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

using linktest::LinkTest;
using ov::peer::CardPeer;
using ov::peer::CardRequest;
using ov::peer::CardScript;
using A = CardScript::Action;

namespace {

class CardLinkRepairPeer : public LinkTest {
protected:
    CardPeer peer;
    char buf[64] = {0};
    void SetUp() override
    {
        LinkTest::SetUp();
        std::signal(SIGPIPE, SIG_DFL); // a send to a closed link must not kill us
        ASSERT_TRUE(peer.start());
    }
    void script(const std::string& match, A action, int times = 1, int stale = 1, int delayMs = 0)
    {
        CardScript s;
        s.match = match;
        s.action = action;
        s.times = times;
        s.staleFrames = stale;
        s.delayMs = delayMs;
        peer.addScript(s);
    }
    std::vector<CardRequest> since(size_t from) const
    {
        auto r = peer.requests();
        return std::vector<CardRequest>(r.begin() + long(std::min(from, r.size())), r.end());
    }
};

} // namespace

TEST_F(CardLinkRepairPeer, LostRequestIsResentByteForByte)
{
    for (A action : {A::ResetBefore, A::CloseBefore, A::Silence}) {
        ASSERT_EQ(openTcp(1, peer), 0);
        peer.setIoWord("GPRIN", 1, 42);
        script("*GPRIN1", action);
        const size_t from = peer.requestCount();
        short v = 0;
        ASSERT_EQ(mcc_gpin_read(1, 1, &v), 0) << int(action);
        EXPECT_EQ(v, 42);
        const auto r = since(from);
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(r[1].text, "%GNPV");
        EXPECT_EQ(r[2].text, "%GLCR");
        EXPECT_FALSE(r[2].framed);
        EXPECT_EQ(r[3].text, r[0].text);
        EXPECT_EQ(r[3].digit, r[0].digit);
        EXPECT_NE(r[3].connection, r[0].connection);
    }
    EXPECT_EQ(countInLog("Resend cur cmd:["), 3);
    EXPECT_EQ(countInLog("[Warning][pf_net_recv_v2]Data rerecv ok:[6]-[%"), 3);
}

TEST_F(CardLinkRepairPeer, AnsweredRequestIsTakenFromTheLastResponse)
{
    for (A action : {A::ResetAfter, A::CloseAfter}) {
        ASSERT_EQ(openTcp(1, peer), 0);
        CardScript s;
        s.match = "*GPOUT7=";
        s.prefix = true;
        s.action = action;
        peer.addScript(s);
        const size_t from = peer.requestCount();
        ASSERT_EQ(mcc_gpout_write(1, 7, 5), 0) << int(action);
        const auto r = since(from);
        ASSERT_EQ(r.size(), 3u); // the request, the reconnect's version query, "%GLCR": no resend
        EXPECT_EQ(r[2].text, "%GLCR");
        EXPECT_EQ(peer.ioWord("GPOUT", 7), 5);
    }
    EXPECT_EQ(countInLog("Data frame SEQNO is match:CurSeqNo:["), 2);
    EXPECT_EQ(countInLog("[Warning][pf_net_recv_v2]Data rerecv ok:[9]-[%"), 2);
}

TEST_F(CardLinkRepairPeer, StaleAndBrokenFrames)
{
    // headerAnswer: the answer sent bare, with this header typed in front ('d' = the digit).
    struct Case {
        A action;
        int stale;
        std::string headerAnswer;
        int expect;
    };
    const Case cases[] = {
        {A::StaleDigit, 1, "", 0},
        {A::StaleDigit, 3, "", 0},
        {A::StaleDigit, 4, "", -4},
        {A::NoHeader, 1, "", -4},
        {A::NoHeader, 1, "%d%", 0},  // a bare answer that starts with a whole header is a frame
        {A::NoHeader, 1, "%dX", -4}, // a header without its closing "%" is none
        {A::NoHeader, 1, "%d", -4},
        // The only answer carries another digit: dropped as stale, and the receive after it
        // gets the repair, which finds the card's kept answer.
        {A::WrongDigit, 1, "", 0},
    };
    std::string headerAnswer;
    peer.setHandler([&headerAnswer](const CardRequest& r) -> std::optional<std::string> {
        if (headerAnswer.empty() || r.text != "#1P")
            return std::nullopt;
        std::string h = headerAnswer;
        h[1] = char('0' + r.digit);
        return h + "[CNC]";
    });
    for (const Case& k : cases) {
        ASSERT_EQ(openTcp(1, peer), 0);
        headerAnswer = k.headerAnswer;
        script("#1P", k.action, 1, k.stale);
        std::memset(buf, 0, sizeof buf);
        EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), k.expect)
            << int(k.action) << " " << k.stale << " " << k.headerAnswer;
        if (k.expect == 0) {
            EXPECT_STREQ(buf, "[CNC]");
        }
        // Whatever the failed exchange left on the link is not taken for the next answer.
        headerAnswer.clear();
        peer.setIoWord("GPOUT", 2, 77);
        short v = 0;
        EXPECT_EQ(mcc_gpout_read(1, 2, &v), 0);
        EXPECT_EQ(v, 77);
    }
    EXPECT_EQ(countInLog("No frame seqno found!\n"), 3);
    EXPECT_GE(countInLog("Drop unclaimed data, Rerecv cur frame data...\n"), 9);
    EXPECT_EQ(countInLog("Data frame SEQNO is match:CurSeqNo:["), 1); // the wrong digit's repair
}

TEST_F(CardLinkRepairPeer, HeaderlessAnswerAfterTheRepairLeavesNothingBehind)
{
    CardScript glcr; // the last answer asked for comes bare, with more bytes behind it
    glcr.match = "%GLCR";
    glcr.reply = std::string("[CNC]\0JUNK\0", 11);
    glcr.raw = true;
    CardScript resent; // the resent request is answered bare, likewise
    resent.match = "#1P";
    resent.action = A::NoHeader;
    resent.reply = glcr.reply;
    resent.raw = true;
    struct Case {
        const char* name;
        A first;
        CardScript then;
    };
    for (const Case& k : {Case{"last answer", A::ResetAfter, glcr}, Case{"resend", A::ResetBefore, resent}}) {
        ASSERT_EQ(openTcp(1, peer), 0);
        script("#1P", k.first);
        peer.addScript(k.then);
        EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), -4) << k.name;
        peer.setIoWord("GPOUT", 4, 11);
        short v = 0;
        EXPECT_EQ(mcc_gpout_read(1, 4, &v), 0) << k.name;
        EXPECT_EQ(v, 11) << k.name;
    }
    EXPECT_EQ(countInLog("No frame seqno found!\n"), 2);
}

TEST_F(CardLinkRepairPeer, SplitRepliesAreReassembled)
{
    for (int npv : {1, 2}) {
        writeIni(npv);
        ASSERT_EQ(openTcp(1, peer), 0);
        CardScript s;
        s.match = "#1P";
        s.action = A::Split;
        s.segments = 4;
        s.reply = "123.456,789.012,0";
        peer.addScript(s);
        EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), 0);
        EXPECT_STREQ(buf, "123.456,789.012,0");
    }
}

TEST_F(CardLinkRepairPeer, OfflineCardGivesUpAfterNineTriesAndIsHeldDown)
{
    m_timeoutMs = 1000; // wide enough that the at-once exchanges below fall inside it
    const std::string tries1 = "[cardlink.dll][Info][pf_net_reconnect]try [1]...\n";
    for (int npv : {1, 2}) {
        writeIni(npv);
        m_dir.write("cardlink.log", "");
        ASSERT_EQ(openTcp(1, peer), 0);
        ASSERT_EQ(mcc_gpout_write(1, 3, 99), 0);
        peer.goOffline();
        EXPECT_EQ(mcc_send_line(1, "G00X1"), -1) << npv;
        for (int i = 1; i <= 9; ++i)
            EXPECT_EQ(countInLog("[cardlink.dll][Info][pf_net_reconnect]try [" + std::to_string(i) + "]...\n"), 1);
        EXPECT_EQ(countInLog("try [10]"), 0);
        EXPECT_EQ(countInLog("[cardlink.dll][Error][pf_net_reconnect][Reconnect Error]\n"), 1);

        // Held down: the next exchanges fail at once without a reconnect, logged once, also
        // when the card is back, until one receive time-out has passed.
        ASSERT_TRUE(peer.goOnline());
        const int connections = peer.connectionCount();
        EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), -4);
        EXPECT_EQ(mcc_send_line(1, "G00X2"), -4);
        EXPECT_EQ(mcc_data_download(1, "abc", 3, nullptr, nullptr), -1);
        EXPECT_EQ(countInLog(tries1), 1);
        EXPECT_EQ(countInLog("[cardlink.dll][Critical][mcc_get_response][-4]the link of slot [1] is down"), 1);
        EXPECT_EQ(peer.connectionCount(), connections);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timeoutMs + 100));
        short v = 0;
        EXPECT_EQ(mcc_gpout_read(1, 3, &v), 0); // tried again: back on the same port, card state kept
        EXPECT_EQ(v, 99);
        EXPECT_EQ(countInLog(tries1), 2);

        // Offline again: a full cycle; after the time-out one try, then at once again.
        peer.goOffline();
        EXPECT_EQ(mcc_send_line(1, "G00X3"), -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timeoutMs + 100));
        EXPECT_EQ(mcc_send_line(1, "G00X4"), -1);
        EXPECT_EQ(mcc_send_line(1, "G00X5"), -4);
        EXPECT_EQ(countInLog(tries1), 4);
        EXPECT_EQ(countInLog("[cardlink.dll][Info][pf_net_reconnect]try [2]...\n"), 2);
        EXPECT_EQ(countInLog("[cardlink.dll][Error][pf_net_reconnect][Reconnect Error]\n"), 3);
        ASSERT_TRUE(peer.goOnline()); // the next open connects whatever the hold
    }
}

TEST_F(CardLinkRepairPeer, Npv1ClosedLinkReconnectsBeforeTheNextRequest)
{
    writeIni(1);
    ASSERT_EQ(openTcp(1, peer), 0);
    script("#1P", A::CloseAfter);
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), -4);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(mcc_get_response(1, "#2P", buf, sizeof buf), 0);
    const auto r = peer.requests();
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[r.size() - 2].text, "%GNPV");
    EXPECT_EQ(r.back().text, "#2P");
    EXPECT_EQ(r.back().connection, 2);
}

TEST_F(CardLinkRepairPeer, Npv1LateReplyIsDroppedBeforeTheNextRequest)
{
    writeIni(1);
    ASSERT_EQ(openTcp(1, peer), 0);
    CardScript late;
    late.match = "#1P";
    late.reply = "LATE";
    late.delayMs = m_timeoutMs + 100;
    peer.addScript(late);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), -4);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(m_timeoutMs * 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the late reply is in by then
    peer.setIoWord("GPOUT", 1, 5);
    short v = 0;
    EXPECT_EQ(mcc_gpout_read(1, 1, &v), 0);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(countInLog("Drop unclaimed data:[5]-[LATE\\0]\n"), 1);
}

TEST_F(CardLinkRepairPeer, FailedOpenStillRepairsOnTheFirstSend)
{
    peer.goOffline();
    EXPECT_EQ(openTcp(1, peer), -1);
    ASSERT_TRUE(peer.goOnline());
    EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "[CNC]");
}

TEST_F(CardLinkRepairPeer, EveryCommandRunsOnceUnderSeededFaults)
{
    // Each fault at a fraction of a per cent, about 3 % in all; the drops cost a receive
    // time-out each, so it is short here.
    m_timeoutMs = 100;
    writeIni(2, 3);
    ASSERT_EQ(openTcp(1, peer), 0);
    peer.setRecording(false);
    peer.setHandler([](const CardRequest& r) -> std::optional<std::string> { return "=" + r.text; });
    ov::peer::CardFaults faults;
    faults.seed = 2027;
    faults.percent = {0.3, 1, 2, 1, 1, 1};
    peer.setFaults(faults);
    constexpr int kExchanges = 20000;
    int failed = 0, wrongAnswer = 0;
    for (int i = 0; i < kExchanges; ++i) {
        const std::string cmd = "S" + std::to_string(i);
        const int r = mcc_get_response(1, cmd.c_str(), buf, sizeof buf);
        failed += r != 0;
        wrongAnswer += r == 0 && buf != "=" + cmd;
    }
    const auto counts = peer.faultCounts();
    for (int k = 0; k < ov::peer::CardFaults::Kinds; ++k)
        EXPECT_GT(counts[size_t(k)], 0) << ov::peer::CardFaults::name(k);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrongAnswer, 0);
    // The card's own count: every command once, none lost, none twice, nothing else.
    const auto runs = peer.executions();
    int once = 0;
    for (int i = 0; i < kExchanges; ++i) {
        const auto it = runs.find("S" + std::to_string(i));
        once += it != runs.end() && it->second == 1;
    }
    EXPECT_EQ(once, kExchanges);
    EXPECT_EQ(runs.size(), size_t(kExchanges));
}
