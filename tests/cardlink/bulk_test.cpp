// Downloads, uploads, files, the correction table and CPWM against the card peer.
#include "linktest.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>

using linktest::Calls;
using linktest::LinkTest;
using ov::peer::CardPeer;
using ov::peer::CardRequest;
using ov::peer::CardScript;

namespace {

// Fills n bytes with a repeatable sequence that starts 7, 138, 13. Since 131 is odd, it runs
// through all 256 byte values before repeating. It therefore contains NUL bytes, and a transfer
// that stopped at a terminator, or put a chunk at the wrong offset, would fail the comparisons.
std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 131 + 7) & 0xff);
    return s;
}

// Runs the bulk exports against a live card peer. The peer records what arrives on the wire and
// calls collects what the library reports through its callbacks, so a test can compare both sides
// of one transfer.
class CardLinkBulkPeer : public LinkTest {
protected:
    CardPeer peer;
    Calls& calls = Calls::ins();
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(peer.start());
    }
    // Writes the ini before connecting, so the new link runs with the requested protocol version.
    // Both records are cleared afterwards: the version query sent on connecting would otherwise be
    // the first request the tests see.
    int open(int npv)
    {
        writeIni(npv);
        const int r = openTcp(1, peer);
        peer.clearRecord();
        calls.clear();
        return r;
    }
    // Sizes of the data packets in order of arrival. Requests with a negative bulkSize carry no
    // packet and are left out.
    std::vector<int> packetSizes() const
    {
        std::vector<int> out;
        for (const auto& r : peer.requests())
            if (r.bulkSize >= 0)
                out.push_back(r.bulkSize);
        return out;
    }
    // Scripts an answer for a request. A prefix match is needed where the request text carries
    // sizes, as "!D9000-4096" does.
    void replyTo(const std::string& match, const std::string& text, bool prefix = false)
    {
        CardScript s;
        s.match = match;
        s.prefix = prefix;
        s.reply = text;
        peer.addScript(s);
    }
    // The first report must be 0 and the last 100, with a strict rise between them. The last step
    // is left out of the rise check, so a run such as 0, 50, 100, 100 passes. The ASSERT leaves
    // this helper only, not the calling test.
    static void expectProgressRises(const std::vector<std::pair<int, int>>& p)
    {
        ASSERT_GE(p.size(), 2u);
        EXPECT_EQ(p.front().first, 0);
        EXPECT_EQ(p.back().first, 100);
        for (size_t i = 1; i + 1 < p.size(); ++i)
            EXPECT_GT(p[i].first, p[i - 1].first);
    }
};

} // namespace

// Each packet holds two bytes fewer than the announced packet size. Unframed, 8188 bytes make 4094
// + 4094; framed, they make 4091 + 4091 + 6.
TEST_F(CardLinkBulkPeer, DownloadPacketsPerFraming)
{
    const std::string data = pattern(8188);
    struct Case {
        int npv;
        const char* request;
        std::vector<int> sizes;
    };
    for (const Case& k : {Case{1, "!D8188-4096", {4094, 4094}}, Case{2, "!D8188-4093", {4091, 4091, 6}}}) {
        ASSERT_EQ(open(k.npv), 0);
        EXPECT_EQ(mcc_data_download(1, data.data(), int(data.size()), Calls::onProgress, Calls::onMessage), 0);
        EXPECT_EQ(peer.requests().front().text, k.request);
        EXPECT_EQ(packetSizes(), k.sizes);
        EXPECT_EQ(peer.blocks().back(), data);
        expectProgressRises(calls.progress);
        EXPECT_EQ(calls.progress[1].second, k.sizes[0]); // bytes of the packet just sent
        // The whole message list is compared, so an extra message would fail too. The text says
        // 4096 under both framings, although the framed request announces 4093.
        const std::vector<std::pair<std::string, int>> head = {
            {"Send download request to server:\ndata size=8188,data pack size=4096", 0},
            {"[OK]\n", 0},
            {"Confirm whether server is ready...", 0},
            {"[OK]\n", 0},
            {"Start download...", 0}};
        EXPECT_EQ(calls.messages, head);
    }
}

