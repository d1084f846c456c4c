// The four heads' cutting threads over a drawing, against two card peers and the PLC peer.
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "entity/kentityhatch.h"
#include "headfixture.h"
#include "line/headcutting.h"
#include "line/plccomm.h"
#include "marking/kmarkaction.h"
#include "motion/kjogmotion.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "tests/peers/plcpeer.h"

#include <QMetaMethod>
#include <QSignalSpy>

using linetest::HeadTest;
using linetest::Lines;

namespace {

// Gives the heads' separate singletons as plain QThread pointers so tests can start and wait for
// them in a loop. Numbers other than 1 to 3 give head 4.
QThread* thread(int head)
{
    switch (head) {
    case 1: return PlcCuttingThread1::ins();
    case 2: return PlcCuttingThread2::ins();
    case 3: return PlcCuttingThread3::ins();
    default: return PlcCuttingThread4::ins();
    }
}

// Starting at methodOffset() leaves out what QThread and QObject bring, so the list holds the
// class's own signals, slots and invokables in the order of the meta-object.
QStringList ownMethods(const QMetaObject& m)
{
    QStringList out;
    for (int i = m.methodOffset(); i < m.methodCount(); ++i)
        out << QString::fromLatin1(m.method(i).methodSignature());
    return out;
}

QStringList ownProperties(const QMetaObject& m)
{
    QStringList out;
    for (int i = m.propertyOffset(); i < m.propertyCount(); ++i)
        out << QString::fromLatin1(m.property(i).name());
    return out;
}

// The frame the PLC peer should receive when a job ends. Platform 1 differs from the others in the
// digits 00400 against 00420; any platform number but 1 takes the second form.
std::string endWord(int platform) { return platform == 1 ? "%01#WDD00400004000000**\r" : "%01#WDD00420004200000**\r"; }

} // namespace

// Adds a PLC peer, a prompt responder and idle heads to the card peers of the base. The heads,
// settings and document are singletons that outlive a test, so what a test changes in them has to
// be put back, here or in the test itself.
class HeadRunTest : public HeadTest {
protected:
    void SetUp() override
    {
        HeadTest::SetUp();
        // The out-of-range message reaches the operator as a box; answer it here.
        KPromptService::ins()->setResponder([](const KPrompt&) { return KPromptAnswer(); });
        m_plc = std::make_unique<ov::peer::PlcPeer>();
        ASSERT_TRUE(m_plc->start());
        ASSERT_TRUE(PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_plc->port())));
        PlcComm::ins()->Close();
        KDrawingDocument::ins()->clear();
        KMarkParameter* mp = KMarkParameter::ins();
        // The list is a copy: the change takes effect only through setUseLayerIndex(). Layer 2 is
        // switched off so that drawing() holds a figure which no head may cut.
        QList<bool> use = mp->useLayerIndex();
        use[2] = false;
        mp->setUseLayerIndex(use);
        for (int h = 0; h < 4; ++h)
            setStep(1, h, 0, {});
        // The heads are idle until a run takes them.
        for (int h = 1; h <= 4; ++h)
            PlcHead::of(h)->storeStop(true, false);
        // The controllers' first use sets the cards up; the tests look at what comes after.
        KMarkAction::ins();
        KJOGMotion::ins();
        QCoreApplication::processEvents();
        clearSent();
    }
    void TearDown() override
    {
        // Heads must be at rest before the peers go, since their threads still talk to them. The
        // stop is stored first and then waited for, up to 20 s per head; wait() returns at once
        // for a thread that is not running.
        for (int h = 1; h <= 4; ++h) {
            PlcHead::of(h)->storeStop(true, true);
            thread(h)->wait(20000);
        }
        KDrawingDocument::ins()->clear();
        KUserSetting::ins()->setOnlyCutSelected(false);
        QCoreApplication::processEvents();
        KPromptService::ins()->clearResponder();
        ov::Clock::ins().setReal();
        PlcComm::ins()->Close();
        m_plc.reset();
        HeadTest::TearDown();
    }
    // Squares on layers 0, 1 and the disabled layer 2, then a second one on layer 1.
    void drawing()
    {
        // The insertion order fixes the figure numbers the tests expect: the layer 1 squares are
        // the second and the fourth, with indexes 1 and 3, and index 3 is also the last one.
        KDrawingDocument* doc = KDrawingDocument::ins();
        doc->addEntity(square(0, 0, 10, 0));
        doc->addEntity(square(20, 0, 10, 1));
        doc->addEntity(square(40, 0, 10, 2));
        doc->addEntity(square(60, 0, 10, 1));
    }
    // Runs one head to its end on its own thread, with at most 60 s of waiting. A time-out fails
    // the test but only leaves this helper, so the lines after the call still run.
    void runOne(int head)
    {
        thread(head)->start();
        ASSERT_TRUE(thread(head)->wait(60000));
    }
    int plcCount(const std::string& frame) const
    {
        const auto r = m_plc->requests();
        return int(std::count(r.begin(), r.end(), frame));
    }

    std::unique_ptr<ov::peer::PlcPeer> m_plc;
};

