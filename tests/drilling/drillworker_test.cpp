// The drilling worker: body dispatch, hand-over, galvo packets on the card peers, the Z feed
// and the start-point lines.
#include "base/ovclock.h"
#include "drillfixture.h"
#include "drilling/drilloneentthread.h"
#include "entity/kentitypoint.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using drilltest::LogCapture;
using drilltest::TwoCardTest;
using Strings = std::vector<std::string>;

namespace {

// The tests need just a layer and an address to tell entities apart; the coordinates do not affect
// which body runs.
KEntityHandle pointOn(int layer, double x = 0, double y = 0)
{
    KEntityHandle e(new KEntityPoint(x, y));
    e->setLayer(layer);
    return e;
}

// A job of the current settings, changed by `edit`.
DrillJobHandle job(const std::function<void(DrillJob&)>& edit = {})
{
    auto j = std::make_shared<DrillJob>(*DrillJob::capture(false));
    if (edit)
        edit(*j);
    return j;
}

// Bodies that record which of them ran, for which head and entity.
class RecordingBodies {
public:
    // The body table is shared by the whole process and the installed bodies point back to this
    // object. It must therefore be declared before the workers that use it, so that it is
    // destroyed after them.
    RecordingBodies()
    {
        DrillBodies::update([this](DrillBodies& b) {
            b.largeFormatOne = record("largeFormatOne");
            b.largeFormatTwo = record("largeFormatTwo");
            b.flying = record("flying");
            b.layered = record("layered");
            b.galvoOne = record("galvoOne");
            b.galvoTwo = record("galvoTwo");
        });
    }
    // Puts a default table back, so that no body refers to this object once it is gone.
    ~RecordingBodies()
    {
        DrillBodies::update([](DrillBodies& b) { b = DrillBodies(); });
    }
    // Returns a copy made under the lock, because a worker thread may be appending at that moment.
    QStringList calls() const
    {
        QMutexLocker l(&m_mx);
        return m_calls;
    }
    QList<KEntity*> entities() const
    {
        QMutexLocker l(&m_mx);
        return m_entities;
    }
    // When set, a body waits for go before it records anything; a body whose wait fails leaves no
    // trace in calls().
    std::atomic<bool> waitGo{false};

private:
    DrillBodies::Body record(const QString& name)
    {
        return [this, name](DrillOneEntThread& w, const KEntityHandle& e) {
            // The wait comes before the lock. Held the other way round, the mutex would block
            // calls() and entities() for as long as the body waits.
            if (waitGo && !w.waitForGo())
                return;
            QMutexLocker l(&m_mx);
            m_calls << QStringLiteral("%1/%2").arg(name).arg(w.head());
            m_entities << e.data();
        };
    }
    mutable QMutex m_mx;
    QStringList m_calls;
    QList<KEntity*> m_entities;
};

// The limit of 5000 ms turns a worker that hangs into a failed assertion instead of an endless
// test.
bool waitIdle(const DrillOneEntThread& w)
{
    return ov::test::waitUntil([&] { return !w.isBusy(); }, 5000);
}

// Runs one entity through a new worker per case and checks both the body chosen and the log line
// that goes with it.
TEST(DrillWorker, DispatchesByModeAndKind)
{
    struct Case {
        int mode;
        int kind; // the card cutting mode (mode 0) or the layer's kind (mode 1)
        const char* line;
        QString body; // empty: none runs
    };
    // Kind 2 picks the flying body in all three modes listed, while mode 2 runs nothing for kinds
    // 0 and 1. In mode 0 the unlisted kind 5 ends up with the galvo body, like kind 0. The layered
    // body has no log line of its own.
    const Case cases[] = {
        {0, 1, "模式一 大幅面", "largeFormatOne"},
        {1, 1, "模式二 大幅面", "largeFormatTwo"},
        {0, 2, "模拟飞行....加工", "flying"},
        {1, 2, "模拟飞行....加工", "flying"},
        {0, 3, nullptr, "layered"},
        {1, 3, nullptr, "layered"},
        {0, 0, "模式一 振镜加工", "galvoOne"},
        {1, 0, "模式二 振镜加工", "galvoTwo"},
        {0, 5, "模式一 振镜加工", "galvoOne"},
        {2, 1, nullptr, QString()},
        {2, 0, nullptr, QString()},
        {2, 2, "模拟飞行....加工", "flying"},
    };
    const char* all[] = {"模式一 大幅面", "模式二 大幅面", "模拟飞行....加工", "模式一 振镜加工", "模式二 振镜加工"};
    for (const Case& c : cases) {
        RecordingBodies bodies;
        LogCapture log;
        // In mode 1 the card cutting mode given at creation does not count.
        DrillOneEntThread w(1, 2, c.mode == 1 ? 0 : c.kind, job([&](DrillJob& j) {
                                j.drillMode = c.mode;
                                j.tables.editing[6].heads[0].workMode = c.mode == 1 ? c.kind : 0;
                            }));
        // An entity may be handed over before the thread runs; the worker finds it once it has
        // started.
        w.handOver(pointOn(6));
        w.start();
        ASSERT_TRUE(waitIdle(w));
        // The thread stays alive after the body to wait for more entities, so it has to be told to
        // stop before wait() can succeed.
        w.requestStop();
        ASSERT_TRUE(w.wait(2000));
        EXPECT_EQ(bodies.calls(), c.body.isEmpty() ? QStringList() : QStringList{c.body + QStringLiteral("/2")})
            << c.mode << " " << c.kind;
        // Looks for all five lines, so a second, unexpected line fails as well. The QByteArray
        // makes this a comparison of the text and not of two pointers.
        for (const char* line : all)
            EXPECT_EQ(log.count(QtInfoMsg, QString::fromUtf8(line)), c.line && QByteArray(c.line) == line ? 1 : 0)
                << c.mode << " " << c.kind << " " << line;
        EXPECT_EQ(log.has(QtDebugMsg, QStringLiteral("****加工类型:")), c.mode == 1);
        EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("启动 DrillOneEntThread::run()")));
    }
}