TEST_F(CardLinkBulkPeer, EmptyDownloadAndExecuteRequests)
{
    ASSERT_EQ(open(2), 0);
    // With a length of zero a null data pointer is accepted. The size is still announced, but no
    // "!R" packet follows, and the progress goes straight from 0 to 100.
    EXPECT_EQ(mcc_data_download(1, nullptr, 0, Calls::onProgress, Calls::onMessage), 0);
    EXPECT_EQ(texts(peer), std::vector<std::string>{"!D0-4093"});
    EXPECT_EQ(calls.progress, (std::vector<std::pair<int, int>>{{0, 0}, {100, 0}}));

    // "[!RF" on a packet that is not the last: "!E" is exchanged and the download goes on.
    peer.clearRecord();
    // Packets 1 and 3 of the three (4091, 4091 and 6 bytes) are answered with "[!RF", so one "!E"
    // is due in the middle of the data and one after its end.
    peer.setRfPackets({1, 3});
    const std::string data = pattern(8188);
    EXPECT_EQ(mcc_data_download(1, data.data(), int(data.size()), nullptr, Calls::onMessage), 0);
    EXPECT_EQ(texts(peer), (std::vector<std::string>{"!D8188-4093", "!R", "!E", "!R", "!R", "!E"}));
    EXPECT_EQ(peer.blocks().back(), data);
    EXPECT_TRUE(calls.hasMessage("Execute...", 0));
    EXPECT_TRUE(calls.hasMessage("[CNC]", 0));
}

TEST_F(CardLinkBulkPeer, DownloadRefusedOrLost)
{
    ASSERT_EQ(open(1), 0);
    const std::string data = pattern(9000);
    // A refused announcement ends the download before the first packet goes out, and the card's
    // own text is passed on at level 2.
    replyTo("!D", "[BUSY]", true);
    EXPECT_EQ(mcc_data_download(1, data.data(), int(data.size()), nullptr, Calls::onMessage), -1);
    EXPECT_TRUE(calls.hasMessage("[BUSY]", 2));
    EXPECT_EQ(packetSizes().size(), 0u);

    calls.clear();
    // This time the announcement is accepted, and the first packet gets an answer that is no
    // acknowledgement. The download must stop there, without sending the second packet.
    replyTo("!R", "[XX]");
    EXPECT_EQ(mcc_data_download(1, data.data(), int(data.size()), Calls::onProgress, Calls::onMessage), -1);
    EXPECT_TRUE(calls.hasMessage("Data lost!\n", 2));
    // The peer's record was not cleared since the refused download, so this counts the packets of
    // both downloads: none from the first and one from the second.
    EXPECT_EQ(packetSizes().size(), 1u);
    EXPECT_NE(calls.progress.back().first, 100);
}

TEST_F(CardLinkBulkPeer, UploadTopsUpChunksArrivingInPieces)
{
    const std::string block = pattern(10000);
    peer.setUploadBlock(4, block);
    // Pieces of 1460 bytes are smaller than a chunk, so one read is not enough: an unframed chunk
    // of 4096 bytes arrives as 1460 + 1460 + 1176 and must be put together before the next "!S".
    peer.setUploadPiece(1460, 2);
    for (int npv : {1, 2}) {
        ASSERT_EQ(open(npv), 0);
        void* out = nullptr;
        int size = 0;
        ASSERT_EQ(mcc_data_upload(1, &out, &size, 4, Calls::onProgress, Calls::onMessage), 0) << npv;
        ASSERT_EQ(size, 10000);
        EXPECT_EQ(std::string(static_cast<char*>(out), size_t(size)), block);
        // The library allocates the buffer and hands it over; the caller gives it back through
        // mcc_data_free.
        mcc_data_free(out);
        const int packet = npv == 2 ? 4093 : 4096;
        std::vector<std::string> expect = {"!U4-" + std::to_string(packet)};
        // Each "!S" names the offset at which the next chunk starts: 0, 4096, 8192 unframed and 0,
        // 4093, 8186 framed. A chunk counted short would shift the offsets after it.
        for (int at = 0; at < 10000; at += packet)
            expect.push_back("!S" + std::to_string(at));
        EXPECT_EQ(texts(peer), expect);
        expectProgressRises(calls.progress);
        EXPECT_TRUE(calls.hasMessage("10000 bytes.[OK]", 0));
        EXPECT_FALSE(calls.hasMessage("[TIMEOUT]\n", 2));
    }
}

