// The PLC link: frames as the PLC peer records them, reply reading, the one lock, reconnects
// and time-outs.
#include "base/ovclock.h"
#include "common/testsupport.h"
#include "line/plccomm.h"
#include "line/plcpollingthread.h"
#include "plcfixture.h"

#include <QSignalSpy>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using linetest::PlcTest;
using ov::peer::PlcPeer;
using ov::peer::PlcScript;

namespace {

// Builds a peer script from the fields nearly every test needs. With prefix set, match is compared
// with the start of a frame, otherwise with the whole of it.
PlcScript script(const std::string& match, PlcScript::Action action, bool prefix = false)
{
    PlcScript s;
    s.match = match;
    s.prefix = prefix;
    s.action = action;
    return s;
}

} // namespace

TEST(PlcWordText, LowByteFirst)
{
    PlcPollingThread p;
    // The low byte is written first: 901 is 0x0385 and becomes "8503", and 101 is 0x65 and becomes
    // "6500". The value 0x1100 shows the swap with its zero byte in front.
    const std::pair<int, const char*> cases[] = {
        {101, "6500"}, {1, "0100"}, {0, "0000"}, {901, "8503"}, {0x1100, "0011"}};
    for (const auto& c : cases)
        EXPECT_EQ(p.statusTransToPLCSignal(c.first), QString::fromLatin1(c.second)) << c.first;
}

TEST(PlcPollingObject, MapsListsAndTheCaptureAbortFlag)
{
    PlcPollingThread p; // stack instances serve one slot call
    EXPECT_EQ(p.DTlist(), (QStringList{"300", "303", "320", "323", "340", "342", "350", "390"}));
    EXPECT_EQ(p.DTValues(), QStringList(QVector<QString>(8, "0").toList()));
    const QMap<QString, QString> w = p.writeMap();
    // The map covers DT400 to DT490 with both ends included, which makes 91 words, and each
    // checked one starts as "0000".
    EXPECT_EQ(w.size(), 91);
    EXPECT_EQ(w.value("400"), "0000");
    EXPECT_EQ(w.value("490"), "0000");
    QSignalSpy spy(&p, &PlcPollingThread::recogStopChanged);
    p.setRecogStop(true);
    // Setting the value it already has must not signal again, hence a count of one.
    p.setRecogStop(true);
    EXPECT_TRUE(p.recogStop());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(PlcPollingThread::ins(), PlcPollingThread::ins());
}

TEST_F(PlcTest, FramesAsThePlcRecordsThem)
{
    PlcPollingThread p;
    // A single write names the register twice, as start and end, in five digits each, followed by
    // the word with its low byte first. 101 therefore travels as "6500".
    EXPECT_TRUE(p.writePLCDT("400", p.statusTransToPLCSignal(101)));
    QString reply;
    m_peer->setWord(303, 0x0005);
    EXPECT_TRUE(PlcComm::ins()->GetResponse("%01#RDD0030300303**\r", reply));
    // The six characters skipped are the reply's head, "%01$RD". The word 0x0005 follows as
    // "0500".
    EXPECT_EQ(reply.mid(6, 4), "0500");
    // The block form puts the words one after the other in register order, so the three entries
    // become "650000000100" behind the range 400 to 402.
    QMap<QString, QString> three{{"400", "6500"}, {"401", "0000"}, {"402", "0100"}};
    EXPECT_EQ(p.writePLCLongDT("400", "402", three), 0);
    EXPECT_EQ(requests(),
              (std::vector<std::string>{"%01#WDD00400004006500**\r", "%01#RDD0030300303**\r",
                                        "<01#WDD0040000402650000000100**\r"}));
    EXPECT_EQ(m_peer->word(400), 101);
    EXPECT_EQ(m_peer->word(402), 1);

    // The text form sends the words as given and logs frame and reply.
    EXPECT_EQ(p.writePLCLongDT("470", "471", "41420000"), 0);
    EXPECT_EQ(requests().back(), "<01#WDD004700047141420000**\r");
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("发送在数据内容:")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("返回结果：")));
    // The write map form: DT400-DT490 as the object holds them.
    p.setWriteWord("401", "C900");
    EXPECT_EQ(p.writePLCLongDT("400", "401"), 0);
    EXPECT_EQ(requests().back(),
              "<01#WDD0040000401"
              "0000C900**\r");
}

