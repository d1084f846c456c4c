// The two runs nothing in the program starts, at two card peers: the continuous loop run
// with its packets and counters, and the rehearsal of the four-head line's cycle.
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"
#include "markfixture.h"
#include "marking/kcutter.h"
#include "marking/kmarkprocess.h"
#include "marking/kmarkscan.h"
#include "motion/kjogmotion.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

#include <QSignalSpy>

#include <algorithm>
#include <thread>

using namespace marktest;
using Strings = std::vector<std::string>;

namespace {

// The layer number is also the index into the per-layer lists of KMarkParameter, so a line on
// layer 1 is marked with the values that SetUp writes at index 1.
KEntityHandle line(int layer, double x1, double y1, double x2, double y2)
{
    KEntityHandle e(new KEntityLine(x1, y1, x2, y2));
    e->setLayer(layer);
    return e;
}

// The setters take a whole list, so one layer's value is changed by reading the list, replacing
// entry i and writing it all back. Entry i must already exist. T is deduced from both the list and
// the value, so a list of doubles needs 20.0; a plain 20 would not compile.
template <class T>
void setAt(QList<T> (KMarkParameter::*get)() const, void (KMarkParameter::*set)(const QList<T>&), int i, T v)
{
    QList<T> l = (KMarkParameter::ins()->*get)();
    l[i] = v;
    (KMarkParameter::ins()->*set)(l);
}

class LoopPeer : public TwoCardTest {
protected:
    // The base runs first, because the lines below use its stages and its card peer.
    void SetUp() override
    {
        TwoCardTest::SetUp();
        ov::Clock::ins().setScaled(50);
        m_stage->setInstantMoves(true);
        m_stage->setExecutionRate(1e6);
        m_stage2->setExecutionRate(1e6);
        // The motion buffer reads empty: every packet is taken at once.
        ov::peer::CardScript pr;
        pr.match = "PR";
        pr.times = -1;
        pr.reply = "0";
        m_peer->addScript(pr);
        // So do the galvo buffers once the batcher's last packet went.
        for (const char* g : {"@G1<PR", "@G2<PR"}) {
            ov::peer::CardScript galvo;
            galvo.match = g;
            galvo.times = -1;
            galvo.reply = "0,0";
            m_peer->addScript(galvo);
        }
        // The cutting range is 0 to 300 both ways. The zigzag reaches y = 210 and fits; the line
        // ending at x = 320 in the refusal test does not.
        KDeviceConfig* d = KDeviceConfig::ins();
        d->setCutRangeLeft(0);
        d->setCutRangeTop(0);
        d->setCutRangeRight(300);
        d->setCutRangeBottom(300);
        d->setCountPerUnit({1000, 1000, 1000, 1000});
        setAt(&KMarkParameter::freq, &KMarkParameter::setFreq, 1, 20.0);
        setAt(&KMarkParameter::powerRatio, &KMarkParameter::setPowerRatio, 1, 50.0);
        setAt(&KMarkParameter::repeatCnt, &KMarkParameter::setRepeatCnt, 1, 1);
        // The two speeds differ so that the stream tells them apart: G06D500 is the marking speed
        // and G06D3000 the jump speed.
        setAt(&KMarkParameter::markSpeed, &KMarkParameter::setMarkSpeed, 1, 500.0);
        setAt(&KMarkParameter::jumpSpeed, &KMarkParameter::setJumpSpeed, 1, 3000.0);
        KMarkSetting* s = KMarkSetting::ins();
        s->setLoopSpaceTime(0);
        s->setInfiniteLoop(false);
        s->setLoopCnt(2);
        // A leftover count. The first test ends on 2 after two passes, so a run must start the
        // count over; adding to it would give 9.
        s->setCompleteCnt(7);
        // Drops whatever the setup itself sent, so that the tests read only the commands of their
        // own run.
        clearSent();
    }
    void TearDown() override
    {
        m_peer->clearScripts();
        // The rehearsal installs a hook that refers to one of its local variables. The hooks are
        // static and outlive the test, so they must be emptied here.
        KMarkProcess::runHooks() = KMarkRunHooks();
        KMarkScan::ins()->setStopFlag(false);
        cutter()->setRunning(true);
        cutter()->setRunning(false);
        KMarkParameter::ins()->restoreDefaults();
        KMarkSetting::ins()->restoreDefaults();
        KWorkParamSettings::ins()->restoreDefaults();
        KDeviceConfig::ins()->restoreDefaults();
        KDrawingDocument::ins()->clear();
        // The rehearsal sets the view's count by hand, so it is put back by hand too, apart from
        // clearing the document.
        KDrawingView::ins()->setEntitiesCount(0);
        TwoCardTest::TearDown();
    }
    static KCutter* cutter() { return KCutter::ins(); }
    // The packets the motion manager sent to card 1, in order.
    Strings packets() const
    {
        Strings out;
        // With a start position of 0, rfind can only match at the front, which makes it a "starts
        // with" test. Plain commands to the card are left out.
        for (const auto& s : sent())
            if (s.rfind("$", 0) == 0)
                out.push_back(s);
        return out;
    }
    // Splits a payload into its lines. The first six characters are the header: the dollar sign,
    // four digits and a bar. For "$0013|M6D127|" the scan starts at 6, finds the bar at 12, takes
    // "M6D127" and ends at 13, the packet's size. Each line must be closed by a bar, since the
    // scan moves on from the bar it finds.
    static std::vector<std::string> lines(const std::string& packet)
    {
        std::vector<std::string> out;
        size_t from = 6;
        while (from < packet.size()) {
            const size_t bar = packet.find('|', from);
            out.push_back(packet.substr(from, bar - from));
            from = bar + 1;
        }
        return out;
    }
    KMarkProcess m_process;
};

TEST_F(LoopPeer, PassesSendPacketsWithTheLaserInTheirStreamAndCount)
{
    const KEntityHandle a = line(1, 10, 10, 20, 10), b = line(1, 30, 10, 40, 10);
    for (const KEntityHandle& e : {a, b})
        KDrawingDocument::ins()->addEntity(e);
    m_process.loopMarkEntities();

    const Strings p = packets();
    ASSERT_EQ(p.size(), 2u); // one per pass
    std::vector<std::string> all;
    for (const auto& packet : p) {
        // The four digits give the length of the whole packet, the six header characters included,
        // padded with zeros.
        EXPECT_EQ(packet.substr(0, 6), QString::asprintf("$%04d|", int(packet.size())).toStdString());
        for (const auto& l : lines(packet))
            all.push_back(l);
    }
    const auto count = [&all](const char* prefix) {
        return std::count_if(all.begin(), all.end(),
                             [prefix](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // The laser timing once, before the first piece of the run.
    EXPECT_EQ(count("G12X"), 1);
    EXPECT_EQ(count("M6D"), 1);
    EXPECT_EQ(lines(p[0]).at(0).substr(0, 4), "G12X");
    EXPECT_EQ(lines(p[0]).at(1), "M6D127");
    // Two marked pieces a pass, each with its laser on and off in the stream.
    EXPECT_EQ(count("G06D"), 8);
    EXPECT_EQ(count("M1D"), 4);
    EXPECT_EQ(count("M2D"), 4);
    const std::vector<std::string> first = lines(p[0]);
    // Gives the index of the first line with that prefix, or the number of lines if there is none.
    // A missing line on the left of the comparisons below therefore fails them.
    const auto at = [&first](const std::string& prefix) {
        return std::find_if(first.begin(), first.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; })
            - first.begin();
    };
    // The order within a piece matters: jump speed, move to the start at x = 10, marking speed,
    // laser on, laser off.
    EXPECT_EQ(first.at(2), "G06D3000.000000");
    EXPECT_EQ(first.at(3).substr(0, 14), "G01X10.000000Y");
    EXPECT_LT(at("G06D500"), at("M1D"));
    EXPECT_LT(at("M1D"), at("M2D"));
    for (const KEntityHandle& e : {a, b})
        EXPECT_TRUE(e->flags() & KEntity::Cut);
    const KMarkSetting* s = KMarkSetting::ins();
    EXPECT_EQ(s->completeCnt(), 2);
    EXPECT_GE(s->completeTime(), s->singleTime());

    // A layer without repetitions: its piece is flagged but not marked.
    KDrawingDocument::ins()->clear();
    const KEntityHandle skipped = line(2, 50, 10, 60, 10);
    setAt(&KMarkParameter::repeatCnt, &KMarkParameter::setRepeatCnt, 2, 0);
    setAt(&KMarkParameter::freq, &KMarkParameter::setFreq, 2, 20.0);
    KDrawingDocument::ins()->addEntity(skipped);
    KMarkSetting::ins()->setLoopCnt(1);
    clearSent();
    m_process.loopMarkEntities();
    EXPECT_TRUE(skipped->flags() & KEntity::Cut);
    // Other lines may still be sent; only a G01 move would show that the piece was approached or
    // marked. No packet at all passes as well.
    for (const auto& packet : packets())
        for (const auto& l : lines(packet))
            EXPECT_EQ(l.rfind("G01", 0), std::string::npos) << l;
}

TEST_F(LoopPeer, LongPayloadsCloseJustPastTheLimit)
{
    QList<KPolylineVertex> v;
    // 401 vertices, with x switching between 10 and 10.5 and y climbing from 10 to 210. A move
    // line begins with some 14 characters, as in "G01X10.000000Y", so 400 moves take more than
    // 5600 and cannot fit one payload.
    for (int i = 0; i <= 400; ++i)
        v << KPolylineVertex{10 + (i % 2) * 0.5, 10 + i * 0.5, 0};
    KEntityHandle zig(new KEntityPolyline(v));
    zig->setLayer(1);
    KDrawingDocument::ins()->addEntity(zig);
    KMarkSetting::ins()->setLoopCnt(1);
    m_process.loopMarkEntities();
    const Strings p = packets();
    ASSERT_GE(p.size(), 2u);
    for (size_t i = 0; i < p.size(); ++i) {
        const int length = int(p[i].size());
        EXPECT_EQ(p[i].substr(0, 6), QString::asprintf("$%04d|", length).toStdString());
        // The last packet holds whatever remains and may be short. The others are closed only
        // after the line that takes the payload, counted without the header, past 2460.
        if (i + 1 < p.size()) {
            EXPECT_GT(length - 6, 2460) << i;
        }
    }
}

TEST_F(LoopPeer, NothingToMarkSendsNothing)
{
    const struct {
        const char* name;
        KEntityHandle entity;
        const char* log;
    } cases[] = {
        {"marks only", line(0, 10, 10, 20, 10), "没有加工对象"},
        {"outside", line(1, 10, 10, 320, 10), "超出切割范围"},
    };
    for (const auto& c : cases) {
        KDrawingDocument::ins()->clear();
        KDrawingDocument::ins()->addEntity(c.entity);
        clearSent();
        // A new capture for each case, so that the message of the first cannot satisfy the second.
        motiontest::LogCapture log;
        m_process.loopMarkEntities();
        EXPECT_TRUE(log.infos().contains(QString::fromUtf8(c.log))) << c.name;
        EXPECT_TRUE(sent().empty()) << c.name;
        EXPECT_TRUE(sent2().empty()) << c.name;
    }
}

TEST_F(LoopPeer, EndlessLoopRunsUntilStopped)
{
    KDrawingDocument::ins()->addEntity(line(1, 10, 10, 20, 10));
    KMarkSetting::ins()->setInfiniteLoop(true);
    // With the count at 1, a run that went by it would end after a single pass.
    KMarkSetting::ins()->setLoopCnt(1);
    motiontest::LogCapture log;
    // The endless run does not return by itself, so it needs its own thread while the test asks
    // for the stop.
    std::thread run([this] { m_process.loopMarkEntities(); });
    const bool counted = ov::test::waitUntil([] { return KMarkSetting::ins()->completeCnt() >= 3; }, 10000);
    m_process.setStoped(true);
    // The stop must come before the join, or the join would wait forever. The result of the wait
    // is checked only afterwards: leaving the test with the thread still joinable would end the
    // program.
    run.join();
    EXPECT_TRUE(counted);
    EXPECT_TRUE(log.infos().contains(QStringLiteral("循环加工前i: 1")));
    // The closing message carries the largest 32-bit int, not the number of a pass.
    EXPECT_TRUE(log.infos().contains(QStringLiteral("连续加工后i: 2147483647")));
    // A stop closes the galvo buffers and switches the sources off on both cards.
    const Strings s2 = sent2();
    EXPECT_NE(std::find(s2.begin(), s2.end(), "SPWM CLOSE"), s2.end());
}

// ---- the four-head rehearsal ----

class RehearsalProcess : public KMarkProcess {
public:
    QStringList marked;
    // Runs inside the marking step, on the thread of the rehearsal, so a test can act in the
    // middle of a run. It is empty unless a test sets it.
    std::function<void()> during;
    // Takes the place of the real marking: it records the piece's number and reports 0, with which
    // the rehearsal goes on to the next piece.
    int markXyzMove2_2(const KEntityHandle& e) override
    {
        marked << QString::number(e->orderIndex());
        if (during)
            during();
        return 0;
    }
};

TEST_F(LoopPeer, FourHeadRehearsal)
{
    {
        // Nothing has been added to the document yet, so this run must end with the "no data"
        // message and send nothing to either card.
        RehearsalProcess p;
        motiontest::LogCapture log;
        p.test4Mark();
        EXPECT_TRUE(log.infos().contains(QStringLiteral("没有加工数据")));
        EXPECT_TRUE(sent().empty());
        EXPECT_TRUE(sent2().empty());
    }
    bool prepared = false;
    KMarkProcess::runHooks().preparePlc = [&prepared] { prepared = true; };
    KDrawingDocument::ins()->addEntity(line(1, 10, 10, 20, 10));
    KDrawingDocument::ins()->addEntity(line(1, 30, 10, 40, 10));
    KDrawingView::ins()->setEntitiesCount(2);
    const QStringList steps = {"开始抽废料流程", "抽废料动作结束", "开启下料流程", "准备清洁流程", "模拟4头切割完成"};
    {
        RehearsalProcess p;
        QSignalSpy refresh(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
        motiontest::LogCapture log;
        p.test4Mark();
        EXPECT_TRUE(prepared);
        EXPECT_EQ(p.marked, (QStringList{"1", "2"}));
        const Strings s2 = sent2();
        // A fatal check, because the comparison below builds a range from the first six commands.
        ASSERT_GE(s2.size(), 6u);
        EXPECT_EQ(Strings(s2.begin(), s2.begin() + 6),
                  (Strings{"dbg clear", "save", "reset", "a", "close gmbuf", "close gmbuf2"}));
        EXPECT_TRUE(log.debugs().contains(QStringLiteral("process  555555555")));
        // Keeps only the messages named in steps, in the order they were logged. A missing,
        // repeated or swapped step makes the lists differ.
        QStringList got;
        for (const QString& i : log.infos())
            if (steps.contains(i))
                got << i;
        EXPECT_EQ(got, steps);
        EXPECT_EQ(refresh.count(), 1);
        ASSERT_FALSE(p.plcWrites().isEmpty());
        EXPECT_EQ(p.plcWrites().first(),
                  QStringLiteral("%01#WDD0040000400"
                                 "0000**\r"));
    }
    // A stop: the job time and the reset, no station step.
    {
        RehearsalProcess p;
        // The stop is set while piece 1 is being marked, so piece 2 is never reached and the list
        // holds only "1".
        p.during = [&p] { p.setStoped(true); };
        QSignalSpy refresh(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
        motiontest::LogCapture log;
        p.test4Mark();
        EXPECT_EQ(p.marked, QStringList{"1"});
        EXPECT_EQ(refresh.count(), 1);
        for (const QString& i : log.infos())
            EXPECT_FALSE(steps.contains(i)) << i.toStdString();
        EXPECT_TRUE(p.plcWrites().isEmpty());
    }
    // The rehearsal sent commands to card 2 as well, so both records are emptied; anything found
    // below would come from testBitmap.
    clearSent();
    m_peer2->clearRecord();
    m_process.testBitmap();
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(sent2().empty());
}

} // namespace