TEST_F(CardLinkBulkPeer, UploadFrameHeaderSplitAcrossPieces)
{
    ASSERT_EQ(open(2), 0);
    // A short block is enough, because the case lies in the first three bytes of the frame: its
    // header is cut after two of them.
    peer.setUploadBlock(5, pattern(40));
    peer.setUploadPiece(2, 1); // "%d" and "%" arrive apart
    void* out = nullptr;
    int size = 0;
    ASSERT_EQ(mcc_data_upload(1, &out, &size, 5, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(static_cast<char*>(out), size_t(size)), pattern(40));
    mcc_data_free(out);
}

TEST_F(CardLinkBulkPeer, RestOfACutChunkIsNotTakenForTheNextReply)
{
    ASSERT_EQ(open(2), 0);
    // The card announces 3000 bytes but has 5000 to send, so the chunk goes on after the upload
    // has all it wants.
    peer.setUploadBlock(1, pattern(5000), 3000);
    peer.setUploadPiece(1460, 1);
    void* out = nullptr;
    int size = 0;
    ASSERT_EQ(mcc_data_upload(1, &out, &size, 1, nullptr, nullptr), 0);
    EXPECT_EQ(size, 3000);
    mcc_data_free(out);
    // The surplus bytes must be gone by now. If they were still waiting in the socket, this
    // exchange would return them instead of the peer's "[CNC]".
    char buf[32];
    EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "[CNC]");
}

TEST_F(CardLinkBulkPeer, LateAnswersToATransferNeverAnswerTheNextCommand)
{
    // Unframed, the card answers the announcement, or a packet, after the receive time-out:
    // the transfer fails, and the late bytes are dropped before the next command goes out.
    // (Framed, the repair fetches the late answer and the transfer goes on.)
    const std::string data = pattern(5000);
    for (int npv : {1}) {
        for (const char* step : {"!D", "!R"}) {
            SCOPED_TRACE(std::to_string(npv) + " " + step);
            // Opening again for each step gives a fresh link and empty records, so the wait below
            // cannot be satisfied by a request of the step before.
            ASSERT_EQ(open(npv), 0);
            CardScript late;
            late.match = step;
            late.prefix = true;
            late.reply = std::string(step) == "!D" ? "[!D]" : "[!RF]";
            // 100 ms beyond the receive time-out: the library has given up by the time the peer
            // answers.
            late.delayMs = m_timeoutMs + 100;
            peer.addScript(late);
            EXPECT_EQ(mcc_data_download(1, data.data(), int(data.size()), nullptr, nullptr), -1);
            // The delay counts from the request, so the request must be in before the sleep
            // starts. The sleep then outlasts the answer's delay by 200 ms, and the late bytes are
            // waiting when the next command is sent.
            peer.waitFor([](const std::vector<CardRequest>& r) { return !r.empty(); }, 1000); // the request is in
            std::this_thread::sleep_for(std::chrono::milliseconds(m_timeoutMs + 300));        // and its late answer
            // Zeroed so that the text comparison reads a proper string even if the exchange fails.
            char buf[32] = {0};
            EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), 0);
            EXPECT_STREQ(buf, "[CNC]");
        }
    }
}

