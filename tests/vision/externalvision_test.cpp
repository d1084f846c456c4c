// The external vision peer, the client KPembaVision against it, and the vision proxy's switch.
#include "base/ovclock.h"
#include "settings/kdeviceconfig.h"
#include "tests/peers/visionpeer.h"
#include "tests/vision/visionfixture.h"
#include "vision/kpembavision.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <QSignalSpy>

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using ov::peer::VisionPeer;
using ov::peer::VisionScript;

namespace {

// A raw client of the peer: one request, then what arrives within `ms`.
std::string rawExchange(int port, const std::string& request, int ms = 300)
{
    // Speaks to the peer over a plain socket, without the client under test, so a peer test does
    // not lean on KPembaVision.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    // A refused connection yields a text that matches none of the expected replies, so the
    // comparison fails and shows the reason.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return "<no connection>";
    }
    ::send(fd, request.data(), request.size(), 0);
    // The whole wait goes into the microsecond field, which must stay below 1000000, so `ms` has
    // to be under 1000; the default 300 gives 300000. The limit holds for each recv, not for the
    // exchange as a whole.
    timeval tv{0, ms * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // A reply may come in several pieces, so they are joined until the text ends in a newline. A
    // timeout, a closed connection or an error ends the loop too, and the caller gets what had
    // arrived by then, possibly nothing.
    std::string out;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
        if (out.back() == '\n')
            break;
    }
    ::close(fd);
    return out;
}

// Points the client singleton at a peer of the test's own and switches the proxy to type 1. The
// client, the proxy, the device settings and the clock outlive a test, so TearDown puts them back.
class External : public ::testing::Test {
protected:
    void SetUp() override
    {
        ov::Clock::ins().setReal();
        // The singleton may still hold a connection to an earlier test's peer; it is dropped
        // before the endpoint changes, so the next request connects to the new port.
        KPembaVision::ins()->disconnectServer();
        KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_peer.port()));
        KVisionProxy::ins()->writeVisionType(1);
    }
    void TearDown() override
    {
        KPembaVision::ins()->disconnectServer();
        KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), 3000);
        KVisionProxy::ins()->writeVisionType(0);
        // Undoes the cut range that the parsing test sets, which would otherwise bound the replies
        // in later tests.
        KDeviceConfig::ins()->restoreDefaults();
        ov::Clock::ins().setReal();
    }
    // The fixture is built anew for each test, so scripts and recorded requests start empty. The
    // peer is destroyed after TearDown and is thus still there when the client disconnects.
    VisionPeer m_peer;
};

} // namespace

TEST(VisionPeerProtocol, AnswersScriptedCommandsAndRefusesUnknownOnes)
{
    VisionPeer peer;
    peer.reply("GR", "[OK]X1Y2A3");
    // The last argument makes the script match by prefix: "P1_T" answers "P1_T7" below.
    peer.reply("P1_T", "[OK]T", true);
    VisionScript split;
    split.match = "SR";
    // The reply comes in parts 30 ms apart at most a few times, well inside the 300 ms that
    // rawExchange waits, and must still read as one line.
    split.action = VisionScript::Action::Split;
    split.reply = "[OK]started";
    split.delayMs = 30;
    peer.script(split);
    EXPECT_EQ(rawExchange(peer.port(), "GR"), "[OK]X1Y2A3\n");
    EXPECT_EQ(rawExchange(peer.port(), "P1_T7"), "[OK]T\n");
    EXPECT_EQ(rawExchange(peer.port(), "SR"), "[OK]started\n");
    EXPECT_EQ(rawExchange(peer.port(), "what"), "[NG]\n");
    // The record keeps the requests in order of arrival, the refused one included.
    EXPECT_EQ(peer.requests(), (std::vector<std::string>{"GR", "P1_T7", "SR", "what"}));
}

