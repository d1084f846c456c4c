// Galvo drilling mode one and layered drilling, checked as the command lists the two cards
// receive.
#include "base/ovclock.h"
#include "drillfixture.h"
#include "drilling/drillmachine.h"
#include "drilling/drilloneentthread.h"
#include "drilling/galvorun.h"
#include "entity/kentityarc.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "marking/kmarkaction.h"
#include "motion/kjogmotion.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using drilltest::TwoCardTest;
using Strings = std::vector<std::string>;

namespace {

// Index into the per-layer arrays of the job. The helpers put their entities on this layer because
// job() fills in values for it alone; an entity on another layer would run with whatever was
// captured.
constexpr int kLayer = 2;

KEntityHandle square(double cx, double cy, double half, int layer = kLayer)
{
    // The order of the corners matters: the outline starts at the lower left and runs
    // counter-clockwise back to it, and the expected line lists below are written in that same
    // order.
    KEntityHandle e(new KEntityPolyline({{cx - half, cy - half, 0},
                                         {cx + half, cy - half, 0},
                                         {cx + half, cy + half, 0},
                                         {cx - half, cy + half, 0},
                                         {cx - half, cy - half, 0}}));
    e->setLayer(layer);
    return e;
}

// Three nested squares about (cx, cy): half sizes 1, 2, 3.
KEntityHandle rings(double cx, double cy)
{
    KEntityHandle g(new KEntityGroup({square(cx, cy, 1), square(cx, cy, 2), square(cx, cy, 3)}));
    g->setLayer(kLayer);
    return g;
}

KEntityHandle spiralHatch(double cx, double cy, double r, int dir, bool clockwise)
{
    KEntityHandle circle(new KEntityCircle(cx, cy, r, 0, clockwise));
    auto* h = new KEntityHatch({circle});
    KHatchParam p;
    p.enable = true;
    p.type = KHatchParam::Spiral;
    // Two loops at a distance of 0.5 mm make the spiral 1 mm wide. For r = 3 it therefore runs
    // between radius 3 and radius 2, the X and Z words of the G16 lines expected below.
    p.distance = 0.5;
    p.spiralLoopCount = 2;
    p.hatchDir = dir;
    h->setHatchParam(0, p);
    KEntityHandle e(h);
    e->setLayer(kLayer);
    return e;
}

// The lines of a square of half size 5 about the origin, from (-5, -5), and reversed.
const Strings kSquare = {"G01X-5.000Y-5.000", "G01X5.000Y-5.000", "G01X5.000Y5.000", "G01X-5.000Y5.000",
                         "G01X-5.000Y-5.000"};
// Ends where it starts, like the forward list, so forward and backward passes can follow one
// another without a jump between them.
const Strings kSquareBack = {"G01X-5.000Y-5.000", "G01X-5.000Y5.000", "G01X5.000Y5.000", "G01X5.000Y-5.000",
                             "G01X-5.000Y-5.000"};

Strings squareLines(double half)
{
    const auto p = [](double x, double y) { return QString::asprintf("G01X%.3fY%.3f", x, y).toStdString(); };
    return {p(-half, -half), p(half, -half), p(half, half), p(-half, half), p(-half, -half)};
}

void add(Strings& to, const Strings& more) { to.insert(to.end(), more.begin(), more.end()); }

// Builds the text of one download packet for head h, each line closed by a bar: packetOf(1,
// {"G04D200"}) gives "@G1<$0010|G04D200|". Tests compare the whole string, so a line too many or
// out of order fails.
std::string packetOf(int h, const Strings& lines)
{
    std::string s = "@G" + std::to_string(h) + "<$0010|";
    for (const std::string& l : lines)
        s += l + "|";
    return s;
}

// A machine whose measured placement is scripted.
class PlacedMachine : public DrillMachine {
public:
    // Returned for whatever arguments are asked, so a test sets the measured angle and offset of a
    // station simply by writing this field. It must be reset by hand when a test goes on with
    // unplaced cases.
    DstPolygonInfo placement;
    DstPolygonInfo dstPolygonInfo(int, int) const override { return placement; }
};

class GalvoDrill : public TwoCardTest {
protected:
    void SetUp() override
    {
        TwoCardTest::SetUp();
        ExtendedParameter::ins()->restoreDefaults();
        KMarkParameter::ins()->restoreDefaults();
        KMarkSetting::ins()->restoreDefaults();
        DrillMachine::install(&m_machine);
        // The jog controller's and the marking controller's first use send the drive set-up to
        // card 1: before the bodies.
        KJOGMotion::ins();
        KMarkAction::ins();
        clearSent();
        // The test drives the clock and the card model below reads the same one, so the buffer
        // drains in step with the waits of the body under test. Tests with a second thread switch
        // to the real clock instead, and this call restores the driven one for the next test.
        ov::Clock::ins().setDriven(QDateTime::currentDateTime());
        for (int card = 1; card <= 2; ++card) {
            stage(card).setClock([] { return ov::steadyMs(); });
            // Lines executed per second, as the last test of the file shows with a rate of 10. At
            // this rate even a long packet is gone almost at once; a rate of 0 makes the buffer
            // stall.
            stage(card).setExecutionRate(100000);
        }
    }
    void TearDown() override
    {
        // The installed machine is a member of this fixture, so it has to be taken out before the
        // fixture is destroyed.
        DrillMachine::install(nullptr);
        for (int card = 1; card <= 2; ++card)
            stage(card).setClock({});
        TwoCardTest::TearDown();
    }

    // One step on layer 2 for every head: speed 100, 25 kHz, 40 %, 30 ns, Z from 1 to 2 mm
    // below the start at 0.5 mm/s (tz = 2 s); Z start 10 mm.
    static std::shared_ptr<DrillJob> job(const std::function<void(DrillJob&)>& edit = {}, bool dry = false)
    {
        // Works on a copy of the captured job, so a test can change values without touching the
        // settings they were captured from.
        auto j = std::make_shared<DrillJob>(*DrillJob::capture(dry));
        DrillJob::Galvo& g = j->galvo;
        // Index of the last step, not a count: 0 means one step, 1 means two, and -1 means none,
        // as the cases further down use it.
        g.processIndex[kLayer] = 0;
        // The arrays count heads from 0 while the thread is given heads from 1, so head 4 reads
        // index 3.
        for (int hi = 0; hi < 4; ++hi) {
            j->stepSpeed[kLayer][hi][0] = 100;
            g.freq[kLayer][hi][0] = 25;
            g.power[kLayer][hi][0] = 40;
            g.pulseWidth[kLayer][hi][0] = 30;
            g.stratHeight[kLayer][hi][0] = 1;
            g.endHeight[kLayer][hi][0] = 2;
            g.zAxisSpeed[kLayer][hi][0] = 0.5;
            j->zOrigin[hi] = 10;
        }
        // The number of passes when the Z does not feed. With Z feed the count follows from the Z
        // travel time instead.
        g.marks2 = 2;
        g.laserOffDelay[kLayer] = 100;
        g.markDelay[kLayer] = 200;
        j->jumpSpeed[kLayer] = 3000;
        j->maxJumpDelay[kLayer] = 50;
        j->laserOnDelay[kLayer] = 20;
        // Applied last, so an edit wins over the values set above.
        if (edit)
            edit(*j);
        return j;
    }

