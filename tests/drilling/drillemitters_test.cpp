// The hole emitters and the per-head lookups of the drilling worker.
#include "drillfixture.h"
#include "drilling/drilloneentthread.h"
#include "entity/kentityarc.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "motion/usercardcontrolmanager.h"

#include <cmath>
#include <gtest/gtest.h>

using drilltest::LogCapture;
using drilltest::TwoCardTest;

namespace {

// Copies a freshly captured job before editing it, so a change made for one worker stays out of
// the jobs that other calls build.
DrillJobHandle job(const std::function<void(DrillJob&)>& edit = {})
{
    auto j = std::make_shared<DrillJob>(*DrillJob::capture(false));
    // Calling an empty std::function throws, so the default argument has to skip the edit.
    if (edit)
        edit(*j);
    return j;
}

// The lines the worker queued since its packet was last reset.
QStringList queued(const DrillOneEntThread& w)
{
    // The packet is the header followed by lines that each end in "|". The split therefore leaves
    // an empty last element, which removeLast() drops. With nothing queued, the split of the empty
    // rest gives one empty string, and the result is an empty list.
    QString p = QString::fromLatin1(w.packet());
    p.remove(0, DrillOneEntThread::kHeaderLength);
    QStringList l = p.split(QLatin1Char('|'));
    l.removeLast();
    return l;
}

// The default layer 2 has to match the index the tests edit in tables.stored, stratAngle and
// stepAngle; with another layer the edited values would not be the ones looked up.
KEntityHandle polyline(const QList<KPolylineVertex>& v, int layer = 2)
{
    KEntityHandle e(new KEntityPolyline(v));
    e->setLayer(layer);
    return e;
}

// Builds a circle with a spiral hatch in parameter slot 0. The spiral covers loops × distance of
// the radius: for r = 2 with the defaults it runs between 2 and 2 - 10 × 0.1 = 1, the two radii
// expected in the G16 lines.
KEntityHandle hatchCircle(double cx, double cy, double r, int dir, double distance = 0.1, int loops = 10, int layer = 2)
{
    KEntityHandle circle(new KEntityCircle(cx, cy, r, 0, false));
    auto* h = new KEntityHatch({circle});
    KHatchParam p;
    p.enable = true;
    p.type = KHatchParam::Spiral;
    p.distance = distance;
    p.spiralLoopCount = loops;
    p.hatchDir = dir;
    h->setHatchParam(0, p);
    KEntityHandle e(h);
    e->setLayer(layer);
    return e;
}

// Compares the queued text line by line, so the order of moves and dwells counts as much as their
// numbers.
TEST(DrillEmitters, PolylineLinesArcsDwellsAndStop)
{
    struct Case {
        const char* what;
        QList<KPolylineVertex> v;
        int polyDelay;
        QStringList lines;
    };
    // The third number of a vertex shapes the segment that starts there: 0 is a straight line, 1 a
    // G03 half circle, -1 a G02 one. Arcs get no dwell even with a delay of 7. In "repeated last"
    // the end points lie about 0.0064 apart, which still counts as a repeat.
    const Case cases[] = {
        {"one vertex", {{1, 2, 0}}, 5, {"G01X1.000Y2.000"}},
        {"lines", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, 0, {"G01X0.000Y0.000", "G01X3.000Y0.000", "G01X3.000Y4.000"}},
        {"dwells",
         {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}},
         7,
         {"G01X0.000Y0.000", "G01X3.000Y0.000", "G04D7.000", "G01X3.000Y4.000", "G04D7.000"}},
        // A half circle counter-clockwise, then clockwise, centres relative to the arc's start.
        {"arcs",
         {{0, 0, 1}, {2, 0, -1}, {4, 0, 0}},
         7,
         {"G01X0.000Y0.000", "G03X2.000Y0.000I1.000J0.000", "G02X4.000Y0.000I1.000J0.000"}},
        // A repeated last vertex: a plain line without dwell; a repeat in the middle keeps its dwell.
        {"repeated last",
         {{0, 0, 0}, {1, 0, 0}, {1.005, 0.004, 0}},
         7,
         {"G01X0.000Y0.000", "G01X1.000Y0.000", "G04D7.000", "G01X1.005Y0.004"}},
        {"repeated second",
         {{0, 0, 0}, {0.001, 0, 0}, {1, 0, 0}},
         7,
         {"G01X0.000Y0.000", "G01X0.001Y0.000", "G01X1.000Y0.000", "G04D7.000"}},
        {"repeated middle",
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         7,
         {"G01X0.000Y0.000", "G01X1.000Y0.000", "G04D7.000", "G01X1.000Y0.000", "G04D7.000", "G01X2.000Y0.000",
          "G04D7.000"}},
    };
    for (const Case& c : cases) {
        // Heads count from 1 and the table from 0, so the worker of head 2 reads heads[1].
        DrillOneEntThread w(1, 2, 0, job([&](DrillJob& j) { j.tables.stored[2].heads[1].polyDelay = c.polyDelay; }));
        EXPECT_EQ(w.emitPolyline(polyline(c.v), 2, 2), 0) << c.what;
        EXPECT_EQ(queued(w), c.lines) << c.what;
        // The counter goes up by one for each queued line, dwells included.
        EXPECT_EQ(w.drillCounter(), c.lines.size()) << c.what;
    }
    // The stop flag ends it after the segment being emitted.
    DrillOneEntThread w(1, 1, 0, job());
    // The flag is already set when the call begins, yet the start move and the first segment are
    // queued before it takes effect. The result is then -1 instead of 0, and the third vertex is
    // left out.
    w.requestStop();
    EXPECT_EQ(w.emitPolyline(polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 2, 1), -1);
    EXPECT_EQ(queued(w), (QStringList{"G01X0.000Y0.000", "G01X1.000Y0.000"}));
}