TEST_F(External, RepliesAreParsedAsTheProtocolSays)
{
    struct Case {
        const char* reply;
        bool ok;
        double x, y, a;
        const char* log; // a line that must be logged, or ""
    };
    // The outputs start at 9, so a 9 in the table means "not written". Fields are read in the
    // order X, Y, A and reading stops at the first bad one: "[OK]X1Y2Ainf" leaves 1 and 2 in x and
    // y, and 9 in a.
    const Case cases[] = {
        {"[OK]X1.25Y-0.5A0.1", true, 1.25, -0.5, 0.1, ""},
        {"[OK]X 2e1Y+.5A-3", true, 20, 0.5, -3, ""},
        {"[OK]X1.25", false, 1.25, 9, 9, "pResp Y failed:[[OK]X1.25\n]"},
        {"[OK]XY1A2", false, 9, 9, 9, "pResp X failed:["},
        {"[OK]XnanY1A2", false, 9, 9, 9, "pResp X failed:["},
        {"[OK]X1Y2Ainf", false, 1, 2, 9, "pResp A failed:["},
        {"[NG]", false, 9, 9, 9, "pembaVision recog failed!"},
        // The stage's work range is 1500 x 3000: no offset can be larger, no angle beyond a turn.
        {"[OK]X-1500Y3000A-360", true, -1500, 3000, -360, ""},
        {"[OK]X1500.5Y0A0", false, 9, 9, 9, "pResp X failed:["},
        {"[OK]X1Y-3001A0", false, 1, 9, 9, "pResp Y failed:["},
        {"[OK]X1Y2A1e300", false, 1, 2, 9, "pResp A failed:["},
    };
    // The limits come from the extents: 1000 - (-500) = 1500 for X and 3000 - 0 = 3000 for Y. They
    // apply to the size of the offset in either direction, so X-1500 passes although the range
    // itself starts at -500.
    KDeviceConfig* d = KDeviceConfig::ins();
    d->setCutRangeLeft(-500);
    d->setCutRangeRight(1000);
    d->setCutRangeBottom(0);
    d->setCutRangeTop(3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        m_peer.reply("GR", c.reply);
        double x = 9, y = 9, a = 9;
        // A fresh log per case, so the count below sees this case's lines alone.
        MessageLog messages;
        EXPECT_EQ(KPembaVision::ins()->parseResult(x, y, a), c.ok);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
        EXPECT_DOUBLE_EQ(a, c.a);
        if (*c.log) {
            EXPECT_EQ(messages.containing(QString::fromUtf8(c.log)).size(), 1)
                << messages.all().join('|').toStdString();
        }
    }
    // "GR" went out as exactly two bytes each time.
    for (const std::string& r : m_peer.requests())
        EXPECT_EQ(r, "GR");

    // Lists and the locator query are held to the same range.
    m_peer.reply("getLocatorRes", "[OK]X:1.5;Y:2.5e9;A:0.5");
    // X:1.5 is valid by itself, yet x stays 9 because Y is out of range: unlike parseResult, this
    // query does not hand back the part that was read before the failure.
    double x = 9, y = 9, a = 9;
    EXPECT_FALSE(KPembaVision::ins()->getLocatorRes(x, y, a));
    EXPECT_EQ(x, 9);
    m_peer.reply("getResList", "[OK]X1Y2A3;X4Y5000A6;X7Y8A9");
    QList<double> xs, ys, as;
    KPembaVision::ins()->parseResultList(xs, ys, as);
    // Y5000 in the second entry exceeds 3000 and ends the list, so the valid third entry is not
    // taken either.
    EXPECT_EQ(xs, QList<double>({1}));
    // A range not set (no extent) bounds nothing.
    d->setCutRangeRight(-500);
    // The width is now -500 - (-500) = 0, so X2000, refused under the 1500 limit, is accepted.
    m_peer.reply("GR", "[OK]X2000Y1A0");
    EXPECT_TRUE(KPembaVision::ins()->parseResult(x, y, a));
    EXPECT_EQ(x, 2000);
}

TEST_F(External, SendCommandHandsBackTheReplyAndCutsItAt255Bytes)
{
    KVisionProxy* proxy = KVisionProxy::ins();
    m_peer.reply("P1_T1", "[NG]");
    QString reply;
    EXPECT_FALSE(proxy->sendCommand(QStringLiteral("P1_T1"), reply));
    // A refusal returns false but still hands over the reply, with its closing newline.
    EXPECT_EQ(reply, QStringLiteral("[NG]\n"));
    m_peer.reply("P1_T2", "[OK]" + std::string(400, '%'));
    EXPECT_TRUE(proxy->sendCommand(QStringLiteral("P1_T2"), reply));
    // "[OK]" takes 4 of the 255 bytes and leaves 251 for the percent signs; the rest of the 400
    // and the newline are cut off.
    EXPECT_EQ(reply, QStringLiteral("[OK]") + QString(251, QLatin1Char('%')));
    // Bytes waiting before a request are dropped.
    m_peer.reply("P1_T3", "[OK]mine");
    m_peer.push("[OK]stale\n");
    // Gives the pushed line time to reach the client's socket, so that it is really waiting when
    // the request goes out.
    QThread::msleep(50);
    EXPECT_TRUE(proxy->sendCommand(QStringLiteral("P1_T3"), reply));
    EXPECT_EQ(reply, QStringLiteral("[OK]mine\n"));
}

