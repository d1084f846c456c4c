// The flying-cut controller on card peers: drivers at start-up, their records, collecting the
// flying entities, hole programs and drills, the planning workflow, flights from the dialog
// and from a drilling job.
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "base/ovpaths.h"
#include "document/kdrawingdocument.h"
#include "drillfixture.h"
#include "drilling/cflyscan2dmgr.h"
#include "drilling/drillingservices.h"
#include "drilling/drillmachine.h"
#include "drilling/drilloneentthread.h"
#include "drilling/fly2dcutpara.h"
#include "drilling/fly2dpreview.h"
#include "drilling/kfly2dcutter.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "drilling/kgalvodrillparametersettings.h"
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentityhatch.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "marking/kcutter.h"
#include "marking/kmarkprocess.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

using drilltest::TwoCardTest;
using NS_VEL_VDS2::CDrill;
using NS_VEL_VDS2::shared_ptr;
using Strings = std::vector<std::string>;

namespace {

KFly2DCutter* cutter() { return KFly2DCutter::ins(); }

// Replaces one entry of a per-layer list setting: the getter's list is copied, entry i is changed,
// and the whole list goes back through the setter. The index is not checked, so the list must
// already hold entry i. T is deduced from both member pointers and from v, which is why a list of
// doubles needs 3000.0 and would not compile with 3000.
template <class T>
void setEntry(QList<T> (KMarkParameter::*get)() const, void (KMarkParameter::*set)(const QList<T>&), int i, T v)
{
    KMarkParameter* mp = KMarkParameter::ins();
    QList<T> l = (mp->*get)();
    l[i] = v;
    (mp->*set)(l);
}

// The drills a driver holds, through the library's drawing callback.
struct DrillDump : NS_VEL_VDS2::ICadDraw {
    // Shared pointers, so the drills stay valid for the test after the callback object is gone.
    std::vector<shared_ptr<CDrill>> drills;
    void DrawPoint(const NS_VEL_VDS2::TPoint&) override {}
    void DrawLine(const NS_VEL_VDS2::TPoint&, const NS_VEL_VDS2::TPoint&, unsigned) override {}
    void DrawPolyline(const std::vector<NS_VEL_VDS2::TPoint>&, unsigned) override {}
    void DrawDrill(const shared_ptr<CDrill>& drill) override { drills.push_back(drill); }
    void DrawText(const char*, const NS_VEL_VDS2::TPoint&, unsigned) override {}
};

// Index 0 to 15, and the driver must exist, since the result of manager() is used unchecked. Layer
// n is served by driver n - 1, so the drills of layer 4 are found with drillsOf(3).
std::vector<shared_ptr<CDrill>> drillsOf(int driver)
{
    DrillDump d;
    cutter()->manager(driver)->showDrills(&d);
    return d.drills;
}

// Meant for a fresh new expression: the raw pointer goes straight into a handle, and that same
// handle is returned. Two handles made from one entity can therefore be compared for identity
// later.
KEntityHandle onLayer(KEntity* e, int layer)
{
    KEntityHandle h(e);
    h->setLayer(layer);
    return h;
}

// The first corner is repeated as a fifth vertex to close the outline. The third value of each
// vertex is the bulge, and 0 keeps the side straight.
KEntityHandle square(double x0, double y0, double x1, double y1, int layer = 1)
{
    return onLayer(new KEntityPolyline({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}}), layer);
}