TEST_F(PlcTest, BlockReadStoresTheWatchedRegistersOnlyEvenFromASplitReply)
{
    // Each register holds its own number, so a word taken from the wrong offset cannot match.
    // DT300 is 0x012C and is read as "2C01".
    for (int dt = 300; dt <= 390; ++dt)
        m_peer->setWord(dt, uint16_t(dt));
    PlcScript split = script("<01#RDD0030000390**\r", PlcScript::Action::Split);
    // The reply arrives in five pieces with pauses between them, so the reader has to collect
    // until the end of the frame and not stop at the first piece.
    split.segments = 5;
    split.gapMs = 20;
    m_peer->addScript(split);
    PlcPollingThread p;
    QMap<QString, QString> map;
    EXPECT_EQ(p.readPLCDT("300", "390", map), 0);
    EXPECT_EQ(requests(), std::vector<std::string>{"<01#RDD0030000390**\r"});
    // The read covers 91 registers, but the map may gain only the eight on the watch list.
    // Comparing whole maps also catches an extra entry.
    QMap<QString, QString> want;
    for (const QString& dt : p.DTlist())
        want.insert(dt, QString::fromStdString(PlcPeer::wordText(uint16_t(dt.toInt()))));
    EXPECT_EQ(map, want);
}

TEST_F(PlcTest, RefusedAndShortRepliesChangeNothingAndWritesReportIt)
{
    PlcPollingThread p;
    // The map and the PLC differ on purpose, "0101" against 0x0201, which would be read as "0102".
    // A value stored from a failed read would show.
    QMap<QString, QString> map{{"300", "0101"}};
    m_peer->setWord(300, 0x0201);
    m_peer->addScript(script("<01#RDD", PlcScript::Action::Error, true));
    EXPECT_EQ(p.readPLCDT("300", "390", map), -1);
    EXPECT_EQ(map.value("300"), "0101");

    // The one word in this reply would fit DT300, yet nothing is stored, because a reply is taken
    // whole or not at all.
    PlcScript shortReply = script("<01#RDD", PlcScript::Action::Reply, true);
    shortReply.reply = "<01$RD0102**\r"; // one word for 91 registers
    m_peer->addScript(shortReply);
    EXPECT_EQ(p.readPLCDT("300", "390", map), -1);
    EXPECT_EQ(map, (QMap<QString, QString>{{"300", "0101"}}));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("too short")));

    PlcScript refused = script("%01#WDD", PlcScript::Action::Error, true);
    refused.code = "61";
    m_peer->addScript(refused);
    EXPECT_FALSE(p.writePLCDT("400", "0000"));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("PLC 返回错误响应, 错误代码 61")));
    // The same refusal is used again for the block write, which begins with a different header.
    refused.match = "<01#WDD";
    m_peer->addScript(refused);
    EXPECT_EQ(p.writePLCLongDT("400", "401"), -1);
    // Two reads and two writes make four frames. A failed exchange is reported to the caller and
    // not repeated.
    EXPECT_EQ(requests().size(), 4u); // nothing retried
}