// Runs without a fixture, so it reads the singletons as the process left them. The lists are
// compared with their order, and a signal, slot or property that is added, renamed or moved in a
// head's class makes it fail.
TEST(HeadObjects, PropertiesAndMembersStandInTheirOrder)
{
    EXPECT_EQ(ownMethods(PlcCuttingThread1::staticMetaObject),
              (QStringList{"plcCutStop1Changed()", "isLaserOnChanged()", "isCncCountChanged()", "showMarkingDialog()",
                           "colseMarkingDialog()", "setPlat(int)", "showInfo()", "getCurrentEnt()"}));
    EXPECT_EQ(ownProperties(PlcCuttingThread1::staticMetaObject),
              (QStringList{"plcCutStop1", "isLaserOn", "isCncCount"}));
    const QMetaObject* others[] = {&PlcCuttingThread2::staticMetaObject, &PlcCuttingThread3::staticMetaObject,
                                   &PlcCuttingThread4::staticMetaObject};
    for (int k = 0; k < 3; ++k) {
        const QString stop = QStringLiteral("plcCutStop%1").arg(k + 2);
        EXPECT_EQ(ownMethods(*others[k]),
                  (QStringList{stop + "Changed()", "isLaserOnChanged()", "setPlat(int)", "getCurrentEnt()"}));
        EXPECT_EQ(ownProperties(*others[k]), (QStringList{stop, "isLaserOn"}));
    }
    // Idle heads: stopped, laser off.
    EXPECT_TRUE(PlcCuttingThread1::ins()->plcCutStop1());
    EXPECT_TRUE(PlcCuttingThread4::ins()->plcCutStop4());
    EXPECT_FALSE(PlcCuttingThread2::ins()->isLaserOn());
    EXPECT_FALSE(PlcCuttingThread1::ins()->isCncCount());

    // setPlat has no signal; getCurrentEnt hands out the entity in work.
    QSignalSpy anything(PlcCuttingThread3::ins(), &PlcCuttingThread3::isLaserOnChanged);
    PlcCuttingThread3::ins()->setPlat(2);
    EXPECT_EQ(PlcCuttingThread3::ins()->platform(), 2);
    PlcCuttingThread3::ins()->setPlat(1);
    KEntityHandle e(new KEntityPolyline({{0, 0, 0}, {1, 0, 0}}));
    PlcCuttingThread3::ins()->setCurrentEntity(e);
    EXPECT_EQ(PlcCuttingThread3::ins()->getCurrentEnt(), e);
    PlcCuttingThread3::ins()->setCurrentEntity(KEntityHandle());
    EXPECT_EQ(anything.count(), 0);
}