// Card 1 and 2 on peers, the sixteen drivers on card 1, prompts answered.
class FlyCut : public TwoCardTest {
protected:
    // Points both cards at the local peers, resets the singletons a previous test may have
    // changed, and then builds the drivers. The order matters at the end: the traffic and the log
    // lines of the set-up itself are cleared last, so that a test sees nothing but its own.
    void SetUp() override
    {
        // The base comes first because the ports of its peers are read a few lines below.
        TwoCardTest::SetUp();
        UserCardControlManager* t = UserCardControlManager::ins();
        t->setCardCommPara({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")});
        t->setCardCommPort({peer(1).port(), peer(2).port()});
        // Each prompt is answered with Ok at once and its text kept. The lock is needed because
        // planning and flights run in threads of their own while the test body reads the list
        // through prompts().
        KPromptService::ins()->setResponder([this](const KPrompt& p) {
            std::lock_guard<std::mutex> l(m_promptMutex);
            m_prompts << p.text;
            KPromptAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        KMarkParameter::ins()->restoreDefaults();
        KDrawingDocument::ins()->clear();
        // Put to false so that the drivers' start-up has to turn it on; the first test relies on
        // this when it expects true.
        Fly2DCutPara::ins()->setReadyDataBtnCtrl(false);
        cutter()->initFlyScanMgrs();
        // A fatal failure here skips the test body, so the tests may use manager(0) to manager(15)
        // without a null check.
        ASSERT_TRUE(cutter()->hasDrivers());
        clearSent();
        m_log->clear();
    }
    // Undoes in order: first the threads end, then the entity lists and flags are emptied, then
    // the drivers go, then the settings return to their defaults. Dropping the drivers earlier
    // could pull them from under a running flight. A setting not restored here has to be put back
    // by the test that changes it.
    void TearDown() override
    {
        Fly2DCutPara::ins()->wait(20000);
        cutter()->wait(20000);
        for (int i = 0; i < KFly2DCutter::kFlyLayers; ++i)
            cutter()->setLayerEntities(i, {});
        cutter()->initIsCut();
        // No drivers are left behind on a closed card.
        UserCardControlManager* t = UserCardControlManager::ins();
        // The real handle is kept and put back after the drivers are rebuilt on an empty one, so
        // the base class tears down with its own channel in place.
        const MccHandle c = t->channel(0);
        t->setChannel(0, MccHandle());
        cutter()->initFlyScanMgrs();
        t->setChannel(0, c);
        KDrawingDocument::ins()->clear();
        KMarkParameter::ins()->restoreDefaults();
        KGalvoDrillParameterSettings::ins()->setTable(GalvoDrillTable());
        // The exchange has to load again after the table was replaced, the same pair of steps as
        // in flyingLayer().
        KGalvoDrillParameterExchange::ins()->loadParams();
        Fly2DPreview::ins()->resetPath();
        Fly2DCutPara::ins()->setFillDrillType(0);
        Fly2DCutPara::ins()->setFillLength(1.0);
        Fly2DCutPara::ins()->setNoPathOptim(false);
        KMarkSetting::ins()->setNLaserType(0);
        // Removes a source installed by a test, so its value cannot reach the parameters of the
        // next one.
        KFly2DCutter::setCalibrationScaleSource(nullptr);
        TwoCardTest::TearDown();
    }
    // Returns a copy made under the lock, so the caller can walk it while further prompts arrive.
    QStringList prompts()
    {
        std::lock_guard<std::mutex> l(m_promptMutex);
        return m_prompts;
    }
    // Compares whole messages, not parts: "#1j=0" does not match "#1j=1500".
    bool sentHas(int card, const std::string& text) const
    {
        for (const std::string& s : sent(card))
            if (s == text)
                return true;
        return false;
    }
    // Work mode 2 on the first head of a layer's row is what makes the collection treat the layer
    // as flying. The row index is the layer number itself, with no shift by one. The table is
    // changed as a copy, so it must be set again and then loaded by the exchange to take effect.
    void flyingLayer(int layer)
    {
        GalvoDrillTable t = KGalvoDrillParameterSettings::ins()->table();
        t[size_t(layer)].heads[0].workMode = 2;
        KGalvoDrillParameterSettings::ins()->setTable(t);
        KGalvoDrillParameterExchange::ins()->loadParams();
    }

    std::mutex m_promptMutex;
    QStringList m_prompts;
};

} // namespace

TEST_F(FlyCut, DriversComeOnlyWithAnOpenFirstCard)
{
    // One driver for each of the sixteen flying layers, at indexes 0 to 15. An index past the end
    // gives null and no failure.
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(cutter()->manager(i), nullptr);
    EXPECT_EQ(cutter()->manager(16), nullptr);
    EXPECT_TRUE(Fly2DCutPara::ins()->readyDataBtnCtrl());

    UserCardControlManager* t = UserCardControlManager::ins();
    // Kept so that the working channel can come back after the attempt with a dead one.
    const MccHandle open = t->channel(0);
    // The handle is not null but its card is not open, which separates the two conditions: a
    // handle alone must not be enough to get drivers.
    t->setChannel(0, MccHandle::create(1, 1, "127.0.0.1", 1)); // nothing listens there
    ASSERT_FALSE(t->channel(0)->isOpen());
    Fly2DCutPara::ins()->setReadyDataBtnCtrl(false);
    m_log->clear();
    cutter()->initFlyScanMgrs();
    // The open card returns before the checks, so the refusals below come from the missing drivers
    // and not from a closed card. They also show that planLayer(), startLayer() and fly2dCut() do
    // not build drivers on demand.
    t->setChannel(0, open);
    EXPECT_FALSE(cutter()->hasDrivers());
    EXPECT_FALSE(Fly2DCutPara::ins()->readyDataBtnCtrl());
    EXPECT_FALSE(m_log->has(QtDebugMsg, QStringLiteral("rdControlManager::ins().m_dc[0] != nullptr....")));
    // Without drivers every operation refuses; none is made later.
    EXPECT_FALSE(cutter()->planLayer(0));
    EXPECT_FALSE(cutter()->startLayer(0));
    cutter()->fly2dCut(0);
    EXPECT_FALSE(cutter()->isRunning());
    EXPECT_FALSE(cutter()->hasDrivers());

    m_log->clear();
    // A second start-up with the card open brings everything back: the log line, the drivers and
    // the ready flag.
    cutter()->initFlyScanMgrs();
    EXPECT_TRUE(m_log->has(QtDebugMsg, QStringLiteral("rdControlManager::ins().m_dc[0] != nullptr....")));
    EXPECT_TRUE(Fly2DCutPara::ins()->readyDataBtnCtrl());
}

// Driver 4 must read entry 5 of every list. Nearly every setting gets a value of its own, so that
// a swapped or shifted field shows up by name in the table of cases.
TEST_F(FlyCut, DriverFourTakesTheValuesOfLayerFive)
{
    setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 5, 7);
    setEntry(&KMarkParameter::flyBlockSizeX, &KMarkParameter::setFlyBlockSizeX, 5, 11.0);
    setEntry(&KMarkParameter::flyBlockSizeY, &KMarkParameter::setFlyBlockSizeY, 5, 12.0);
    setEntry(&KMarkParameter::flyGalvoX, &KMarkParameter::setFlyGalvoX, 5, 13.0);
    setEntry(&KMarkParameter::flyGalvoY, &KMarkParameter::setFlyGalvoY, 5, 14.0);
    setEntry(&KMarkParameter::flyJumpSpeed, &KMarkParameter::setFlyJumpSpeed, 5, 15.0);
    setEntry(&KMarkParameter::flyProcDesVel, &KMarkParameter::setFlyProcDesVel, 5, 16.0);
    setEntry(&KMarkParameter::flyFillDist, &KMarkParameter::setFlyFillDist, 5, 0.25);
    setEntry(&KMarkParameter::flyFillLength, &KMarkParameter::setFlyFillLength, 5, 2.5);
    setEntry(&KMarkParameter::flyGalvoFollowTimeUs, &KMarkParameter::setFlyGalvoFollowTimeUs, 5, 77);
    setEntry(&KMarkParameter::fillDrillType, &KMarkParameter::setFillDrillType, 5, 2);
    setEntry(&KMarkParameter::flyRepeatCnt, &KMarkParameter::setFlyRepeatCnt, 5, 4);
    // The laser values come from the first head of row 5 in the drilling table, while the flying
    // values above come from the mark parameters.
    GalvoDrillTable table = KGalvoDrillParameterSettings::ins()->table();
    GalvoDrillParam& d = table[5].heads[0];
    d.powerRatio = 33;
    // Comes out as nFreq 20000, a thousand times the setting.
    d.freq = 20;
    d.markSpeed = 800;
    d.markDelay = 21;
    d.jumpSpeed = 3000;
    // Expected in nJumpDelay, whereas the 3000 above belongs in fJumpSpeed; the distinct numbers
    // would reveal a mix-up of the two.
    d.maxJumpDelay = 444;
    d.polyDelay = 9;
    d.laserOnDelay = 5;
    d.laserOffDelay = 6;
    table[4].heads[0].freq = 99; // the neighbour is not read
    KGalvoDrillParameterSettings::ins()->setTable(table);
    // One inner list per card, with X, Y and Z first. The drivers sit on card 1, so 1000, 2000 and
    // 3000 must arrive as axis scales; a scale of 1 would mean that card 2 was read.
    UserCardControlManager::ins()->setCardAxisCoordinateSubdivide({{1000, 2000, 3000, 1}, {1, 1, 1, 1}});
    // Type 2 must become nLaserType 1 and write its own log line; the second half of the test
    // repeats the call with type 0.
    KMarkSetting::ins()->setNLaserType(2);
    // Set in degrees and expected in radians, 90 becoming about 1.5708.
    Fly2DCutPara::ins()->setAngle(90);
    Fly2DCutPara::ins()->setFillAngleType(1);
    Fly2DCutPara::ins()->setNoPathOptim(true);
    // The calibration factor is fetched through a callback, so a fixed 7 is enough to see it
    // arrive in nCaliFactor.
    KFly2DCutter::setCalibrationScaleSource([] { return 7; });

    NS_VEL_VDS2::TFlyScanPara s;
    s.Init();
    NS_VEL_VDS2::TLayersPara l;
    NS_VEL_VDS2::TDevicePara dev;
    dev.Init();
    cutter()->fillFlyParams(s, l, dev, 4);
    // Put back straight after the call, because TearDown() restores neither the angle nor the
    // angle type.
    Fly2DCutPara::ins()->setAngle(0);
    Fly2DCutPara::ins()->setFillAngleType(0);

    // Everything is turned into a double so that one loop can check fields of several types, with
    // the field name as the failure message. The driver's layer values land in slot 0 of the layer
    // block whichever driver is asked; the other slots looked at stay 0.
    const struct {
        const char* field;
        double got;
        double want;
    } cases[] = {
        {"nWorkMode", double(s.nWorkMode), 7},
        {"fBlockSizeX", s.fBlockSizeX, 11},
        {"fBlockSizeY", s.fBlockSizeY, 12},
        {"fScannerSizeX", s.fScannerSizeX, 13},
        {"fScannerSizeY", s.fScannerSizeY, 14},
        {"fFlyJumpDesVel", s.fFlyJumpDesVel, 15},
        {"fFlyProcDesVel", s.fFlyProcDesVel, 16},
        {"fFlyMaxInterpAcc", s.fFlyMaxInterpAcc, 2000},
        {"fFillDist", s.fFillDist, 0.25},
        {"fFillAngle", s.fFillAngle, 3.1415926535898 / 2},
        {"nFillAngleType", double(s.nFillAngleType), 1},
        {"fFillLength", s.fFillLength, 2.5},
        {"nLaserType", double(s.nLaserType), 1},
        {"nGalvoFollowTimeUs", double(s.nGalvoFollowTimeUs), 77},
        {"bWriteDebugData", double(s.bWriteDebugData), 0}, // the setting, off by default
        {"fXYRatio", s.fXYRatio, 1},
        {"fClusterDistance", s.fClusterDistance, 1},
        {"bKeepPathOrder", double(s.bKeepPathOrder), 0},
        {"nPathOrderType", double(s.nPathOrderType), 2},
        {"fPower", l.layer[0].fPower, 33},
        {"nFreq", double(l.layer[0].nFreq), 20000},
        {"fMarkSpeed", l.layer[0].fMarkSpeed, 800},
        {"nRepeatCnt", double(l.layer[0].nRepeatCnt), 4},
        {"nTurnCnt", double(l.layer[0].nTurnCnt), 1},
        {"nMarkDelay", double(l.layer[0].nMarkDelay), 21},
        {"fJumpSpeed", l.layer[0].fJumpSpeed, 3000},
        {"nJumpDelay", double(l.layer[0].nJumpDelay), 444},
        {"nPolygonDelay", double(l.layer[0].nPolygonDelay), 9},
        {"nLaserOnDelay", double(l.layer[0].nLaserOnDelay), 5},
        {"nLaserOffDelay", double(l.layer[0].nLaserOffDelay), 6},
        {"layer 1 untouched", l.layer[1].fPower + l.layer[12].nFreq, 0},
        {"fMaxBlockWidth", dev.fMaxBlockWidth, 50},
        {"fMaxBlockHeight", dev.fMaxBlockHeight, 50},
        {"fAxisScaleX", dev.fAxisScaleX, 1000},
        {"fAxisScaleY", dev.fAxisScaleY, 2000},
        {"fAxisScaleZ", dev.fAxisScaleZ, 3000},
        {"fLinearTransM11", dev.fLinearTransM11, 1},
        {"fLinearTransM22", dev.fLinearTransM22, 1},
        {"f2LinearTransM22", dev.f2LinearTransM22, 1},
        {"fLinearTransM12", dev.fLinearTransM12 + dev.fLinearTransXO, 0},
        {"nCaliFactor", double(dev.nCaliFactor), 7},
        {"fInPosTol", dev.fInPosTol, 0.01},
    };
    // The comparison allows just four units in the last place. The expected angle is therefore
    // written with 13 decimals: half of M_PI differs from it by about 3.4e-15, some fifteen units
    // at that size, and would fail.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.got, c.want) << c.field;
    EXPECT_STREQ(dev.szCorFile, "c:/test.ctb");
    EXPECT_STREQ(dev.szCorFile2, "c:/test.ctb");
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("激光类型 光纤")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("飞行速度、最大加速度: 16 2000")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("最终模式为: 7")));