TEST_F(PlcTest, ABlockReadTakesOnlyAReplyWithEveryWord)
{
    // The reply gets a correct block check, so the number of words is the only thing left to
    // refuse it for.
    const auto replyOf = [](int words) {
        std::string body = "<01$RD";
        for (int i = 0; i < words; ++i)
            body += PlcPeer::wordText(uint16_t(0x0100 + i));
        return body + PlcPeer::blockCheck(body) + "\r";
    };
    // DT300-DT303: four words, the first and the last watched.
    const struct {
        int words;
        bool taken;
    } cases[] = {{4, true}, {3, false}, {0, false}};
    PlcPollingThread p;
    for (const auto& c : cases) {
        PlcScript s = script("<01#RDD0030000303**\r", PlcScript::Action::Reply);
        s.reply = replyOf(c.words);
        m_peer->addScript(s);
        // The map starts with a value the replies never contain, which tells an untouched entry
        // from a stored one. The fourth word is 0x0103, so a full reply leaves "0301".
        QMap<QString, QString> map{{"303", "FFFF"}};
        EXPECT_EQ(p.readPLCDT("300", "303", map), c.taken ? 0 : -1) << c.words;
        EXPECT_EQ(map.value("303"), c.taken ? "0301" : "FFFF") << c.words;
    }
}

TEST_F(PlcTest, ARepliesBlockCheckMustMatchUnlessItIsSkipped)
{
    // DT300 holds 101 ("6500"); on the way one data digit turns it into "1500".
    m_peer->setWord(300, 101);
    PlcPollingThread p;
    QMap<QString, QString> map{{"300", "0000"}};
    // The script is used up by one exchange, so the same read succeeds right after it without a
    // new set-up.
    PlcScript corrupt = script("<01#RDD", PlcScript::Action::Corrupt, true);
    m_peer->addScript(corrupt);
    EXPECT_EQ(p.readPLCDT("300", "390", map), -1);
    EXPECT_EQ(map, (QMap<QString, QString>{{"300", "0000"}}));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("PLC 回复校验码(BCC)错误")));
    EXPECT_EQ(p.readPLCDT("300", "390", map), 0);
    EXPECT_EQ(map.value("300"), "6500");

    // The check as the PLC may write it: skipped, in either case, or wrong.
    const std::string body = "<01$RD6500000000000000";
    // The body holds four words, as many as DT300 to DT303 need, so only the check decides. Two
    // asterisks stand for a skipped check, and the hex digits count in small letters too.
    const struct {
        std::string check;
        bool taken;
    } cases[] = {{"**", true},
                 {PlcPeer::blockCheck(body), true},
                 {QString::fromStdString(PlcPeer::blockCheck(body)).toLower().toStdString(), true},
                 {"00", false}};
    for (const auto& c : cases) {
        PlcScript s = script("<01#RDD0030000303**\r", PlcScript::Action::Reply);
        s.reply = body + c.check + "\r";
        m_peer->addScript(s);
        QMap<QString, QString> m{{"300", "FFFF"}};
        EXPECT_EQ(p.readPLCDT("300", "303", m), c.taken ? 0 : -1) << c.check;
        EXPECT_EQ(m.value("300"), c.taken ? "6500" : "FFFF") << c.check;
    }

    // A write whose reply came changed failed.
    corrupt = script("%01#WDD", PlcScript::Action::Corrupt, true);
    corrupt.at = 1; // the station number
    m_peer->addScript(corrupt);
    EXPECT_FALSE(p.writePLCDT("400", "0100"));
    corrupt.match = "<01#WDD";
    // Both block writes below start with the same prefix, so the script has to serve twice.
    corrupt.times = 2;
    m_peer->addScript(corrupt);
    EXPECT_EQ(p.writePLCLongDT("400", "401"), -1);
    EXPECT_EQ(p.writePLCLongDT("470", "471", "41420000"), -1);
}

