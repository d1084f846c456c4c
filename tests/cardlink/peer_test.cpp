// The card peer against the wire facts, with a raw client (never through the library).
#include "linktest.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using linktest::RawClient;
using linktest::z;
using ov::peer::CardPeer;
using ov::peer::CardScript;
using A = CardScript::Action;

namespace {

// framed(3, "X") gives "%3%X". The digit must be 0 to 9 to stay one character, and the closing NUL
// is left to z.
std::string framed(int digit, const std::string& text) { return std::string{'%', char('0' + digit), '%'} + text; }

struct PeerFixture {
    CardPeer peer;
    // ASSERT_TRUE cannot be used in a constructor, so a failed start is reported and the test body
    // still runs.
    PeerFixture() { EXPECT_TRUE(peer.start()); }
};

} // namespace

TEST(CardPeerWirePeer, VersionQueryFramingAndLastResponse)
{
    // Both protocol versions must pass the same exchanges; only the number in the NPV answer
    // differs.
    for (int npv : {1, 2}) {
        CardPeer peer(CardPeer::Options{0, npv, false});
        ASSERT_TRUE(peer.start());
        RawClient c(peer.port());
        ASSERT_TRUE(c.ok());
        c.send(z("%GNPV"));
        EXPECT_EQ(c.readToNul(), z("NPV" + std::to_string(npv)));
        c.send(z(framed(3, "*GPOUT2=7")));
        EXPECT_EQ(c.readToNul(), z(framed(3, "[CNC]")));
        c.send(z(framed(4, "*GPOUT2")));
        EXPECT_EQ(c.readToNul(), z(framed(4, "7")));
        c.send(z("*GPOUT2")); // bare requests get bare answers
        EXPECT_EQ(c.readToNul(), z("7"));
        // The bare "7" sent in between has not replaced the stored answer: it still carries digit
        // 4.
        c.send(z("%GLCR")); // the last framed answer, byte for byte
        EXPECT_EQ(c.readToNul(), z(framed(4, "7")));
        c.send(z("anything"));
        EXPECT_EQ(c.readToNul(), z("[CNC]"));

        const auto r = peer.requests();
        // The two link queries, %GNPV and %GLCR, are recorded like the four commands. A bare
        // request has the digit -1.
        ASSERT_EQ(r.size(), 6u);
        EXPECT_FALSE(r[0].framed);
        EXPECT_EQ(r[0].text, "%GNPV");
        EXPECT_TRUE(r[1].framed);
        EXPECT_EQ(r[1].digit, 3);
        EXPECT_EQ(r[1].text, "*GPOUT2=7");
        EXPECT_FALSE(r[3].framed);
        EXPECT_EQ(r[3].digit, -1);
        EXPECT_EQ(r[1].connection, 1);
    }
    PeerFixture f;
    f.peer.setNpvAnswer(std::nullopt);
    RawClient c(f.peer.port());
    // With no version answer set the peer keeps silent, which readFor shows by waiting out its 150
    // ms.
    c.send(z("%GNPV"));
    EXPECT_EQ(c.readFor(150), "");
}

TEST(CardPeerWirePeer, IoWordsAreKeptPerWordAndAcrossConnections)
{
    PeerFixture f;
    f.peer.setIoWord("GPRIN", 3, 513);
    {
        RawClient c(f.peer.port());
        for (const char* w : {"*GPOUT1=65535", "*L32EXOUT2=-1", "*H24EXOUT5=77"}) {
            c.send(z(w));
            EXPECT_EQ(c.readToNul(), z("[CNC]"));
        }
    }
    RawClient c(f.peer.port());
    // These reads use a second connection, after the one that wrote the words has closed, so the
    // values must be held by the peer itself. GPRIN3 was set by the test, and L32EXRIN9, which
    // nobody set, reads 0.
    const std::pair<const char*, const char*> reads[] = {
        {"*GPRIN3", "513"}, {"*GPOUT1", "65535"}, {"*L32EXOUT2", "-1"}, {"*H24EXOUT5", "77"}, {"*L32EXRIN9", "0"}};
    for (const auto& [cmd, value] : reads) {
        c.send(z(cmd));
        EXPECT_EQ(c.readToNul(), z(value)) << cmd;
    }
    EXPECT_EQ(f.peer.ioWord("L32EXOUT", 2), -1);
    EXPECT_EQ(f.peer.connectionCount(), 2);
}