    // A plain laser and path optimisation on.
    KMarkSetting::ins()->setNLaserType(0);
    Fly2DCutPara::ins()->setNoPathOptim(false);
    // Without this the fibre line of the first call would still be found by the last check.
    m_log->clear();
    // The same structures are passed again on purpose. nLaserType has to fall from 1 back to 0,
    // which shows that it is written for a plain laser too and not merely left alone.
    cutter()->fillFlyParams(s, l, dev, 4);
    EXPECT_EQ(s.nLaserType, 0);
    EXPECT_EQ(s.bKeepPathOrder, 1);
    EXPECT_FALSE(m_log->has(QtInfoMsg, QStringLiteral("激光类型 光纤")));
}

TEST_F(FlyCut, CollectingTakesFlyingLayersOneToSixteenInDocumentOrder)
{
    // All three are flying by their work mode, yet 17 and 40 lie above the sixteen layers that
    // have a driver, so they must be passed over.
    for (int layer : {3, 17, 40})
        flyingLayer(layer);
    KDrawingDocument* doc = KDrawingDocument::ins();
    const KEntityHandle first = onLayer(new KEntityLine(0, 0, 1, 0), 3);
    // A hatch placed between two lines, so that both the order in the list and the expansion of
    // the hatch can be checked.
    const KEntityHandle hatch = onLayer(new KEntityHatch({square(0, 0, 4, 4, 3)}), 3);
    KHatchParam lines;
    lines.enable = true;
    // Spacing 1 in a square of side 4 gives several hatch lines, enough for the parts to outnumber
    // the hatch itself.
    lines.distance = 1;
    static_cast<KEntityHatch*>(hatch.data())->setHatchParam(0, lines);
    const KEntityHandle last = onLayer(new KEntityLine(5, 0, 6, 0), 3);
    doc->addEntity(first);
    doc->addEntity(hatch);
    doc->addEntity(last);
    doc->addEntity(onLayer(new KEntityLine(0, 0, 1, 1), 0));
    doc->addEntity(onLayer(new KEntityLine(0, 0, 1, 1), 17));
    doc->addEntity(onLayer(new KEntityLine(0, 0, 1, 1), 40));
    doc->addEntity(onLayer(new KEntityLine(0, 0, 1, 1), 5)); // not a flying layer
    // The expected parts are computed here and not written as a number, so the test does not
    // depend on how many lines the hatch produces.
    const QList<KEntityHandle> marks = static_cast<KEntityHatch*>(hatch.data())->toEntities();
    // With a single part, counting the hatch and counting its parts would give the same result and
    // prove nothing.
    ASSERT_GT(marks.size(), 1);

    int count = 0;
    EXPECT_TRUE(cutter()->collectFlyEntities(count));
    EXPECT_EQ(count, 3); // the hatch counts once
    // List 2 belongs to layer 3. It holds the hatch's parts in place of the hatch, so it is longer
    // than the count of 3: two lines plus every part.
    const QList<KEntityHandle> list = cutter()->layerEntities(2);
    ASSERT_EQ(list.size(), 2 + marks.size());
    EXPECT_EQ(list.first(), first);
    EXPECT_EQ(list.last(), last);
    for (int i = 0; i < 16; ++i) {
        if (i == 2)
            continue;
        EXPECT_TRUE(cutter()->layerEntities(i).isEmpty()) << i;
    }
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("飞行模式个数: 3")));

    doc->clear();
    // The count still holds 3 from the first call. An empty document must return false, reset the
    // count and empty the lists of the earlier collection.
    EXPECT_FALSE(cutter()->collectFlyEntities(count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(cutter()->layerEntities(2).isEmpty());
}

// Compares whole command sequences, built from the settings of layer 1. Speeds, delays and laser
// values each get their own number, so that a command with the wrong source is visible in the
// difference.
TEST_F(FlyCut, HoleProgramsFollowTheFigureWithMicrosecondsAndHertz)
{
    setEntry(&KMarkParameter::jumpSpeed, &KMarkParameter::setJumpSpeed, 1, 3000.0);
    setEntry(&KMarkParameter::maxJumpDelay, &KMarkParameter::setMaxJumpDelay, 1, 250.0);
    setEntry(&KMarkParameter::freq, &KMarkParameter::setFreq, 1, 20.0);
    setEntry(&KMarkParameter::powerRatio, &KMarkParameter::setPowerRatio, 1, 40.0);
    setEntry(&KMarkParameter::markSpeed, &KMarkParameter::setMarkSpeed, 1, 500.0);
    setEntry(&KMarkParameter::laserOnDelay, &KMarkParameter::setLaserOnDelay, 1, 7.0);
    setEntry(&KMarkParameter::laserOffDelay, &KMarkParameter::setLaserOffDelay, 1, 8.0);
    setEntry(&KMarkParameter::markDelay, &KMarkParameter::setMarkDelay, 1, 9.0);
    using C = std::vector<std::array<float, 5>>; // type, p1 .. p4
    // The first command, type 0, carries a speed: here the jump speed, and later the marking speed
    // of 500.
    const C head = {{0, 3000, 0, 0, 0}};
    // Closing commands: the laser-off delay of 8, then the marking delay of 9.
    const C tail = {{9, 8, 0, 0, 0}, {6, 9, 0, 0, 0}};
    // Joins the common frame around the part that differs per figure: the jump speed, the move to
    // the start point, the settings for marking, the drawing itself and the closing delays. The
    // move comes before the laser-on command and the drawing after it, although both may use type
    // 1.
    auto prog = [&](std::array<float, 5> move, C draw) {
        C c = head;
        c.push_back(move);
        c.push_back({6, 250, 0, 0, 0}); // the jump delay, not the jump speed
        // The frequency setting of 20 is given in hertz as 20000, next to the power of 40.
        c.push_back({7, 20000, 40, 0, 0});
        c.push_back({0, 500, 0, 0, 0});
        c.push_back({8, 7, 0, 0, 0});
        c.insert(c.end(), draw.begin(), draw.end());
        c.insert(c.end(), tail.begin(), tail.end());
        return c;
    };
    // The size passed below is 2 and the figures reach from -1 to 1, so coordinates are half the
    // size. Figure 0 runs from (0, -1) to (0, 1), figure 1 is a single command of type 3 from (0,
    // -1), and figure 2 visits the corners of a square and returns to its start. Other figures
    // give no commands at all.
    const struct {
        int figure;
        C want;
    } cases[] = {
        {0, prog({1, 0, -1, 0, 0}, {{1, 0, 1, 0, 0}})},
        {1, prog({1, 0, -1, 0, 0}, {{3, 0, -1, 0, 0}})},
        {2, prog({1, -1, 1, 0, 0}, {{1, 1, 1, 0, 0}, {1, 1, -1, 0, 0}, {1, -1, -1, 0, 0}, {1, -1, 1, 0, 0}})},
        {3, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        const shared_ptr<NS_VEL_VDS2::CDrillCmdList> p = cutter()->buildHoleProgram(2, c.figure);
        ASSERT_NE(p.get(), nullptr) << c.figure; // an empty program is still a program
        C got;
        // The commands are flattened to rows of floats so that two sequences compare in one step.
        // Exact comparison works because the values used are small whole numbers.
        for (const NS_VEL_VDS2::TDrillCmd& cmd : p->cmds)
            got.push_back({float(cmd.nType), cmd.fP1, cmd.fP2, cmd.fP3, cmd.fP4});
        EXPECT_EQ(got, c.want) << "figure " << c.figure;
    }
}

// Feeds each supported kind of entity to two drivers and reads back the vertices of the resulting
// drills, then checks the hole program attached to them.
TEST_F(FlyCut, EntitiesBecomeDrillsByTheirType)
{
    Fly2DCutPara::ins()->setFillDrillType(1);
    Fly2DCutPara::ins()->setFillLength(2);
    // A quarter circle of radius 1 around the origin, from angle 0 to 90 degrees, so it must end
    // at (0, 1).
    KEntityHandle ccwArc = onLayer(new KEntityArc(0, 0, 1, 0, M_PI / 2), 1);
    KEntityHandle bulged =
        onLayer(new KEntityPolyline({{0, 0, 0}, {2, 0, 1}, {4, 0, -1}, {6, 0, 0}}), 1); // line, ccw, cw
    // The last constructor argument is the direction: true must give segment type 1, false type 2.
    KEntityHandle cwCircle = onLayer(new KEntityCircle(5, 5, 1, 0, true), 1);
    KEntityHandle ccwCircle = onLayer(new KEntityCircle(5, 5, 1, 0, false), 1);
    cutter()->setLayerEntities(0, {onLayer(new KEntityLine(1, 2, 3, 4), 1), bulged, ccwArc});
    cutter()->setLayerEntities(6,
                               {cwCircle, ccwCircle, onLayer(new KEntityEllipse(0, 0, 2, 0, 0.5, 0, 2 * M_PI), 7),
                                onLayer(new KEntityRectangle(0, 0, 2, 1, 0, 0, false, 0), 7)});
    // Planning is asked for index 0, but the drills of driver 6 are expected afterwards as well:
    // one call loads the entities of every list into its driver.
    ASSERT_TRUE(cutter()->planLayer(0));

    const auto d0 = drillsOf(0);
    ASSERT_EQ(d0.size(), 3u);
    // Type of the path that ends at vertex i: 0 is a line, 1 clockwise, 2 counter-clockwise. A
    // polyline stores the bulge at the start of a segment, the drill at its end, so the bulge of
    // point 1 shows up at vertex 2.
    auto seg = [](const shared_ptr<CDrill>& d, int i) { return d->GetVertex(i).seg.nType; };
    EXPECT_EQ(d0[0]->GetVertexCount(), 2);
    EXPECT_DOUBLE_EQ(d0[0]->GetVertex(1).fX, 3);
    EXPECT_DOUBLE_EQ(d0[0]->GetVertex(1).fY, 4);
    ASSERT_EQ(d0[1]->GetVertexCount(), 4);
    EXPECT_EQ(seg(d0[1], 1), 0);
    EXPECT_EQ(seg(d0[1], 2), 2); // bulge 1: counter-clockwise
    EXPECT_EQ(seg(d0[1], 3), 1); // bulge -1: clockwise
    // A bulge of 1 is a half circle. Its chord runs from x = 2 to x = 4, so the centre lies
    // halfway, at 3.
    EXPECT_DOUBLE_EQ(d0[1]->GetVertex(2).seg.fCx, 3);
    ASSERT_EQ(d0[2]->GetVertexCount(), 2);
    EXPECT_EQ(seg(d0[2], 1), 2);
    // A tolerance is needed here, since the end points of an arc come out of trigonometric
    // functions.
    EXPECT_NEAR(d0[2]->GetVertex(1).seg.fCx, 0, 1e-9);
    EXPECT_NEAR(d0[2]->GetVertex(1).fY, 1, 1e-9);
    // One program shared by every drill, used instead of the contour.
    EXPECT_EQ(d0[0]->bUseCmdList, 1);
    // Compares the pointers and not the contents: both drills must hold the same program object.
    EXPECT_EQ(d0[0]->cmdList.get(), d0[2]->cmdList.get());

    const auto d6 = drillsOf(6);
    ASSERT_EQ(d6.size(), 4u);
    // A full circle has two vertices at the same place with the centre on the second, so the
    // direction is told by the segment type alone.
    for (int k : {0, 1}) {
        ASSERT_EQ(d6[size_t(k)]->GetVertexCount(), 2);
        EXPECT_DOUBLE_EQ(d6[size_t(k)]->GetVertex(0).fX, d6[size_t(k)]->GetVertex(1).fX);
        EXPECT_DOUBLE_EQ(d6[size_t(k)]->GetVertex(1).seg.fCx, 5);
        EXPECT_DOUBLE_EQ(d6[size_t(k)]->GetVertex(1).seg.fCy, 5);
    }
    EXPECT_EQ(seg(d6[0], 1), 1);
    EXPECT_EQ(seg(d6[1], 1), 2);
    // Six segments in a row need seven vertices.
    EXPECT_GE(d6[2]->GetVertexCount(), 7); // the ellipse as lines, at least six segments
    // Four corners and the first one again to close the outline.
    EXPECT_EQ(d6[3]->GetVertexCount(), 5); // the rectangle through its points
    // Drivers without entities must have stayed empty, although the one call above went through
    // them too.
    for (int i = 0; i < 16; ++i) {
        if (i == 0 || i == 6)
            continue;
        EXPECT_TRUE(drillsOf(i).empty()) << i;
    }
}

// The entities lie on layer 4, yet mode and repeat count are read from layer 1. The 9 written into
// layer 4's own entry would give 18 drills if it were used.
TEST_F(FlyCut, RepeatsFollowTheModeOfLayerOne)
{
    cutter()->setLayerEntities(3, {onLayer(new KEntityLine(0, 0, 1, 0), 4), onLayer(new KEntityLine(0, 1, 1, 1), 4)});
    // Two lines repeated three times make 6 drills in mode 0. Modes 4 and 5 are ring modes, which
    // load each entity once whatever the count says, even 0. In mode 1 a count of 0 leaves no
    // drills, and planning still returns true.
    const struct {
        int mode;
        int repeat;
        size_t drills;
        bool ringLog;
    } cases[] = {{0, 3, 6, false}, {4, 3, 2, true}, {5, 0, 2, true}, {1, 0, 0, false}};
    // The cases run on the same driver, which also shows that each planning replaces the earlier
    // drills: after 6 the next case finds 2, not 8.
    for (const auto& c : cases) {
        setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 1, c.mode);
        setEntry(&KMarkParameter::flyRepeatCnt, &KMarkParameter::setFlyRepeatCnt, 1, c.repeat);
        // Layer 4's own entries do not count.
        setEntry(&KMarkParameter::flyRepeatCnt, &KMarkParameter::setFlyRepeatCnt, 4, 9);
        m_log->clear();
        EXPECT_TRUE(cutter()->planLayer(0));
        EXPECT_EQ(drillsOf(3).size(), c.drills) << c.mode << "/" << c.repeat;
        EXPECT_EQ(m_log->has(QtInfoMsg, QStringLiteral("当前环类填充模式")), c.ringLog) << c.mode;
    }
}

TEST_F(FlyCut, AFailedCollectionLeavesNoDrillsAndTellsTheOperator)
{
    flyingLayer(2);
    KDrawingDocument* doc = KDrawingDocument::ins();
    doc->addEntity(onLayer(new KEntityLine(0, 0, 1, 0), 2));
    // A point cannot be planned. It follows a valid line, so the failure happens when one drill
    // could already have been made.
    doc->addEntity(onLayer(new KEntityPoint(3, 3), 2));
    Fly2DCutPara::ins()->getData();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("Ready data")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("遇到无法规划对象，退出规划:")));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("准备加工数据失败")});
    EXPECT_TRUE(drillsOf(1).empty()); // the line before the point is not left behind

    doc->clear();
    doc->addEntity(onLayer(new KEntityLine(0, 0, 1, 0), 2));
    Fly2DCutPara::ins()->getData();
    // The driver is usable again after a failure, and the good run adds no prompt to the one
    // already recorded.
    EXPECT_EQ(drillsOf(1).size(), 1u);
    EXPECT_EQ(prompts().size(), 1);
}

