// Red light and simulation of the job in the drawing.
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "entity/kentityimage.h"
#include "entity/kentitypolyline.h"
#include "markrunfixture.h"
#include "motion/kmotionmanager.h"
#include "settings/kmarksetting.h"

#include <QImage>
#include <QSignalSpy>

#include <chrono>
#include <thread>

using namespace marktest;
using ov::peer::CardStage;

namespace {

// Layer 1 by default, because the preview leaves out entities on layer 0.
KEntityHandle line(double x1, double y1, double x2, double y2, int layer = 1)
{
    KEntityHandle e(new KEntityPolyline({{x1, y1, 0}, {x2, y2, 0}}));
    e->setLayer(layer);
    return e;
}

class Preview : public MarkRunPeer {
protected:
    void SetUp() override
    {
        MarkRunPeer::SetUp();
        KDrawingDocument::ins()->clear();
    }
    // The thread is stopped before the drawing is emptied, since it may still be working on the
    // entities.
    void TearDown() override
    {
        proc.stopAndWait();
        KDrawingDocument::ins()->clear();
        MarkRunPeer::TearDown();
    }
    void add(const KEntityHandle& e) { KDrawingDocument::ins()->addEntity(e); }
    // Runs the red light until card 1 holds `packets` packets, then stops it.
    std::vector<CardStage::Packet> redLight(size_t packets)
    {
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The
        // result may hold more packets than asked for, as the run goes on until the stop.
        EXPECT_TRUE(proc.start(QStringLiteral("redLight")));
        EXPECT_TRUE(ov::test::waitUntil([&] { return stages[0]->packets().size() >= packets; }, 5000));
        EXPECT_TRUE(proc.stopAndWait(2000));
        return stages[0]->packets();
    }
    static std::string g01(double x, double y) { return QString::asprintf("G01X%fY%f", x, y).toStdString(); }
};

} // namespace

TEST_F(Preview, TheBoxOfTheJobIsTracedOncePerCycle)
{
    add(line(10, 10, 30, 20));
    // Several packets are needed to tell the first cycle, which opens with the speed line, from
    // the later ones, which hold the five box points alone.
    const auto packets = redLight(3);
    ASSERT_GE(packets.size(), 3u);
    const Strings box = {g01(10, 10), g01(30, 10), g01(30, 20), g01(10, 20), g01(10, 10)};
    Strings first = {"G06D3000.000000"};
    first.insert(first.end(), box.begin(), box.end());
    EXPECT_EQ(packets[0].lines, first);
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].field, packets[i].length);
        if (i > 0) {
            EXPECT_EQ(packets[i].lines, box);
        }
    }
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("红光")));
}

TEST_F(Preview, AFullMotionBufferHoldsTheNextCycle)
{
    add(line(10, 10, 30, 20));
    stages[0]->setMotionBufferCount(180000);
    ASSERT_TRUE(proc.start(QStringLiteral("redLight")));
    ASSERT_TRUE(ov::test::waitUntil([&] { return !stages[0]->packets().empty(); }, 5000));
    // The buffer count set before the start does not hold back the first cycle. One packet has
    // gone out, and within this time no second may follow while the run stays alive.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(stages[0]->packets().size(), 1u);
    EXPECT_TRUE(proc.isRunning());
    EXPECT_TRUE(proc.stopAndWait(2000));
}

TEST_F(Preview, JobsOnLayerZeroOrOutsideTheRange)
{
    // Layer 0 is left out: the default box is traced when the range holds it.
    add(line(10, 10, 30, 20, 0));
    auto packets = redLight(1);
    ASSERT_FALSE(packets.empty());
    // The first line is the speed and is skipped.
    EXPECT_EQ(Strings(packets[0].lines.begin() + 1, packets[0].lines.end()),
              (Strings{g01(0, 0), g01(400, 0), g01(400, 400), g01(0, 400), g01(0, 0)}));

    KDrawingDocument::ins()->clear();
    clearRecords();
    add(line(2000, 10, 2100, 20));
    // The stage still holds the packets of the first part, so the run outside the range is judged
    // by this count staying the same.
    const size_t before = stages[0]->packets().size();
    ASSERT_TRUE(proc.start(QStringLiteral("redLight")));
    ASSERT_TRUE(proc.wait(5000)); // ends by itself
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("超出切割范围")));
    EXPECT_EQ(stages[0]->packets().size(), before);
}