TEST_F(HeadRunTest, HeadOneCutsTheEnabledLayersThenParksAndTellsThePlc)
{
    drawing();
    QSignalSpy stopped(PlcCuttingThread1::ins(), &PlcCuttingThread1::plcCutStop1Changed);
    QSignalSpy refreshed(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
    runOne(1);

    EXPECT_TRUE(PlcCuttingThread1::ins()->plcCutStop1());
    EXPECT_EQ(stopped.count(), 1); // cleared without a signal, set with one
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_FALSE(PlcCuttingThread::ins()->plcCutStop());
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("振镜1开始加工第: %1 图形").arg(i))) << i;
    // The entities of layer 1 (the second and the fourth) are cut; the others skipped.
    EXPECT_EQ(count(1, "FLC PA,1"), 2);
    EXPECT_EQ(CuttingThreadContorls::ins()->curCutEnt().value(0), 3);
    EXPECT_EQ(m_log->infos().filter(QString::fromUtf8("2  该图形四振镜 1 均已加工完成")).size(), 2);

    const Lines card1 = sent(1);
    // Searches from the back for the last BSG1, the one of the parking. base() points one past the
    // match, so base() - 2 is the line before it: with BSG1 at index 10, base() is 11 and the tail
    // starts at index 9, where open gmbuf is expected.
    const auto park = std::find(card1.rbegin(), card1.rend(), "BSG1");
    ASSERT_NE(park, card1.rend());
    const Lines tail(park.base() - 2, card1.end());
    EXPECT_EQ(missing(tail,
                      {"open gmbuf", "BSG1", "@G1<RG1", "@G1<G06D1000.000000", "@G1<G01X0Y0", "@G1<G04D30.000",
                       "@G1<PR", "close gmbuf"}),
              "");
    for (const char* text : {"thread1 run...", "1振镜加工结束"})
        EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8(text))) << text;
    EXPECT_TRUE(m_log->has(QtDebugMsg, "currentPlat: 1"));
    EXPECT_EQ(m_plc->requests(), (Lines{endWord(1)}));
}

TEST_F(HeadRunTest, EarlyEndsStopTheHeadAndEndTheJobOnce)
{
    struct Case {
        const char* name;
        int head;
        // True puts one square at x = 5000, beyond the cutting range; false leaves the document
        // empty.
        bool outside;
        int platform;
    };
    const Case cases[] = {
        {"head 1 without entities", 1, false, 1},
        {"head 1 out of range", 1, true, 1},
        {"head 3 without entities on platform 2", 3, false, 2},
        {"head 2 out of range", 2, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KDrawingDocument::ins()->clear();
        if (c.outside)
            KDrawingDocument::ins()->addEntity(square(5000, 0, 10, 1));
        m_plc->clearLog();
        clearSent();
        m_log->clear();
        // Set per case and put back to 1 right after the run, because the head keeps its platform
        // between runs.
        PlcHead::of(c.head)->setPlatform(c.platform);
        QSignalSpy closed(KMarkAction::ins(), &KMarkAction::closeQML);
        QSignalSpy message(KMarkAction::ins(), &KMarkAction::showMessageSignal);
        runOne(c.head);
        PlcHead::of(c.head)->setPlatform(1);

        EXPECT_TRUE(PlcHead::of(c.head)->stopping());
        EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8(c.outside ? "超出切割范围" : "没有加工数据")));
        // closeQML comes from head 1 in both of its cases, the message from head 1 only when out
        // of range; heads 2 and 3 end without either signal.
        EXPECT_EQ(closed.count(), c.head == 1 ? 1 : 0);
        EXPECT_EQ(message.count(), c.head == 1 && c.outside ? 1 : 0);
        // first() needs at least one recorded signal, so the text is read only in the case that
        // has one.
        if (message.count()) {
            EXPECT_EQ(message.first().first().toString(), QString::fromUtf8("超出切割范围,不允许加工!"));
        }
        // Both checks come before any card output: no figure is opened and no parking is sent, yet
        // the PLC still gets the end frame of the case's platform.
        EXPECT_TRUE(sent(1).empty()) << ::testing::PrintToString(sent(1));
        EXPECT_TRUE(sent(2).empty());
        EXPECT_EQ(m_plc->requests(), (Lines{endWord(c.platform)}));
    }
}

TEST_F(HeadRunTest, OnlyTheSelectionIsCutWhenAsked)
{
    drawing();
    const QList<KEntityHandle> all = KDrawingDocument::ins()->orderedEntities();
    // Selects the square at x = 60 on layer 1. The numbering in the log follows the list that is
    // cut, so this fourth figure is reported as number 1 and there is no number 2.
    KDrawingDocument::ins()->setEntityFlag(all[3], KEntity::Selected, true);
    KUserSetting::ins()->setOnlyCutSelected(true);
    runOne(1);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8("振镜1开始加工第: 1 图形")));
    EXPECT_FALSE(m_log->has(QtInfoMsg, QString::fromUtf8("振镜1开始加工第: 2 图形")));
    EXPECT_EQ(count(1, "FLC PA,1"), 1);
}