TEST_F(CardLinkBulkPeer, UploadSizeChecks)
{
    ASSERT_EQ(open(1), 0);
    peer.setUploadBlock(1, pattern(5000), 3000); // the chunk runs past the announced total
    void* out = nullptr;
    int size = 0;
    ASSERT_EQ(mcc_data_upload(1, &out, &size, 1, nullptr, Calls::onMessage), 0);
    EXPECT_EQ(size, 3000);
    EXPECT_EQ(std::string(static_cast<char*>(out), 3000), pattern(3000));
    mcc_data_free(out);
    EXPECT_EQ(countInLog("[EXCEPTION]the size of upload data is too small,chuck the rest data!\n"), 1);

    // Sizes that must be refused: zero, a negative one, one byte above 64 MiB (67108864), and a
    // missing number. "[ERR]" is no size answer at all and is passed on as it came, while the
    // others are reported as "[ERROR]\n".
    for (const char* answer : {"[!U]0", "[!U]-5", "[!U]67108865", "[!U]", "[ERR]"}) {
        calls.clear();
        replyTo("!U1-", answer, true); // the card's answer alone decides
        // A marker value, not a real buffer: it shows that a failed upload leaves the caller's
        // pointer untouched. It must not be freed.
        out = reinterpret_cast<void*>(1);
        EXPECT_EQ(mcc_data_upload(1, &out, &size, 1, nullptr, Calls::onMessage), -1) << answer;
        EXPECT_EQ(out, reinterpret_cast<void*>(1));
        EXPECT_TRUE(calls.hasMessage(std::string(answer) == "[ERR]" ? "[ERR]" : "[ERROR]\n", 2)) << answer;
    }
    // A short chunk: the top-up gives up after 500 ms and the next chunk starts where it ended.
    calls.clear();
    peer.clearRecord();
    peer.setUploadBlock(1, pattern(5000));
    // The peer adds a NUL to the scripted text, so the chunk is 101 bytes long. The next request
    // therefore asks for 4096 + 101 = 4197, and the upload still succeeds although the time-out is
    // reported.
    replyTo("!S4096", std::string(100, 'x'));
    EXPECT_EQ(mcc_data_upload(1, &out, &size, 1, nullptr, Calls::onMessage), 0);
    EXPECT_TRUE(calls.hasMessage("[TIMEOUT]\n", 2));
    EXPECT_EQ(texts(peer).back(), "!S4197");
    EXPECT_EQ(std::string(static_cast<char*>(out) + 4096, 101), std::string(100, 'x') + std::string(1, '\0'));
    mcc_data_free(out);
}

TEST_F(CardLinkBulkPeer, Npv2UploadChunkOfOnePacketAndOneByteMore)
{
    // A chunk that comes whole at the packet size is taken; one byte more is no chunk of this
    // link and fails the upload, leaving nothing behind for the next reply.
    ASSERT_EQ(open(2), 0);
    struct Case {
        int chunk;
        int expect;
    };
    for (const Case& k : {Case{4093, 0}, Case{4094, -1}}) {
        const std::string block = pattern(size_t(k.chunk));
        // The announced total is 4093 in both cases; only the length of the chunk differs.
        peer.setUploadBlock(6, block, 4093);
        CardScript s;
        s.match = "!S0";
        s.reply = block;
        // Sent as it stands, without the added NUL, which would turn the 4093-byte chunk into 4094
        // bytes and fail the good case.
        s.raw = true;
        peer.addScript(s);
        // Starts as null because both cases end in mcc_data_free, which accepts null.
        void* out = nullptr;
        int size = 0;
        EXPECT_EQ(mcc_data_upload(1, &out, &size, 6, nullptr, nullptr), k.expect) << k.chunk;
        if (k.expect == 0) {
            ASSERT_EQ(size, 4093);
            EXPECT_EQ(std::string(static_cast<char*>(out), 4093), block);
        }
        mcc_data_free(out);
        char buf[32];
        EXPECT_EQ(mcc_get_response(1, "#1P", buf, sizeof buf), 0);
        EXPECT_STREQ(buf, "[CNC]");
    }
    EXPECT_EQ(countInLog("The received data is too long!nRecvDataLen(4094)>RecvBufLen(4093)\n"), 1);
}

