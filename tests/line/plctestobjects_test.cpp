// The PLC test connection, its state listener, the register reader, the write-signal thread
// and the server stub, against the PLC peer.
#include "base/ovclock.h"
#include "line/plccomm.h"
#include "line/plcpollingthread.h"
#include "line/plctcpsocket.h"
#include "plcfixture.h"

#include <QSignalSpy>
#include <QTcpSocket>

#include <algorithm>

using linetest::PlcTest;
using ov::peer::PlcPeer;
using Lines = std::vector<std::string>;

namespace {

// Runs the shared PLC client, its listener and its helper threads against a peer on loopback, and
// compares the frames that arrive there character by character. SetUp points the client at the
// peer; a test then calls it, waits with sentAtLeast for the frames, and waits with replied before
// onReadyRead parses the answer. The client outlives each test, so its port and register values
// are set again around every one. The wd helper forms the expected one-register write, with the
// register as both first and last: wd("400", "0201") gives %01#WDD00400004000201**\r.
std::string wd(const std::string& dt, const std::string& word) { return "%01#WDD00" + dt + "00" + dt + word + "**\r"; }

class PlcSocketTest : public PlcTest {
protected:
    void SetUp() override
    {
        PlcTest::SetUp();
        // With a driven clock elapsed time is exact, so a test can demand precisely 600 ms further
        // down.
        ov::Clock::ins().setDriven(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        s()->setPLCip(QStringLiteral("127.0.0.1"));
        s()->setPLCport(ushort(m_peer->port()));
        // One value per watched register, in polling order: index 0 is DT300, index 4 is DT340.
        s()->setDTValues(QStringList{"0", "0", "0", "0", "0", "0", "0", "0"});
    }
    void TearDown() override
    {
        // Drops unsent bytes too; a socket still connected would refuse the next test's
        // connectToHost.
        s()->testSocket()->abort();
        s()->setPLCport(9094);
        PlcTest::TearDown();
    }
    static PLCTcpSocket* s() { return PLCTcpSocket::ins(); }
    void connectTest()
    {
        s()->testSocket()->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_peer->port()));
        ASSERT_TRUE(s()->testSocket()->waitForConnected(3000));
    }
    // Lets the test socket send (it writes from the event loop) until the peer has n requests.
    bool sentAtLeast(size_t n)
    {
        return ov::test::waitUntil([&] { return m_peer->requests().size() >= n; }, 3000);
    }
    // Buffered bytes are checked first: waitForReadyRead waits for new data and would time out on
    // an answer already here.
    bool replied() { return s()->testSocket()->bytesAvailable() > 0 || s()->testSocket()->waitForReadyRead(3000); }
};

} // namespace

TEST_F(PlcSocketTest, TestSocketWritesReadsAndAnswersRequests)
{
    connectTest();
    s()->writePLCDT("400", "201");
    s()->writePLCDT("401", "C900");
    ASSERT_TRUE(sentAtLeast(2));
    EXPECT_EQ(requests(), (Lines{wd("400", "0201"), wd("401", "C900")}));
    // Takes the two write replies off the socket, so that the first replied() below sees the
    // register's answer.
    s()->testSocket()->waitForReadyRead(1000);
    s()->testSocket()->readAll();

    // Requests in DT300 are acknowledged with their code ending in 2.
    const std::pair<uint16_t, std::string> acks[] = {
        {0x0101, "0102"}, {0x0105, "0502"}, {0x0103, "0302"}, {0x0107, "0702"}};
    // Words travel low byte first: 0x0105 arrives as "0501" and is acknowledged as "0502".
    for (const auto& a : acks) {
        m_peer->clearLog();
        m_peer->setWord(300, a.first);
        s()->readPLCDT("300");
        ASSERT_TRUE(replied());
        s()->onReadyRead();
        // The log was cleared for this pass, so request 0 is the read and request 1 the
        // acknowledgement.
        ASSERT_TRUE(sentAtLeast(2));
        EXPECT_EQ(requests()[1], wd("300", a.second));
        EXPECT_EQ(s()->DTValues().value(0), QString::fromStdString(PlcPeer::wordText(a.first)));
        s()->testSocket()->waitForReadyRead(1000);
        s()->testSocket()->readAll();
    }
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台1 移动至下料点")));
    m_peer->setWord(340, 0x0009);
    s()->readPLCDT("340");
    ASSERT_TRUE(replied());
    s()->onReadyRead();
    EXPECT_EQ(s()->DTValues().value(4), "0900");
    EXPECT_EQ(s()->curDT(), "DT340");
}

TEST_F(PlcSocketTest, TimeoutsWalkTheWatchedRegisters)
{
    connectTest();
    // Nine calls for eight registers show the wrap from any starting point.
    for (int i = 0; i < 9; ++i)
        s()->onTimeout();
    ASSERT_TRUE(sentAtLeast(9));
    // Each call asks for the next watched register, wrapping after DT390 (wherever an earlier
    // use of the object left off).
    const Lines got = requests();
    const Lines order{"300", "303", "320", "323", "340", "342", "350", "390"};
    const auto frame = [](const std::string& dt) { return "%01#RDD00" + dt + "00" + dt + "**\r"; };
    size_t first = 0;
    // Finds where the cycle stood. With first = 6 the expected run is 350, 390, 300 and so on,
    // since (6 + 2) % 8 is 0.
    while (first < order.size() && frame(order[first]) != got[0])
        ++first;
    ASSERT_LT(first, order.size());
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(got[i], frame(order[(first + i) % order.size()])) << i;
    // DT300 and DT320 both hold "0201" here, and platform 1 wins; with DT320 alone the answer is
    // 2.
    s()->setDTValues(QStringList{"0201", "0", "0201", "0", "0", "0", "0", "0"});
    EXPECT_EQ(s()->waitStartCut(), 1);
    s()->setDTValues(QStringList{"0", "0", "0201", "0", "0", "0", "0", "0"});
    EXPECT_EQ(s()->waitStartCut(), 2);
    s()->setDTValues(QStringList{"0", "0", "0", "0", "0", "0", "0", "0"});
    EXPECT_EQ(s()->waitStartCut(), 0);
}