    // What a card received, the buffer and in-position polls left out.
    Strings commands(int card) const
    {
        Strings out;
        for (const std::string& t : sent(card)) {
            // Matches "@G1<PR" and "@G2<PR". How often the buffer is polled depends on timing, so
            // these requests would make exact list comparisons unstable.
            if (t.size() == 6 && t.compare(3, 3, "<PR") == 0)
                continue;
            if (!t.empty() && t[0] == '!') // bulk transfer of a download
                continue;
            // Matches four-character polls such as "M305", where the digit after M is the axis.
            // Tests that care about them count them with polls(), which reads the unfiltered
            // record.
            if (t.size() == 4 && t[0] == 'M' && (t.compare(2, 2, "05") == 0 || t.compare(2, 2, "07") == 0))
                continue;
            out.push_back(t);
        }
        return out;
    }
    int polls(int card, const std::string& text) const
    {
        int n = 0;
        for (const std::string& t : sent(card))
            n += t == text;
        return n;
    }

    // The jump lines of the start point at the step's speed, laser on unless dry.
    static Strings jump(int h, const std::string& point, bool dry)
    {
        // The order is jump speed, start point, settling delay, working speed, and then laser on
        // with its delay. The numbers are the job's jumpSpeed 3000, maxJumpDelay 50, step speed
        // 100 and laserOnDelay 20. Head 2 of a card uses M3 where head 1 uses M1.
        Strings l = {"G06D3000.000", point, "G04D50.000", "G06D100.000"};
        if (!dry)
            l.push_back(h == 2 ? "M3D20" : "M1D20");
        return l;
    }
    // The end of every galvo body: the head back to the centre and the buffer closed.
    static Strings ending(int h)
    {
        // Head 2 of a card has its own buffer, named with a suffix 2. The return to the centre is
        // itself started with "R", so a body with one hole shows two starts in the record, and a
        // body that fails before its hole starts shows one.
        const std::string s = h == 2 ? "2" : "";
        const std::string p = "@G" + std::to_string(h) + "<";
        return {"close gmbuf" + s, "open gmbuf" + s, p + "G06D3000.000", p + "G01X0Y0", p + "R", "close gmbuf" + s};
    }

    PlacedMachine m_machine;
};

struct Head {
    int card, h, axis;
    std::string speed; // the Z work speed command
};
// Heads 1 and 2 sit on card 1, heads 3 and 4 on card 2; odd heads are head 1 of their card on axis
// 3, even ones head 2 on axis 4. Head 3 thus gives card 2, head 1, axis 3 and "i324=6.000000".
Head headOf(int g)
{
    const int card = g <= 2 ? 1 : 2;
    const int axis = g % 2 ? 3 : 4;
    const std::string v = card == 1 ? "5.000000" : "6.000000";
    return {card, g % 2 ? 1 : 2, axis, "i" + std::to_string(axis) + "24=" + v};
}

TEST_F(GalvoDrill, ModeOneCommandListsByHeadLaserHoleZFeedAndDryRun)
{
    enum Hole { Plain, Ring, Spiral };
    struct Case {
        int head;
        int laser;
        Hole hole;
        bool zFeed;
        bool dry;
    };
    // Not the full product: the rows are chosen so that each head, each laser type from 0 to 3 and
    // each hole kind occurs, with Z feed and dry run both on and off.
    const Case cases[] = {
        {1, 0, Plain, false, false}, {2, 2, Plain, true, false},  {3, 1, Ring, false, false},
        {4, 3, Ring, true, true},    {1, 2, Spiral, false, true}, {3, 0, Spiral, false, false},
        {2, 0, Ring, true, false},   {4, 2, Plain, false, true},
    };
    for (const Case& c : cases) {
        const Head hd = headOf(c.head);
        const int h = hd.h;
        const std::string s2 = h == 2 ? "2" : "";
        const std::string tag = std::to_string(c.head) + "/" + std::to_string(c.laser) + "/"
            + std::to_string(int(c.hole)) + "/" + std::to_string(c.zFeed) + "/" + std::to_string(c.dry);
        clearSent();
        m_log->clear();
        const auto j = job(
            [&](DrillJob& d) {
                d.galvo.useZAxisMark2 = c.zFeed;
                d.galvo.nLaserType = c.laser;
            },
            c.dry);
        DrillOneEntThread w(1, c.head, 0, j);
        // Permission is given before the body runs, so it starts the hole without waiting. The
        // body is called directly and no thread is started.
        w.setGoAllowed(true);
        // The holes lie at (100, 50), but the expected coordinates are about the origin: the galvo
        // body works relative to the entity's centre, so the position must not appear in the
        // lines.
        KEntityHandle e = c.hole == Plain ? square(100, 50, 5)
            : c.hole == Ring              ? rings(100, 50)
                                          : spiralHatch(100, 50, 3, 2, false);
        ASSERT_TRUE(w.drillOneEntGalvo(e, 1, c.head, &w.stopFlag(), &w.goFlag())) << tag;

        // Two lists are built side by side: want holds the commands sent one by one, q the lines
        // that travel inside the download packet. Z positions are in thousandths, so the start
        // height of 10 mm appears as 10000.
        Strings want = {"close gmbuf" + s2, hd.speed, "#" + std::to_string(hd.axis) + "j=10000", "open gmbuf" + s2};
        Strings q;
        // At 25 kHz the period is 40 µs; a power of 40 % splits it into 16 on and 24 off, the X
        // and Y of the gate line. Laser types 1 and 3 take neither branch and add no laser lines.
        if (c.laser == 0) {
            want.push_back("SPWM 25000.000000,40.000000");
            want.push_back("I14=0");
            q.push_back(h == 2 ? "G13X16.000000Y24.000000" : "G12X16.000000Y24.000000");
        } else if (c.laser == 2) {
            // Here the gate is an even 20 and 20 whatever the power. The pulse width of 30 is sent
            // between two dwells, and the closing line of this block follows the second one.
            want.push_back("SPWM 25000.000000,50");
            want.push_back("I14=3");
            const std::string p = h == 2 ? "M8D" : "M6D";
            q = {h == 2 ? "G13X20.000000Y20.000000" : "G12X20.000000Y20.000000",
                 p + "0",
                 "G04D3000",
                 h == 2 ? "M22D30" : "M21D30",
                 "G04D3000",
                 p + "102"};
        }
        // The Z goes to 10 - 1 = 9 mm at its work speed before the hole starts. The slow feed to
        // 10 - 2 = 8 mm comes later, after the start command.
        if (c.zFeed) {
            want.push_back(hd.speed);
            want.push_back("#" + std::to_string(hd.axis) + "j=9000");
        }
        int n = 0;
        if (c.hole == Plain) {
            // One pass takes 40 / 100 = 0.4 s, so the 2 s of Z travel hold 5 passes. Without Z
            // feed the 2 of marks2 is used.
            n = c.zFeed ? 5 : 2; // tz 2 s over 40 mm at 100 mm/s
            add(q, jump(h, "G01X-5.000Y-5.000", c.dry));
            for (int k = 0; k < n; ++k)
                add(q, k % 2 ? kSquareBack : kSquare);
        } else if (c.hole == Ring) {
            // With Z feed 2 / 0.96 = 2.08 is cut down to 2, which happens to equal marks2. One
            // pass runs the contours from the outside in and then out again.
            n = c.zFeed ? 2 : 2; // 2 × (8 + 16 + 24) mm at 100 mm/s: 0.96 s per pass
            add(q, jump(h, "G01X-1.000Y-1.000", c.dry));
            for (int k = 0; k < n; ++k)
                for (double half : {3.0, 2.0, 1.0, 1.0, 2.0, 3.0})
                    add(q, squareLines(half));
        } else {
            // A circle of 6 mm: 18.85 mm per pass; with Z feed 10 passes, else 2. The hatch
            // gives two groups of one outline (its boundary and its fill): two holes.
            n = c.zFeed ? 10 : 2;
            // Each pass starts further round the circle so that the n passes spread over one full
            // turn: with 2 passes the starts are at 0 and 3.142.
            const double step = 2 * M_PI / n;
            add(q, jump(h, "G01X3.000Y0.000", c.dry));
            for (int k = 0; k < n; ++k) {
                const auto circleAt = [&](double a) {
                    const double x = 3 * std::cos(a);
                    const double y = 3 * std::sin(a);
                    return QString::asprintf("G03X%.3fY%.3fI%.3fJ%.3f", x, y, -x, -y).toStdString();
                };
                const std::string a = QString::asprintf("%.3f", k * step).toStdString();
                q.push_back(circleAt(k * step));
                // The spiral runs in from radius 3 to 2 and back out from 2 to 3, both at the same
                // start angle.
                q.push_back("G16X3.000Y0.500Z2.000I0.000J0.000S" + a + "D0");
                q.push_back("G16X2.000Y0.500Z3.000I0.000J0.000S" + a + "D0");
                // An arc leads to the start angle of the next pass; the last pass has none to go
                // to.
                if (k < n - 1)
                    q.push_back(circleAt((k + 1) * step));
            }
        }
        if (!c.dry)
            q.push_back(h == 2 ? "M4D100" : "M2D100");
        q.push_back("G04D200");
        const Strings zDown = {"i" + std::to_string(hd.axis) + "24=0.500000", "#" + std::to_string(hd.axis) + "j=8000"};
        want.push_back(packetOf(h, q));
        want.push_back("@G" + std::to_string(h) + "<R");
        if (c.zFeed)
            add(want, zDown);
        // Counted before the ending is added: drillCounter covers the queued hole lines and leaves
        // out the return to the centre.
        int lines = int(q.size());
        if (c.hole == Spiral) {
            // Laser set-up lines belong to the first hole alone, so the second packet is the first
            // one without them: 1 line less for laser type 0, 6 less for type 2, none for the
            // others.
            const Strings hole(q.begin() + long(c.laser == 0 ? 1 : c.laser == 2 ? 6 : 0), q.end());
            if (c.zFeed)
                add(want, {hd.speed, "#" + std::to_string(hd.axis) + "j=9000"});
            want.push_back(packetOf(h, hole));
            want.push_back("@G" + std::to_string(h) + "<R");
            if (c.zFeed)
                add(want, zDown);
            lines += int(hole.size());
        }
        add(want, ending(h));
        EXPECT_EQ(commands(hd.card), want) << tag;
        // The other card must stay silent, which proves that the head number picks the card.
        EXPECT_TRUE(sent(hd.card == 1 ? 2 : 1).empty()) << tag;
        // The in-position poll of the Z axis is expected exactly when the Z feeds.
        EXPECT_EQ(polls(hd.card, "M" + std::to_string(hd.axis) + "05") > 0, c.zFeed) << tag;
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("开始出光:"))) << tag;
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("加工完成第 1 次加工"))) << tag;
        EXPECT_EQ(w.drillCounter(), lines) << tag;
    }
}