// Both refusals happen in the calling thread before any planning thread starts, which is why
// isRunning() can be checked straight after the call.
TEST_F(FlyCut, ReadyDataRefusesZeroSpacingAndEmptyData)
{
    Fly2DCutPara* fly = Fly2DCutPara::ins();
    fly->readyData();
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("数据为空不能进行数据规划")});
    EXPECT_FALSE(fly->isRunning());

    // A valid entity is needed here, or the refusal for empty data would be the one seen instead
    // of the check of the spacing.
    cutter()->setLayerEntities(4, {onLayer(new KEntityCircle(0, 0, 1, 0, false), 5)});
    setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 5, 2);
    setEntry(&KMarkParameter::flyFillDist, &KMarkParameter::setFlyFillDist, 5, 0.0);
    clearSent();
    fly->readyData();
    // The list still holds the prompt of the first half, so the newest entry is the one to look
    // at.
    EXPECT_EQ(prompts().last(), QStringLiteral("填充间距不能小于或等于0！"));
    EXPECT_FALSE(fly->isRunning());
}

TEST_F(FlyCut, APlanningRunPreparesEveryUsedLayerAndFillsThePreview)
{
    // A few circles on layers 1 and 14, field of view with the planner.
    for (int layer : {1, 14}) {
        flyingLayer(layer);
        setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, layer, 7);
    }
    KDrawingDocument* doc = KDrawingDocument::ins();
    doc->addEntity(onLayer(new KEntityCircle(0, 0, 1, 0, false), 1));
    doc->addEntity(onLayer(new KEntityCircle(5, 0, 1, 0, false), 1));
    doc->addEntity(onLayer(new KEntityCircle(0, 5, 1, 0, false), 14));
    Fly2DCutPara* fly = Fly2DCutPara::ins();
    // getData() has to come before readyData(): it collects the entities and loads the drills that
    // the planning thread then works on.
    fly->getData();
    ASSERT_TRUE(prompts().isEmpty());
    // Attached after the collection, so that it counts just the changes made by the planning run.
    QSignalSpy ready(fly, &Fly2DCutPara::readyDataBtnCtrlChanged);
    fly->readyData();
    ASSERT_TRUE(ov::test::waitUntil([&] { return fly->isFinished(); }, 60000));
    // The end of the thread does not mean that its queued results have reached this thread; they
    // are delivered when events are processed. The second pass picks up anything posted during the
    // first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fly->readyDataBtnCtrl());
    EXPECT_EQ(ready.count(), 2); // false while planning, true after
    // The prompts are printed on failure, as they carry the reason why planning gave up.
    EXPECT_TRUE(fly->prepareSuccess()) << prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cutter()->manager(0)->prepared());
    // Layer 14 is driver 13. Driver 1 below had no entities and must not claim to be prepared.
    EXPECT_TRUE(cutter()->manager(13)->prepared());
    EXPECT_FALSE(cutter()->manager(1)->prepared());
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("正在进行数据规划...")));
    // Logged once for each layer that has something to plan, here two, and not for the fourteen
    // empty ones.
    EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("是否多层同步规划:")), 2);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("绘制飞行填充")));
    // Layer 14 is in the preview too: all sixteen lists.
    EXPECT_EQ(Fly2DPreview::ins()->entities().size(), 3);
    EXPECT_EQ(Fly2DPreview::ins()->paths().size(), 3);
}