TEST_F(CardLinkBulkPeer, FileDownloadAndUpload)
{
    ASSERT_EQ(open(2), 0);
    const std::string prog = "G90\nG01 X10 Y10\nM30\n";
    m_dir.write("prog.txt", prog);
    EXPECT_EQ(mcc_file_download(1, m_dir.file("prog.txt").c_str(), nullptr, Calls::onMessage), 0);
    // The file's text is sent with a closing NUL that is not in the file.
    EXPECT_EQ(peer.blocks().back(), prog + std::string(1, '\0'));
    EXPECT_EQ(mcc_file_download(1, m_dir.file("missing.txt").c_str(), nullptr, Calls::onMessage), -1);
    EXPECT_TRUE(calls.hasMessage("Open file error!", 2));

    // The reverse on the way back: the block ends in a NUL, and the saved file holds the 13 bytes
    // before it.
    peer.setUploadBlock(4, "measured data" + std::string(1, '\0'));
    const std::string target = m_dir.file("up.bin");
    EXPECT_EQ(mcc_file_upload(1, target.c_str(), 4, nullptr, Calls::onMessage), 0);
    EXPECT_EQ(m_dir.read("up.bin"), "measured data");
    EXPECT_TRUE(calls.hasMessage("File saved,13 bytes.\n", 0));

    replyTo("!U4-", "[ERR]", true); // a failed upload keeps the old file
    EXPECT_EQ(mcc_file_upload(1, target.c_str(), 4, nullptr, Calls::onMessage), -1);
    EXPECT_EQ(m_dir.read("up.bin"), "measured data");
    struct stat sb;
    // No temporary file may be left beside the target after the failure.
    EXPECT_NE(stat((target + ".tmp").c_str(), &sb), 0);
    EXPECT_EQ(mcc_file_upload(1, m_dir.file("no/such/dir/x").c_str(), 4, nullptr, Calls::onMessage), -1);
    EXPECT_TRUE(calls.hasMessage("Open file error!", 2));

    // A folder in the way: the data arrives but the file cannot take its place.
    ASSERT_EQ(mkdir(m_dir.file("busy").c_str(), 0755), 0);
    // With something inside it, the folder can neither be removed by rmdir nor replaced by
    // renaming a file onto it.
    ASSERT_EQ(mkdir(m_dir.file("busy/inside").c_str(), 0755), 0);
    // The first upload already recorded "File saved,13 bytes.\n"; without this the check below
    // would find that old message.
    calls.clear();
    EXPECT_EQ(mcc_file_upload(1, m_dir.file("busy").c_str(), 4, nullptr, Calls::onMessage), -1);
    EXPECT_FALSE(calls.hasMessage("File saved,13 bytes.\n", 0));
    EXPECT_TRUE(calls.hasMessage("Write file error!", 2));
}

namespace {
// Stores one grid value, low byte first. Grid 0 holds X and grid 1 holds Y, each as 65 rows of 65
// values. Grid 1, row 64, column 64 lands at (4225 + 4160 + 64) * 2 = 16898, the last two bytes of
// the file.
void put16(std::string& f, int grid, int row, int col, int value)
{
    const size_t i = (size_t(grid) * 65 * 65 + size_t(row) * 65 + size_t(col)) * 2;
    const auto v = uint16_t(value);
    f[i] = char(v & 0xff);
    f[i + 1] = char(v >> 8);
}
int nominal(int i) { return i == 64 ? 65535 : i * 1024; }
} // namespace