TEST_F(GalvoDrill, ModeOneEdgeCases)
{
    // A measured placement: the translation cancels, the rotation moves the start point.
    m_machine.placement.angle = 90;
    // A turn by 90 degrees takes the start corner (-5, -5) to (5, -5). The offsets of 3 and 4
    // shift outline and centre alike and so drop out of the relative coordinates.
    m_machine.placement.offsetX = 3;
    m_machine.placement.offsetY = 4;
    {
        clearSent();
        DrillOneEntThread w(1, 1, 0, job());
        w.setGoAllowed(true);
        ASSERT_TRUE(w.drillOneEntGalvo(square(100, 50, 5), 1, 1, &w.stopFlag(), &w.goFlag()));
        const Strings c = commands(1);
        // Guards the index below: two buffer commands, two for the Z and two for the laser come
        // first, which makes the packet entry 6.
        ASSERT_GE(c.size(), 7u);
        EXPECT_NE(c[6].find("|G06D3000.000|G01X5.000Y-5.000|G04D50.000|"), std::string::npos) << c[6];
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("工位 1 的抓靶偏移数据: 90 , 3 4")));
    }
    // Back to no placement, or the cases below would be turned as well.
    m_machine.placement = DstPolygonInfo();
    struct Case {
        const char* what;
        std::function<void(DrillJob&)> edit;
        Strings packet; // lines after the CO2 gate line
        bool steps = true;
    };
    const Case cases[] = {
        // No passes: the jump, laser off, dwell, flush and start still come.
        {"zero passes",
         [](DrillJob& d) { d.galvo.marks2 = 0; },
         {"G06D3000.000", "G01X-5.000Y-5.000", "G04D50.000", "G06D100.000", "M1D20", "M2D100", "G04D200"}},
        // Z feed with a pass time half the Z travel: 2 passes.
        {"half travel",
         [](DrillJob& d) {
             // One lap of 40 mm at 40 mm/s takes 1 s, and the Z needs 2 s, hence two passes: one
             // forward, one back.
             d.galvo.useZAxisMark2 = true;
             d.stepSpeed[kLayer][0][0] = 40;
         },
         {"G06D3000.000", "G01X-5.000Y-5.000", "G04D50.000", "G06D40.000", "M1D20", kSquare[0], kSquare[1], kSquare[2],
          kSquare[3], kSquare[4], kSquareBack[0], kSquareBack[1], kSquareBack[2], kSquareBack[3], kSquareBack[4],
          "M2D100", "G04D200"}},
        // No steps: the buffer is closed and reopened and the head returns to the centre.
        {"no steps", [](DrillJob& d) { d.galvo.processIndex[kLayer] = -1; }, {}, false},
    };
    for (const Case& c : cases) {
        clearSent();
        DrillOneEntThread w(1, 1, 0, job(c.edit));
        w.setGoAllowed(true);
        ASSERT_TRUE(w.drillOneEntGalvo(square(100, 50, 5), 1, 1, &w.stopFlag(), &w.goFlag())) << c.what;
        const Strings got = commands(1);
        // Without steps not even the laser is set up; the Z still goes to its start and the buffer
        // is opened and closed in order.
        if (!c.steps) {
            Strings want = {"close gmbuf", "i324=5.000000", "#3j=10000", "open gmbuf"};
            add(want, ending(1));
            EXPECT_EQ(got, want) << c.what;
            continue;
        }
        Strings lines = {"G12X16.000000Y24.000000"};
        add(lines, c.packet);
        EXPECT_NE(std::find(got.begin(), got.end(), packetOf(1, lines)), got.end()) << c.what;
        EXPECT_EQ(std::count(got.begin(), got.end(), std::string("@G1<R")), 2) << c.what; // hole and end
    }
    // A low threshold starts the hole once, from the count check after a repetition.
    clearSent();
    m_log->clear();
    DrillOneEntThread w(1, 1, 0, job([](DrillJob& d) {
                            // The hole may start once more than this many lines are queued. With
                            // 300 passes of 5 lines it starts while packets are still being
                            // filled, and the check at the end of the hole must not start it
                            // again.
                            d.galvo.cncLaserOnNum = 3;
                            d.galvo.marks2 = 300; // more than one packet
                        }));
    w.setGoAllowed(true);
    ASSERT_TRUE(w.drillOneEntGalvo(square(100, 50, 5), 1, 1, &w.stopFlag(), &w.goFlag()));
    const Strings got = commands(1);
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("@G1<R")), 2);
    EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("0正常开始出光:")), 1);
    EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("1正常开始出光:")), 1);
}