TEST_F(PlcTest, AWriteAnsweredByAnotherCommandsReplyFails)
{
    // The reply is well formed, with the right header and a correct block check. Only its RD where
    // a write expects WD tells that it answers another command.
    const auto readReply = [](char header) {
        const std::string body = std::string(1, header) + "01$RD0000";
        return body + PlcPeer::blockCheck(body) + "\r";
    };
    PlcPollingThread p;
    const struct {
        const char* match;
        char header;
        std::function<bool()> write;
    } cases[] = {
        {"%01#WDD", '%', [&] { return p.writePLCDT("400", "0100"); }},
        {"<01#WDD", '<', [&] { return p.writePLCLongDT("400", "401") == 0; }},
        {"<01#WDD", '<', [&] { return p.writePLCLongDT("470", "471", "41420000") == 0; }},
    };
    for (const auto& c : cases) {
        PlcScript s = script(c.match, PlcScript::Action::Reply, true);
        s.reply = readReply(c.header);
        m_peer->addScript(s);
        // Each write is made twice: the first gets the foreign reply and fails, the second shows
        // that the link is still usable afterwards.
        EXPECT_FALSE(c.write()) << c.match;
        EXPECT_TRUE(c.write()) << c.match; // the PLC's own reply
    }
}

TEST_F(PlcTest, OneLockForAllThreadsAndLateBytesAreDropped)
{
    PlcScript late = script("%01#WDD00400", PlcScript::Action::Duplicate, true);
    late.gapMs = 50;
    m_peer->addScript(late);
    PlcPollingThread p;
    EXPECT_TRUE(p.writePLCDT("400", "0100"));
    // The late copy lies in the link's buffer before the next request.
    ASSERT_TRUE(ov::test::waitUntil([&] {
        // The reply is logged by the peer, so the test waits for that entry instead of sleeping
        // for a fixed time.
        const auto log = m_peer->log();
        return !log.empty() && !log.back().reply.empty();
    }));
    QString reply;
    // Were the old bytes kept, this read would take the copy of the write reply as its own and
    // stay one reply behind from then on.
    EXPECT_TRUE(PlcComm::ins()->GetResponse("%01#RDD0030300303**\r", reply));
    EXPECT_EQ(reply.left(6), "%01$RD"); // not the late copy of the write reply

    // A slower reply keeps each exchange open longer, so requests that were not held apart by the
    // lock would overlap at the peer.
    m_peer->setReplyDelay(2);
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, as the loop changes it while the threads run.
        // Each thread has its own polling object and register, but they share the one link.
        threads.emplace_back([t, &good] {
            PlcPollingThread local;
            for (int i = 0; i < 10; ++i)
                good += local.writePLCDT(QString::number(410 + t), local.statusTransToPLCSignal(i)) ? 1 : 0;
        });
    }
    for (auto& th : threads)
        th.join();
    // Four threads with ten writes each must all succeed, and the last value of the fourth thread,
    // 9, must stand in DT413.
    EXPECT_EQ(good, 40);
    EXPECT_EQ(m_peer->overlaps(), 0);
    EXPECT_EQ(m_peer->word(413), 9);
}

TEST_F(PlcTest, ClosedLinksAreMadeAnewAndFailuresReported)
{
    m_peer->addScript(script("%01#WDD", PlcScript::Action::CloseAfter, true));
    PlcPollingThread p;
    // The link closes during this exchange, so the write counts as failed and is not sent again.
    // The next call is the one that reconnects, which gives two connections in all.
    EXPECT_FALSE(p.writePLCDT("400", "0100"));
    EXPECT_TRUE(m_log->has(QtDebugMsg, QStringLiteral("[ERR][PlcComm::GetResponse]connection lost!")));
    EXPECT_TRUE(p.writePLCDT("400", "0200")); // reconnects
    EXPECT_TRUE(m_log->has(QtDebugMsg, QStringLiteral("plc connection is closed!")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("PLC 连接异常!")));
    EXPECT_EQ(m_peer->connectionCount(), 2);

    m_peer->stop();
    char buffer[16] = {0};
    // With the PLC gone, the reconnect fails too. The call returns false and the buffer still
    // reads as an empty string.
    EXPECT_FALSE(PlcComm::ins()->SendCommand("%01#RDD0030300303**\r", buffer, sizeof buffer));
    EXPECT_EQ(std::strlen(buffer), 0u);
    EXPECT_TRUE(m_log->has(QtDebugMsg, QStringLiteral("open plc connection failed!")));
    EXPECT_TRUE(m_log->has(QtDebugMsg, QStringLiteral("[ERR][PlcComm::GetResponse]reconnect failed!")));
}