// The worker is created with kind 1, which would mean large format. The table must win over it,
// and must be read again for each entity: layers 3, 4, 3 give kinds 2, 0, 2.
TEST(DrillWorker, ModeTwoTakesTheKindOfEveryEntityFromHeadIndexZero)
{
    RecordingBodies bodies;
    DrillOneEntThread w(1, 4, 1, job([](DrillJob& j) {
                            j.drillMode = 1;
                            j.tables.editing[3].heads[0].workMode = 2;
                            j.tables.editing[3].heads[3].workMode = 1; // head 4's own record is not used
                            j.tables.editing[4].heads[0].workMode = 0;
                        }));
    for (int layer : {3, 4, 3}) {
        w.handOver(pointOn(layer));
        // The thread is started for the first entity; later ones are picked up by the same running
        // thread.
        if (!w.isRunning())
            w.start();
        ASSERT_TRUE(waitIdle(w));
    }
    w.requestStop();
    ASSERT_TRUE(w.wait(2000));
    EXPECT_EQ(bodies.calls(), (QStringList{"flying/4", "galvoTwo/4", "flying/4"}));
}

// Repeats the hand-over 300 times on one thread to bring out lost wake-ups and a go signal left
// over from the entity before.
TEST(DrillWorker, ManyHandOversLoseNoEntityAndNeverHang)
{
    RecordingBodies bodies;
    bodies.waitGo = true;
    DrillOneEntThread w(1, 1, 0, job());
    // Keeps the entities alive to the end. If one were freed, a later one could get the same
    // address and the comparison of pointers would prove nothing.
    QList<KEntityHandle> handed;
    for (int i = 0; i < 300; ++i) {
        const KEntityHandle e = pointOn(1, i, 0);
        handed << e;
        w.handOver(e);
        if (i == 0)
            w.start();
        ov::sleepMs(i % 3); // go comes before or after the worker picked the entity up
        w.setGoAllowed(true);
        const ov::Deadline d(5000);
        // Yielding instead of sleeping lets the next hand-over follow as closely as possible on
        // the end of the last one.
        while (w.isBusy() && !d.expired())
            std::this_thread::yield();
        ASSERT_FALSE(w.isBusy()) << i;
        // Once idle, the worker must have let go of the entity and cleared the go flag; a flag
        // left set would let the next body run without waiting.
        EXPECT_FALSE(w.entity()) << i;
        EXPECT_FALSE(w.goAllowed()) << i;
    }
    w.requestStop();
    ASSERT_TRUE(w.wait(2000));
    // Checks number, identity and order, so a skipped, doubled or swapped entity is found.
    const QList<KEntity*> seen = bodies.entities();
    ASSERT_EQ(seen.size(), handed.size());
    for (int i = 0; i < handed.size(); ++i)
        EXPECT_EQ(seen[i], handed[i].data()) << i;
}