TEST_F(GalvoDrill, StopsAndFailures)
{
    // A stop before the body: the Z goes to its start, nothing more.
    {
        clearSent();
        DrillOneEntThread w(1, 2, 0, job());
        // The stop is already pending when the body is called, so the result is false before the
        // buffer is opened.
        w.requestStop();
        EXPECT_FALSE(w.drillOneEntGalvo(square(0, 0, 5), 1, 2, &w.stopFlag(), &w.goFlag()));
        EXPECT_EQ(commands(1), (Strings{"close gmbuf2", "i424=5.000000", "#4j=10000"}));
    }
    // A refused packet: no start, the end sequence, the Z stopped and the job told.
    {
        clearSent();
        // The refusal applies to download packets alone, because the scripted prefix includes the
        // "$"; buffer commands and starts still get normal answers. It stays in force until
        // clearScripts.
        script(1, "@G1<$", "[ERR]", -1);
        DrillOneEntThread w(1, 1, 0, job());
        w.setGoAllowed(true);
        EXPECT_FALSE(w.drillOneEntGalvo(square(0, 0, 5), 1, 1, &w.stopFlag(), &w.goFlag()));
        EXPECT_TRUE(w.failed());
        const Strings got = commands(1);
        // Only the end of the record is compared. After a failure the return to the centre still
        // runs, followed by two stop commands for the Z axis.
        Strings tail = ending(1);
        tail.push_back("#3j/");
        tail.push_back("#3j/");
        ASSERT_GE(got.size(), tail.size());
        EXPECT_EQ(Strings(got.end() - long(tail.size()), got.end()), tail);
        EXPECT_EQ(std::count(got.begin(), got.end(), std::string("@G1<R")), 1); // only the return to centre
        peer(1).clearScripts();
    }
    // The Z never in position and a buffer that never drains fail after their time-outs.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* log;
    };
    const Case cases[] = {
        {"Z poll", [this] { script(1, "M305", "0", -1, true); }, "Z轴3到位等待超时"},
        {"stalled buffer", [this] { stage(1).setExecutionRate(0); }, "缓冲区长时间未下降"},
        {"lost link", [this] { script(1, "@G1<PR", "", -1, true); }, "缓冲区状态读取失败"},
    };
    for (const Case& c : cases) {
        clearSent();
        m_log->clear();
        c.arrange();
        // Z feed is switched on because the body polls the Z position only then, and the first
        // case needs that poll.
        DrillOneEntThread w(1, 1, 0, job([](DrillJob& d) { d.galvo.useZAxisMark2 = true; }));
        w.setGoAllowed(true);
        EXPECT_FALSE(w.drillOneEntGalvo(square(0, 0, 5), 1, 1, &w.stopFlag(), &w.goFlag())) << c.what;
        EXPECT_TRUE(w.failed()) << c.what;
        EXPECT_TRUE(m_log->has(QtWarningMsg, QString::fromUtf8(c.log))) << c.what;
        const Strings got = commands(1);
        ASSERT_FALSE(got.empty());
        // Whichever step fails, stopping the Z must be the last thing sent.
        EXPECT_EQ(got.back(), "#3j/") << c.what;
        // Undoes what the case arranged, so the next one starts with normal answers and a buffer
        // that drains.
        peer(1).clearScripts();
        stage(1).setExecutionRate(100000);
    }
}

TEST_F(GalvoDrill, ALaterStopEndsTheWaitAndRunsTheEndSequence)
{
    // The stop comes from a second thread, so the waits have to take real time here. SetUp puts
    // the clock back for the next test.
    ov::Clock::ins().setReal();
    clearSent();
    DrillOneEntThread w(1, 3, 0, job()); // go never comes
    // Waits, for at most 10 s, until the hole's packet reaches the card, then a little longer so
    // that the body is waiting for go when the stop arrives. Stopping earlier would test the early
    // exit instead.
    std::thread stopper([&] {
        // Once the hole is flushed the body waits for go.
        peer(2).waitFor(
            [](const std::vector<ov::peer::CardRequest>& r) {
                return std::any_of(r.begin(), r.end(), [](const auto& q) { return q.text.rfind("@G1<$", 0) == 0; });
            },
            10000);
        QThread::msleep(20);
        w.requestStop();
    });
    EXPECT_FALSE(w.drillOneEntGalvo(square(0, 0, 5), 1, 3, &w.stopFlag(), &w.goFlag()));
    stopper.join();
    // A stop makes the body return false but is not a failure; only failed() tells the two apart.
    EXPECT_FALSE(w.failed());
    const Strings got = commands(2);
    Strings tail = ending(1);
    tail.push_back("#3j/");
    tail.push_back("#3j/");
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(Strings(got.end() - long(tail.size()), got.end()), tail);
    // The single start is the return to the centre: the hole itself was queued but never started.
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("@G1<R")), 1);
}

TEST_F(GalvoDrill, JobsThatWouldDivideByZeroAreRefused)
{
    struct Case {
        std::function<void(DrillJob&)> edit;
        int laser;
        QString warning; // empty: accepted
    };
    // Frequency is refused as zero for laser type 0 but accepted for type 1. The messages count
    // from 1 while the arrays count from 0, so index 1 is reported as head 2 and step index 1 as
    // step 2.
    const Case cases[] = {
        {{}, 0, QString()},
        {[](DrillJob& d) { d.galvo.freq[kLayer][1][0] = 0; }, 0, QStringLiteral("图层2 振镜头2 第1步: 频率须大于0")},
        {[](DrillJob& d) { d.galvo.freq[kLayer][1][0] = 0; }, 1, QString()},
        {[](DrillJob& d) {
             d.galvo.processIndex[kLayer] = 1;
             d.stepSpeed[kLayer][0][1] = 0;
         },
         2, QStringLiteral("图层2 振镜头1 第2步: 速度须大于0")},
        {[](DrillJob& d) {
             d.galvo.useZAxisMark2 = true;
             d.galvo.zAxisSpeed[kLayer][0][0] = 0;
         },
         0, QStringLiteral("图层2 振镜头1 第1步: Z轴速度须大于0")},
        // A head that is not enabled is not checked.
        {[](DrillJob& d) { d.galvo.freq[kLayer][3][0] = 0; }, 0, QString()},
    };
    for (const Case& c : cases) {
        const auto j = job([&](DrillJob& d) {
            d.galvo.nLaserType = c.laser;
            if (c.edit)
                c.edit(d);
        });
        // Only heads 1 and 2 are enabled here, which is why the zero frequency of index 3 passes
        // without a warning.
        EXPECT_EQ(checkGalvoDrillJob(*j, {square(0, 0, 5)}, {true, true, false, false}, 0), c.warning);
    }
    // The count is limited before it becomes an integer, since converting a huge value or NaN
    // directly is undefined in C++. A negative value counts by its size and is cut, so -2.7 gives
    // 2, and NaN gives no passes.
    EXPECT_EQ(GalvoRun::passCount(1e12), GalvoRun::kMaxPasses);
    EXPECT_EQ(GalvoRun::passCount(-2.7), 2);
    EXPECT_EQ(GalvoRun::passCount(std::nan("")), 0);
}