// Checks which spirals each hatch direction queues, in which order, and how the start angle turns
// with the pass.
TEST(DrillEmitters, SpiralsOfACircularHatchByDirection)
{
    const QString out = QStringLiteral("G16X2.000Y0.100Z1.000I10.000J-5.000S%1D1");
    const QString in = QStringLiteral("G16X1.000Y0.100Z2.000I10.000J-5.000S%1D1");
    struct Case {
        int dir;
        int pass;
        QStringList lines;
    };
    const QString a0 = QStringLiteral("0.524"); // 30 degrees
    const QString a2 = QStringLiteral("1.222"); // 30 + 2 × 20 degrees
    // Directions 2 and 3 queue both spirals in opposite order, at the same angle. Direction 4
    // queues nothing.
    const Case cases[] = {
        {0, 0, {out.arg(a0)}},
        {1, 0, {in.arg(a0)}},
        {2, 0, {out.arg(a0), in.arg(a0)}},
        {3, 2, {in.arg(a2), out.arg(a2)}},
        {4, 0, {}},
    };
    for (const Case& c : cases) {
        DrillOneEntThread w(1, 1, 0, job([](DrillJob& j) {
                                j.stratAngle[2] = 30;
                                j.stepAngle[2] = 20;
                            }));
        w.emitHatchSpiral(hatchCircle(10, -5, 2, c.dir), 1, c.pass);
        EXPECT_EQ(queued(w), c.lines) << c.dir;
    }
    // Called directly, emitSpiral writes its arguments in the order given after the head, and its
    // last one ends up behind D.
    DrillOneEntThread w(1, 1, 0, job());
    w.emitSpiral(1, 3, 0.25, 0.5, -1, 2, 1.5, 0);
    EXPECT_EQ(queued(w), QStringList{"G16X3.000Y0.250Z0.500I-1.000J2.000S1.500D0"});
}