// One thread keeps replacing a body while two workers look it up and run it, so reading and
// replacing must exclude each other.
TEST(DrillWorker, TwoWorkersReadTheBodyTableWhileItIsReplaced)
{
    // Bodies whose state lives on the heap: a torn copy of the table shows as a wrong tag.
    std::atomic<int> bad{0};
    std::atomic<int> ran{0};
    auto body = [&](const std::string& tag) {
        return [&bad, &ran, tag](DrillOneEntThread&, const KEntityHandle&) {
            // A tag of 40 characters is too long for the usual small-string buffer, so it lives on
            // the heap. Its length and first letter are enough to tell a whole copy from a damaged
            // one.
            bad += tag.size() == 40 && (tag[0] == 'a' || tag[0] == 'b') ? 0 : 1;
            ++ran;
        };
    };
    DrillBodies::update([&](DrillBodies& b) { b.galvoOne = body(std::string(40, 'a')); });
    std::atomic<bool> done{false};
    std::thread installer([&] {
        // Swaps between two valid tags until the workers are through; either is right for a body
        // that runs meanwhile.
        for (int i = 0; !done; ++i)
            DrillBodies::update([&](DrillBodies& b) { b.galvoOne = body(std::string(40, i % 2 ? 'a' : 'b')); });
    });
    DrillOneEntThread w1(1, 1, 0, job());
    DrillOneEntThread w2(1, 2, 0, job());
    for (int i = 0; i < 200; ++i) {
        // Both workers get their entity before either is waited for, so their table reads can
        // overlap.
        for (DrillOneEntThread* w : {&w1, &w2}) {
            w->handOver(pointOn(1, i, 0));
            if (i == 0)
                w->start();
        }
        const ov::Deadline d(5000);
        while ((w1.isBusy() || w2.isBusy()) && !d.expired())
            std::this_thread::yield();
        ASSERT_FALSE(w1.isBusy() || w2.isBusy()) << i;
    }
    done = true;
    installer.join();
    w1.requestStop();
    w2.requestStop();
    ASSERT_TRUE(w1.wait(2000) && w2.wait(2000));
    // Two workers with 200 entities each make 400 runs, so none was dropped or run twice.
    EXPECT_EQ(ran, 400);
    EXPECT_EQ(bad, 0);
    // The installed body refers to the counters of this test, so it is taken out before they go,
    // after both threads have ended.
    DrillBodies::update([](DrillBodies& b) { b = DrillBodies(); });
}

TEST(DrillWorker, AStopWhileWaitingEndsTheThread)
{
    RecordingBodies bodies;
    DrillOneEntThread w(1, 1, 0, job());
    w.handOver(pointOn(1));
    w.start();
    ASSERT_TRUE(waitIdle(w));
    // A waiting worker sees the stop at its next 10 ms poll.
    w.requestStop();
    EXPECT_TRUE(w.wait(1000));
    // A stop while the body waits for go ends the body too.
    RecordingBodies waiting;
    waiting.waitGo = true;
    DrillOneEntThread v(1, 1, 0, job());
    v.handOver(pointOn(1));
    v.start();
    // Gives the worker time to enter the body and wait for go, so that the stop arrives during
    // that wait.
    ov::sleepMs(30);
    v.requestStop();
    EXPECT_TRUE(v.wait(1000));
    // The body returns when its wait fails, before it records anything.
    EXPECT_TRUE(waiting.calls().isEmpty());
}