TEST_F(GalvoDrill, LayeredLiftsPassesAndZ)
{
    // W = 7 passes, 3 per lift: lifts of 3, 3 and 1 at Z0 - (i × 0.5 + 1).
    clearSent();
    m_log->clear();
    DrillOneEntThread w(1, 1, 3, job([](DrillJob& d) {
                            d.galvo.useZAxisMark2 = true;
                            d.galvo.nWorkTimesList[kLayer] = 7;
                            d.galvo.repeatCnt[kLayer] = 3;
                            d.galvo.fHeightList[kLayer] = 0.5;
                            d.galvo.fFocusPosList[kLayer] = 1;
                        }));
    w.setGoAllowed(true);
    ASSERT_TRUE(w.drillOneEntLayers(square(100, 50, 5), 1, 1, &w.stopFlag(), &w.goFlag()));
    // Layered drilling starts without the "close gmbuf" that mode one sends first, and sends no
    // separate laser commands here.
    Strings want = {"i324=5.000000", "#3j=10000", "open gmbuf"};
    const int passes[] = {3, 3, 1};
    // With the start at 10 mm the lifts go to 10 - 1 = 9, 10 - 1.5 = 8.5 and 10 - 2 = 8 mm. The Z
    // is moved before each lift's packet and not while it runs.
    const char* z[] = {"#3j=9000", "#3j=8500", "#3j=8000"};
    for (int i = 0; i < 3; ++i) {
        want.push_back("i324=5.000000");
        want.push_back(z[i]);
        Strings q;
        // The gate line is sent with the first lift only. The jump and the laser on and off lines
        // come again for each lift, because the laser is off while the Z moves.
        if (i == 0)
            q.push_back("G12X16.000000Y24.000000");
        add(q, {"G06D3000.000", "G01X-5.000Y-5.000", "G04D50.000", "G06D100.000", "M1D20"});
        // The pass number restarts with each lift, so every lift begins with a forward pass, even
        // after a lift of three.
        for (int k = 0; k < passes[i]; ++k)
            add(q, k % 2 ? kSquareBack : kSquare);
        add(q, {"M2D100", "G04D200"});
        // The jump is queued before the Z move: the packet goes out at the flush.
        want.push_back(packetOf(1, q));
        want.push_back("@G1<R");
    }
    add(want, ending(1));
    EXPECT_EQ(commands(1), want);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("需加工次数 1 抬升次数 3 第 3 次抬升")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("头 1 加工完成第 3 次抬升")));

    // Pass order by hole kind; repeat count 0 counts as 1; no passes at all still ends the body.
    struct Case {
        const char* what;
        KEntityHandle entity;
        int passes;
        int repeat;
        Strings lines; // the polylines' first lines (G01), or the spiral lines (G16), in order
    };
    const auto firstOf = [](double half) { return squareLines(half)[0]; };
    KEntityHandle ringsDir2 = rings(0, 0);
    // Four passes in one lift turn the start by 2π / 4 = 1.571 each, and each angle appears twice
    // for the way in and the way out. A clockwise circle gives negative angles.
    const Case cases[] = {
        {"contours", rings(0, 0), 1, 1, {firstOf(3), firstOf(2), firstOf(1), firstOf(1), firstOf(2), firstOf(3)}},
        {"spiral",
         spiralHatch(0, 0, 3, 2, false),
         4,
         4,
         {"S0.000", "S0.000", "S1.571", "S1.571", "S3.142", "S3.142", "S4.712", "S4.712"}},
        {"spiral cw",
         spiralHatch(0, 0, 3, 2, true),
         4,
         4,
         {"S0.000", "S0.000", "S-1.571", "S-1.571", "S-3.142", "S-3.142", "S-4.712", "S-4.712"}},
        {"none", square(0, 0, 5), 0, 3, {}},
        // Repeat count 0 counts as 1: four lifts of one pass, each starting at 0.
        {"one per lift",
         spiralHatch(0, 0, 3, 2, false),
         4,
         0,
         {"S0.000", "S0.000", "S0.000", "S0.000", "S0.000", "S0.000", "S0.000", "S0.000"}},
    };
    for (const Case& c : cases) {
        clearSent();
        DrillOneEntThread v(1, 2, 3, job([&](DrillJob& d) {
                                d.galvo.nWorkTimesList[kLayer] = c.passes;
                                d.galvo.repeatCnt[kLayer] = c.repeat;
                            }));
        v.setGoAllowed(true);
        ASSERT_TRUE(v.drillOneEntLayers(c.entity, 1, 2, &v.stopFlag(), &v.goFlag())) << c.what;
        Strings got;
        // Only download packets of head 2 are read, so the return to the centre, sent outside a
        // packet, does not mix into the result.
        for (const std::string& t : commands(1)) {
            if (t.rfind("@G2<$", 0) != 0)
                continue;
            for (const QString& l : QString::fromStdString(t).split(QLatin1Char('|'))) {
                const std::string s = l.toStdString();
                // Cuts out the angle word from the S up to the following D: "S1.571D0" gives
                // "S1.571".
                if (s.rfind("G16", 0) == 0)
                    got.push_back(s.substr(s.find('S'), s.find('D', s.find('S')) - s.find('S')));
                else if (c.entity->type() == KEntity::GROUP && s.rfind("G01", 0) == 0
                         && s.find("Y") != std::string::npos)
                    got.push_back(s);
            }
        }
        if (c.entity->type() == KEntity::GROUP) {
            // Keep the first line of each contour: every fifth after the jump line.
            Strings firsts;
            // Entry 0 is the jump to the start point. Each square then takes five lines, so its
            // first line is at 1, 6, 11 and so on.
            for (size_t i = 1; i < got.size(); i += 5)
                firsts.push_back(got[i]);
            got = firsts;
        }
        // The hatch gives two groups of one outline each (boundary and fill): two holes.
        Strings want = c.lines;
        if (c.entity->type() == KEntity::HATCH)
            add(want, c.lines);
        EXPECT_EQ(got, want) << c.what;
        // Without passes no packet and no Z lift are sent: just the start height, the opened
        // buffer and the normal ending.
        if (c.passes == 0) {
            Strings want = {"i424=5.000000", "#4j=10000", "open gmbuf2"};
            add(want, ending(2));
            EXPECT_EQ(commands(1), want) << c.what;
        }
    }
}

// ---- mode two ----

// Layer 2, every head: Z from 10 mm down 2 × 0.5 mm, 25 kHz, 40 %, 30 ns, 100 mm/s.
void modeTwoRecord(DrillJob& d)
{
    // Mode two takes its values from these per-head records instead of the step arrays filled by
    // job(). Where both have a value it is kept the same, so the expected laser lines match those
    // of mode one.
    for (int hi = 0; hi < 4; ++hi) {
        GalvoDrillParam& r = d.tables.stored[kLayer].heads[size_t(hi)];
        r.ZStartPos = 10;
        r.ZFeedCount = 2;
        r.ZFeedStep = 0.5;
        r.freq = 25;
        r.powerRatio = 40;
        r.qPulseWidth = 30;
        r.markSpeed = 100;
        r.jumpSpeed = 3000;
        r.laserOnDelay = 20;
        r.laserOffDelay = 100;
        r.markDelay = 200;
        r.LargeFaceAcceleration = 3000;
        r.LargeFaceSpeed = 50;
        r.LargeFaceLineWidth = 1.2;
    }
    d.drillMode = 1;
}