// With a step of 0.5, the 1.5 high chamfer takes passes 0 to 2 and the 1.5 high hole passes 3 to
// 5. Pass 6 starts at depth 3, below both, and must be refused with ring and length unchanged.
TEST(DrillEmitters, ChamferRingScalesWithTheDepth)
{
    auto j = job([](DrillJob& d) {
        GalvoDrillParam& r = d.tables.stored[2].heads[0];
        r.ChamferHeight = 1.5;
        r.ZFeedStep = 0.5;
        r.ChamferDiameter = 4;
        r.HoleDiameter = 4;
        r.HoleHeight = 1.5;
    });
    DrillOneEntThread w(1, 1, 0, j);
    struct Case {
        int pass;
        bool ok;
        double width; // of the ring afterwards
    };
    // s = 1 - 2/6 × k/3 in the chamfer zone; the hole zone with equal diameters takes 1 - 2/6.
    const Case cases[] = {
        {0, true, 6}, {1, true, 6 * (1 - 1.0 / 9)}, {2, true, 6 * (1 - 2.0 / 9)}, {3, true, 4}, {5, true, 4},
        {6, false, 6}};
    for (const Case& c : cases) {
        // The contour is scaled in place, so each pass needs a new ring; reusing one would
        // multiply the factors of several passes.
        KEntityHandle ring(new KEntityCircle(0, 0, 3, 0, false));
        ring->setLayer(2);
        // Starting at 1 instead of 0 shows that the path length is added to and not overwritten.
        // Pass 0 keeps width 6 and gives 1 + 2π × 6, about 38.7.
        double length = 1;
        EXPECT_EQ(w.chamferContour(ring, 6, length, 1, c.pass), c.ok) << c.pass;
        EXPECT_NEAR(ring->boundingRect().width(), c.width, 1e-3) << c.pass;
        if (c.ok)
            EXPECT_NEAR(length, 1 + 2 * M_PI * c.width, 0.05) << c.pass; // the ring counts twice
        else
            EXPECT_EQ(length, 1);
    }
    // A chamfer wider than the hole, and a zero width that would divide by zero, are refused.
    LogCapture log;
    // The second pair has a chamfer diameter below the width, so it is the zero width that gets it
    // refused. Both refusals log the same message, hence the count of 2 below.
    for (auto [dc, width] : {std::pair{7.0, 6.0}, {-1.0, 0.0}}) {
        // A structured binding cannot be captured by name in C++17, so the init capture copies it.
        DrillOneEntThread v(1, 1, 0, job([dc = dc](DrillJob& d) {
                                GalvoDrillParam& r = d.tables.stored[2].heads[0];
                                r.ZFeedStep = 0.5;
                                r.ChamferDiameter = dc;
                            }));
        KEntityHandle ring(new KEntityCircle(0, 0, width / 2, 0, false));
        ring->setLayer(2);
        double length = 0;
        EXPECT_FALSE(v.chamferContour(ring, width, length, 1, 1)) << dc;
        EXPECT_EQ(length, 0);
    }
    EXPECT_EQ(log.count(QtInfoMsg, QStringLiteral("倒角直径过大，无法倒角加工!!!")), 2);
}