// ---- packets ----

class DrillPacketPeer : public TwoCardTest {
protected:
    // The worker is not started. The packet tests call its methods from their own thread, so each
    // send has finished when the call returns.
    std::unique_ptr<DrillOneEntThread> worker(int head, int kind = 0)
    {
        return std::make_unique<DrillOneEntThread>(1, head, kind, job());
    }
    // With its separator, a line of n characters adds n + 1 to the packet.
    static QByteArray line(int length, char c = 'G') { return QByteArray(length, c); }
    // The packets (requests beginning with "@G"/"@M" and holding "$") a card received.
    Strings packets(int card) const
    {
        Strings out;
        // Count requests such as "@G1<PR" lack the "$" and are left out here; polls() counts
        // those.
        for (const std::string& s : sent(card))
            if (s.find("<$") != std::string::npos)
                out.push_back(s);
        return out;
    }
    int polls(int card, const std::string& text) const
    {
        int n = 0;
        for (const std::string& s : sent(card))
            n += s == text;
        return n;
    }
};

// Heads 1 and 2 are buffers 1 and 2 of card 1, heads 3 and 4 the same buffers of card 2. Kind 1
// changes the prefix from @G to @M; the other kinds listed keep @G.
TEST_F(DrillPacketPeer, HeaderCardAndBufferFollowTheHead)
{
    struct Case {
        int head;
        int kind;
        int card;
        const char* header;
    };
    const Case cases[] = {
        {1, 0, 1, "@G1<$0010|"}, {2, 0, 1, "@G2<$0010|"}, {3, 2, 2, "@G1<$0010|"},
        {4, 3, 2, "@G2<$0010|"}, {1, 1, 1, "@M1<$0010|"}, {4, 1, 2, "@M2<$0010|"},
    };
    for (const Case& c : cases) {
        clearSent();
        auto w = worker(c.head, c.kind);
        EXPECT_EQ(w->packet(), QByteArray(c.header));
        ASSERT_TRUE(w->appendGalvoPacketLine(c.head, "G01X1.000Y2.000"));
        EXPECT_EQ(w->packet(), QByteArray(c.header) + "G01X1.000Y2.000|");
        // Appending a short line just stores it; it takes the flush to send.
        EXPECT_TRUE(packets(1).empty() && packets(2).empty());
        ASSERT_TRUE(w->flushGalvoPacket(c.head));
        EXPECT_EQ(packets(c.card), (Strings{std::string(c.header) + "G01X1.000Y2.000|"})) << c.head;
        // 3 - card names the other of the two cards.
        EXPECT_TRUE(packets(3 - c.card).empty()) << c.head;
        EXPECT_EQ(w->packet(), QByteArray(c.header));
        // A flush sends even the bare header.
        ASSERT_TRUE(w->flushGalvoPacket(c.head));
        EXPECT_EQ(packets(c.card).back(), std::string(c.header));
    }
}

