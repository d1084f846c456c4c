// The road of a drilling job whose holes fly: the flying-cut planning prepares the layer in
// the flying-scan library, the drilling job flies it through the card transport on card 1.
#include "document/kdrawingdocument.h"
#include "drilling/cuttingthreadcontorls.h"
#include "drilling/fly2dcutpara.h"
#include "drilling/kfly2dcutter.h"
#include "drilling/kgalvodrillmode.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "drilling/kgalvodrillparametersettings.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "tests/e2e/roadfixture.h"
#include "tests/e2e/roadsheet.h"

#include <QLineF>

#include <algorithm>

using e2e::Hole;
using e2e::RoadTest;
using Buffer = ov::peer::CardStage::Buffer;

namespace {

template <class T>
void setLayerEntry(QList<T> (KMarkParameter::*get)() const, void (KMarkParameter::*set)(const QList<T>&), int layer,
                   T value)
{
    KMarkParameter* mp = KMarkParameter::ins();
    QList<T> l = (mp->*get)();
    l[layer] = value;
    (mp->*set)(l);
}

class FlyRoad : public RoadTest {
protected:
    void TearDown() override
    {
        RoadTest::TearDown();
        // The process's settings objects outlive the program of one test.
        KMarkParameter::ins()->restoreDefaults();
        KDeviceConfig::ins()->restoreDefaults();
        KGalvoDrillMode::ins()->setMode(0);
        KGalvoDrillParameterSettings::ins()->setTable(GalvoDrillTable());
        KGalvoDrillParameterExchange::ins()->loadParams();
        for (int i = 0; i < KFly2DCutter::kFlyLayers; ++i)
            KFly2DCutter::ins()->setLayerEntities(i, {});
    }

    // Nine holes of two sizes on a 5 mm grid, laid out so that a nearest-neighbour walk from
    // the start position leaves holes behind and has to come back for them.
    const std::vector<Hole> m_holes{{10, 20, 1}, {10, 45, 2}, {15, 30, 1}, {25, 40, 2}, {30, 30, 1},
                                    {35, 20, 2}, {40, 45, 1}, {45, 10, 2}, {45, 30, 1}};
    const QRectF m_outline{0, 0, 60, 60};

    void openSheet()
    {
        ASSERT_TRUE(m_dir->writeFile(QStringLiteral("sheet.dxf"), e2e::sheetDxf(m_holes, m_outline)));
        call(context("actionDispatch"), "openFile", {m_dir->file(QStringLiteral("sheet.dxf")), false});
        int circles = 0, contours = 0;
        for (const KEntityHandle& e : KDrawingDocument::ins()->entities()) {
            circles += e->type() == KEntity::CIRCLE && e->layer() == 1 ? 1 : 0;
            contours += e->layer() == 2 ? 1 : 0;
        }
        ASSERT_EQ(circles, int(m_holes.size()));
        ASSERT_EQ(contours, 2);
    }

    // Drilling mode two; layer 1 flies with head 1, the contours of layer 2 are not drilled.
    // The flying values of layer 1: split into blocks, a galvo field smaller than the sheet.
    void setUpLayers()
    {
        call(context("galvoDrillMode"), "setMode", {1});
        QObject* params = context("galvoDrillParams");
        call(params, "setWorkMode", {1, 0, 2});
        call(params, "setPenOn", {2, 0, false});
        call(params, "saveParam");
        setLayerEntry(&KMarkParameter::flyScanWorkMode, &KMarkParameter::setFlyScanWorkMode, 1, 1);
        // The machine's cutting range holds the sheet.
        QObject* device = context("deviceConfig");
        device->setProperty("cutRangeLeft", -100.0);
        device->setProperty("cutRangeBottom", -100.0);
        device->setProperty("cutRangeRight", 1000.0);
        device->setProperty("cutRangeTop", 1000.0);
    }

    // "获取数据" and "数据规划" of the flying-cut dialog, until the planning run is over.
    void plan()
    {
        QObject* fly = context("fly2DCutPara");
        call(fly, "getData");
        call(fly, "readyData");
        Fly2DCutPara* p = Fly2DCutPara::ins();
        ASSERT_TRUE(waitFor([p] { return p->isFinished() && p->readyDataBtnCtrl(); }, 60000));
        ASSERT_TRUE(p->prepareSuccess()) << promptTexts().join(QLatin1Char('|')).toStdString();
    }