// The failing layer is planned first and the good one second. If the overall result were just that
// of the last layer, it would wrongly be true.
TEST_F(FlyCut, ALaterLayersSuccessDoesNotHideAFailedOne)
{
    for (int layer : {1, 2}) {
        flyingLayer(layer);
        setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, layer, 7);
    }
    // A scanner size of 0 leaves the planner no field to work with.
    setEntry(&KMarkParameter::flyGalvoX, &KMarkParameter::setFlyGalvoX, 1, 0.0); // layer 1 cannot plan
    KDrawingDocument* doc = KDrawingDocument::ins();
    doc->addEntity(onLayer(new KEntityCircle(0, 0, 1, 0, false), 1));
    doc->addEntity(onLayer(new KEntityCircle(0, 5, 1, 0, false), 2));
    Fly2DCutPara* fly = Fly2DCutPara::ins();
    fly->getData();
    fly->readyData();
    ASSERT_TRUE(ov::test::waitUntil([&] { return fly->isFinished(); }, 60000));
    QCoreApplication::processEvents();
    // Each driver keeps its own result, while prepareSuccess() speaks for the whole run. One
    // failed layer is enough to leave the preview without paths.
    EXPECT_FALSE(cutter()->manager(0)->prepared());
    EXPECT_TRUE(cutter()->manager(1)->prepared());
    EXPECT_FALSE(fly->prepareSuccess());
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("规划失败，不填充")));
    EXPECT_TRUE(Fly2DPreview::ins()->paths().isEmpty());
    EXPECT_TRUE(fly->readyDataBtnCtrl());
}

TEST_F(FlyCut, FlyingFromTheDialogWaitsOffTheGuiThread)
{
    KFly2DCutter* c = cutter();
    // Driver 3 was never planned, so the call ends with a log line and no thread is started.
    c->fly2dCut(3);
    EXPECT_FALSE(c->isRunning());
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("图层: 3 未进行数据规划，不加工")));

    // Layer 1 planned for real, then flown.
    flyingLayer(1);
    setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 1, 7);
    // Above the allowed range on purpose: 150 is limited to 100 and sent as 10.0000 to both power
    // outputs, a tenth of the percentage.
    setEntry(&KMarkParameter::powerRatio, &KMarkParameter::setPowerRatio, 1, 150.0);
    // The relative zero must reach the card before the flight, as P110=1.5000 and P210=-2.0000.
    KWorkParamSettings::ins()->setFRelZeroX(1.5);
    KWorkParamSettings::ins()->setFRelZeroY(-2);
    KDrawingDocument::ins()->addEntity(onLayer(new KEntityCircle(0, 0, 1, 0, false), 1));
    Fly2DCutPara* fly = Fly2DCutPara::ins();
    fly->getData();
    fly->readyData();
    ASSERT_TRUE(ov::test::waitUntil([&] { return fly->isFinished(); }, 60000));
    ASSERT_TRUE(c->manager(0)->prepared());
    // Drops the traffic of the planning, so the messages found below belong to the flight.
    clearSent();
    m_log->clear();
    // The card runs what the flight streams into its buffers, so that they drain.
    stage(1).setExecutionRate(20000);
    // Has to be connected before the flight starts, or a quick end could be missed.
    QSignalSpy done(c, &KFly2DCutter::flightFinished);
    c->fly2dCut(0);
    // wait() runs the event loop and counts a signal that arrives during the wait. It would time
    // out if fly2dCut() blocked this thread and the signal came before it returned.
    ASSERT_TRUE(done.wait(60000));
    // The signal carries the driver index first and the success second.
    EXPECT_EQ(done.first().value(0).toInt(), 0);
    EXPECT_TRUE(done.first().value(1).toBool()) << m_log->lines(QtInfoMsg).join(QLatin1Char('\n')).toStdString()
                                                << prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("飞行线程启动: 0")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("启动飞行加工")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("当前图层飞行加工结束")));
    EXPECT_TRUE(sentHas(1, "P110=1.5000"));
    EXPECT_TRUE(sentHas(1, "P210=-2.0000"));
    EXPECT_TRUE(sentHas(1, "#3D10.0000"));
    EXPECT_TRUE(sentHas(1, "#4D10.0000"));
    EXPECT_TRUE(fly->readyDataBtnCtrl());
    // TearDown() does not reset the relative zero, so the test does it.
    KWorkParamSettings::ins()->setFRelZeroX(0);
    KWorkParamSettings::ins()->setFRelZeroY(0);

    // The power is clamped below too.
    clearSent();
    c->setPowerVoltage(-5);
    // Compares the whole list, so exactly two messages are allowed, in this order, with -5 raised
    // to 0.
    EXPECT_EQ(sent(1), (Strings{"#3D0.0000", "#4D0.0000"}));
}

TEST_F(FlyCut, TheDriverForwardsFilesTransformAndAPauseThatHoldsTheFlight)
{
    flyingLayer(1);
    setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 1, 7);
    KDrawingDocument::ins()->addEntity(onLayer(new KEntityCircle(0, 0, 1, 0, false), 1));
    Fly2DCutPara* fly = Fly2DCutPara::ins();
    fly->getData();
    fly->readyData();
    ASSERT_TRUE(ov::test::waitUntil([&] { return fly->isFinished(); }, 60000));
    CFlyScan2DMgr* d = cutter()->manager(0);
    ASSERT_TRUE(d->prepared());
    stage(1).setExecutionRate(20000);

    // A paused flight is held until it is resumed, and the transform callback takes part.
    struct Same : NS_VEL_VDS2::ICoordTrans {
        // Atomic because the flight's thread counts while the test reads.
        std::atomic<int> calls{0};
        void Transform(double x, double y, double& xOut, double& yOut) override
        {
            ++calls;
            // Passes the point through unchanged, so taking part in the flight does not alter the
            // path.
            xOut = x;
            yOut = y;
        }
    } same;
    EXPECT_EQ(d->SetCsltCallback(&same), 1);
    d->EnableUserCoordTrans(true);
    // Set before the start, so the flight meets the pause from its beginning and cannot finish
    // before the test looks.
    d->Pause();
    ASSERT_EQ(d->start(1), 1);
    // The first traffic proves that the flight's thread is at work. Without this wait, the next
    // checks could pass just because nothing had begun.
    ASSERT_TRUE(ov::test::waitUntil([&] { return !sent(1).empty(); }));
    EXPECT_FALSE(ov::test::waitUntil([&] { return !d->isRunning(); }, 1000)); // held
    // Held: nothing more reaches the card, not even a buffer poll.
    const std::size_t held = sent(1).size();
    // These waits are expected to run out: half a second without a new message counts as held.
    EXPECT_FALSE(ov::test::waitUntil([&] { return sent(1).size() != held; }, 500));
    d->Resume();
    ASSERT_TRUE(ov::test::waitUntil([&] { return !d->isRunning(); }, 60000));
    EXPECT_TRUE(d->lastRunSucceeded()) << prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(same.calls, 0);
    // The callback object lives on this test's stack, while the driver lives on until TearDown(),
    // so the driver must let go of it here.
    d->EnableUserCoordTrans(false);
    d->SetCsltCallback(nullptr);
    // A stop ends a held flight.
    d->Pause();
    ASSERT_EQ(d->start(1), 1);
    // The flight is held and would not end by itself, so the stop has to get through the pause.
    d->Stop(NS_VEL_VDS2::eStopNow);
    ASSERT_TRUE(ov::test::waitUntil([&] { return !d->isRunning(); }, 10000));
    // Clears the pause, which would otherwise stay set in the driver after the stop.
    d->Resume();

    // Parameter and drill files, through the driver.
    QTemporaryDir dir;
    // The driver takes plain character paths, so the names are encoded for the file system first.
    const QByteArray paras = QFile::encodeName(dir.filePath(QStringLiteral("paras.ini")));
    const QByteArray drills = QFile::encodeName(dir.filePath(QStringLiteral("drills.stc")));
    EXPECT_EQ(d->SaveParasToFile(paras.constData()), 1);
    EXPECT_EQ(d->LoadParasFromFile(paras.constData()), 1);
    // A missing file is reported through the result, 0 in place of 1.
    EXPECT_EQ(d->LoadParasFromFile(QFile::encodeName(dir.filePath(QStringLiteral("none.ini"))).constData()), 0);
    const std::size_t before = drillsOf(0).size();
    // With no drills at all, the doubling checked below would hold as 0 = 2 * 0 and show nothing.
    ASSERT_GT(before, 0u);
    EXPECT_EQ(d->SaveDrillsToFile(drills.constData()), 1);
    EXPECT_EQ(d->AddDrillsFromFile(drills.constData()), 1);
    // Loading adds to the drills already held and does not replace them, so the driver's own file
    // doubles the number.
    EXPECT_EQ(drillsOf(0).size(), 2 * before);
}