TEST(CardPeerWirePeer, DownloadTakesPacketsOfTheAnnouncedSize)
{
    std::string data(8188, '\0');
    // The pattern repeats every 256 bytes, and neither 4094 nor 4091 is a multiple of that, so
    // swapped or shifted packets would change the block.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    struct Case {
        bool v2;
        int packet;
        std::vector<int> sizes;
    };
    // The announced size includes the two bytes of "!R": 4096 leaves 4094 for data, and 8188 bytes
    // make two packets. With 4093 it is 4091 + 4091 + 6; the three header bytes in front bring a
    // full framed packet to 4096 on the wire.
    for (const Case& k : {Case{false, 4096, {4094, 4094}}, Case{true, 4093, {4091, 4091, 6}}}) {
        PeerFixture f;
        f.peer.setRfPackets({1});
        RawClient c(f.peer.port());
        int digit = 1;
        // Takes digit by reference, so each step up changes the header of the next request and of
        // the answer expected for it.
        auto wrap = [&](const std::string& p) { return k.v2 ? framed(digit, p) : p; };
        c.send(wrap(z("!D8188-" + std::to_string(k.packet))));
        EXPECT_EQ(c.readToNul(), z(wrap("[!D]")));
        size_t at = 0;
        for (size_t i = 0; i < k.sizes.size(); ++i) {
            ++digit;
            // A packet goes out without a closing NUL. The data holds zero bytes of its own, so
            // the peer has to find the packet's end by its size, also for the short last one.
            c.send(wrap("!R" + data.substr(at, size_t(k.sizes[i]))));
            at += size_t(k.sizes[i]);
            EXPECT_EQ(c.readToNul(), z(wrap(i == 0 ? "[!RF]" : "[!R]")));
            // Packet 1 was chosen for the [!RF] answer. The "!E" that follows is an exchange with
            // its own digit and must not disturb the packets still to come.
            if (i == 0) {
                ++digit;
                c.send(wrap(z("!E")));
                EXPECT_EQ(c.readToNul(), z(wrap("[CNC]")));
            }
        }
        ASSERT_EQ(f.peer.blocks().size(), 1u);
        EXPECT_EQ(f.peer.blocks()[0], data);
        std::vector<int> sizes;
        // Requests that are no data packet have a negative bulkSize, so only the "!R" sizes are
        // compared.
        for (const auto& r : f.peer.requests())
            if (r.bulkSize >= 0)
                sizes.push_back(r.bulkSize);
        EXPECT_EQ(sizes, k.sizes);
    }
    PeerFixture f; // an empty download is a block too
    RawClient c(f.peer.port());
    // With 0 bytes announced the block is complete at once, and no "!R" follows.
    c.send(z("!D0-4096"));
    EXPECT_EQ(c.readToNul(), z("[!D]"));
    EXPECT_EQ(f.peer.blocks(), std::vector<std::string>{""});
}