// Unlike the ring of chamferContour, the spiral takes the depth at the end of the pass, so pass 0
// is already reduced.
TEST(DrillEmitters, ChamferSpiralByZone)
{
    const auto make = [](double holeHeight, double top) {
        return job([=](DrillJob& d) {
            GalvoDrillParam& r = d.tables.stored[2].heads[0];
            r.ChamferHeight = 1.5;
            r.ZFeedStep = 0.5;
            r.ChamferDiameter = 4;
            r.HoleDiameter = 3;
            r.HoleHeight = holeHeight;
            r.chamferHeightTop = top;
        });
    };
    // A 6 mm hole centred on the origin (the scaling is about the origin).
    struct Case {
        bool chamfer;
        int pass;
        QStringList radii; // start radius of each spiral line
    };
    // The chamfer narrows 6 mm to 4 mm: pass 0 gives 3 × (1 - 2/6 × 1/3) = 2.667. The hole zone
    // narrows 6 mm to 3 mm: pass 3 reaches 0.5 of its 1.5 height, so 3 × (1 - 3/6 × 1/3) = 2.500.
    const Case cases[] = {
        {false, 4, {"3.000"}},                                           // off: the plain spiral
        {true, 0, {QString::number(3 * (1 - 1.0 / 9), 'f', 3)}},         // (z + st) / Hc = 1/3
        {true, 3, {QString::number(3 * (1 - 0.5 * 0.5 / 1.5), 'f', 3)}}, // hole zone
        {true, 6, {}},                                                   // deeper than both layers
    };
    for (const Case& c : cases) {
        DrillOneEntThread w(1, 1, 0, make(1.5, 0));
        double length = 0;
        w.emitChamferSpiral(hatchCircle(0, 0, 3, 0, 0.1, 10), length, c.chamfer, 1, c.pass);
        QStringList radii;
        // Skips the four characters "G16X" and reads up to the Y, which leaves the start radius.
        for (const QString& l : queued(w))
            radii << l.mid(4, l.indexOf(QLatin1Char('Y')) - 4);
        EXPECT_EQ(radii, c.radii) << c.pass;
        // The plain spiral leaves the length at 0; it grows just when the chamfer is on and a
        // spiral was queued.
        EXPECT_EQ(length > 0, c.chamfer && !c.radii.isEmpty()) << c.pass;
    }
    // Equal diameters in the hole zone: the spiral twice.
    DrillOneEntThread eq(1, 1, 0, job([](DrillJob& d) {
                             GalvoDrillParam& r = d.tables.stored[2].heads[0];
                             r.ChamferHeight = 1.5;
                             r.ZFeedStep = 0.5;
                             r.ChamferDiameter = 4;
                             r.HoleDiameter = 4;
                         }));
    double length = 0;
    // Hatch direction 0 gives one line per spiral, so two lines mean the spiral was queued twice.
    eq.emitChamferSpiral(hatchCircle(0, 0, 3, 0), length, true, 1, 3);
    EXPECT_EQ(queued(eq).size(), 2);
    // A hole layer of no height would divide by zero: refused.
    LogCapture log;
    DrillOneEntThread zero(1, 1, 0, make(0, 1));
    length = 0;
    zero.emitChamferSpiral(hatchCircle(0, 0, 3, 0), length, true, 1, 3);
    EXPECT_TRUE(queued(zero).isEmpty());
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("倒角直径过大，无法倒角加工!!!")));
}