TEST_F(GalvoDrill, ModeTwoCommandListsByHeadLaserAndHole)
{
    struct Case {
        int head;
        int laser;
        bool ring;
        bool dry;
        int feedCount;
        double offsetX; // station offset of the head
        bool chamfer;
    };
    const Case cases[] = {
        {1, 0, false, false, 2, 1, false},
        {2, 2, true, true, 2, 0, false},
        {4, 1, false, false, 0, 0, false},
        {3, 3, true, false, 3, 0, true},
    };
    for (const Case& c : cases) {
        const Head hd = headOf(c.head);
        const int h = hd.h;
        const std::string s2 = h == 2 ? "2" : "";
        const std::string ax = std::to_string(hd.axis);
        const std::string tag = std::to_string(c.head) + "/" + std::to_string(c.laser);
        clearSent();
        m_log->clear();
        const auto j = job(
            [&](DrillJob& d) {
                modeTwoRecord(d);
                d.galvo.nLaserType = c.laser;
                // Station 1 is index 0 here, and only the head under test is shifted; the other
                // heads keep what was captured.
                d.stationX[0][c.head - 1] = c.offsetX;
                GalvoDrillParam& r = d.tables.stored[kLayer].heads[size_t(c.head - 1)];
                r.ZFeedCount = c.feedCount;
                r.UseChamfer = c.chamfer;
                // Chamfer as wide as the ring and 0.5 mm deep: passes from 0.5 mm on emit nothing.
                r.ChamferDiameter = 6;
                r.ChamferHeight = 0.5;
                r.HoleHeight = 0;
                r.chamferHeightTop = 0;
            },
            c.dry);
        DrillOneEntThread w(1, c.head, 0, j);
        w.setGoAllowed(true);
        const KEntityHandle e = c.ring ? rings(100, 50) : square(100, 50, 5);
        ASSERT_TRUE(w.drillOneEntGalvo2(e, 1, c.head, &w.stopFlag(), &w.goFlag())) << tag;

        // Unlike mode one, the laser commands go out before the buffer is opened.
        Strings want = {"close gmbuf" + s2, hd.speed, "#" + ax + "j=10000"};
        Strings q;
        if (c.laser == 0) {
            add(want, {"SPWM 25000.000000,40.000000", "I14=0"});
            q.push_back(h == 2 ? "G13X16.000000Y24.000000" : "G12X16.000000Y24.000000");
        } else if (c.laser == 2) {
            add(want, {"SPWM 25000.000000,50", "I14=3"});
            const std::string p = h == 2 ? "M8D" : "M6D";
            // The same words as in mode one in another order, with more dwells: the gate line now
            // stands between the pulse width and the last power word.
            q = {p + "0",
                 "G04D3000",
                 h == 2 ? "M22D30" : "M21D30",
                 "G04D3000",
                 h == 2 ? "G13X20.000000Y20.000000" : "G12X20.000000Y20.000000",
                 "G04D3000",
                 p + "102",
                 "G04D3000"};
        }
        want.push_back("open gmbuf" + s2);
        // The jump of mode two has no settling delay between the start point and the working
        // speed.
        const auto jump = [&](const std::string& point) {
            Strings l = {"G06D3000.000", point, "G06D100.000"};
            if (!c.dry)
                l.push_back(h == 2 ? "M3D20" : "M1D20");
            return l;
        };
        std::string vz;
        if (!c.ring) {
            add(q, jump(c.offsetX ? "G01X-4.000Y-5.000" : "G01X-5.000Y-5.000"));
            for (int k = 0; k < c.feedCount; ++k) {
                Strings lines = k % 2 ? kSquareBack : kSquare;
                // The station offset moves the whole outline by 1 mm in X: -5 becomes -4 and 5
                // becomes 6. The two replacements cannot disturb each other because the first
                // result does not contain "X5.000".
                if (c.offsetX)
                    for (std::string& l : lines)
                        l = QString::fromStdString(l)
                                .replace("X-5.000", "X-4.000")
                                .replace("X5.000", "X6.000")
                                .toStdString();
                add(q, lines);
            }
            // The two laps of 80 mm take 0.8 s at 100 mm/s, so 1 mm of depth needs 1 / 0.8 = 1.25
            // mm/s.
            vz = "1.250000"; // 1 mm over 2 × 40 mm at 100 mm/s
        } else {
            const int passes = c.chamfer ? 1 : c.feedCount;
            for (int k = 0; k < passes; ++k) {
                // Even passes run from the outermost square inwards; odd ones keep the order
                // stored in the group, from the inside out. That way each pass begins close to
                // where the previous one ended.
                const bool stored = k % 2 == 1;
                add(q, jump(stored ? "G01X-1.000Y-1.000" : "G01X-3.000Y-3.000"));
                for (double half : stored ? std::vector<double>{1, 2, 3} : std::vector<double>{3, 2, 1})
                    add(q, squareLines(half));
                // Nested contours switch the laser off and return to jump speed after each pass,
                // which is why each pass has its own jump.
                add(q, {h == 2 ? "M4" : "M2", "G06D3000"});
            }
            // 1 mm over 2 × 48 mm; with the chamfer 0.5 mm over the 96 mm counterbored.
            vz = c.chamfer ? "0.520833" : "1.041667";
        }
        if (!c.dry)
            q.push_back(h == 2 ? "M4D100" : "M2D100");
        q.push_back("G04D200");
        want.push_back(packetOf(h, q));
        // The FLC command comes directly before the start, and names the head by its suffix like
        // the buffer commands.
        add(want, {h == 2 ? "FLC2 MO,1" : "FLC MO,1", "@G" + std::to_string(h) + "<R"});
        if (c.feedCount > 0) // zEnd equals zStart and the speed has no value without passes
            add(want, {"i" + ax + "24=" + vz, "#" + ax + "j=" + std::to_string(10000 - 500 * c.feedCount)});
        // Mode two does not return to the centre: the Z is stopped twice and the buffer closed.
        add(want, {"#" + ax + "j/", "#" + ax + "j/", "close gmbuf" + s2});
        EXPECT_EQ(commands(hd.card), want) << tag;
        EXPECT_TRUE(sent(hd.card == 1 ? 2 : 1).empty()) << tag;
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("低数量 开始出光:"))) << tag;
        if (c.feedCount == 0) {
            EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("Z轴速度无效"))) << tag;
        }
    }
}

TEST_F(GalvoDrill, ModeTwoHighCountStartsAndStop)
{
    // Starts once more lines are queued than the threshold: ring fill and ordinary hole.
    struct Case {
        bool ring;
        const char* first;
        const char* second;
    };
    const Case cases[] = {{true, "高数量指令 填充开始出光:", nullptr}, {false, "4正常开始出光:", "5正常开始出光:"}};
    for (const Case& c : cases) {
        clearSent();
        m_log->clear();
        DrillOneEntThread w(1, 1, 0, job([](DrillJob& d) {
                                modeTwoRecord(d);
                                d.galvo.cncLaserOnNum = 3;
                                // 40 passes give far more than the 3 lines of the threshold, so
                                // the start happens while the hole is still being queued.
                                d.tables.stored[kLayer].heads[0].ZFeedCount = 40; // more than one packet
                            }));
        w.setGoAllowed(true);
        ASSERT_TRUE(w.drillOneEntGalvo2(c.ring ? rings(0, 0) : square(0, 0, 5), 1, 1, &w.stopFlag(), &w.goFlag()));
        const Strings got = commands(1);
        const auto at = std::find(got.begin(), got.end(), std::string("FLC MO,1"));
        // Must stop the test here, because the next line reads the entry after the one found.
        ASSERT_NE(at, got.end());
        EXPECT_EQ(*(at + 1), "@G1<R");
        // One start in all, since mode two has no return to the centre that would add another.
        EXPECT_EQ(std::count(got.begin(), got.end(), std::string("@G1<R")), 1);
        EXPECT_EQ(m_log->count(QtInfoMsg, QString::fromUtf8(c.first)), 1);
        if (c.second) {
            EXPECT_EQ(m_log->count(QtInfoMsg, QString::fromUtf8(c.second)), 1);
        }
        // The message of the low-count path would mean that the hole was started at the end
        // instead.
        EXPECT_FALSE(m_log->has(QtInfoMsg, QStringLiteral("低数量")));
    }
    // A stop while waiting for go: the Z stopped and the buffer closed.
    ov::Clock::ins().setReal();
    clearSent();
    DrillOneEntThread w(1, 2, 0, job(modeTwoRecord));
    std::thread stopper([&] {
        // Once the hole is flushed the body waits for go.
        peer(1).waitFor(
            [](const std::vector<ov::peer::CardRequest>& r) {
                return std::any_of(r.begin(), r.end(), [](const auto& q) { return q.text.rfind("@G2<$", 0) == 0; });
            },
            10000);
        QThread::msleep(20);
        w.requestStop();
    });
    EXPECT_FALSE(w.drillOneEntGalvo2(square(0, 0, 5), 1, 2, &w.stopFlag(), &w.goFlag()));
    stopper.join();
    const Strings got = commands(1);
    ASSERT_GE(got.size(), 3u);
    // The same stop in mode one would still drive the head back to the centre; here the stop
    // leaves just the Z stops and the closed buffer.
    EXPECT_EQ(Strings(got.end() - 3, got.end()), (Strings{"#4j/", "#4j/", "close gmbuf2"}));
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("@G2<R")), 0);
}