TEST_F(DrillPacketPeer, ALineThatWouldReach1400SendsThePacketFirst)
{
    auto w = worker(1);
    // The header has 10 characters and each line takes 98 + 1, so 10 + 13 × 99 = 1297.
    for (int i = 0; i < 13; ++i)
        ASSERT_TRUE(w->appendGalvoPacketLine(1, line(98)));
    ASSERT_EQ(w->packet().size(), 1297);
    // 1297 + 101 + 1 = 1399 stays; the next line would make 1400 + more.
    ASSERT_TRUE(w->appendGalvoPacketLine(1, line(101, 'M')));
    EXPECT_TRUE(packets(1).empty());
    const QByteArray full = w->packet();
    ASSERT_EQ(full.size(), 1399);
    // 1399 + 10 + 1 is over the limit, so the stored packet goes out without this line, which then
    // opens the next packet.
    ASSERT_TRUE(w->appendGalvoPacketLine(1, "G04D10.000"));
    EXPECT_EQ(packets(1), (Strings{full.toStdString()}));
    EXPECT_EQ(w->packet(), QByteArray("@G1<$0010|G04D10.000|"));

    // Exactly 1400 with the separator sends as well.
    auto v = worker(2);
    for (int i = 0; i < 13; ++i)
        ASSERT_TRUE(v->appendGalvoPacketLine(2, line(98)));
    ASSERT_TRUE(v->appendGalvoPacketLine(2, line(102)));
    // One packet came from the first worker and one from this one, as heads 1 and 2 share card 1.
    // The line of 102 that set it off is left in the new packet, 103 long with its separator.
    EXPECT_EQ(packets(1).size(), 2u);
    EXPECT_EQ(v->packet().size(), 10 + 103);

    // The longest line still fits an empty packet; one more character is refused and latched.
    auto u = worker(3);
    // An empty packet has room for 1399 - 10 - 1 = 1388 characters. A line of 1389 could never be
    // sent, even after a flush, so it is refused.
    EXPECT_TRUE(u->appendGalvoPacketLine(3, line(DrillOneEntThread::kMaxLine)));
    EXPECT_EQ(u->packet().size(), 1399);
    auto t = worker(3);
    EXPECT_FALSE(t->appendGalvoPacketLine(3, line(1389)));
    EXPECT_TRUE(t->failed());
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("指令过长")));
}

TEST_F(DrillPacketPeer, AFullBufferIsWaitedOutAndTheSamePacketSentAgain)
{
    // With the driven clock the pauses cost no real time and the elapsed time can be compared
    // exactly.
    ov::Clock::ins().setDriven(QDateTime::currentDateTime());
    struct Case {
        int head;
        int kind;
        bool flush;
        std::vector<std::string> counts; // "@G%d<PR" replies after each pause
        int polls;
        qint64 waitedMs;
    };
    // In the first case the packet meets a full buffer and the counts 20000, 15000 and 3 are read,
    // one after each 100 ms pause. It is sent again, found full again, and the count 0 allows the
    // third send: four polls, 400 ms.
    const Case cases[] = {
        // Append: the count is polled every 100 ms while above 10000, then the packet goes again.
        {1, 0, false, {"20000,0", "15000,0", "3,0", "0,0"}, 4, 400},
        {4, 0, false, {"12000,0", "9000,0", "0,0"}, 3, 300},
        // A motion packet's galvo count may allow a resend at once: still one pause per full reply.
        {2, 1, false, {"0,0", "0,0"}, 2, 200},
        // Flush: one 100 ms pause per full reply, no count read.
        {3, 0, true, {}, 0, 200},
    };
    for (const Case& c : cases) {
        const int card = c.head <= 2 ? 1 : 2;
        // Odd heads use buffer 1 of their card, even heads buffer 2.
        const std::string buffer = c.head % 2 ? "1" : "2";
        clearSent();
        peer(card).clearScripts();
        m_log->clear();
        auto w = worker(c.head, c.kind);
        for (int i = 0; i < 13; ++i)
            ASSERT_TRUE(w->appendGalvoPacketLine(c.head, line(98)));
        const std::string pending = w->packet().toStdString();
        // The first five characters, such as "@M2<$", match the packets of this head but not its
        // count requests. The reply is used twice, so the third send is accepted.
        script(card, pending.substr(0, 5), "[FUL]", 2);
        // Each count is a script for a single use, so successive polls get the values in the order
        // listed.
        for (const std::string& n : c.counts)
            script(card, "@G" + buffer + "<PR", n, 1, true);
        const qint64 t0 = ov::steadyMs();
        if (c.flush)
            ASSERT_TRUE(w->flushGalvoPacket(c.head));
        else
            ASSERT_TRUE(w->appendGalvoPacketLine(c.head, line(102)));
        EXPECT_EQ(ov::steadyMs() - t0, c.waitedMs) << c.head;
        // The first send and two repeats must carry the same text; nothing may be added or lost
        // while waiting.
        EXPECT_EQ(packets(card), (Strings{pending, pending, pending})) << c.head;
        EXPECT_EQ(polls(card, "@G" + buffer + "<PR"), c.polls) << c.head;
        EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("[INFO]GMBUF FULL")), 2);
        EXPECT_FALSE(w->failed());
    }
}