TEST(DrillEmitters, StationPlacementAndZLookups)
{
    // Platform and head count from 1 and the station tables from 0: [1][2] belongs to platform 2,
    // head 3, the pair the worker is created with.
    auto j = job([](DrillJob& d) {
        d.stationX[1][2] = 10;
        d.stationY[1][2] = -4;
        d.stationAngle[1][2] = 60;
        for (int i = 0; i < 8; ++i)
            d.zOrigin[i] = i + 1.5;
    });
    DrillOneEntThread w(2, 3, 0, j);
    // The point (2, 0) turns by 90 degrees to (0, 2), and the move by (11, -2) brings it to (11,
    // 0).
    KEntityHandle e(new KEntityPoint(2, 0));
    w.applyStationPlacement(30, 1, 2, e, 2, 3);
    // Rotated about the origin by 60 + 30 degrees, then moved by (10 + 1, -4 + 2).
    EXPECT_NEAR(e->minX(), 11, 1e-9);
    EXPECT_NEAR(e->minY(), 0, 1e-9);
    // Another platform or head: no station values.
    KEntityHandle f(new KEntityPoint(2, 0));
    w.applyStationPlacement(0, 0, 0, f, 3, 3);
    EXPECT_NEAR(f->minX(), 2, 1e-9);

    // zOrigin holds four heads of the first platform, then four of the second. Platform 2, head 1
    // reads index 4, which is 5.5. Platform 7 is read like platform 2, and a head above 4 gives 0.
    EXPECT_EQ(w.zStartPosition(1, 1), 1.5);
    EXPECT_EQ(w.zStartPosition(1, 4), 4.5);
    EXPECT_EQ(w.zStartPosition(2, 1), 5.5);
    EXPECT_EQ(w.zStartPosition(7, 4), 8.5);
    EXPECT_EQ(w.zStartPosition(1, 5), 0);

    // The card table is shared by the whole process, so the axis rows are set here instead of
    // relying on what an earlier test left.
    UserCardControlManager* t = UserCardControlManager::ins();
    t->setCardNum(1);
    t->setCardAxisConfig({{1, 2, 3, 3}, {0, 0, 3, 3}});
    t->setCardAxisWorkSpeed({{100, 200, 5, 7}, {100, 200, 6, 8}});
    t->updateAxisConfig();
    // Heads 1 and 2 use the third and fourth axis of card 1, heads 3 and 4 the same axes of card
    // 2.
    EXPECT_EQ(DrillOneEntThread::zWorkSpeed(1, 1), 5);
    EXPECT_EQ(DrillOneEntThread::zWorkSpeed(1, 2), 7);
    EXPECT_EQ(DrillOneEntThread::zWorkSpeed(2, 3), 6);
    EXPECT_EQ(DrillOneEntThread::zWorkSpeed(2, 4), 8);
    // The out value is the head's number on its own card: heads 3 and 4 are 1 and 2 of the second
    // card. Head 5 has no channel.
    int h = 0;
    DrillOneEntThread::channelForHead(3, &h);
    EXPECT_EQ(h, 1);
    DrillOneEntThread::channelForHead(4, &h);
    EXPECT_EQ(h, 2);
    EXPECT_FALSE(DrillOneEntThread::channelForHead(5, &h));

    // The angle is the change of direction at the middle point: a quarter turn for a corner, 0
    // straight on, π for going back.
    EXPECT_NEAR(DrillOneEntThread::turnAngle({0, 0}, {1, 0}, {1, 1}), M_PI / 2, 1e-12);
    EXPECT_NEAR(DrillOneEntThread::turnAngle({0, 0}, {1, 0}, {2, 0}), 0, 1e-12);
    EXPECT_NEAR(DrillOneEntThread::turnAngle({0, 0}, {1, 0}, {0, 0}), M_PI, 1e-12);
}

class DrillEmittersPeer : public TwoCardTest {};

// These calls send to a card at once instead of queuing lines, so they need the card peers of the
// fixture.
TEST_F(DrillEmittersPeer, ZToStartCountersinkAndPlatformTest)
{
    auto j = job([](DrillJob& d) {
        d.zOrigin[1] = 2.5;
        GalvoDrillParam& r = d.tables.stored[2].heads[1];
        r.ZFeedCount = 2;
        r.ZFeedStep = 1; // 2 × 1 <= 1.5 + 1.5: a normal counterbore
    });
    DrillOneEntThread w(1, 2, 0, j);
    w.moveZToStart(1, 2);
    // Head 2's Z is axis 4 of card 1. Its work speed 5 goes first, then the start height 2.5 ×
    // 1000 subdivisions = 2500.
    EXPECT_EQ(sent(1), (std::vector<std::string>{"i424=5.000000", "#4j=2500"}));

    // Drops the Z commands so that the next check sees just what the countersink sends.
    clearSent();
    w.drillCountersink(hatchCircle(0, 0, 3, 0), 2, nullptr);
    EXPECT_EQ(sent(1), std::vector<std::string>{"@G2<RE"});
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("正常三层沉孔")));

    EXPECT_TRUE(DrillOneEntThread::platformInPlace());
}

} // namespace