TEST_F(FlyCut, DebugDumpsFollowTheirSettingGoIntoTheDataDirectoryAndNeverHoldARun)
{
    flyingLayer(1);
    setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 1, 3);
    KDrawingDocument::ins()->addEntity(onLayer(new KEntityCircle(0, 0, 1, 0, false), 1));
    Fly2DCutPara* fly = Fly2DCutPara::ins();
    // The file name ends in the driver index, so the dumps of several drivers do not overwrite
    // each other.
    const QString ini0 = ov::dataFile(QStringLiteral("VDS2D_CUR_0.ini"));
    const QString stc0 = ov::dataFile(QStringLiteral("VDS2D_CUR_0.stc"));
    // One complete planning run. The result says whether the thread ended in time, not whether the
    // planning succeeded.
    auto plan = [&] {
        fly->getData();
        fly->readyData();
        return ov::test::waitUntil([&] { return fly->isFinished(); }, 60000);
    };
    // Files left by an earlier run would spoil the checks that nothing is written.
    QFile::remove(ini0);
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/VDS2D_CUR.ini"));
    installFlyScanHooks(); // the library's boxes through the program's hook, as at start-up
    ASSERT_TRUE(plan());
    EXPECT_FALSE(QFile::exists(ini0)); // off by default
    EXPECT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/VDS2D_CUR.ini")));

    fly->setWriteDebugData(true);
    ASSERT_TRUE(plan());
    EXPECT_TRUE(QFile::exists(ini0));
    EXPECT_TRUE(QFile::exists(stc0));
    EXPECT_FALSE(QFile::exists(ov::dataFile(QStringLiteral("VDS2D_CUR_1.ini")))); // driver 1 had nothing

    // A dump that cannot be written is a notice nobody waits for, not a box.
    QFile::remove(ini0);
    // A directory with the name of the file makes the writing fail without touching any
    // permissions.
    QDir().mkpath(ini0);
    // Leaves just the prompts of the next run for the check that the failed dump opened none.
    m_prompts.clear();
    ASSERT_TRUE(plan());
    // The failed dump must not cost the planning its result.
    EXPECT_TRUE(cutter()->manager(0)->prepared());
    EXPECT_FALSE(prompts().join(QLatin1Char('|')).contains(QStringLiteral("记录调试数据")));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("记录调试数据：保存二维飞行参数文件失败！")));
    QDir(ini0).removeRecursively();
    QFile::remove(stc0);
    // Switched off here because TearDown() leaves this setting alone; the two hooks after it are
    // global to the library and are removed for the same reason.
    fly->setWriteDebugData(false);
    NS_VEL_VDS2::SetMessageHook(nullptr);
    NS_VEL_VDS2::SetLibraryClock(nullptr);
}

TEST_F(FlyCut, TheRunControlStopEndsADialogFlight)
{
    // A flight held in the driver's thread until it is told to stop.
    CFlyScan2DMgr* d = cutter()->manager(2);
    // Stands in for the driver's own flight body. The driver's thread runs this callback, which
    // loops until the thread record shows a stop request.
    struct Hold : NS_VEL_VDS2::IThreadCallback {
        NS_VEL_VDS2::CThread* record = nullptr;
        int run() override
        {
            while (!record->nStopRequest)
                ov::sleepMs(5);
            // Returns success, so a false result from startLayer() can come from the stop alone
            // and not from a failed flight.
            return 1;
        }
    } hold;
    hold.record = &d->threadRecord();
    d->threadRecord().callback = &hold;
    // Requested before the start because startLayer() blocks the test's thread until the flight is
    // over; it has to find the request while it waits.
    KCutter::ins()->requestStop();
    const bool ok = cutter()->startLayer(2);
    KCutter::ins()->setRunning(true); // clears the stop request
    KCutter::ins()->setRunning(false);
    // The driver is its own callback in normal use. It must be back before the local object goes
    // out of scope.
    d->threadRecord().callback = d;
    EXPECT_FALSE(ok);
    EXPECT_FALSE(d->isRunning());
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("主动停止退出: 2")));
    EXPECT_EQ(d->threadRecord().nStopNow, 1);
    EXPECT_TRUE(Fly2DCutPara::ins()->readyDataBtnCtrl());
}

TEST_F(FlyCut, ADialogFlightThatFailsIsNoSuccess)
{
    CFlyScan2DMgr* d = cutter()->manager(2);
    // A flight that ends at once with a chosen result: 0 is a failure, 1 a success.
    struct Outcome : NS_VEL_VDS2::IThreadCallback {
        int result = 0;
        int run() override { return result; }
    } body;
    d->threadRecord().callback = &body;
    EXPECT_FALSE(cutter()->startLayer(2));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("图层飞行加工失败: 2")));
    body.result = 1;
    // The same driver can fly again after a failure, and the result follows the body this time
    // too.
    EXPECT_TRUE(cutter()->startLayer(2));
    d->threadRecord().callback = d;
    EXPECT_TRUE(Fly2DCutPara::ins()->readyDataBtnCtrl());
}

TEST_F(FlyCut, TheThreeAxisMoveGoesToCardOneAndWaitsForEveryAxis)
{
    // Moves arrive at once, so the wait for the three axes ends without simulated travel time.
    stage(1).setInstantMoves(true);
    // With 1000 pulses per unit the targets become 1500, -2000 and 3000. The last argument asks to
    // wait, and the M105, M205 and M305 messages show that each axis was asked for its state.
    EXPECT_TRUE(cutter()->moveXYZ(1.5, -2, 3, true));
    EXPECT_TRUE(sentHas(1, "#1j=1500"));
    EXPECT_TRUE(sentHas(1, "#2j=-2000"));
    EXPECT_TRUE(sentHas(1, "#3j=3000"));
    for (const char* flag : {"M105", "M205", "M305"})
        EXPECT_TRUE(sentHas(1, flag)) << flag;
    EXPECT_TRUE(sent(2).empty());
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("轴已全部到位退出")));

    // A refused move stops the rest; a closed card sends nothing.
    clearSent();
    EXPECT_FALSE(cutter()->moveXYZ(0, 1e12, 0, false)); // no pulse count for Y
    EXPECT_TRUE(sentHas(1, "#1j=0"));
    // The axes are sent in the order X, Y, Z. X has already gone out when Y is refused, and Z must
    // not follow.
    EXPECT_FALSE(sentHas(1, "#3j=0"));
    UserCardControlManager* t = UserCardControlManager::ins();
    const MccHandle c = t->channel(0);
    t->setChannel(0, MccHandle());
    clearSent();
    EXPECT_FALSE(cutter()->moveXYZ(0, 0, 0, true));
    // The channel is put back before the check, which then finds that the attempt on the empty
    // handle sent nothing.
    t->setChannel(0, c);
    EXPECT_TRUE(sent(1).empty());
}