TEST(CardPeerWirePeer, CorrectionTableIsParsed)
{
    // The fields behind D2 are the table number, the rows and the columns: 3,2,3 is table 3 with
    // two rows of three values in X and in Y.
    const auto t = CardPeer::parseTable("T:D2,3,2,3,-32768,-32768,65535,65535\n[X]\n1,2,3\n4,5,6\n[Y]\n-1,0,1\n7,8,9\n"
                                        "[Z]\n0,0,0\n1,1,-1\n");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->table, 3);
    EXPECT_EQ(t->x, (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(t->y[0], (std::vector<int>{-1, 0, 1}));
    EXPECT_EQ(t->z[1], (std::vector<double>{1, 1, -1}));
    // Refused because the first X row has two values where the header promises three; the next
    // table is refused for its D1.
    EXPECT_FALSE(CardPeer::parseTable("T:D2,3,2,3\n[X]\n1,2\n4,5,6\n[Y]\n1,2,3\n4,5,6\n"));
    EXPECT_FALSE(CardPeer::parseTable("T:D1,3,1,1\n[X]\n1\n[Y]\n1\n"));

    // A downloaded file: CR LF lines, its NUL behind, a Z table of its own size in decimals.
    const auto f = CardPeer::parseTable(std::string("T:D2,1,1,2,0,0,0,0\r\n[X]\r\n-50,0\r\n[Y]\r\n3,4\r\n[Z]\r\n"
                                                    "1.500,-2.250,0.000\r\n0.000,0.000,0.000\r\n",
                                                    86)
                                        + '\0');
    ASSERT_TRUE(f);
    EXPECT_EQ(f->x, (std::vector<std::vector<int>>{{-50, 0}}));
    // The header announces one row, which holds for X and Y, yet both Z rows are kept.
    ASSERT_EQ(f->z.size(), 2u);
    EXPECT_EQ(f->z[0], (std::vector<double>{1.5, -2.25, 0}));
    // Counts are whole numbers; a ragged Z table is refused.
    EXPECT_FALSE(CardPeer::parseTable("T:D2,1,1,1\n[X]\n1.5\n[Y]\n1\n"));
    EXPECT_FALSE(CardPeer::parseTable("T:D2,1,1,1\n[X]\n1\n[Y]\n1\n[Z]\n1,2\n3\n"));
}

TEST(CardPeerWirePeer, UploadServesChunksInPieces)
{
    PeerFixture f;
    std::string block(10000, 'u');
    // The rest of the block is all 'u', so this one byte shows whether a chunk was cut at the
    // right offset: the chunk from 4096 must begin with it.
    block[4096] = 'A';
    f.peer.setUploadBlock(4, block);
    // A chunk of 4096 bytes now comes as 1460 + 1460 + 1176, which readExactly joins again.
    f.peer.setUploadPiece(1460);
    RawClient c(f.peer.port());
    c.send(z("!U4-4096"));
    EXPECT_EQ(c.readToNul(), z("[!U]10000"));
    c.send(z("!S4096"));
    const std::string chunk = c.readExactly(4096);
    EXPECT_EQ(chunk, block.substr(4096, 4096));
    c.send(z("!S8192"));
    // The last chunk is what remains: 10000 - 8192 = 1808 bytes, although the chunk size is 4096.
    EXPECT_EQ(c.readExactly(1808), block.substr(8192));
    EXPECT_EQ(c.readFor(50), ""); // raw data, no NUL added
    c.send(framed(5, z("!U9-4093")));
    // No block 9 was set, and the answer is a size of 0 rather than an error.
    EXPECT_EQ(c.readToNul(), z(framed(5, "[!U]0")));
    // Framed: the chunk's first piece carries the digit, then at most one 4093-byte packet of data.
    c.send(framed(6, z("!U4-4093")));
    EXPECT_EQ(c.readToNul(), z(framed(6, "[!U]10000")));
    c.send(framed(7, z("!S4093")));
    // Three header bytes and 4093 of data. A header on each piece would shift the data and make
    // the total longer.
    EXPECT_EQ(c.readExactly(3 + 4093), framed(7, block.substr(4093, 4093)));
    EXPECT_EQ(c.readFor(50), "");
}

TEST(CardPeerWirePeer, CpwmAnswers)
{
    PeerFixture f;
    RawClient c(f.peer.port());
    c.send(z("CPWM1"));
    EXPECT_EQ(c.readToNul(), z("[SUC]"));
    // Being busy turns CPWM1 away, while the CPWM2 sent next is still accepted.
    f.peer.setCpwmBusy(true);
    c.send(z("CPWM1"));
    EXPECT_EQ(c.readToNul(), z("[BUSY]"));
    c.send(z("CPWM2"));
    EXPECT_EQ(c.readToNul(), z("[SUC]"));
}

TEST(CardPeerWirePeer, ScriptedRepliesAndCounts)
{
    PeerFixture f;
    CardScript once;
    // A script lasts for one request unless times says otherwise, so the second "ONE" below gets
    // the default [CNC].
    once.match = "ONE";
    once.reply = "[FUL]";
    f.peer.addScript(once);
    CardScript twice;
    twice.match = "#1";
    twice.prefix = true;
    twice.times = 2;
    twice.reply = "[ERR]";
    f.peer.addScript(twice);
    CardScript always;
    always.match = "RAW";
    // With -1 the script does not run out, and with raw its reply goes out as it stands, with no
    // NUL added.
    always.times = -1;
    always.reply = "[CNC]\r\n";
    always.raw = true;
    f.peer.addScript(always);
    CardScript split;
    split.match = "SPLIT";
    split.action = A::Split;
    split.segments = 3;
    split.reply = "0123456789";
    f.peer.addScript(split);
    RawClient c(f.peer.port());
    // The order matters, because each request uses up a script: "#1P" and "#1Q" share the two uses
    // of the "#1" prefix, and the third such request falls back to [CNC]. The three segments of
    // "SPLIT" must read as one answer.
    const std::pair<std::string, std::string> cases[] = {
        {"ONE", z("[FUL]")}, {"ONE", z("[CNC]")},  {"#1P", z("[ERR]")},  {"#1Q", z("[ERR]")},
        {"#1P", z("[CNC]")}, {"RAW", "[CNC]\r\n"}, {"RAW", "[CNC]\r\n"}, {"SPLIT", z("0123456789")},
    };
    for (const auto& [cmd, answer] : cases) {
        c.send(z(cmd));
        // The raw reply has no NUL for readToNul to stop at and would cost its whole time-out, so
        // it is read by length.
        EXPECT_EQ(answer.back() == '\0' ? c.readToNul() : c.readExactly(answer.size()), answer) << cmd;
    }
}

TEST(CardPeerWirePeer, DigitsAndHeadersOnRequest)
{
    PeerFixture f;
    // All the scripts match "X" and serve one request each, so the four requests below meet them
    // in the order they were added.
    auto script = [&](A a, int stale = 1) {
        CardScript s;
        s.match = "X";
        s.action = a;
        s.staleFrames = stale;
        f.peer.addScript(s);
    };
    script(A::StaleDigit, 2);
    script(A::WrongDigit);
    script(A::NoHeader);
    script(A::Silence);
    RawClient c(f.peer.port());
    c.send(z(framed(1, "X")));
    // Two frames with another digit come ahead of the real answer. A client has to skip both, not
    // just one, to find digit 1.
    EXPECT_EQ(c.readToNul(), z(framed(9, "[OLD]")));
    EXPECT_EQ(c.readToNul(), z(framed(9, "[OLD]")));
    EXPECT_EQ(c.readToNul(), z(framed(1, "[CNC]")));
    c.send(z(framed(5, "X")));
    // Here the answer itself has the wrong digit, 6 for a request with 5, and no right one
    // follows.
    EXPECT_EQ(c.readToNul(), z(framed(6, "[CNC]")));
    c.send(z(framed(6, "X")));
    EXPECT_EQ(c.readToNul(), z("[CNC]"));
    c.send(z(framed(7, "X")));
    EXPECT_EQ(c.readFor(150), "");
    // A header needs its closing "%": without it the request is bare text.
    f.peer.clearScripts();
    c.send(z("%8X"));
    EXPECT_EQ(c.readToNul(), z("[CNC]"));
    const auto r = f.peer.requests();
    EXPECT_FALSE(r.back().framed);
    EXPECT_EQ(r.back().text, "%8X");
}

TEST(CardPeerWirePeer, CloseAndResetBeforeOrAfterProcessing)
{
    struct Case {
        A action;
        bool processed;
    };
    // In all four cases the client sees only a lost connection. The table says whether the command
    // ran before that, which is what the checks on the second connection find out.
    for (const Case& k : {Case{A::CloseBefore, false}, Case{A::ResetBefore, false}, Case{A::CloseAfter, true},
                          Case{A::ResetAfter, true}}) {
        PeerFixture f;
        CardScript s;
        s.match = "*GPOUT1=";
        s.prefix = true;
        s.action = k.action;
        f.peer.addScript(s);
        {
            RawClient c(f.peer.port());
            c.send(z(framed(2, "*GPOUT1=9")));
            EXPECT_TRUE(c.closedByPeer());
        }
        RawClient c(f.peer.port());
        c.send(z("%GLCR"));
        // The last response outlives the connection that caused it. If the command ran, its answer
        // can still be fetched with digit 2; if not, the peer has no framed answer yet and gives
        // "%0%[ERR]", and the output word is still 0.
        EXPECT_EQ(c.readToNul(), k.processed ? z(framed(2, "[CNC]")) : z("%0%[ERR]")) << int(k.action);
        EXPECT_EQ(f.peer.ioWord("GPOUT", 1), k.processed ? 9 : 0);
    }
}

TEST(CardPeerWirePeer, SeededFaultsOnFramedRequests)
{
    using F = ov::peer::CardFaults;
    struct Case {
        F::Kind kind;
        std::string answers; // to "%2%B", after "%1%A" was answered
        bool closed;
        std::string lastResponse; // "%GLCR" on a new connection
        int executed;             // times B ran
    };
    const std::string a = z(framed(1, "[CNC]")), b = z(framed(2, "[CNC]"));
    // A stale frame repeats an answer: StaleBefore puts that of request 1 ahead of the real one,
    // StaleAfter sends the answer of request 2 twice. DropReply runs the command and stores its
    // answer although the client gets nothing. After ResetBefore the stored answer is still that
    // of request 1.
    const Case cases[] = {
        {F::DropReply, "", false, b, 1}, {F::StaleBefore, a + b, false, b, 1}, {F::StaleAfter, b + b, false, b, 1},
        {F::SplitReply, b, false, b, 1}, {F::ResetBefore, "", true, a, 0},     {F::ResetAfter, "", true, b, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(F::name(k.kind));
        PeerFixture f;
        RawClient c(f.peer.port());
        c.send(z(framed(1, "A")));
        // Answered before the faults are set, so "A" gives the stale answer its content and takes
        // no part in the counts.
        EXPECT_EQ(c.readToNul(), a);
        F faults;
        // At 100 per cent the fault is certain, so each case has one fixed outcome whatever the
        // seed.
        faults.percent[size_t(k.kind)] = 100;
        f.peer.setFaults(faults);
        c.send(z("B")); // bare requests are left alone
        EXPECT_EQ(c.readToNul(), z("[CNC]"));
        c.send(z(framed(2, "B")));
        if (k.closed)
            EXPECT_TRUE(c.closedByPeer());
        else
            EXPECT_EQ(c.readFor(150), k.answers);
        RawClient again(f.peer.port());
        again.send(z("%GLCR"));
        EXPECT_EQ(again.readToNul(), k.lastResponse);
        const auto runs = f.peer.executions();
        EXPECT_EQ(runs.count("A"), 0u); // counted from the plan on
        // The 1 is the bare "B", which runs in every case; k.executed adds the framed one.
        EXPECT_EQ(runs.at("B"), 1 + k.executed);
        EXPECT_EQ(runs.count("%GLCR"), 0u);
        // Of the requests sent under the plan only one was framed, so just one fault may be
        // counted.
        EXPECT_EQ(f.peer.faultCounts()[size_t(k.kind)], 1);
    }

    // The same seed draws the same faults; the chances are per cent and named as listed.
    auto run = [](const std::string& plan) {
        PeerFixture f;
        f.peer.setFaults(F::parse(plan));
        RawClient c(f.peer.port());
        for (int i = 1; i <= 40; ++i) {
            // The digit goes round from 1 to 9 and skips 0: i = 8 gives 9, and i = 9 gives 1.
            c.send(z(framed(i % 9 + 1, "X")));
            // Waiting for each answer keeps the requests in a fixed order, one at a time. A split
            // reply still arrives whole, so nothing is lost here.
            c.readToNul();
        }
        return f.peer.faultCounts()[F::SplitReply];
    };
    const long long first = run("seed=11,split=50");
    EXPECT_EQ(run("seed=11,split=50"), first);
    // About 20 of the 40 replies should be split. The limits are wide, but a plan that splits none
    // or all of them fails.
    EXPECT_GT(first, 5);
    EXPECT_LT(first, 35);
    EXPECT_EQ(run("seed=11,split=0"), 0);
    // In turn: above 100, below 0, an unknown name, a seed that is no number, a missing value and
    // an empty last entry.
    for (const char* bad : {"drop=101", "drop=-1", "bogus=1", "seed=x", "drop", "drop=1,"})
        EXPECT_FALSE(F::parse(bad)) << bad;
    const auto all = F::parse("seed=3,drop=1,stale-before=2,stale-after=3,split=4,reset-before=5,reset-after=6");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->seed, 3u);
    EXPECT_EQ(all->percent, (std::array<double, F::Kinds>{1, 2, 3, 4, 5, 6}));
}

TEST(CardPeerWirePeer, OfflineAndBackOnTheSamePort)
{
    PeerFixture f;
    const int port = f.peer.port();
    RawClient c(port);
    c.send(z("*GPOUT4=12"));
    EXPECT_EQ(c.readToNul(), z("[CNC]"));
    f.peer.goOffline();
    EXPECT_TRUE(c.closedByPeer());
    // While offline the peer drops its connections and also refuses new ones.
    EXPECT_FALSE(RawClient(port).ok());
    ASSERT_TRUE(f.peer.goOnline());
    EXPECT_EQ(f.peer.port(), port);
    RawClient again(port);
    again.send(z("*GPOUT4"));
    // The output word written before the break is still there, as on a card that lost only its
    // network.
    EXPECT_EQ(again.readToNul(), z("12"));
}

TEST(CardPeerWirePeer, RecordCountsOverlapsAndCanBeOff)
{
    PeerFixture f;
    // The delay keeps "A" unanswered long enough for "B" to arrive meanwhile.
    f.peer.setReplyDelayMs(150);
    RawClient a(f.peer.port()), b(f.peer.port());
    a.send(z("A"));
    // "B" goes out only once "A" is on record, which fixes which of them is r[0].
    ASSERT_TRUE(f.peer.waitForRequests(1, 1000));
    b.send(z("B"));
    EXPECT_EQ(a.readToNul(), z("[CNC]"));
    EXPECT_EQ(b.readToNul(), z("[CNC]"));
    const auto r = f.peer.requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FALSE(r[0].overlapped);
    // Only the request that came second is marked, so one pair counts as one overlap.
    EXPECT_TRUE(r[1].overlapped);
    EXPECT_EQ(f.peer.overlaps(), 1);
    f.peer.setReplyDelayMs(0);
    a.send(z("C")); // one after the other: no overlap
    EXPECT_EQ(a.readToNul(), z("[CNC]"));
    EXPECT_EQ(f.peer.overlaps(), 1);
    f.peer.setRecording(false);
    a.send(z("D"));
    EXPECT_EQ(a.readToNul(), z("[CNC]"));
    // "D" is answered but not recorded, so the count stays at A, B and C, and waiting for a fourth
    // request ends in a time-out.
    EXPECT_EQ(f.peer.requestCount(), 3u);
    EXPECT_FALSE(f.peer.waitForRequests(4, 50));
}

TEST(CardPeerWirePeer, HandlerAnswersBeforeTheDefaults)
{
    PeerFixture f;
    f.peer.setHandler([&f](const ov::peer::CardRequest& r) -> std::optional<std::string> {
        if (r.text == "version") {
            f.peer.setIoWord("GPRIN", 1, 9); // the handler may use the peer
            return std::string("MCC-TEST 1.0");
        }
        // An empty result hands the request on to the peer's own answers, as for *GPRIN1 below.
        return std::nullopt;
    });
    RawClient c(f.peer.port());
    c.send(z("version"));
    EXPECT_EQ(c.readToNul(), z("MCC-TEST 1.0"));
    c.send(z("*GPRIN1"));
    EXPECT_EQ(c.readToNul(), z("9"));
    c.send(z("CPWM2")); // link and bulk requests are the peer's own
    EXPECT_EQ(c.readToNul(), z("[SUC]"));
}

TEST(CardPeerProgramPeer, PrintsItsPortAndServesUntilTerminated)
{
    // Plain, and with a fault plan whose figures it prints when it ends.
    struct Case {
        std::vector<std::string> args;
        bool resetFramed;
        std::string last;
    };
    // In the second case the framed write is reset before it runs, so executed=1 comes from the
    // bare *GPOUT1.
    const Case cases[] = {
        {{"--port", "0", "--npv", "1"}, false, ""},
        {{"--port", "0", "--npv", "1", "--faults", "seed=1,reset-before=100"},
         true,
         "faults drop=0 stale-before=0 stale-after=0 split=0 reset-before=1 reset-after=0 executed=1 repeated=0\n"},
    };
    for (const Case& k : cases) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const std::string exe = linktest::binDir() + "/ov-card-peer";
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : k.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        // The parent must give up its copy of the write end, or the reads below would not see the
        // end of the output after the program exits.
        close(out[1]);
        std::string line;
        char ch;
        // Read byte by byte, so that nothing behind the first line is taken; the rest is collected
        // after the SIGTERM.
        while (line.find('\n') == std::string::npos && read(out[0], &ch, 1) == 1)
            line += ch;
        // Port 0 lets the system pick a free port, and the printed line tells which. Text that is
        // no number gives 0 and fails the check.
        const int port = std::atoi(line.c_str());
        ASSERT_GT(port, 0) << line;
        {
            RawClient c(port);
            c.send(z("%GNPV"));
            EXPECT_EQ(c.readToNul(), z("NPV1"));
            c.send(z("*GPOUT1"));
            EXPECT_EQ(c.readToNul(), z("0"));
            c.send(z("%1%*GPOUT1=3"));
            if (k.resetFramed)
                EXPECT_TRUE(c.closedByPeer());
            else
                EXPECT_EQ(c.readToNul(), z("%1%[CNC]"));
        }
        kill(pid, SIGTERM);
        std::string rest;
        // Runs until the program closes its output by ending, so the figures are complete before
        // waitpid collects the status.
        while (read(out[0], &ch, 1) == 1)
            rest += ch;
        close(out[0]);
        int status = -1;
        waitpid(pid, &status, 0);
        // A program killed by the signal would not count as exited: it has to catch SIGTERM and
        // end by itself with 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(rest, k.last);
    }
}