TEST_F(PlcTest, ASilentPlcFailsTheExchangeAfterItsTimeOut)
{
    // At a factor of 1000 the 30000 ms reply limit passes in about 30 ms of real time.
    ov::Clock::ins().setScaled(1000);
    m_peer->addScript(script("%01#RDD", PlcScript::Action::Silence, true));
    QString reply;
    const qint64 start = ov::steadyMs();
    EXPECT_FALSE(PlcComm::ins()->GetResponse("%01#RDD0030300303**\r", reply));
    EXPECT_GE(ov::steadyMs() - start, PlcComm::kReplyMs);
    ov::Clock::ins().setReal();
    // The link that timed out is not used again, since its answer could still arrive and be taken
    // for the next one. The second connection at the peer proves it.
    EXPECT_TRUE(PlcComm::ins()->GetResponse("%01#RDD0030300303**\r", reply)); // a fresh link
    EXPECT_EQ(m_peer->connectionCount(), 2);
}

TEST_F(PlcTest, AFailedExchangeLogsItsReason)
{
    // A reply that never ends: what came is logged, not "no reply".
    ov::Clock::ins().setScaled(1000);
    PlcScript open = script("%01#RDD", PlcScript::Action::Reply, true);
    // The carriage return that ends a frame is left out, so the reader waits until the limit
    // although it has received text.
    open.reply = "%01$RD0500**";
    m_peer->addScript(open);
    QString reply;
    EXPECT_FALSE(PlcComm::ins()->GetResponse("%01#RDD0030300303**\r", reply));
    EXPECT_TRUE(
        m_log->has(QtWarningMsg, QStringLiteral("PLC 回复缺少结束符(CR): %01$RD0500** (命令: %01#RDD0030300303**)")));
    // The two failures need different messages: here the PLC did speak, so "no reply" would send
    // the search the wrong way.
    EXPECT_FALSE(m_log->has(QtDebugMsg, QStringLiteral("no reply!")));
    // Silence is.
    m_peer->addScript(script("%01#RDD", PlcScript::Action::Silence, true));
    EXPECT_FALSE(PlcComm::ins()->GetResponse("%01#RDD0030300303**\r", reply));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("PLC 无回复 (30000 ms): %01#RDD0030300303**")));
    ov::Clock::ins().setReal();

    // An unreachable PLC says why, beside "PLC 连接异常!".
    const int port = m_peer->port();
    m_peer->stop();
    EXPECT_FALSE(PlcComm::ins()->GetResponse("%01#RDD0030300303**\r", reply));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("PLC 连接失败 (127.0.0.1:%1): ").arg(port)));
}

TEST_F(PlcTest, SendCommandCopiesTheReplyCutToTheBuffer)
{
    // Eight bytes hold seven characters and the closing zero, so "%01$RD0000" and what follows is
    // cut to "%01$RD0" and the call still succeeds.
    char buffer[8];
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_TRUE(PlcComm::ins()->SendCommand("%01#RDD0030300303**\r", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "%01$RD0");
}

TEST(PlcEndpoint, OnlyAddressesAndPortsAreTaken)
{
    // The endpoint in use is remembered to show that a rejected call leaves both parts alone, even
    // when only the host or only the port was unacceptable.
    const QString host = PlcComm::host();
    const quint16 port = PlcComm::port();
    EXPECT_FALSE(PlcComm::setEndpoint(QStringLiteral("plc; rm -rf"), 9094));
    EXPECT_FALSE(PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), 0));
    EXPECT_EQ(PlcComm::host(), host);
    EXPECT_EQ(PlcComm::port(), port);
}