TEST_F(FlyCut, StopSlotsAndFlags)
{
    CFlyScan2DMgr* d0 = cutter()->manager(0);
    CFlyScan2DMgr* d1 = cutter()->manager(1);
    // Two flights that run until they are stopped, so it can be told which of the two drivers a
    // stop reaches.
    struct Hold : NS_VEL_VDS2::IThreadCallback {
        NS_VEL_VDS2::CThread* record = nullptr;
        int run() override
        {
            while (!record->nStopRequest)
                ov::sleepMs(5);
            return 1;
        }
    } h0, h1;
    h0.record = &d0->threadRecord();
    h1.record = &d1->threadRecord();
    d0->threadRecord().callback = &h0;
    d1->threadRecord().callback = &h1;
    // Started through the runner directly, without the checks and the waiting of startLayer(), so
    // the test keeps control while both run.
    ASSERT_EQ(d0->runner().start(), 1);
    ASSERT_EQ(d1->runner().start(), 1);
    cutter()->flyStop();
    EXPECT_TRUE(ov::test::waitUntil([&] { return !d0->isRunning(); }));
    EXPECT_TRUE(d1->isRunning()); // driver 0 only
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("停止飞行线程，停止规划...")));
    // The planning side's stop reaches the run control too.
    Fly2DCutPara::ins()->flyStop(); // driver 0 is idle: nothing
    EXPECT_FALSE(KCutter::ins()->stopRequested());
    // Driver 1 was spared by both stops above and has to be ended by hand before its callback is
    // restored.
    d1->Stop(NS_VEL_VDS2::eStopNow);
    EXPECT_TRUE(ov::test::waitUntil([&] { return !d1->isRunning(); }));
    d0->threadRecord().callback = d0;
    d1->threadRecord().callback = d1;

    // Flags: one claim per layer until they are cleared.
    EXPECT_TRUE(cutter()->claimLayer(5));
    EXPECT_FALSE(cutter()->claimLayer(5));
    // Valid indexes end at 15, so 16 is refused.
    EXPECT_FALSE(cutter()->claimLayer(16));
    cutter()->initIsCut();
    EXPECT_FALSE(cutter()->isFlown(5));
}

TEST_F(FlyCut, TheMarkingSideSeesTheFlightsThroughItsHooks)
{
    ov::installFlyRunHooks();
    // A reference to the global hooks, not a copy, so it follows the installation above and the
    // reset at the end.
    const KMarkRunHooks& hooks = KMarkProcess::runHooks();
    CFlyScan2DMgr* d0 = cutter()->manager(0);
    struct Hold : NS_VEL_VDS2::IThreadCallback {
        NS_VEL_VDS2::CThread* record = nullptr;
        int run() override
        {
            while (!record->nStopRequest)
                ov::sleepMs(5);
            return 1;
        }
    } h0;
    h0.record = &d0->threadRecord();
    d0->threadRecord().callback = &h0;
    ASSERT_EQ(d0->runner().start(), 1);
    // The number is the caller's label and appears again in the log line. The state comes from the
    // flight that is being held, and the second call with 8 sees it ended.
    KCutter::ins()->listenFlyState(7);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("7 飞行线程状态 true")));
    d0->Stop(NS_VEL_VDS2::eStopNow);
    EXPECT_TRUE(ov::test::waitUntil([&] { return !d0->isRunning(); }));
    d0->threadRecord().callback = d0;
    KCutter::ins()->listenFlyState(8);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("8 飞行线程状态 false")));

    // Layer 3 flies on driver 2: its segments (one empty record before a planned flight)
    // become the current list once per job.
    cutter()->setSegmentList({});
    // The hook takes a layer number, the claim a driver index: layer 3 sets the current manager to
    // 2 and marks driver 2 as flown.
    EXPECT_TRUE(hooks.takeFlySegments(3));
    EXPECT_EQ(cutter()->nCurManager(), 2);
    EXPECT_TRUE(cutter()->isFlown(2));
    const QList<KFlySegment> s = hooks.flySegments();
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s.first().flag, 0);
    EXPECT_EQ(s.first().seconds, 0.0);
    // The flag set by the first take refuses the second. Layer 0 has no driver and is refused as
    // well.
    EXPECT_FALSE(hooks.takeFlySegments(3));
    EXPECT_FALSE(hooks.takeFlySegments(0));
    cutter()->initIsCut();
    EXPECT_TRUE(hooks.takeFlySegments(3));
    cutter()->initIsCut();
    cutter()->setNCurManager(0);
    // Empty hooks are put back, so later tests do not reach the flying side through the marking
    // process.
    KMarkProcess::runHooks() = KMarkRunHooks();
}

namespace {

// Z moves, speeds and the job timer recorded; flights that end by themselves at once (or when
// stopped, while `hold` is set), each recorded where it happened.
class FlyMachine : public DrillMachine, public NS_VEL_VDS2::IThreadCallback {
public:
    // Each call is written down as a short text, in the order of arrival, so that a test can
    // compare a whole job with one list.
    bool setAxisSpeed(int axis, double value, int card) override
    {
        add(QStringLiteral("speed %1 %2 %3").arg(axis).arg(value).arg(card));
        return true;
    }
    int zMoveTo(int head, double position, bool relative, bool, const std::atomic<bool>*) override
    {
        // '=' marks an absolute target and ':' a relative one: head 1 moved to 9.5 gives "z1=9.5".
        add(QStringLiteral("z%1%2%3").arg(head).arg(relative ? ':' : '=').arg(position));
        return 0;
    }
    void jobStarted() override { add(QStringLiteral("timer")); }
    // The flight body on the driver's thread. The call is recorded before the counter goes up, so
    // a test that sees the counter at 1 will find "fly" in the list.
    int run() override
    {
        add(QStringLiteral("fly"));
        ++flights;
        // While held, the flight ends on a stop request from the driver's thread record or when
        // hold is cleared.
        while (hold && !record->nStopRequest)
            ov::sleepMs(5);
        return result;
    }
    QStringList calls()
    {
        std::lock_guard<std::mutex> l(mx);
        return m_calls;
    }
    void add(const QString& c)
    {
        std::lock_guard<std::mutex> l(mx);
        m_calls << c;
    }

    std::mutex mx;
    QStringList m_calls;
    std::atomic<int> flights{0};
    std::atomic<bool> hold{false};
    std::atomic<int> result{1};
    // Filled by the fixture with the record of the driver under test; it has to be set before a
    // held flight starts, since run() reads it without a check.
    NS_VEL_VDS2::CThread* record = nullptr;
};

// Flies entities of layer 3 on driver 2 as a drilling job would, with the machine and the flight
// body replaced by recorders.
class FlyDrill : public FlyCut {
protected:
    void SetUp() override
    {
        // The base builds the drivers, and driver() would be null before that.
        FlyCut::SetUp();
        DrillMachine::install(&m_machine);
        setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 3, 0);
        GalvoDrillTable t = KGalvoDrillParameterSettings::ins()->table();
        GalvoDrillParam& p = t[3].heads[0];
        // Start height 10 and three feeds of 0.5, so the expected levels are easy to follow: 10,
        // 9.5, 9, 8.5.
        p.ZStartPos = 10;
        p.ZFeedCount = 3;
        p.ZFeedStep = 0.5;
        p.powerRatio = 25;
        KGalvoDrillParameterSettings::ins()->setTable(t);
        m_entity = onLayer(new KEntityCircle(0, 0, 1, 0, false), 3);
        // Two entities on one layer, so a test can meet the same layer through either of them.
        cutter()->setLayerEntities(2, {m_entity, onLayer(new KEntityCircle(3, 0, 1, 0, false), 3)});
        driver()->threadRecord().callback = &m_machine;
        m_machine.record = &driver()->threadRecord();
        // A false flag means that another flight or a planning run is under way, and the worker
        // would refuse.
        Fly2DCutPara::ins()->setReadyDataBtnCtrl(true);
        clearSent();
        m_log->clear();
    }
    // The recorder is a member of this fixture, so the driver and the machine hook must let go of
    // it first. The base follows, as it removes the drivers that driver() needs.
    void TearDown() override
    {
        driver()->threadRecord().callback = driver();
        DrillMachine::install(nullptr);
        FlyCut::TearDown();
    }
    CFlyScan2DMgr* driver() { return cutter()->manager(2); }
    // Runs the worker's flying step in the calling thread, so it returns when the layer is
    // finished, refused or stopped. The worker is new for each call; its failure state is read
    // before it goes away.
    bool fly(const KEntityHandle& e, int head = 1, bool dryRun = false, bool* failed = nullptr)
    {
        DrillOneEntThread worker(1, head, 2, drilltest::jobNow(dryRun));
        const bool r = worker.drillOneEntFly(e, 1, head, m_stop);
        if (failed)
            *failed = worker.failed();
        return r;
    }
    int sentCount(int card, const std::string& text) const
    {
        int n = 0;
        for (const std::string& s : sent(card))
            n += s == text ? 1 : 0;
        return n;
    }