namespace {

// Runs the shipped peer program with its arguments; its stdout is read through `out`.
pid_t spawnPeer(const std::vector<std::string>& args, int* out)
{
    int fds[2];
    // On this early return *out is not set. In the other cases it is, even if the spawn fails, and
    // the caller has to close it and wait for the pid.
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    const std::string exe = linktest::binDir() + "/ov-card-peer";
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    *out = fds[0];
    return pid;
}

std::string readLine(int fd)
{
    std::string line;
    char ch;
    // Returns the line with its newline, or what came before the output ended. Bytes behind the
    // line stay in the pipe for the next reader.
    while (line.find('\n') == std::string::npos && read(fd, &ch, 1) == 1)
        line += ch;
    return line;
}

// Asks until the answer is `want`, bounded.
bool answersWithin(RawClient& c, const std::string& ask, const std::string& want, int ms)
{
    // The bound is checked between tries, so a silent peer can add one read time-out of 2000 ms to
    // it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        c.send(z(ask));
        if (c.readToNul() == z(want))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

// The program's stage is set up as a machine is: a job's buffers run and a homing run ends
// without anything set by a test.
TEST(CardPeerProgramPeer, TheStageRunsItsBuffersAndHomesWithItsOwnDefaults)
{
    int out = -1;
    const pid_t pid = spawnPeer({"--port", "0", "--npv", "1", "--stage"}, &out);
    ASSERT_GT(pid, 0);
    const int port = std::atoi(readLine(out).c_str());
    ASSERT_GT(port, 0);
    {
        RawClient c(port);
        c.send(z("a"));
        EXPECT_EQ(c.readToNul(), z("[CNC]"));
        // Homing at the speed the program sets: to the negative limit, then home.
        c.send(z("I324=50"));
        EXPECT_EQ(c.readToNul(), z("[CNC]"));
        c.send(z("#3j-"));
        EXPECT_EQ(c.readToNul(), z("[CNC]"));
        // The end of the move is seen by asking for a flag until it turns 1: M302 is the M<m>02 of
        // the help text for motor 3, and M303 its M<m>03.
        EXPECT_TRUE(answersWithin(c, "M302", "1", 5000)) << "the limit flag";
        c.send(z("#3HM"));
        EXPECT_EQ(c.readToNul(), z("[CNC]"));
        EXPECT_TRUE(answersWithin(c, "M303", "1", 5000)) << "the home flag";
        // A galvo buffer that was started runs empty.
        c.send(z("open gmbuf"));
        EXPECT_EQ(c.readToNul(), z("GMBUF1 OPEN"));
        // Three moves are loaded before "R" starts the buffer, so "0,0" can come only after they
        // have been worked off.
        c.send(z("@G1<$G01X1Y1|G01X2Y2|G01X3Y3|"));
        EXPECT_EQ(c.readToNul(), z("[CNC]"));
        c.send(z("@G1<R"));
        EXPECT_EQ(c.readToNul(), z("[CNC]"));
        EXPECT_TRUE(answersWithin(c, "@G1<PR", "0,0", 5000)) << "the buffer runs";
    }
    kill(pid, SIGTERM);
    int status = -1;
    waitpid(pid, &status, 0);
    close(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // --help says what the stage does by itself.
    const pid_t help = spawnPeer({"--help"}, &out);
    ASSERT_GT(help, 0);
    std::string text;
    char ch;
    // The help text is read to its end before the wait, since a program blocked on a full pipe
    // would not exit.
    while (read(out, &ch, 1) == 1)
        text += ch;
    close(out);
    waitpid(help, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char* word : {"--rate", "--travel", "M<m>02", "M<m>03", "homing run ends"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
}

TEST(CardPeerProgramPeer, RecordsWhatItWasSentWithTheStageTargets)
{
    char dir[] = "/tmp/ov-card-peer-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string record = std::string(dir) + "/card.txt";
    int out = -1;
    const pid_t pid = spawnPeer({"--port", "0", "--stage", "--record", record}, &out);
    ASSERT_GT(pid, 0);
    const int port = std::atoi(readLine(out).c_str());
    ASSERT_GT(port, 0);
    {
        // The link's own version query stays out; bare and framed commands go in, each with
        // where motor 1 was told to go when it came.
        RawClient c(port);
        c.send(z("%GNPV"));
        // Started without --npv, the program speaks protocol version 2.
        EXPECT_EQ(c.readToNul(), z("NPV2"));
        c.send(z("a"));
        EXPECT_EQ(c.readToNul(), z("[CNC]"));
        c.send(z("#1j=2500"));
        EXPECT_EQ(c.readToNul(), z("[CNC]"));
        c.send(z("%1%*GPOUT1=3"));
        EXPECT_EQ(c.readToNul(), z("%1%[CNC]"));
    }
    kill(pid, SIGTERM);
    int status = -1;
    // The record is opened only after the program has ended, when all of its lines are written.
    waitpid(pid, &status, 0);
    close(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::FILE* f = std::fopen(record.c_str(), "r");
    ASSERT_TRUE(f);
    std::vector<std::string> texts;
    std::vector<double> motor1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) {
        long long ms = 0;
        double m1 = 0, m2 = 0;
        char text[256] = {};
        // Each line holds a time, the targets of motors 1 and 2 and the command, parted by tabs.
        // The limit of 255 leaves room for the NUL in text, and [^\n] keeps any spaces inside the
        // command.
        EXPECT_EQ(std::sscanf(buf, "%lld\t%lf\t%lf\t%255[^\n]", &ms, &m1, &m2, text), 4) << buf;
        texts.push_back(text);
        motor1.push_back(m1);
    }
    std::fclose(f);
    // The file goes first because rmdir takes only an empty directory, and both go before the
    // ASSERT_EQ, which would leave the test when it fails.
    std::remove(record.c_str());
    rmdir(dir);
    // The framed command is recorded without its "%1%" header.
    ASSERT_EQ(texts, (std::vector<std::string>{"a", "#1j=2500", "*GPOUT1=3"}));
    // The target is noted before the command takes effect: the line of "#1j=2500" still shows 0,
    // and the line after it shows 2500.
    EXPECT_EQ(motor1[1], 0);
    EXPECT_EQ(motor1[2], 2500);
}