TEST_F(External, SilenceLostConnectionsAndFailedConnectsFailTheRequest)
{
    // At a factor of 20 the client's 3 s limit passes in 150 ms of real time, while steadyMs still
    // counts 3000.
    ov::Clock::ins().setScaled(20);
    VisionScript silent;
    silent.match = "GR";
    silent.action = VisionScript::Action::Silence;
    m_peer.script(silent);
    QString reply;
    {
        MessageLog messages;
        const qint64 t0 = ov::steadyMs();
        EXPECT_FALSE(KPembaVision::ins()->exchange(QStringLiteral("GR"), reply));
        EXPECT_GE(ov::steadyMs() - t0, 3000);
        EXPECT_EQ(reply, QStringLiteral("read data timeout"));
        EXPECT_EQ(messages.containing(QStringLiteral("接收数据超时")).size(), 1);
    }
    // The next request reconnects first.
    m_peer.reply("SR", "[OK]");
    {
        MessageLog messages;
        // The timeout gave up the connection, hence the one reconnect message. This call sends
        // "SR", which the peer now answers.
        EXPECT_TRUE(KPembaVision::ins()->startExternalCalibration());
        EXPECT_EQ(messages.containing(QStringLiteral("外部视觉连接异常,重新连接...")).size(), 1);
    }
    VisionScript close;
    close.match = "ER";
    close.action = VisionScript::Action::Close;
    m_peer.script(close);
    {
        MessageLog messages;
        EXPECT_FALSE(KPembaVision::ins()->exchange(QStringLiteral("ER"), reply));
        // A connection closed by the peer leaves the reply empty, where a timeout puts its own
        // text there.
        EXPECT_TRUE(reply.isEmpty());
        EXPECT_EQ(messages.containing(QStringLiteral("连接丢失:")).size(), 1);
    }
    // Nobody listens there any more.
    int port = 0;
    {
        // Borrows a port from a short-lived peer; once the scope ends the listener is gone and a
        // connect to that port is refused.
        VisionPeer gone;
        port = gone.port();
    }
    KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(port));
    MessageLog messages;
    KPembaVision::ins()->disconnectServer();
    EXPECT_FALSE(KPembaVision::ins()->exchange(QStringLiteral("GR"), reply));
    EXPECT_EQ(messages.containing(QStringLiteral("外部视觉连接失败!错误:")).size(), 1);
    EXPECT_EQ(messages.containing(QStringLiteral("连接失败！")).size(), 1);
}

TEST_F(External, ALateReplyNeverAnswersTheNextRequest)
{
    ov::Clock::ins().setScaled(20);
    VisionScript late;
    late.match = "P1W1_GR";
    late.reply = "[OK]X9Y9A9";
    late.delayMs = 200; // beyond the 150 ms the scaled 3 s take
    m_peer.script(late);
    m_peer.reply("P1W2_GR", "[OK]X1Y2A3");
    double x = 0, y = 0, a = 0;
    // The first request gives up at 150 ms and its answer is sent at 200 ms. Were the old
    // connection still used, X9Y9A9 could arrive as the answer to P1W2_GR.
    EXPECT_FALSE(KPembaVision::ins()->parseResult(x, y, a, QStringLiteral("P1W1_GR")));
    EXPECT_TRUE(KPembaVision::ins()->parseResult(x, y, a, QStringLiteral("P1W2_GR")));
    EXPECT_EQ(QPointF(x, y), QPointF(1, 2));
}