TEST_F(Preview, ContoursTraceEveryEntityAndImagesByTheirCorners)
{
    KMarkSetting::ins()->setRedLightShowContour(true);
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::black);
    const QString png = app->file(QStringLiteral("dot.png"));
    // The entity is given the path and not the pixels, so the file has to exist before it is
    // created.
    ASSERT_TRUE(img.save(png));
    KImageParam ip;
    ip.path = png;
    ip.cx = 50;
    ip.cy = 60;
    ip.width = 10;
    ip.height = 8;
    KEntityHandle image(new KEntityImage(ip));
    image->setLayer(1);
    // The order matters below: the line comes first and gives p[1], the image comes last and gives
    // the final four points. Centre 50, 60 with a size of 10 by 8 puts its corners at x 45 and 55,
    // y 56 and 64.
    add(line(10, 10, 30, 20));
    add(image);
    const auto packets = redLight(2);
    ASSERT_GE(packets.size(), 2u);
    const Strings& p = packets[0].lines;
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[0], "G06D3000.000000");
    EXPECT_EQ(p[1], g01(10, 10));
    // The image: its four corners and nothing of its raster.
    const Strings corners = {g01(55, 56), g01(55, 64), g01(45, 64), g01(45, 56)};
    EXPECT_EQ(Strings(p.end() - 4, p.end()), corners);
    EXPECT_EQ(packets[1].lines.front(), g01(10, 10));
    for (const auto& k : packets)
        EXPECT_LE(k.length, 1460 + 1400 + 6);
}

TEST_F(Preview, ContoursOfAnEmptyJobStillEndOnAStop)
{
    KMarkSetting::ins()->setRedLightShowContour(true);
    add(line(10, 10, 30, 20, 0));
    ASSERT_TRUE(proc.start(QStringLiteral("redLight")));
    // Leaves a run that would end for lack of contours the time to do so.
    ov::sleepMs(200);
    EXPECT_TRUE(proc.isRunning());
    EXPECT_TRUE(proc.stopAndWait(2000));
    // At most the speed line went out, nothing to trace.
    for (const auto& p : stages[0]->packets())
        EXPECT_EQ(p.lines, Strings{"G06D3000.000000"});
}

TEST_F(Preview, SimulationPlaysJumpsAndCutsInSteps)
{
    add(line(0, 0, 10, 0));
    add(line(20, 0, 24, 0));
    QList<QPointF> at;
    // A direct connection runs the lambda inside each emit, so the list is in playing order and
    // complete when simulate() returns.
    QObject::connect(
        KMotionManager::ins(), &KMotionManager::notifyCutterPosition, &proc, [&](QPointF p) { at << p; },
        Qt::DirectConnection);
    QSignalSpy reset(KActionDispatch::ins(), &KActionDispatch::notifyReset);
    // The inner points are 2, 4, 6 and 8 of the first cut, 16 of the jump and 22 of the second
    // cut. That makes six, so the lower bound is 50 + 6 * 20 = 170 ms.
    const qint64 t0 = ov::steadyMs();
    proc.simulate();
    const qint64 took = ov::steadyMs() - t0;
    // The lambda refers to a local list and proc outlives this test body, so the link has to be
    // cut here.
    QObject::disconnect(KMotionManager::ins(), &KMotionManager::notifyCutterPosition, &proc, nullptr);
    ASSERT_FALSE(at.isEmpty());
    EXPECT_EQ(at.first(), QPointF(0.000001, 0));
    EXPECT_EQ(at.last(), QPointF(24, 0));
    // Cuts every 2 mm (0 … 10, 20 … 24), the jump between them every 6 mm.
    EXPECT_EQ(at,
              (QList<QPointF>{{0.000001, 0},
                              {0, 0},
                              {0.000001, 0},
                              {2, 0},
                              {4, 0},
                              {6, 0},
                              {8, 0},
                              {10, 0},
                              {10.000001, 0},
                              {16, 0},
                              {20, 0},
                              {20.000001, 0},
                              {22, 0},
                              {24, 0}}));
    // One step every 20 ms: six inner points, after the 50 ms of the fit.
    EXPECT_GE(took, 50 + 6 * 20);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("模拟")));
}

TEST_F(Preview, SimulationOfNothingOrStopped)
{
    QSignalSpy reset(KActionDispatch::ins(), &KActionDispatch::notifyReset);
    proc.simulate();
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("没有图形，无法模拟")));

    add(line(0, 0, 100, 0));
    int n = 0;
    QObject::connect(
        KMotionManager::ins(), &KMotionManager::notifyCutterPosition, &proc,
        [&](QPointF) {
            // The stop comes from inside the fifth notification. The count staying at 5 shows that
            // no further position is played, although the line of 100 mm has many more steps.
            if (++n == 5)
                proc.setStoped(true);
        },
        Qt::DirectConnection);
    proc.simulate();
    QObject::disconnect(KMotionManager::ins(), &KMotionManager::notifyCutterPosition, &proc, nullptr);
    EXPECT_EQ(n, 5);
    // The spy covers both simulations, the empty one and the stopped one, and one reset is
    // expected in total.
    EXPECT_EQ(reset.count(), 1);
}