// Each failure is tried through append and through flush, because the two log different texts for
// some replies.
TEST_F(DrillPacketPeer, RefusalsAndFailedExchangesReturnFalseAndLatch)
{
    ov::Clock::ins().setDriven(QDateTime::currentDateTime());
    struct Case {
        bool flush;
        const char* reply; // nullptr: the card goes offline
        const char* logged;
    };
    const Case cases[] = {
        {false, "[ERR]", "[ERROR]CNC ERROR"},          {true, "[ERR]", "[WARNING]CNC ERROR"},
        {false, "[XYZ]", "[ERROR]CNC 回复无法识别"},   {true, "[XYZ]", "[ERROR]CNC 回复无法识别"},
        {false, nullptr, "[WARNING]send cnc failed!"}, {true, nullptr, "[ERROR]send cnc failed!"},
    };
    for (const Case& c : cases) {
        if (!c.reply)
            continue; // below, once the other cases are done
        peer(1).clearScripts();
        clearSent();
        m_log->clear();
        auto w = worker(1);
        for (int i = 0; i < 13; ++i)
            ASSERT_TRUE(w->appendGalvoPacketLine(1, line(98)));
        // The reply stays in force, so a repeated send gets the same answer.
        script(1, "@G1<$", c.reply, -1);
        const bool ok = c.flush ? w->flushGalvoPacket(1) : w->appendGalvoPacketLine(1, line(102));
        EXPECT_FALSE(ok) << c.logged;
        EXPECT_TRUE(w->failed());
        // The lines of a failed packet are dropped and the packet is back to its header.
        EXPECT_EQ(w->packet(), QByteArray("@G1<$0010|")) << c.logged;
        EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8(c.logged))) << c.logged;
        // An unknown reply is sent again a few times, not for ever.
        EXPECT_EQ(packets(1).size(), std::string(c.reply) == "[XYZ]" ? 4u : 1u);
        // Latched: nothing more goes out for this worker.
        clearSent();
        EXPECT_FALSE(w->appendGalvoPacketLine(1, "G01X0.000Y0.000"));
        EXPECT_FALSE(w->flushGalvoPacket(1));
        EXPECT_TRUE(packets(1).empty());
    }
    peer(1).clearScripts();
    // Taking the peer offline affects the sends of all later workers, so these cases come last.
    peer(1).goOffline();
    for (const Case& c : cases) {
        if (c.reply)
            continue;
        m_log->clear();
        auto w = worker(1);
        for (int i = 0; i < 13; ++i)
            ASSERT_TRUE(w->appendGalvoPacketLine(1, line(98)));
        const bool ok = c.flush ? w->flushGalvoPacket(1) : w->appendGalvoPacketLine(1, line(102));
        EXPECT_FALSE(ok) << c.logged;
        EXPECT_TRUE(w->failed());
        EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8(c.logged))) << c.logged;
    }
}