TEST_F(PlcSocketTest, PlatformWritesNeedALinkMadeAnew)
{
    const qint64 start = ov::steadyMs();
    EXPECT_TRUE(s()->clearPlatform(1));
    EXPECT_EQ(ov::steadyMs() - start, 600);
    EXPECT_TRUE(s()->sendCutting(2));
    ASSERT_TRUE(sentAtLeast(3));
    Lines got = requests(); // two connections: their frames may interleave
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Lines{wd("401", "8802"), wd("406", "1020"), wd("420", "0201")}));

    m_peer->stop();
    m_peer->clearLog();
    EXPECT_FALSE(s()->clearPlatform(1));
    EXPECT_FALSE(s()->sendCutting(1));
    EXPECT_TRUE(m_log->has(QtDebugMsg, QStringLiteral("connect false")));
}

TEST_F(PlcSocketTest, SendInfoGoesThroughTheLink)
{
    QSignalSpy info(s(), &PLCTcpSocket::notifyInfo);
    m_peer->setWord(300, 0x0201);
    s()->sendInfo("RDD0030000300");
    // Compared without a wait: sendInfo returns after the exchange, having put "%01#" before the
    // text and "**\r" after it.
    EXPECT_EQ(requests(), Lines{"%01#RDD0030000300**\r"});
    EXPECT_TRUE(s()->serverRece().startsWith("%01$RD0102"));
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), QStringLiteral("服务器响应 =>: ") + s()->serverRece());
    m_peer->stop();
    s()->sendInfo("RDD0030000300");
    // A failed exchange empties the stored answer, so the earlier one cannot pass for a new one.
    EXPECT_EQ(s()->serverRece(), "");
    s()->plcConnect();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("DT300:")));
    EXPECT_TRUE(m_log->has(QtDebugMsg, QStringLiteral("KCutter  isRunning:")));
    EXPECT_TRUE(s()->isAddress("10.0.0.2"));
    EXPECT_FALSE(s()->isAddress("10.0.0"));
}

TEST_F(PlcSocketTest, TheOtherPlcObjects)
{
    // The state listener uses the test socket on the process's PLC endpoint.
    PLCDTstate state;
    m_peer->setWord(300, 0x0105);
    // connectTest was not called, so the listener has to bring up the shared socket itself.
    state.readPLCDT("300");
    ASSERT_TRUE(replied());
    state.onReadyRead();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("当前返回2:")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台1 移动至放NG料")));
    EXPECT_EQ(s()->DTValues().value(0), "0501");
    state.writePLCDT("401", "201");
    ASSERT_TRUE(sentAtLeast(2));
    // Request 1 is this write, so the listener, unlike PLCTcpSocket, sent no acknowledgement for
    // 0x0105.
    EXPECT_EQ(requests()[1], wd("401", "0201"));
    state.start();
    EXPECT_TRUE(state.wait(3000));

    m_peer->clearLog();
    PLCReadSignal::init();
    ASSERT_TRUE(sentAtLeast(1));
    EXPECT_EQ(requests()[0], "%01#RDD0030000300**\r");

    m_peer->clearLog();
    PLCWriteSignal::ins()->setDTNum("441");
    PLCWriteSignal::ins()->setValue("0200");
    PLCWriteSignal::ins()->writePLCDT();
    // The write runs on the object's thread; lastResult is read after the wait has seen it end.
    EXPECT_TRUE(PLCWriteSignal::ins()->wait(5000));
    EXPECT_TRUE(PLCWriteSignal::ins()->lastResult());
    EXPECT_EQ(requests(), Lines{wd("441", "0200")});

    MyTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The system's listen queue completes this connect; the server takes the connection later,
    // when waitUntil runs the event loop, and closes it.
    ASSERT_TRUE(client.waitForConnected(3000));
    EXPECT_TRUE(ov::test::waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(PlcSocketTest, StartingTheRequestLoopConnectsThePollingObjectsOwnSocket)
{
    PlcPollingThread polling;
    s()->setPolling(&polling);
    s()->initPlcCommunication();
    EXPECT_TRUE(polling.isRunning());
    EXPECT_TRUE(
        ov::test::waitUntil([&] { return polling.pollSocket()->state() == QAbstractSocket::ConnectedState; }, 3000));
    EXPECT_EQ(polling.pollSocket()->peerPort(), PlcComm::port());
    // Asked again while it runs, the loop keeps its connection.
    QSignalSpy reconnects(polling.pollSocket(), &QTcpSocket::stateChanged);
    s()->initPlcCommunication();
    EXPECT_EQ(reconnects.count(), 0);
    polling.requestInterruption();
    EXPECT_TRUE(polling.wait(5000));
    // The polling object is a local, so its thread is ended and the shared client's pointer to it
    // cleared before it goes out of scope.
    s()->setPolling(nullptr);
}
