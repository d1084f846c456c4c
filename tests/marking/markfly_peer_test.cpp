// The flying cut's Z companion, the segment preparation and the queue variants over the real
// card link.
#include "common/testsupport.h"
#include "entity/kentitypolyline.h"
#include "marking/kcutter.h"
#include "markrunfixture.h"
#include "settings/kmarkparameter.h"
#include "settings/kworkparamsettings.h"

using namespace marktest;

namespace {

class MarkFly : public MarkRunPeer {
protected:
    void SetUp() override
    {
        MarkRunPeer::SetUp();
        KMarkParameter* mp = KMarkParameter::ins();
        mp->setNWorkTimesList(with(mp->nWorkTimesList(), 2, 2));
        mp->setFHeightList(with(with(mp->fHeightList(), 2, 0.1), 0, 0.1));
        mp->setFLargeFaceFocusPosList(with(with(mp->fLargeFaceFocusPosList(), 1, 4.0), 2, 5.0));
        mp->setFLargeFaceFocusPosList(with(mp->fLargeFaceFocusPosList(), 0, 3.0));
        KMarkProcess::runHooks().flySegments = [this] { return segments; };
    }
    void TearDown() override
    {
        KMarkProcess::runHooks() = KMarkRunHooks();
        MarkRunPeer::TearDown();
    }
    int inPositionPolls() const
    {
        int n = 0;
        for (const auto& r : peers[0].requests())
            n += r.text == "M305";
        return n;
    }
    QList<KFlySegment> segments;
};

} // namespace

TEST_F(MarkFly, TheZCompanionFeedsSegmentBySegment)
{
    struct Case {
        const char* name;
        int layer, value;
        Strings want;
        bool polls;
    };
    // Two passes of 0.1 mm: processing goes to focus - 0.2 at 0.2 mm over the segment's time,
    // travel back to the focus of the layer before (layer 0: its own); no time, no speed.
    for (const Case& c :
         {Case{"layer 2", 2, 0, {"i324=0.400000000", "#3j=4800", "i324=0.800000000", "#3j=4000", "#3j=4800"}, true},
          Case{"layer 0 without waits", 0, 1, {"#3j=2800", "#3j=3000", "#3j=2800"}, false}}) {
        SCOPED_TRACE(c.name);
        KMarkParameter::ins()->setNWorkTimesList(with(KMarkParameter::ins()->nWorkTimesList(), 0, 2));
        clearRecords();
        segments = {{0, 1, 2, 0.5}, {1, 3, 4, 0.25}, {0, 5, 6, 0}};
        proc.startZAxleThread(c.layer, c.value);
        ASSERT_TRUE(proc.zAxle.wait(10000));
        Strings s = sent(1);
        if (c.layer == 0) // layer 0's rate differs; only the moves are of interest here
            s = withPrefix(s, "#3j");
        EXPECT_EQ(s, c.want);
        EXPECT_EQ(inPositionPolls() > 0, c.polls);
    }
}

TEST_F(MarkFly, AStopEndsTheCompanionsWait)
{
    // A stage whose time stands still never arrives: the wait would last a minute. Its drives
    // are on, as the machine's are: a move of a drive that is off is ignored and "arrives" at once.
    stages[0]->answer("a");
    stages[0]->setInstantMoves(false);
    stages[0]->setClock([] { return 0LL; });
    segments = {{0, 1, 2, 0.5}, {0, 1, 2, 0.5}};
    proc.startZAxleThread(2, 0);
    ASSERT_TRUE(ov::test::waitUntil([&] { return inPositionPolls() > 0; }));
    EXPECT_EQ(withPrefix(sent(1), "#3j").size(), 1u);
    proc.setStoped(true);
    EXPECT_TRUE(proc.zAxle.wait(2000));
    EXPECT_EQ(withPrefix(sent(1), "#3j").size(), 1u);
    // The clock runs fast here: the wait's own time-out would also end it within the join.
    EXPECT_FALSE(log.has(QtWarningMsg, QStringLiteral("等待超时")));
}

TEST_F(MarkFly, SegmentsArePreparedOncePerLayer)
{
    QList<int> asked;
    QSet<int> taken;
    KMarkProcess::runHooks().takeFlySegments = [&](int layer) {
        asked << layer;
        if (taken.contains(layer))
            return false;
        taken.insert(layer);
        return true;
    };
    segments = {{0, 10, 20, 1}, {1, 30, 40, 1}};
    KWorkParamSettings::ins()->setFRelZeroX(100);
    KWorkParamSettings::ins()->setFRelZeroY(50);
    KEntityHandle e(new KEntityPolyline({{0, 0, 0}, {5, 0, 0}}));
    e->setLayer(2);
    proc.prepareFlySegments(e);
    EXPECT_EQ(sent(1),
              (Strings{"i124=50.000000000", "i224=50.000000000", "i324=20.000000000", "#1j=110000", "#2j=70000",
                       "#3j=5000"}));
    EXPECT_TRUE(KCutter::ins()->Starttiming());
    clearRecords();
    proc.prepareFlySegments(e);
    EXPECT_TRUE(sent(1).empty());
    EXPECT_EQ(asked, (QList<int>{2, 2}));
}

TEST_F(MarkFly, TheQueueVariantsSendFullQueuesToTheirCardAndBuffer)
{
    const QString line = QString(700, QLatin1Char('G'));
    const std::string package = "$" + line.toStdString() + "|";
    // Card 2 takes the first head's queue bare.
    EXPECT_TRUE(proc.sendMotionCncToCard(2, line));
    EXPECT_TRUE(proc.sendMotionCncToCard(2, line));
    EXPECT_EQ(sent(2), Strings{package});
    EXPECT_EQ(proc.gmCnc(KMarkProcess::Card1Head1), QString::fromStdString(package));
    // The buffer is chosen before its queue goes out through the single-card manager.
    clearRecords();
    EXPECT_TRUE(proc.sendBufferLine(line, true));
    EXPECT_TRUE(proc.sendBufferLine(line, true));
    EXPECT_TRUE(proc.sendBufferLine(line, false));
    EXPECT_EQ(sent(1), (Strings{"BSM", package, "BSG", package}));
    // A stop drops the line and keeps the queue; the buffer was chosen already.
    clearRecords();
    proc.setStoped(true);
    EXPECT_FALSE(proc.sendBufferLine(line, true));
    EXPECT_FALSE(proc.sendMotionCncToCard(1, line));
    EXPECT_EQ(sent(1), Strings{"BSM"});
    EXPECT_EQ(proc.motionCnc(), QString::fromStdString(package));
}