// The buffer never empties here, so the wait has to end by itself after 30 s. The upper bound
// allows one more second for the last pause, and the driven clock keeps the test short.
TEST_F(DrillPacketPeer, AStalledFullBufferFailsAfterItsTimeOut)
{
    ov::Clock::ins().setDriven(QDateTime::currentDateTime());
    for (bool flush : {false, true}) {
        peer(1).clearScripts();
        auto w = worker(1);
        script(1, "@G1<$", "[FUL]", -1);
        script(1, "@G1<PR", "20000,0", -1, true);
        const qint64 t0 = ov::steadyMs();
        EXPECT_FALSE(flush ? w->flushGalvoPacket(1)
                           : w->appendGalvoPacketLine(1, line(1388)) && w->flushGalvoPacket(1));
        EXPECT_GE(ov::steadyMs() - t0, 30000);
        EXPECT_LE(ov::steadyMs() - t0, 31000);
        EXPECT_TRUE(w->failed());
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("[ERROR]GMBUF FULL")));
    }
}

// A stop is not an error: the interrupted call returns true and the worker is not marked as
// failed, unlike after a time-out.
TEST_F(DrillPacketPeer, AStopDuringAFullWaitReturnsTrueWithTheLinesDropped)
{
    for (bool flush : {false, true}) {
        peer(1).clearScripts();
        auto w = worker(1);
        for (int i = 0; i < 13; ++i)
            ASSERT_TRUE(w->appendGalvoPacketLine(1, line(98)));
        // Buffer and count stay full for good, so the stop is the one thing that can end the wait
        // before its time-out.
        script(1, "@G1<$", "[FUL]", -1);
        script(1, "@G1<PR", "20000,0", -1, true);
        std::thread stopper([&] {
            // The clock is real in this test; 250 ms falls well inside the wait, after a few of
            // its 100 ms pauses.
            ov::sleepMs(250);
            w->requestStop();
        });
        const bool ok = flush ? w->flushGalvoPacket(1) : w->appendGalvoPacketLine(1, line(102));
        stopper.join();
        EXPECT_TRUE(ok);
        EXPECT_FALSE(w->failed());
        EXPECT_EQ(w->packet(), QByteArray("@G1<$0010|"));
    }
    // Lines queued before or after a stop never reach the card once it is asked.
    clearSent();
    auto w = worker(1);
    ASSERT_TRUE(w->appendGalvoPacketLine(1, line(98)));
    w->requestStop();
    w->awaitLaserSends();
    // With the line queued before the stop these make fifteen, and 10 + 15 × 99 = 1495 would force
    // a send. The lines are accepted, but no packet may reach the card.
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(w->appendGalvoPacketLine(1, line(98)));
    EXPECT_TRUE(w->flushGalvoPacket(1));
    EXPECT_FALSE(w->failed());
    EXPECT_TRUE(packets(1).empty());
}

// ---- Z feed ----

class DrillZFeedPeer : public TwoCardTest {};

// The pass time comes from the card's reply to "PR", and the feed height is 3 × 0.5 = 1.5.
TEST_F(DrillZFeedPeer, SpeedIsHeightOverPassTimeOnTheHeadsOwnZAxis)
{
    auto j = job([](DrillJob& d) {
        for (auto& h : d.tables.stored[2].heads) {
            h.ZFeedCount = 3;
            h.ZFeedStep = 0.5;
        }
    });
    struct Case {
        int headIndex;
        int card;
        const char* reply;
        bool ok;
        Strings sent; // after "PR"
    };
    // A pass time of 2.5 gives 1.5 / 2.5 = 0.6, and the target is (10 - 1.5) × 1000 = 8500. The
    // number is read after the P, with other text allowed before it and after a comma. Zero,
    // negative, missing or unreadable times are refused, as no speed can be derived from them.
    const Case cases[] = {
        {0, 1, "P2.5,0", true, {"i324=0.600000", "#3j=8500"}},
        {1, 1, "XP3", true, {"i424=0.500000", "#4j=8500"}},
        {2, 2, "P0.75", true, {"i324=2.000000", "#3j=8500"}},
        {3, 2, "P1", true, {"i424=1.500000", "#4j=8500"}},
        {0, 1, "P0", false, {}},
        {0, 1, "P-2", false, {}},
        {0, 1, "[CNC]", false, {}},
        {0, 1, "Pabc", false, {}},
    };
    for (const Case& c : cases) {
        clearSent();
        peer(c.card).clearScripts();
        m_log->clear();
        script(c.card, "PR", c.reply, 1, true);
        // The worker takes the head counted from 1, startLayerZFeed the index counted from 0.
        DrillOneEntThread w(1, c.headIndex + 1, 1, j);
        EXPECT_EQ(w.startLayerZFeed(pointOn(2), 10, c.headIndex), c.ok) << c.reply;
        // "PR" is sent in each case; after a refusal nothing may follow it, so the axis does not
        // move.
        Strings expected{"PR"};
        expected.insert(expected.end(), c.sent.begin(), c.sent.end());
        EXPECT_EQ(sent(c.card), expected) << c.reply;
        EXPECT_TRUE(sent(3 - c.card).empty());
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("PR状态:")));
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("加工高度:")));
        EXPECT_EQ(m_log->has(QtInfoMsg, QStringLiteral("加工时Z轴速度:")), c.ok);
        // A refused time also latches the failure, as a failed packet does.
        EXPECT_EQ(w.failed(), !c.ok);
    }
}