TEST_F(External, LocatorListAndCalibrationQueries)
{
    m_peer.reply("getLocatorRes", "[OK]X:1.5;Y:2.5;A:0.5");
    double x = 0, y = 0, a = 0;
    EXPECT_TRUE(KPembaVision::ins()->getLocatorRes(x, y, a));
    EXPECT_EQ(QVector<double>({x, y, a}), QVector<double>({1.5, 2.5, 0.5}));
    // The third entry has no A. It is logged and left out, while the two entries before it stay
    // and the query still counts as a success.
    m_peer.reply("getResList", "[OK]X1Y2A3;X4Y5A6;X7Y8");
    QList<double> xs, ys, as;
    MessageLog messages;
    EXPECT_TRUE(KVisionProxy::ins()->getResultList(xs, ys, as));
    EXPECT_EQ(xs, QList<double>({1, 4}));
    EXPECT_EQ(ys, QList<double>({2, 5}));
    EXPECT_EQ(as, QList<double>({3, 6}));
    EXPECT_EQ(messages.containing(QStringLiteral("pResp A failed:[")).size(), 1);
    m_peer.reply("SR", "[OK]");
    m_peer.reply("ER", "[NG]");
    EXPECT_TRUE(KVisionProxy::ins()->startExternalCalibration());
    EXPECT_FALSE(KVisionProxy::ins()->endExternalCalibration());
}

TEST_F(External, TwoThreadsAtOnceEachGetTheirOwnReply)
{
    for (int i = 0; i < 8; ++i) {
        VisionScript s;
        s.match = "P1_T" + std::to_string(i);
        s.reply = "[OK]" + std::to_string(i);
        // The delay keeps one request in flight while the other thread issues its own, so replies
        // would get mixed up if exchanges were not kept apart.
        s.delayMs = 5;
        m_peer.script(s);
    }
    // Sends every second command from `first` on: 0, 2, 4, 6 in one thread and 1, 3, 5, 7 in the
    // other. After a first mismatch the && sends nothing more.
    const auto run = [](int first) {
        bool all = true;
        for (int i = first; i < 8; i += 2) {
            QString reply;
            all = all && KVisionProxy::ins()->sendCommand(QStringLiteral("P1_T%1").arg(i), reply)
                && reply == QStringLiteral("[OK]%1\n").arg(i);
        }
        return all;
    };
    // The async policy forces a real thread; a deferred call would run inside get(), after run(0)
    // had finished, and nothing would overlap.
    auto other = std::async(std::launch::async, run, 1);
    EXPECT_TRUE(run(0));
    EXPECT_TRUE(other.get());
}

TEST(VisionProxySwitch, EachTypeAnswersAsItsTableSays)
{
    KVisionProxy* proxy = KVisionProxy::ins();
    QSignalSpy changed(proxy, &KVisionProxy::visionTypeChanged);
    // setVisionType changes the type without a signal; writeVisionType and fromJson below do emit
    // it.
    proxy->setVisionType(2);
    EXPECT_EQ(changed.count(), 0);
    double x = 5, y = 5, a = 5;
    {
        MessageLog messages;
        EXPECT_FALSE(proxy->getResult(x, y, a));
        EXPECT_EQ(messages.all(), QStringList({QStringLiteral("KVisionProxy::getResult failed!")}));
    }
    // With type 2 a command fails without touching the reply, so the text put in here must
    // survive.
    QString reply = QStringLiteral("kept");
    EXPECT_FALSE(proxy->sendCommand(QStringLiteral("P1_T1"), reply));
    EXPECT_EQ(reply, QStringLiteral("kept"));
    EXPECT_FALSE(proxy->startExternalCalibration());
    EXPECT_FALSE(proxy->connectExternal());
    EXPECT_FALSE(proxy->getLocatorRes(x, y, a));

    proxy->writeVisionType(0);
    EXPECT_EQ(changed.count(), 1);
    // With type 0 the external calibration, connect and locator calls report success without a
    // peer, but a command still fails.
    EXPECT_TRUE(proxy->startExternalCalibration());
    EXPECT_TRUE(proxy->endExternalCalibration());
    EXPECT_TRUE(proxy->connectExternal());
    EXPECT_TRUE(proxy->getLocatorRes(x, y, a));
    EXPECT_FALSE(proxy->sendCommand(QStringLiteral("P1_T1"), reply));
    EXPECT_EQ(proxy->toJson(), QJsonObject({{"visionType", 0}}));
    proxy->fromJson(QJsonObject({{"visionType", 1}}));
    EXPECT_EQ(proxy->getVisionType(), 1);
    EXPECT_EQ(changed.count(), 2);
    // An object without the key leaves the type as it is.
    proxy->fromJson(QJsonObject());
    EXPECT_EQ(proxy->getVisionType(), 1);
    proxy->writeVisionType(0);
}