// ---- large format ----

TEST_F(GalvoDrill, LineWidthProgram)
{
    struct Case {
        int head;
        int mcc;
        int block;
    };
    // The two rows differ in head and in mcc; the larger mcc value is the one that expects block 3
    // instead of 2.
    for (const Case& c : {Case{1, 20230919, 2}, Case{4, 20230920, 3}}) {
        const int card = c.head <= 2 ? 1 : 2;
        clearSent();
        peer(card).clearBlocks();
        m_log->clear();
        DrillOneEntThread w(1, c.head, 1, job([&](DrillJob& d) {
                                modeTwoRecord(d);
                                // Only the first head's record is changed, yet the row for head 4
                                // expects these values too: the program takes speed and line width
                                // from that record whatever the head.
                                d.tables.stored[kLayer].heads[0].markSpeed = 80;
                                d.tables.stored[kLayer].heads[0].LargeFaceLineWidth = 1.5;
                                d.jumpSpeed[kLayer] = 3000;
                                d.galvo.mcc = c.mcc;
                            }));
        ASSERT_TRUE(w.startLineWidthProgram(DrillOneEntThread::channelOf(c.head), square(0, 0, 5), c.head));
        // Its own card receives the program, whatever the head.
        ASSERT_EQ(peer(card).blocks().size(), 1u);
        EXPECT_EQ(peer(card).blocks()[0],
                  "open prog 802\nG06D80.000\nG01X0.750Y0\nG02N200000000I-0.750J0\nG06D3000.000\nG01X0.00Y0.00\nclose");
        const std::string m = std::to_string(c.block);
        EXPECT_EQ(commands(card),
                  (Strings{"PLB DEF " + m + ",10000", "PLB LOAD " + m + ",802", "PLB START " + m + ",1,10"}));
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("线宽:")));
        EXPECT_TRUE(m_log->has(QtDebugMsg, QStringLiteral("load plb success")));
    }
    // A failed download: nothing more is sent, the job is told.
    clearSent();
    // The scripted answer fails the bulk transfer, which commands() filters out, so the check
    // below sees the Z moves sent before it and nothing after.
    script(1, "!D", "[ERR]", -1);
    DrillOneEntThread w(1, 1, 1, job(modeTwoRecord));
    w.setGoAllowed(true);
    EXPECT_FALSE(w.drillOneEntLarge(square(0, 0, 5), 1, 1, &w.stopFlag(), &w.goFlag()));
    EXPECT_TRUE(w.failed());
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("运动程序下载失败!")));
    EXPECT_EQ(commands(1), (Strings{"i324=5.000000", "#3j=10000"}));
}

TEST_F(GalvoDrill, LargeFormatCommandLists)
{
    struct Case {
        const char* what;
        bool modeTwo;
        int head;
        int laser;
        bool zFeed;
        bool dry;
        // The card's answer decides the laps when the Z feeds: four laps of 500 ms fill the 2 s of
        // travel and one more is expected, giving 5. An answer without a time leaves a single lap.
        std::string lapReply; // "SCPT" answer, mode one
        int laps;
    };
    const Case cases[] = {
        {"one, Z off", false, 1, 0, false, false, "1500ms", 2},
        {"one, Z feed", false, 4, 2, true, true, "500ms", 5},
        {"one, no lap time", false, 1, 1, true, false, "[CNC]", 1},
        {"two", true, 1, 0, false, false, "", 2},
        {"two, head 4", true, 4, 3, false, true, "", 2},
    };
    for (const Case& c : cases) {
        const Head hd = headOf(c.head);
        const int n = hd.h;
        const std::string ns = std::to_string(n);
        const std::string ax = std::to_string(hd.axis);
        const std::string p = "@M" + ns + "<";
        clearSent();
        m_log->clear();
        // Removes the answers scripted for the previous case on this card, which would otherwise
        // stay in force.
        peer(hd.card).clearScripts();
        if (!c.modeTwo)
            script(hd.card, "SCPT", c.lapReply, -1);
        else
            script(hd.card, "PR", "P2.5", -1, true);
        const auto j = job(
            [&](DrillJob& d) {
                // The record is filled for both modes; the mode it sets is then overwritten by the
                // case.
                modeTwoRecord(d);
                d.drillMode = c.modeTwo ? 1 : 0;
                d.galvo.nLaserType = c.laser;
                d.galvo.useZAxisMark2 = c.zFeed;
                d.galvo.relZeroX = 1;
                d.galvo.relZeroY = 2;
                d.galvo.largeLineAcceleration[kLayer] = 1000;
                d.galvo.largeTurnAcceleration[kLayer] = 2000;
                d.galvo.largeTargetSpeed[kLayer] = 50;
                // These delays appear divided by 1000 and cut to whole numbers: 2500 becomes M1D2,
                // 3000 becomes M2D3 and 4000 becomes G04D4.
                d.laserOnDelay[kLayer] = 2500;
                d.galvo.laserOffDelay[kLayer] = 3000;
                d.galvo.markDelay[kLayer] = 4000;
                for (GalvoDrillParam& r : d.tables.stored[kLayer].heads) {
                    r.laserOnDelay = 2500;
                    r.laserOffDelay = 3000;
                    r.markDelay = 4000;
                }
            },
            c.dry);
        DrillOneEntThread w(1, c.head, 1, j);
        w.setGoAllowed(true);
        const KEntityHandle e = square(100, 50, 5);
        ASSERT_TRUE(c.modeTwo ? w.drillOneEntLarge2(e, 1, c.head, &w.stopFlag(), &w.goFlag())
                              : w.drillOneEntLarge(e, 1, c.head, &w.stopFlag(), &w.goFlag()))
            << c.what;
        Strings want = {hd.speed,
                        "#" + ax + "j=10000",
                        "PLB DEF 2,10000",
                        "PLB LOAD 2,802",
                        "PLB START 2,1,10",
                        n == 2 ? "open buffer2" : "open buffer",
                        "BSM"};
        Strings q;
        // Mode one takes two accelerations from the job, 1000 and 2000; mode two uses the record's
        // 3000 for both words.
        const Strings setUp = {c.modeTwo ? "G07X3000.000Y3000.000" : "G07X1000.000Y2000.000", "G08X0.000Y0.000",
                               "G06D50.000", "M15D1"};
        Strings laser;
        std::string i14;
        if (c.laser == 0) {
            laser = {n == 2 ? "G13X16.000000Y24.000000" : "G12X16.000000Y24.000000"};
            i14 = "I14=0";
        } else if (c.laser == 2) {
            const std::string pw = n == 2 ? "M8D" : "M6D";
            laser = {pw + "0",
                     "G04D3",
                     n == 2 ? "M22D30" : "M21D30",
                     "G04D3",
                     n == 2 ? "G13X20.000000Y20.000000" : "G12X20.000000Y20.000000",
                     pw + "102"};
            i14 = "I14=3";
        }
        add(q, setUp);
        add(q, laser);
        if (c.modeTwo) {
            // The place of the I14 command differs: before the RL and RE commands in mode two,
            // after them in mode one.
            if (!i14.empty())
                want.push_back(i14);
            add(want, {p + "RL", p + "RE"});
        } else {
            add(want, {p + "RL", p + "RE"});
            if (!i14.empty())
                want.push_back(i14);
            if (c.zFeed)
                add(want, {hd.speed, "#" + ax + "j=9000"});
            // Asks for the time of one lap with the outline length of 40 mm, the target speed 50
            // and the acceleration 1000.
            want.push_back("SCPT 40.000,50.000,1000.000FF5");
        }
        // Large format uses drawing coordinates, not ones about the centre: the corner (95, 45) is
        // shifted by the relative zero (1, 2) to (96, 47).
        q.push_back("G01X96.000Y47.000");
        if (!c.dry)
            q.push_back(n == 2 ? "M3D2" : "M1D2");
        // A lap ends on its start point, so four lines are enough and the next lap follows without
        // a jump.
        for (int k = 0; k < c.laps; ++k)
            add(q, {"G01X106.000Y47.000", "G01X106.000Y57.000", "G01X96.000Y57.000", "G01X96.000Y47.000"});
        if (!c.dry)
            q.push_back(n == 2 ? "M4D3" : "M2D3");
        q.push_back("G04D4");
        std::string packet = p + "$0010|";
        for (const std::string& l : q)
            packet += l + "|";
        want.push_back(packet);
        if (c.modeTwo)
            want.push_back(n == 2 ? "FLC2 MO,1" : "FLC MO,1");
        want.push_back(p + "RM");
        if (c.modeTwo)
            add(want, {"PR", "i" + ax + "24=0.400000", "#" + ax + "j=9000"}); // 1 mm in 2.5 s
        else if (c.zFeed)
            add(want, {"i" + ax + "24=0.500000", "#" + ax + "j=8000"});
        // Only mode one closes the galvo buffer as well before the motor buffer is closed.
        if (!c.modeTwo)
            want.push_back(n == 2 ? "close gmbuf2" : "close gmbuf");
        // The last command puts the Z work speed back, as the feed had changed it in four of the
        // cases.
        add(want, {n == 2 ? "close MTBUF2" : "close MTBUF", hd.speed});
        EXPECT_EQ(commands(hd.card), want) << c.what;
        EXPECT_TRUE(sent(hd.card == 1 ? 2 : 1).empty()) << c.what;
        EXPECT_EQ(peer(hd.card).blocks().size(), 1u) << c.what;
        peer(hd.card).clearBlocks();
        if (c.lapReply == "[CNC]") {
            EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("一圈时间无效"))) << c.what;
        }
    }
}