// ---- start-point lines ----

TEST(DrillStartLines, QueueTheJumpSpeedAndLaserLines)
{
    auto make = [](bool dry) {
        return job([dry](DrillJob& j) {
            j.dryRun = dry;
            // The values of heads 1 and 4 and those of the layer all differ, so the output shows
            // which source each line was taken from.
            GalvoDrillParam& r1 = j.tables.stored[2].heads[0];
            r1.jumpSpeed = 2500;
            r1.markSpeed = 800;
            r1.laserOnDelay = 30;
            GalvoDrillParam& r4 = j.tables.stored[2].heads[3];
            r4.jumpSpeed = 1500.5;
            r4.markSpeed = 700;
            r4.laserOnDelay = 40;
            j.jumpSpeed[2] = 5000;
            j.maxJumpDelay[2] = 300;
            j.laserOnDelay[2] = 12.7;
            // The indexes are layer, head counted from 0, and pass; the calls below use pass 1.
            j.stepSpeed[2][0][1] = 650;
            j.stepSpeed[2][3][1] = 450;
        });
    };
    struct Case {
        bool layer; // jumpToStartLayer, else jumpToStartDrill
        int head;
        bool dry;
        QByteArray lines;
    };
    // The drill jump takes its speeds and laser delay from the head's stored record. The layer
    // jump takes them from the layer arrays, adds a dwell, and cuts the delay 12.7 to 12. The
    // laser line is M1 for head 1 and M3 for head 4, and a dry run leaves it out.
    const Case cases[] = {
        {false, 1, false, "G06D2500.000|G01X1.500Y-2.000|G06D800.000|M1D30|"},
        {false, 4, false, "G06D1500.500|G01X1.500Y-2.000|G06D700.000|M3D40|"},
        {false, 1, true, "G06D2500.000|G01X1.500Y-2.000|G06D800.000|"},
        {true, 1, false, "G06D5000.000|G01X1.500Y-2.000|G04D300.000|G06D650.000|M1D12|"},
        {true, 4, false, "G06D5000.000|G01X1.500Y-2.000|G04D300.000|G06D450.000|M3D12|"},
        {true, 3, true, "G06D5000.000|G01X1.500Y-2.000|G04D300.000|G06D800.000|"},
    };
    for (const Case& c : cases) {
        DrillOneEntThread w(1, c.head, 0, make(c.dry));
        const QByteArray header = w.packet();
        if (c.layer)
            w.jumpToStartLayer(QPointF(1.5, -2), pointOn(2), 1, c.head);
        else
            w.jumpToStartDrill(QPointF(1.5, -2), pointOn(2), c.head);
        EXPECT_EQ(w.packet(), header + c.lines) << c.layer << " " << c.head << " " << c.dry;
        // Each queued line ends in one separator, so counting them gives the number of lines.
        EXPECT_EQ(w.drillCounter(), c.lines.count('|'));
    }
}

} // namespace