TEST_F(CardLinkBulkPeer, CorrectionTableFromGridFile)
{
    ASSERT_EQ(open(2), 0);
    // Two grids of 65 * 65 values of two bytes: 16900 bytes exactly.
    std::string grid(16900, '\0');
    for (int r = 0; r < 65; ++r)
        for (int c = 0; c < 65; ++c) {
            // X varies with the column and Y with the row. With each point at its nominal place,
            // all the offsets sent to the card must be 0.
            put16(grid, 0, r, c, nominal(c));
            put16(grid, 1, r, c, nominal(r));
        }
    m_dir.write("nominal.cor", grid);
    ASSERT_EQ(mcc_gm_load_corfile(1, m_dir.file("nominal.cor").c_str(), 2, nullptr, Calls::onMessage), 0);
    const std::string zeros = [] {
        std::string row;
        for (int c = 0; c < 65; ++c)
            row += c < 64 ? "0," : "0\n";
        std::string all;
        for (int r = 0; r < 65; ++r)
            all += row;
        return all;
    }();
    EXPECT_EQ(peer.blocks().back(), "T:D2,2,65,65,-32768,-32768,65535,65535\n[X]\n" + zeros + "[Y]\n" + zeros);

    // Offsets land in reversed row order; wrap-around arithmetic on 16 bits.
    put16(grid, 0, 0, 0, 5);             // input row 0 -> output row 64
    put16(grid, 0, 10, 64, 65535 - 300); // last column: nominal 65535
    put16(grid, 1, 64, 3, 65535 - 7);    // input row 64 -> output row 0, nominal 65535
    put16(grid, 1, 1, 2, 1024 + 32767);  // largest positive offset
    m_dir.write("offsets.cor", grid);
    ASSERT_EQ(mcc_gm_load_corfile(1, m_dir.file("offsets.cor").c_str(), 7, nullptr, nullptr), 0);
    const auto t = peer.table();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->table, 7);
    // Input row r becomes row 64 - r, and the value is the input minus its nominal. Input row 10
    // gives row 54 with 65235 - 65535 = -300; input row 1 gives row 63 with 33791 - 1024 = 32767.
    EXPECT_EQ(t->x[64][0], 5);
    EXPECT_EQ(t->x[54][64], -300);
    EXPECT_EQ(t->y[0][3], -7);
    EXPECT_EQ(t->y[63][2], 32767);
    // Unlike a downloaded program file, the table goes out without a closing NUL.
    EXPECT_NE(peer.blocks().back().back(), '\0');

    // One byte short and one byte over. The size is checked before the link is used, so no request
    // may reach the card.
    for (size_t size : {16899u, 16901u}) {
        calls.clear();
        peer.clearRecord();
        m_dir.write("bad.cor", std::string(size, '\0'));
        EXPECT_EQ(mcc_gm_load_corfile(1, m_dir.file("bad.cor").c_str(), 1, nullptr, Calls::onMessage), -1);
        EXPECT_TRUE(calls.hasMessage("Invalid correction file!", 2));
        EXPECT_EQ(peer.requestCount(), 0u);
    }
}

TEST_F(CardLinkBulkPeer, CpwmModes)
{
    ASSERT_EQ(open(2), 0);
    // A count of zero needs no arrays and sends the single command "CPWM2", with no data block.
    EXPECT_EQ(mcc_do_cpwm(1, 0, 0, nullptr, nullptr, Calls::onMessage), 0);
    EXPECT_EQ(texts(peer), std::vector<std::string>{"CPWM2"});

    peer.clearRecord();
    const double first[] = {0.1, 2.5, 100};
    const double second[] = {0.25, 3.125, 0.00005};
    EXPECT_EQ(mcc_do_cpwm(1, 1.5, 3, first, second, Calls::onMessage), 0);
    EXPECT_EQ(texts(peer).front(), "CPWM1");
    // The arrays are interleaved: each group holds first[i] and second[i], printed with four
    // decimals, so 0.00005 comes out as 0.0001. Unlike the correction table, this block ends in a
    // NUL.
    EXPECT_EQ(peer.blocks().back(), "CPWMD1.5000:3:0.1000,0.2500:2.5000,3.1250:100.0000,0.0001" + std::string(1, '\0'));

    peer.setCpwmBusy(true);
    calls.clear();
    EXPECT_EQ(mcc_do_cpwm(1, 1.5, 3, first, second, Calls::onMessage), -2);
    EXPECT_TRUE(calls.hasMessage("[BUSY]", 2));
    EXPECT_EQ(mcc_do_cpwm(1, -1, 3, first, second, nullptr), -1);
    EXPECT_EQ(mcc_do_cpwm(1, 1, 3, nullptr, second, nullptr), -1);
    // Printed with four decimals, 1e300 takes over 300 characters, so the two values together
    // overrun the text buffer. This must be caught and reported, here at level 0.
    const double huge[] = {1e300};
    // Busy is switched off again, so the failure below comes from the buffer check and not from
    // the card.
    peer.setCpwmBusy(false);
    calls.clear();
    EXPECT_EQ(mcc_do_cpwm(1, 1, 1, huge, huge, Calls::onMessage), -1);
    EXPECT_TRUE(calls.hasMessage("Data buffer is too small!", 0));
}