TEST_F(HeadRunTest, HeadOneRepeatsTheListUntilStoppedTheOthersMakeOnePass)
{
    KDrawingDocument::ins()->addEntity(square(20, 0, 10, 1));
    KMarkSetting::ins()->setInfiniteLoop(true);
    ov::peer::CardPeer* peer = m_peers[0].get();
    // Stops the endless loop from outside once the card has seen three cuts. If waitFor() runs
    // into its 20 s the stop is still set, so the run ends and the count below fails instead of
    // hanging.
    std::thread stopper([peer] {
        peer->waitFor(
            [](const std::vector<ov::peer::CardRequest>& r) {
                return std::count_if(r.begin(), r.end(), [](const auto& q) { return q.text == "FLC PA,1"; }) >= 3;
            },
            20000);
        PlcCuttingThread1::ins()->setPlcCutStop1(true);
    });
    runOne(1);
    // A joinable std::thread must not be destroyed, and the join also ends the use of the raw peer
    // pointer. It is reached even when runOne() times out.
    stopper.join();
    // At least three, since another pass may begin before the stop is seen.
    EXPECT_GE(count(1, "FLC PA,1"), 3);
    EXPECT_EQ(count(1, "BSG1"), 1); // parked once, at the end

    clearSent();
    runOne(2);
    EXPECT_EQ(count(1, "FLC2 MO,1"), 1);
}

TEST_F(HeadRunTest, HeadsTwoToFourDifferAsTheirTableSays)
{
    struct Row {
        int head;
        int card;
        Lines park;
        const char* first;
        const char* entry;
        const char* done;
        const char* last;
    };
    // Heads 3 and 4 repeat on card 2 what heads 1 and 2 do on card 1: the first head of a card
    // uses gmbuf and G1, the second gmbuf2 and G2.
    const Row rows[] = {
        {2,
         1,
         {"open gmbuf2", "BSG2", "@G2<RG2", "@G2<G06D1000.000000", "@G2<G01X0Y0", "@G2<G04D30.000", "close gmbuf2"},
         "thread2 run...",
         "振镜2开始加工第: 1 图形",
         "2  该图形四振镜 2 均已加工完成",
         "2振镜加工结束"},
        {3,
         2,
         {"open gmbuf", "BSG1", "@G1<RG1", "@G1<G06D1000.000000", "@G1<G01X0Y0", "@G1<G04D30.000", "close gmbuf"},
         "thread3 run...",
         "振镜3开始加工第: 1 图形",
         "2  该图形四振镜 3 均已加工完成",
         "3振镜加工结束"},
        {4,
         2,
         {"open gmbuf2", "BSG2", "@G2<RG2", "@G2<G06D1000.000000", "@G2<G01X0Y0", "@G2<G04D30.000", "close gmbuf2"},
         "thread4 run...",
         "振镜4开始加工第: 1 图形",
         "2  该图形四振镜 4 均已加工完成",
         "4振镜加工结束"},
    };
    KDrawingDocument::ins()->addEntity(square(20, 0, 10, 1));
    // Galvo processing always, whatever the cutting mode; one pass, whatever the loop setting.
    UserCardControlManager::ins()->setCardCuttingMode(1);
    KMarkSetting::ins()->setInfiniteLoop(true);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.head);
        clearSent();
        m_log->clear();
        m_plc->clearLog();
        for (int i = 0; i < 4; ++i)
            CuttingThreadContorls::ins()->setCurCutEnt(i, 0);
        QSignalSpy refreshed(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
        runOne(r.head);
        EXPECT_EQ(refreshed.count(), 0);
        EXPECT_EQ(CuttingThreadContorls::ins()->curCutEnt().value(r.head - 1), 0);
        EXPECT_EQ(missing(sent(r.card), r.park), "");
        EXPECT_EQ(count(r.card, r.park.front()), 2); // the figure's opening and the park
        for (const char* text : {r.first, r.entry, r.done, r.last})
            EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8(text))) << text;
        EXPECT_EQ(m_plc->requests(), (Lines{endWord(1)}));
    }
    UserCardControlManager::ins()->setCardCuttingMode(0);
}