    FlyMachine m_machine;
    KEntityHandle m_entity;
    // The stop flag passed to the worker; raising it from another thread ends a flight in
    // progress.
    std::atomic<bool> m_stop{false};
};

} // namespace

// Compares the order of moves and flights for four work modes. The job timer starts after the move
// to the start height and before the first flight.
TEST_F(FlyDrill, ZLevelsByTheLayersMode)
{
    // The feed comes after each flight, the last one included: with count 3 the head goes 10, 9.5,
    // 9 and ends at 8.5 after three flights. A count of 0 leaves the start move and the timer.
    const struct {
        int mode;
        int count;
        QStringList calls;
    } cases[] = {
        {5, 3, {"z1=10", "timer", "fly", "z1=9.5", "fly", "z1=9", "fly", "z1=8.5"}},
        {7, 2, {"z1=10", "timer", "fly", "z1=9.5", "fly", "z1=9"}},
        {4, 0, {"z1=10", "timer"}},
        {6, 3, {"z1=10", "timer", "fly", "z1=9.5"}}, // one level whatever the count says
    };
    for (const auto& c : cases) {
        setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 3, c.mode);
        GalvoDrillTable t = KGalvoDrillParameterSettings::ins()->table();
        t[3].heads[0].ZFeedCount = c.count;
        KGalvoDrillParameterSettings::ins()->setTable(t);
        m_machine.m_calls.clear();
        m_log->clear();
        clearSent();
        // The layer counts as flown after each case, and without clearing the flags the next case
        // would be refused.
        cutter()->initIsCut();
        EXPECT_TRUE(fly(m_entity)) << c.mode;
        QStringList got = m_machine.calls();
        // Every job begins by setting the Z speed; it is checked once after the loop.
        got.removeFirst(); // the Z speed
        EXPECT_EQ(got, c.calls) << c.mode;
        EXPECT_TRUE(cutter()->isFlown(2));
        EXPECT_EQ(m_log->has(QtInfoMsg, QStringLiteral("智能模式填充次数:")), c.mode != 6) << c.mode;
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("头 1 加工完成...")));
        const int flights = int(std::count(got.begin(), got.end(), QStringLiteral("fly")));
        // Modulation on and off around every flight; the layer's drilling power of head 1.
        EXPECT_EQ(sentCount(1, "FLC MO,1"), flights) << c.mode;
        EXPECT_EQ(sentCount(1, "FLC MO,0"), flights) << c.mode;
        // The power of 25 from the drilling table goes out as 2.5000, once for each flight.
        EXPECT_EQ(sentCount(1, "#3D2.5000"), flights) << c.mode;
        EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("图层飞行加工结束,花费时间")), flights) << c.mode;
    }
    EXPECT_EQ(m_machine.calls().first(), QStringLiteral("speed 3 5 1")); // head 1's Z work speed
    EXPECT_EQ(cutter()->nCurManager(), 2);
    EXPECT_TRUE(Fly2DCutPara::ins()->readyDataBtnCtrl());
}

// The claim belongs to the layer, not to the entity or the head: the second entity and the second
// head are both turned away after the first flight.
TEST_F(FlyDrill, ALayerFliesOncePerJobWhicheverHeadMeetsItFirst)
{
    EXPECT_TRUE(fly(m_entity));
    EXPECT_FALSE(fly(cutter()->layerEntities(2).last()));
    EXPECT_FALSE(fly(m_entity, 2));
    EXPECT_EQ(m_machine.flights, 1);
    cutter()->initIsCut(); // the next job
    clearSent();
    EXPECT_TRUE(fly(m_entity));
    EXPECT_EQ(m_machine.flights, 2);

    // Two heads at once: one flight.
    cutter()->initIsCut();
    m_machine.flights = 0;
    std::atomic<int> ok{0};
    // Each thread builds its own worker, and the claim decides between them. The sum counts how
    // many got the layer.
    std::thread a([&] { ok += fly(m_entity, 1) ? 1 : 0; });
    std::thread b([&] { ok += fly(m_entity, 2) ? 1 : 0; });
    a.join();
    b.join();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(m_machine.flights, 1);
}

TEST_F(FlyDrill, RefusalsSendNothing)
{
    // Layer 5 has a driver but an empty list, while layer 20 lies above the sixteen flying layers.
    // Both end with the same message.
    const KEntityHandle layer5 = onLayer(new KEntityCircle(0, 0, 1, 0, false), 5);
    const KEntityHandle layer20 = onLayer(new KEntityCircle(0, 0, 1, 0, false), 20);
    EXPECT_FALSE(fly(layer5));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("该图层未规划 5")));
    EXPECT_FALSE(fly(layer20));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("该图层未规划 20")));
    EXPECT_FALSE(fly(m_entity, 1, true)); // a dry run fires nothing
    // A refused dry run must not use up the layer's claim, or the real job could not fly it.
    EXPECT_FALSE(cutter()->isFlown(2));
    Fly2DCutPara::ins()->setReadyDataBtnCtrl(false);
    EXPECT_FALSE(fly(m_entity));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("有飞行线程未停止，无法加工")));
    Fly2DCutPara::ins()->setReadyDataBtnCtrl(true);
    EXPECT_TRUE(sent(1).empty());
    EXPECT_TRUE(m_machine.calls().isEmpty());
}

TEST_F(FlyDrill, AStopHaltsTheFlightAndSwitchesModulationOff)
{
    setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 3, 5);
    m_machine.hold = true;
    std::atomic<bool> result{false};
    // The call blocks until the flight ends, so it needs a thread of its own while the test raises
    // the stop.
    std::thread t([&] { result = fly(m_entity); });
    // The stop must meet a flight in progress; raised earlier it would test a different path.
    ASSERT_TRUE(ov::test::waitUntil([&] { return m_machine.flights == 1; }));
    EXPECT_FALSE(Fly2DCutPara::ins()->readyDataBtnCtrl()); // false while flying
    m_stop = true;
    t.join();
    // A layer that was started and then stopped still counts as handled, unlike a flight that
    // fails, which returns false.
    EXPECT_TRUE(result);
    EXPECT_FALSE(driver()->isRunning());
    EXPECT_EQ(m_machine.flights, 1); // no further level
    // The start height is the one Z move: no feed follows a stopped flight.
    EXPECT_EQ(m_machine.calls().filter(QStringLiteral("z1")), QStringList{QStringLiteral("z1=10")});
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("飞行停止!!!!")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("返回RE：")));
    EXPECT_EQ(sentCount(1, "RE"), 1);
    EXPECT_EQ(sentCount(1, "FLC MO,0"), 1);
    EXPECT_TRUE(Fly2DCutPara::ins()->readyDataBtnCtrl());
    EXPECT_TRUE(cutter()->isFlown(2));
}

TEST_F(FlyDrill, AFailedFlightFailsTheLayerAndTheWorker)
{
    setEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 3, 5);
    // The flight body reports failure at once, with no stop involved.
    m_machine.result = 0;
    bool failed = false;
    EXPECT_FALSE(fly(m_entity, 1, false, &failed));
    EXPECT_TRUE(failed);             // the controller ends the job as failed: no end pulse
    EXPECT_EQ(m_machine.flights, 1); // no further level
    EXPECT_EQ(m_machine.calls().filter(QStringLiteral("z1")), QStringList{QStringLiteral("z1=10")});
    EXPECT_FALSE(m_log->has(QtInfoMsg, QStringLiteral("头 1 加工完成...")));
    EXPECT_EQ(sentCount(1, "FLC MO,0"), 1);
    // The claim stays after a failure, so another head does not start the same layer again within
    // this job.
    EXPECT_TRUE(cutter()->isFlown(2));
    EXPECT_TRUE(Fly2DCutPara::ins()->readyDataBtnCtrl());
    // A flight that succeeds leaves the worker sound.
    m_machine.result = 1;
    cutter()->initIsCut();
    // The flag is written again from a new worker, so the true left by the first call does not
    // carry over.
    EXPECT_TRUE(fly(m_entity, 1, false, &failed));
    EXPECT_FALSE(failed);
}

TEST_F(FlyDrill, AFailedStartStillSwitchesModulationOff)
{
    driver()->threadRecord().callback = nullptr; // the driver cannot start a thread
    bool failed = false;
    EXPECT_FALSE(fly(m_entity, 1, false, &failed));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("启动二维飞行失败！")));
    // Modulation is switched on before the start is attempted, so the failing path has to switch
    // it off again itself.
    EXPECT_EQ(sentCount(1, "FLC MO,1"), 1);
    EXPECT_EQ(sentCount(1, "FLC MO,0"), 1);
    EXPECT_TRUE(Fly2DCutPara::ins()->readyDataBtnCtrl());
    EXPECT_TRUE(prompts().contains(QStringLiteral("Failed to initiate 2D Fly cutting")));
}