    // The start button with head 1, until the job has wound down.
    void runJob()
    {
        QObject* ctrl = context("cutThreadCtrl");
        call(ctrl, "startFourLaserHeadDrill", {true, false, false, false});
        auto* job = qobject_cast<CuttingThreadContorls*>(ctrl);
        ASSERT_TRUE(job);
        ASSERT_TRUE(waitFor([job] { return job->isFinished(); }, 90000));
    }

    // The lines of every galvo packet a card received, in order.
    std::vector<std::string> galvoPacketLines(int card) const
    {
        std::vector<std::string> out;
        for (const std::string& l : linesTo(card)) {
            ov::peer::CardStage::Packet p;
            if ((l.rfind('$', 0) == 0 || l.rfind("@G", 0) == 0) && ov::peer::CardStage::parsePacket(l, p, Buffer::G1))
                out.insert(out.end(), p.lines.begin(), p.lines.end());
        }
        return out;
    }

    size_t holeAt(const QPointF& p) const
    {
        size_t best = 0;
        for (size_t i = 1; i < m_holes.size(); ++i)
            if (QLineF(p, QPointF(m_holes[i].x, m_holes[i].y)).length()
                < QLineF(p, QPointF(m_holes[best].x, m_holes[best].y)).length())
                best = i;
        return best;
    }
};

} // namespace

TEST_F(FlyRoad, EveryHoleFliesOnceOnATourNoLongerThanTheNearestNeighbours)
{
    openSheet();
    setUpLayers();
    plan();
    clearCardLines();
    runJob();

    // The flight ran inside the job, on card 1, through the library's transport.
    EXPECT_TRUE(m_trace->has(QtInfoMsg, QStringLiteral("图层飞行加工结束,花费时间")))
        << m_trace->lines(QtInfoMsg).join(QLatin1Char('\n')).toStdString();
    const std::vector<std::vector<QPointF>> strokes = e2e::laserStrokes(galvoPacketLines(1));
    ASSERT_EQ(strokes.size(), m_holes.size()) << "one stroke per hole";

    // Each stroke lies inside one hole, every hole has its stroke, and the stroke crosses the
    // hole's centre (the hole program is a line through it).
    std::vector<int> drilled(m_holes.size(), 0);
    std::vector<QPointF> tour;
    for (const std::vector<QPointF>& s : strokes) {
        ASSERT_GE(s.size(), 2u);
        const Hole& h = m_holes[holeAt(s.front())];
        const QPointF c(h.x, h.y);
        for (const QPointF& p : s)
            EXPECT_LE(QLineF(p, c).length(), h.r + 0.001) << p.x() << "," << p.y();
        EXPECT_NEAR((s.front() + s.back()).x() / 2, c.x(), 0.001);
        EXPECT_NEAR((s.front() + s.back()).y() / 2, c.y(), 0.001);
        ++drilled[holeAt(s.front())];
        tour.push_back(c);
    }
    for (size_t i = 0; i < m_holes.size(); ++i)
        EXPECT_EQ(drilled[i], 1) << "hole " << i;

    // The library's tour from the flying start position against the greedy one.
    const QPointF start(0, 0);
    std::vector<QPointF> centres;
    for (const Hole& h : m_holes)
        centres.emplace_back(h.x, h.y);
    const double planned = e2e::pathLength(start, tour);
    const double greedy = e2e::pathLength(start, e2e::nearestNeighbourOrder(start, centres));
    EXPECT_LE(planned, greedy + 1e-6) << planned << " vs " << greedy;

    // Nothing on card 2 fires; modulation is off at the end and the layer may fly again.
    for (const std::string& l : linesTo(2))
        EXPECT_EQ(l.find("M1D"), std::string::npos) << l;
    const std::vector<std::string> card1 = linesTo(1);
    // The stage's program closed its last window at the last drill of the tour.
    const std::string lastWindow = "G86N" + std::to_string(m_holes.size() - 1);
    EXPECT_NE(std::find(card1.begin(), card1.end(), lastWindow), card1.end());
    const auto lastOn = std::find(card1.rbegin(), card1.rend(), "FLC MO,1");
    const auto lastOff = std::find(card1.rbegin(), card1.rend(), "FLC MO,0");
    ASSERT_NE(lastOff, card1.rend());
    EXPECT_LT(lastOff - card1.rbegin(), lastOn - card1.rbegin());
    EXPECT_FALSE(KFly2DCutter::ins()->isFlown(0));
    EXPECT_TRUE(Fly2DCutPara::ins()->readyDataBtnCtrl());
}