TEST_F(HeadRunTest, FourHeadsKeepInStepAndAStopEndsThemAll)
{
    // Four threads poll each other: let time run (faster than real) rather than by their sleeps.
    ov::Clock::ins().setScaled(10);
    drawing();
    // All heads are started before the first wait. Waiting inside this loop would hold back the
    // heads that the running one polls.
    for (int h = 1; h <= 4; ++h)
        thread(h)->start();
    for (int h = 1; h <= 4; ++h)
        ASSERT_TRUE(thread(h)->wait(120000)) << h;
    for (int h = 1; h <= 4; ++h)
        EXPECT_TRUE(PlcHead::of(h)->stopping()) << h;
    EXPECT_EQ(count(1, "FLC PA,1"), 2);
    EXPECT_EQ(count(1, "FLC2 MO,1"), 2);
    EXPECT_EQ(count(2, "FLC MO,1"), 2);
    EXPECT_EQ(count(2, "FLC2 MO,1"), 2);
    EXPECT_EQ(CuttingThreadContorls::ins()->curCutEnt(), (QList<int>{3, 3, 3, 3}));
    EXPECT_EQ(plcCount(endWord(1)), 1);

    // Stopped while head 3 opens its first figure: every head ends, parks and closes.
    clearSent();
    m_plc->clearLog();
    // Armed before the heads start so the request cannot slip by. The function runs on another
    // thread than the heads and sets the stop of all four.
    stopWhenSeen(2, "open gmbuf", [] {
        for (int h = 1; h <= 4; ++h)
            PlcHead::of(h)->storeStop(true, true);
    });
    for (int h = 1; h <= 4; ++h)
        thread(h)->start();
    for (int h = 1; h <= 4; ++h)
        ASSERT_TRUE(thread(h)->wait(120000)) << h;
    EXPECT_EQ(missing(sent(1), {"close gmbuf"}), "");
    EXPECT_EQ(missing(sent(1), {"close gmbuf2"}), "");
    EXPECT_GE(count(2, "close gmbuf"), 1);
    EXPECT_GE(count(2, "close gmbuf2"), 1);
    // Each head has its own card and buffer pair, so one BSG line per pair means that each head
    // parks exactly once, also after a stop.
    EXPECT_EQ(count(1, "BSG1"), 1);
    EXPECT_EQ(count(1, "BSG2"), 1);
    EXPECT_EQ(count(2, "BSG1"), 1);
    EXPECT_EQ(count(2, "BSG2"), 1);
    // Head 1 may or may not have reached its first cut when the stop comes, so both 0 and 1 are
    // right.
    EXPECT_LE(count(1, "FLC PA,1"), 1);
    EXPECT_EQ(plcCount(endWord(1)), 1);
}

TEST_F(HeadRunTest, ShowInfoListsGroupsAndQueuesHatchSpirals)
{
    PlcCuttingThread1::ins()->showInfo();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8("没数据退出")));

    m_log->clear();
    KEntityHandle sq = square(0, 0, 10);
    KEntityHandle h = hatch(square(20, 0, 10));
    // Few hatch lines: the spirals stay below one packet.
    KHatchParam wide = static_cast<KEntityHatch*>(h.data())->hatchParams().first();
    wide.distance = 4;
    static_cast<KEntityHatch*>(h.data())->setHatchParam(0, wide);
    KDrawingDocument::ins()->addEntity(sq);
    KDrawingDocument::ins()->addEntity(h);
    // Selection decides what showInfo() handles: with only the plain square selected it logs one
    // plain figure and queues nothing, with only the hatch it queues spirals and logs no plain
    // figure.
    KDrawingDocument::ins()->setEntityFlag(sq, KEntity::Selected, true);
    PlcCuttingThread1::ins()->showInfo();
    EXPECT_EQ(m_log->infos().filter(QString::fromUtf8("普通图形")).size(), 1);
    EXPECT_TRUE(PlcCuttingThread::ins()->packet(1).isEmpty());

    m_log->clear();
    KDrawingDocument::ins()->setEntityFlag(sq, KEntity::Selected, false);
    KDrawingDocument::ins()->setEntityFlag(h, KEntity::Selected, true);
    PlcCuttingThread1::ins()->showInfo();
    EXPECT_EQ(m_log->infos().filter(QString::fromUtf8("普通图形")).size(), 0);
    EXPECT_TRUE(PlcCuttingThread::ins()->packet(1).contains("G16X"));
    EXPECT_TRUE(m_log->has(QtDebugMsg, QString::fromUtf8("类型: 11")));
    // The spirals are still in the packet and were not sent, which holds only while they stay
    // below the size that makes a packet go out.
    EXPECT_TRUE(sent(1).empty());
}