TEST_F(GalvoDrill, LargeFormatOutlinesAndEarlyStop)
{
    struct Case {
        const char* what;
        KEntityHandle entity;
        Strings lap; // after the start and laser-on lines
    };
    KEntityHandle circle(new KEntityCircle(100, 50, 3, 0, false));
    circle->setLayer(kLayer);
    KEntityHandle cw(new KEntityCircle(100, 50, 3, 0, true));
    cw->setLayer(kLayer);
    KEntityHandle arc(new KEntityPolyline({{0, 0, 1}, {2, 0, 0}}));
    arc->setLayer(kLayer);
    KEntityHandle dot(new KEntityPolyline({{4, 5, 0}}));
    dot->setLayer(kLayer);
    const Case cases[] = {
        {"circle", circle, {"G03X104.000Y52.000I-3.000J0.000"}},
        {"clockwise circle", cw, {"G02X104.000Y52.000I-3.000J0.000"}},
        {"bulge", arc, {"G03X3.000Y2.000I1.000J0.000"}},
        {"one vertex", dot, {}},
    };
    for (const Case& c : cases) {
        clearSent();
        DrillOneEntThread w(1, 1, 1, job([](DrillJob& d) {
                                modeTwoRecord(d);
                                // One lap, so the laser-off line must follow the outline at once;
                                // the search below relies on that.
                                d.tables.stored[kLayer].heads[0].ZFeedCount = 1;
                                d.galvo.relZeroX = 1;
                                d.galvo.relZeroY = 2;
                            }));
        w.setGoAllowed(true);
        script(1, "PR", "P2.5", -1, true);
        ASSERT_TRUE(w.drillOneEntLarge2(c.entity, 1, 1, &w.stopFlag(), &w.goFlag())) << c.what;
        std::string packet;
        for (const std::string& t : commands(1))
            if (t.rfind("@M1<$", 0) == 0)
                packet = t;
        const QPointF s = c.entity->startPoint();
        // The delays of 20 and 100 are below 1000 and become 0, hence M1D0 and M2D0.
        std::string want = QString::asprintf("|G01X%.3fY%.3f|M1D0|", s.x() + 1, s.y() + 2).toStdString();
        for (const std::string& l : c.lap)
            want += l + "|";
        EXPECT_NE(packet.find(want + "M2D0|"), std::string::npos) << c.what << " " << packet;
        peer(1).clearScripts();
    }
    // A stop during the first Z move: false before any program or buffer command.
    clearSent();
    DrillOneEntThread w(1, 3, 1, job(modeTwoRecord));
    w.requestStop();
    EXPECT_FALSE(w.drillOneEntLarge(square(0, 0, 5), 1, 3, &w.stopFlag(), &w.goFlag()));
    EXPECT_EQ(commands(2), (Strings{"i324=6.000000", "#3j=10000"}));
    EXPECT_TRUE(peer(2).blocks().empty());
}

TEST_F(GalvoDrill, CardPeerGalvoBufferModel)
{
    // Lines of "@G%d<" packets count in "@G%d<PR"; "@G%d<R" drains them on the clock with 'B'.
    stage(1).setExecutionRate(10);
    UserCardControlManager* t = UserCardControlManager::ins();
    const MccHandle c = t->channel(0);
    ASSERT_TRUE(c);
    // Two lines are counted afterwards, so the "$0010" header is not one of them. Nothing drains
    // until the start command is sent.
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("@G2<$0010|G01X1Y1|G01X2Y2|")), QStringLiteral("[CNC]"));
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("@G2<PR")), QStringLiteral("2,0"));
    c->sendCardCommand(QStringLiteral("@G2<R"));
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("@G2<PR")), QStringLiteral("2,0,B"));
    // At 10 lines per second each 100 ms takes one line off: 2, 1, 0. The "B" disappears from the
    // answer together with the last line.
    ov::sleepMs(100);
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("@G2<PR")), QStringLiteral("1,0,B"));
    ov::sleepMs(100);
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("@G2<PR")), QStringLiteral("0,0"));
    // Each head has its own count, so head 1 reads empty although head 2 was the one loaded.
    EXPECT_EQ(c->sendCardCommand(QStringLiteral("@G1<PR")), QStringLiteral("0,0"));
}

} // namespace
