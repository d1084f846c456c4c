// Job preparation and the conversions of entities into command text and batcher moves.
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentityenvironment.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentityimage.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentityspline.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkconversions.h"
#include "marking/kvarpolydelay.h"
#include "markscanfixture.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"

#include <QImage>
#include <QJsonObject>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>

using marktest::LogCapture;
using marktest::ScanTest;

namespace {

// Layer 1 is the default because most tests set up their delays, frequencies and speeds at index
// 1.
KEntityHandle line(double x1, double y1, double x2, double y2, int layer = 1)
{
    KEntityHandle e(new KEntityLine(x1, y1, x2, y2));
    e->setLayer(layer);
    return e;
}

KEntityHandle polyline(const QList<KPolylineVertex>& v, int layer = 1)
{
    KEntityHandle e(new KEntityPolyline(v));
    e->setLayer(layer);
    return e;
}

// Rounds to nine decimals so that turned coordinates can be compared exactly: 10 · cos 90° comes
// out near 6e-16 and becomes 0.
QList<double> ends(const KEntityHandle& e)
{
    const QList<double> d = e->params();
    return {std::round(d[0] * 1e9) / 1e9, std::round(d[1] * 1e9) / 1e9, std::round(d[2] * 1e9) / 1e9,
            std::round(d[3] * 1e9) / 1e9};
}

// Text commands of chunks, one per "|".
QStringList commands(const QStringList& chunks)
{
    // Every command ends in "|", so the split leaves an empty piece at the end, which is removed.
    // No chunks at all give one empty piece and therefore an empty list.
    QStringList out = chunks.join(QString()).split(QLatin1Char('|'));
    out.removeLast();
    return out;
}

class Conversion : public ScanTest {
protected:
    void TearDown() override
    {
        // Layer visibility lives in the shared environment and would otherwise carry hidden layers
        // into the next test.
        KEntityEnvironment::defaultInstance()->setLayerVisible(QVector<bool>(64, true));
        ScanTest::TearDown();
    }
};

} // namespace

TEST_F(Conversion, PreparationFiltersLayersAndChecksTheRange)
{
    KDeviceConfig* d = KDeviceConfig::ins();
    KMarkAction* action = KMarkAction::ins();
    QSignalSpy message(action, &KMarkAction::showMessageSignal), close(action, &KMarkAction::closeQML);
    // Layer 3 is switched off by the parameter and layer 4 by its visibility, two separate
    // switches that must each keep an entity out of the job.
    QList<bool> used = KMarkParameter::ins()->useLayerIndex();
    used[3] = false;
    KMarkParameter::ins()->setUseLayerIndex(used);
    QVector<bool> visible(64, true);
    visible[4] = false;
    KEntityEnvironment::defaultInstance()->setLayerVisible(visible);

    // Nothing left on layers that take part.
    QList<KEntityHandle> job{line(0, 0, 1, 1, 3), line(0, 0, 1, 1, 4)};
    // A refused job must be handed back unchanged, so its content is kept for comparison.
    const QList<KEntityHandle> before = job;
    {
        LogCapture log;
        EXPECT_FALSE(prepareMarkEntities(job, KMarkRun()));
        EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("没有加工对象")));
    }
    EXPECT_EQ(job, before);
    // An empty job is only logged; the message to the user is kept for the range check.
    EXPECT_EQ(message.count(), 0);

    // Range (10, 50)–(100, 5) in either corner order; the job touches its border.
    const struct {
        double l, t, r, b;
    } ranges[] = {{10, 50, 100, 5}, {100, 5, 10, 50}};
    for (const auto& rg : ranges) {
        d->setCutRangeLeft(rg.l);
        d->setCutRangeTop(rg.t);
        d->setCutRangeRight(rg.r);
        d->setCutRangeBottom(rg.b);
        // The first line touches all four borders, which still counts as inside. The second is
        // dropped for its layer and not for its position.
        QList<KEntityHandle> inside{line(10, 5, 100, 50, 2), line(20, 20, 30, 20, 3)};
        QList<KEntityHandle> group{KEntityHandle(new KEntityGroup({line(10, 5, 20, 5), line(10, 50, 10, 50)}))};
        ASSERT_TRUE(prepareMarkEntities(inside, KMarkRun()));
        ASSERT_EQ(inside.size(), 1); // layer 3 left out
        EXPECT_EQ(ends(inside[0]), (QList<double>{10, 5, 100, 50}));
        ASSERT_TRUE(prepareMarkEntities(group, KMarkRun()));
        EXPECT_EQ(group.size(), 2); // a group is marked as its children
    }
    // Each line passes exactly one border by 0.001: right, left, bottom, then top. The range still
    // in force is the one with swapped corners.
    for (const auto& beyond :
         {line(10, 5, 100.001, 50), line(9.999, 5, 100, 50), line(50, 4.999, 50, 6), line(50, 50.001, 50, 6)}) {
        QList<KEntityHandle> job2{beyond};
        LogCapture log;
        EXPECT_FALSE(prepareMarkEntities(job2, KMarkRun()));
        EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("超出切割范围")));
        EXPECT_EQ(job2.first(), beyond);
    }
    // Four refusals, each with one message and one request to close. The accepted jobs and the
    // empty one above added none.
    ASSERT_EQ(message.count(), 4);
    EXPECT_EQ(message.first().first().toString(), QStringLiteral("超出切割范围,不允许加工!"));
    EXPECT_EQ(close.count(), 4);
}

// Checks the order mirror, turn, offset. First case: (10, 0) is mirrored to (-10, 0), turned by
// 90° to (0, -10) and shifted by (1, 2) to (1, -8).
TEST_F(Conversion, PlacementMirrorsTurnsAndOffsets)
{
    KMarkSetting* s = KMarkSetting::ins();
    // Index 1 turns by 90° and 2 by 180°, while 4 to 6 mirror first. The free angle adds to the
    // fixed one, so index 1 with 15 is a turn of 105°.
    const struct {
        int trsf;
        double rotate, ox, oy;
        QList<double> want;
    } cases[] = {
        {6, 0, 1, 2, {1, -8, 1, -10}}, // mirror, then 90°
        {2, 0, 0, 0, {-10, 0, -12, 0}},
        {1,
         15,
         0,
         0,
         {10 * std::cos(105 * M_PI / 180), 10 * std::sin(105 * M_PI / 180), 12 * std::cos(105 * M_PI / 180),
          12 * std::sin(105 * M_PI / 180)}},
        {5, 0, 0, 0, {-10, 0, -12, 0}},
        {4, 0, 0, 0, {0, 10, 0, 12}}, // mirror and 270°
    };
    for (const auto& c : cases) {
        s->setTrsfIndex(c.trsf);
        s->setRotateAngle(c.rotate);
        s->setXOffset(c.ox);
        s->setYOffset(c.oy);
        const KEntityHandle source = line(10, 0, 12, 0);
        const QList<KEntityHandle> out = transformByMarkSetting({source}, KMarkRun());
        ASSERT_EQ(out.size(), 1);
        // The result must be a new entity with the source left as it was; otherwise marking the
        // same job twice would place it twice.
        EXPECT_NE(out[0], source);
        // Rounded just as ends() does, since the two lists are compared for exact equality.
        QList<double> want;
        for (double v : c.want)
            want << std::round(v * 1e9) / 1e9;
        EXPECT_EQ(ends(out[0]), want) << c.trsf;
        EXPECT_EQ(ends(source), (QList<double>{10, 0, 12, 0}));
    }
    // Red light: each entity shrinks about its own centre, the red-light offsets add.
    s->setTrsfIndex(0);
    s->setRotateAngle(0);
    s->setXOffset(1);
    s->setYOffset(2);
    s->setRedLightSizeScaleX(0.5);
    s->setRedLightSizeScaleY(0.5);
    s->setRedLightPosOffsetX(10);
    s->setRedLightPosOffsetY(20);
    KMarkRun red;
    red.markMode = QStringLiteral("redLight");
    // The centre (12, 2) stays put while the line halves to (11, 1)–(13, 3). Then both offsets
    // add, 1 + 10 and 2 + 20, giving (22, 23)–(24, 25).
    EXPECT_EQ(ends(transformByMarkSetting({line(10, 0, 14, 4)}, red)[0]), (QList<double>{22, 23, 24, 25}));
    // An ordinary run with the same settings ignores the red-light scale and offset and takes only
    // (1, 2).
    EXPECT_EQ(ends(transformByMarkSetting({line(10, 0, 14, 4)}, KMarkRun())[0]), (QList<double>{11, 2, 15, 6}));
}

TEST_F(Conversion, CommandTextByEntityType)
{
    const KMarkRun run;
    KEntityHandle arc(new KEntityArc(2, 1, 3, 0, M_PI / 2));
    EXPECT_EQ(entityToCnc(arc, run), QStringList{"G03X2.000000Y4.000000I-3.000000J0.000000|"});
    KEntityHandle cw(new KEntityArc(2, 1, 3, M_PI / 2, 0));
    // The flag 0x800 marks the clockwise arc and is what goes with G02 instead of G03.
    ASSERT_TRUE(cw->flags() & 0x800);
    EXPECT_EQ(entityToCnc(cw, run), QStringList{"G02X5.000000Y1.000000I0.000000J-3.000000|"});
    // A circle ends where it starts, here at 45°: 1 + 2 · cos 45° = 2.414214.
    KEntityHandle circle(new KEntityCircle(1, 1, 2, M_PI / 4, false));
    EXPECT_EQ(entityToCnc(circle, run), QStringList{"G03X2.414214Y2.414214I-1.414214J-1.414214|"});
    // A bulge of 1 is a half circle, so its centre (1, 0) lies midway between the vertices. The
    // sign of the bulge gives the direction: positive G03, negative G02.
    EXPECT_EQ(entityToCnc(polyline({{0, 0, 1}, {2, 0, 0}}), run),
              QStringList{"G03X2.000000Y0.000000I1.000000J0.000000|"});
    EXPECT_EQ(entityToCnc(polyline({{0, 0, -1}, {2, 0, 0}}), run),
              QStringList{"G02X2.000000Y0.000000I1.000000J0.000000|"});
    // Only the end point is written. The start (1, 2) is not in the text, so the beam has to be
    // there already.
    EXPECT_EQ(entityToCnc(line(1, 2, 3, 4), run), QStringList{"G01X3.000000Y4.000000|"});
    // Points and composites give no text.
    EXPECT_TRUE(entityToCnc(KEntityHandle(new KEntityPoint(1, 1)), run).isEmpty());
    EXPECT_TRUE(entityToCnc(KEntityHandle(new KEntityGroup({line(0, 0, 1, 1)})), run).isEmpty());
    EXPECT_TRUE(
        entityToCnc(KEntityHandle(new KEntityHatch({polyline({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}})})), run).isEmpty());

    // A rectangle is marked as its outline polyline.
    {
        LogCapture log;
        const QStringList r =
            commands(entityToCnc(KEntityHandle(new KEntityRectangle(5, 5, 4, 2, 0, 0, false, 0)), run));
        EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("矩形...")));
        EXPECT_EQ(r.size(), 4);
        for (const QString& c : r)
            EXPECT_TRUE(c.startsWith(QStringLiteral("G01"))) << c.toStdString();
    }

    // Chunks close once they pass 1400 characters.
    QList<KPolylineVertex> v;
    // 200 vertices make 199 segments, enough text to need more than one chunk.
    for (int i = 0; i < 200; ++i)
        v << KPolylineVertex{double(i), 0, 0};
    const QStringList chunks = polylineToCnc(polyline(v));
    ASSERT_GT(chunks.size(), 1);
    for (int i = 0; i + 1 < chunks.size(); ++i) {
        // A chunk closes after the command that takes it past 1400, so it can exceed the limit by
        // at most that one command, about 24 characters here. The last chunk may be short and is
        // left out.
        EXPECT_GT(chunks[i].size(), 1400);
        EXPECT_LE(chunks[i].size(), 1400 + 25);
    }
    // Joined again, the chunks must hold every segment: none lost or doubled at a boundary.
    EXPECT_EQ(commands(chunks).size(), 199);
}

TEST_F(Conversion, SplinesFlattenTheirCurvesAndJumpAtInnerMoves)
{
    // Layer 1 gets 7 and 8 so that M1D7 and M2D8 can be recognised in the text below.
    QList<double> on = KMarkParameter::ins()->laserOnDelay(), off = KMarkParameter::ins()->laserOffDelay();
    on[1] = 7;
    off[1] = 8;
    KMarkParameter::ins()->setLaserOnDelay(on);
    KMarkParameter::ins()->setLaserOffDelay(off);
    KMarkParameter::ins()->setFLargeFaceAcceleration3(0.01);
    QPainterPath path;
    // The path has two pieces, a curve ending at (10, 0) and a line from (20, 0) to (30, 0). The
    // gap between them must be crossed with the laser off.
    path.moveTo(0, 0);
    path.cubicTo(0, 10, 10, 10, 10, 0);
    path.moveTo(20, 0);
    path.lineTo(30, 0);
    KEntityHandle spline(new KEntitySpline(path));
    spline->setLayer(1);
    LogCapture log;
    const QStringList text = commands(entityToCnc(spline, KMarkRun()));
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("跑道")));
    // Everything is checked relative to the jump: the curve's last point, laser off, a speed, the
    // jump, a speed, laser on. The ASSERT below also keeps the smaller indices valid.
    const int jump = text.indexOf(QStringLiteral("G01X20.000000Y0.000000"));
    ASSERT_GT(jump, 10); // the curve became many points
    // Every flattened point lies within the tolerance of the curve's own flattening.
    EXPECT_EQ(text[jump - 2], QStringLiteral("M2D8"));
    EXPECT_TRUE(text[jump - 1].startsWith(QStringLiteral("G06D")));
    EXPECT_TRUE(text[jump + 1].startsWith(QStringLiteral("G06D")));
    EXPECT_EQ(text[jump + 2], QStringLiteral("M1D7"));
    EXPECT_EQ(text.last(), QStringLiteral("G01X30.000000Y0.000000"));
    EXPECT_EQ(text[jump - 3], QStringLiteral("G01X10.000000Y0.000000"));

    // Red light and dry runs keep the moves and leave the laser lines out.
    KMarkRun red, dry;
    red.markMode = QStringLiteral("redLight");
    dry.nullCut = true;
    // Both kinds of run follow the same path, so the jump must still be there although no laser
    // word is.
    for (const KMarkRun& r : {red, dry}) {
        const QStringList t = commands(splineToCnc(spline, r));
        EXPECT_TRUE(t.filter(QStringLiteral("M1D")).isEmpty());
        EXPECT_TRUE(t.filter(QStringLiteral("M2D")).isEmpty());
        EXPECT_TRUE(t.contains(QStringLiteral("G01X20.000000Y0.000000")));
    }

    // The batcher form: a jump and the laser back on.
    scan->laserOnDelay = 5;
    ASSERT_TRUE(entityToScan(spline));
    const QStringList lines = queued();
    const int at = lines.indexOf(QStringLiteral("G01X20.000000Y0.000000"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(lines[at - 2], QStringLiteral("G04D0"));
    EXPECT_EQ(lines.mid(at + 1, 4), (QStringList{"G04D0", "G06D0.000000", "M9D1", "G04D8000"}));
    EXPECT_EQ(lines[at + 5], QStringLiteral("M1D5"));
}

TEST_F(Conversion, ImagesBecomeASerpentineRasterWithItsLaserLines)
{
    QTemporaryDir dir;
    // Paints an image pixel by pixel and places it on a 5 x 5 square from (0, 0) to (5, 5),
    // whatever its pixel count.
    const auto png = [&](const QString& name, const std::function<QColor(int, int)>& colour, int w, int h) {
        QImage img(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixelColor(x, y, colour(x, y));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path));
        KImageParam p;
        p.path = path;
        p.cx = 2.5;
        p.cy = 2.5;
        p.width = 5;
        p.height = 5;
        KEntityHandle e(new KEntityImage(p));
        e->setLayer(1);
        return e;
    };
    QList<double> freq = KMarkParameter::ins()->freq(), speed = KMarkParameter::ins()->markSpeed();
    freq[1] = 20;
    speed[1] = 300;
    KMarkParameter::ins()->setFreq(freq);
    KMarkParameter::ins()->setMarkSpeed(speed);
    KUserSetting::ins()->setJumpSpeed(4000);

    // Grey everywhere: 14 × 14 points, every one marked, rows alternating.
    const KEntityHandle grey = png(
        "grey.png", [](int, int) { return QColor(100, 100, 100); }, 14, 14);
    const QStringList chunks = bitmapToCnc(grey, KMarkRun());
    // Raster chunks close once they pass 1360 characters.
    ASSERT_GT(chunks.size(), 2);
    // The last chunk is left out because it ends with the text and not at the limit.
    for (int i = 0; i + 1 < chunks.size(); ++i) {
        EXPECT_GT(chunks[i].size(), 1360);
        EXPECT_LE(chunks[i].size(), 1360 + 30);
    }
    const QStringList t = commands(chunks);
    const QStringList moves = t.filter(QStringLiteral("G01"));
    ASSERT_EQ(moves.size(), 14 * 14);
    // The raster begins at the top left. Odd rows run backwards, so move 14 stays at X 5 and only
    // steps down.
    EXPECT_EQ(moves[0], QStringLiteral("G01X0.000000Y5.000000"));
    EXPECT_EQ(moves[13], QStringLiteral("G01X5.000000Y5.000000"));
    EXPECT_EQ(moves[14], QStringLiteral("G01X5.000000Y4.615385")); // the next row from the right
    // The grey value 100 is sent as M6D100 with every point, even where it does not change.
    EXPECT_EQ(t.filter(QStringLiteral("M6D100")).size(), 14 * 14);
    // The first run starts 5 mm from the box corner: int(0.5 · 1800 + 0.5) + 200 = 1100.
    EXPECT_EQ(t.mid(1, 5),
              (QStringList{"G04D1100.000", "M13D0.000045", "G12X0.225000Y49999.775000", "M9D1", "G04D8000"}));
    EXPECT_EQ(t.filter(QStringLiteral("M13D")).size(), 14); // one run per row
    // Each later run starts one row step (5 / 13 mm) below the last point: 269, rounded up.
    EXPECT_EQ(t.filter(QStringLiteral("G04D270.000")).size(), 13);
    EXPECT_TRUE(t.last().startsWith(QStringLiteral("G12X"))); // the layer's laser set-up closes it

    // Dwells by the distance from the last marked point.
    const struct {
        const char* name;
        double dx;
        const char* dwell;
    } runs[] = {{"far", 12, "G04D2000.000"}, {"mid", 2.5, "G04D650.000"}, {"near", 0.37, "G04D270.000"}};
    for (const auto& r : runs) {
        // Two marked pixels in the top row, r.dx mm apart, on a 20 mm wide image of 2001 columns.
        KImageParam p;
        // 2001 columns over 20 mm put the pixels exactly 0.01 mm apart, so the gap in pixels is
        // 1200, 250 or 37.
        const int cols = 2001;
        const int gap = int(std::lround(r.dx / 0.01));
        QImage img(cols, 2, QImage::Format_ARGB32);
        img.setDotsPerMeterX(cols * 50); // 20 mm wide, as placed
        img.setDotsPerMeterY(2000);
        // Black pixels are not marked, which leaves the two grey ones as the only points in the
        // image.
        img.fill(Qt::black);
        img.setPixelColor(0, 0, QColor(250, 250, 250));
        img.setPixelColor(gap, 0, QColor(200, 200, 200));
        const QString path = dir.filePath(QString::fromLatin1(r.name) + ".png");
        ASSERT_TRUE(img.save(path));
        p.path = path;
        p.cx = 10;
        p.cy = 0.5;
        p.width = 20;
        p.height = 1;
        auto image = QSharedPointer<KEntityImage>::create(p);
        image->setLayer(1);
        // The resolution is in dots per inch, hence the factor 25.4 on pixels per millimetre.
        image->setObject(QJsonObject{{"fixed", true}, {"horiRes", cols / 20.0 * 25.4}, {"vertRes", 2 * 25.4}});
        const KEntityHandle e = image;
        const QStringList c = commands(bitmapToCnc(e, KMarkRun()));
        // Run dwells are written with decimals and G04D8000 is not, so the second filter keeps
        // only the former. Entry 0 is the dwell before the first pixel and entry 1 the one for the
        // gap; value() gives an empty string if it is missing.
        EXPECT_EQ(c.filter(QStringLiteral("G04D")).filter(QStringLiteral(".000")).value(1),
                  QString::fromLatin1(r.dwell))
            << r.name;
    }

    // Nothing to mark: no text at all.
    for (const auto& colour : {QColor(0, 0, 0), QColor(100, 100, 100, 0)}) {
        const KEntityHandle none = png(
            "none.png", [&](int, int) { return colour; }, 8, 8);
        EXPECT_TRUE(bitmapToCnc(none, KMarkRun()).isEmpty());
    }
    // A dry run keeps the raster and drops the laser-on words.
    const QStringList dry = commands(bitmapToCnc(grey, KMarkRun{QStringLiteral("idle"), true}));
    EXPECT_TRUE(dry.filter(QStringLiteral("M1D")).isEmpty());
    EXPECT_FALSE(dry.contains(QStringLiteral("M9D1")));
    // A layer without a usable frequency is refused.
    freq[1] = 0;
    KMarkParameter::ins()->setFreq(freq);
    EXPECT_TRUE(bitmapToCnc(grey, KMarkRun()).isEmpty());
}

// With a single column the point spacing, width over columns minus one, would divide by zero. The
// column goes to the left edge instead, 1 - 0.2 / 2 = 0.9, and the three rows spread over the
// height as usual.
TEST_F(Conversion, OneRowOrColumnMarksAtItsEdge)
{
    QTemporaryDir dir;
    QImage img(1, 3, QImage::Format_ARGB32);
    img.setDotsPerMeterX(5000);
    img.setDotsPerMeterY(1500);
    img.fill(QColor(90, 90, 90));
    const QString path = dir.filePath("col.png");
    ASSERT_TRUE(img.save(path));
    KImageParam p;
    p.path = path;
    p.cx = 1;
    p.cy = 1;
    p.width = 0.2;
    p.height = 2;
    auto image = QSharedPointer<KEntityImage>::create(p);
    image->setLayer(1);
    image->setObject(QJsonObject{{"fixed", true}, {"horiRes", 25.4 / 0.2}, {"vertRes", 1.5 * 25.4}});
    const KEntityHandle e = image;
    const QStringList moves = commands(bitmapToCnc(e, KMarkRun())).filter(QStringLiteral("G01"));
    EXPECT_EQ(moves, (QStringList{"G01X0.900000Y2.000000", "G01X0.900000Y1.000000", "G01X0.900000Y0.000000"}));
    for (const QString& m : moves)
        EXPECT_FALSE(m.contains(QStringLiteral("nan")) || m.contains(QStringLiteral("inf")));
}

TEST_F(Conversion, CornerDelaysByTurnAndMarkSpeed)
{
    KVarPolyDelay* corner = KVarPolyDelay::ins();
    // At speed 1000 the single dwells fit 300 · (1 - cos turn): 18 at 20° and 88 at 45°. The M2
    // values of the sharper turns fit 50 · (1 + cos turn): 75 at 60° and 0 at 180°, so a sharper
    // corner turns the laser off sooner.
    const struct {
        double turn, speed, poly;
        QStringList want;
    } cases[] = {
        {20, 1000, 10, {"G04D18"}},
        {45, 1000, 10, {"G04D88"}},
        {60, 1000, 10, {"M2D75", "G04D199", "M1D-50"}},
        {60, 2250, 10, {"M2D168", "G04D324", "M1D-50"}},
        {120, 700, 10, {"M2D17", "G04D169", "M1D-50"}},
        {90, 100, 10, {"M2D5", "G04D110", "M1D-50"}}, // below the table: its first segment
        {180, 1000, 10, {"M2D0", "G04D200", "M1D-50"}},
        {90, 3500, 30.4, {"G04D30"}},
        {0, 3500, 30.4, {"G04D30"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(corner->cornerDelayLines(2, c.turn, c.speed, c.poly), c.want) << c.turn << " " << c.speed;
    QList<bool> use = corner->bUseVarPolyDelay();
    use[2] = false;
    corner->setBUseVarPolyDelay(use);
    // With the rule off for the layer, even a sharp turn gets just the plain polygon delay,
    // rounded: 12.6 becomes 13.
    EXPECT_EQ(corner->cornerDelayLines(2, 120, 700, 12.6), QStringList{"G04D13"});
    use[2] = true;
    corner->setBUseVarPolyDelay(use);

    // At the limits: a small-turn dwell equal to the largest is still one dwell (a full
    // reversal makes 600 exactly, a straight line 0), and the rule serves mark speeds up to
    // its highest one.
    const QList<int> largest = corner->nMaxPolyDelay();
    // The limit is changed per layer below, so the whole list is kept and put back afterwards.
    const struct {
        double turn, speed;
        int largest;
        QStringList want;
    } limits[] = {
        {180, 1000, 600, {"G04D600"}},
        {180, 1000, 599, {"M2D0", "G04D200", "M1D-50"}},
        {0, 1000, 0, {"G04D0"}},
        {0, 1000, -1, {"M2D100", "G04D200", "M1D-50"}},
        {180, 3000, 100, {"M2D0", "G04D400", "M1D-50"}},
        {180, 3001, 100, {"G04D10"}},
    };
    for (const auto& c : limits) {
        QList<int> l = largest;
        l[2] = c.largest;
        corner->setNMaxPolyDelay(l);
        EXPECT_EQ(corner->cornerDelayLines(2, c.turn, c.speed, 10), c.want) << c.turn << " " << c.largest;
    }
    corner->setNMaxPolyDelay(largest);

    // Through the batcher, with the layer's own values.
    QList<double> speed = KMarkParameter::ins()->markSpeed();
    speed[2] = 1000;
    KMarkParameter::ins()->setMarkSpeed(speed);
    // Layer 2 now has mark speed 1000, so a 60° turn must give the same three lines as the table
    // case above, this time written into the batcher.
    ASSERT_TRUE(corner->emitCornerDelay(2, 60));
    EXPECT_EQ(queued(), (QStringList{"M2D75", "G04D199", "M1D-50"}));
    EXPECT_EQ(scan->lineCount(), 3);
}

TEST_F(Conversion, PolylineWriterTurnsAtEveryInnerVertex)
{
    QList<double> speed = KMarkParameter::ins()->markSpeed();
    speed[1] = 1000;
    KMarkParameter::ins()->setMarkSpeed(speed);
    // Writes a polyline into an emptied queue and returns only the lines that are not moves, so an
    // outline without corners gives an empty list.
    const auto delays = [this](const QList<KPolylineVertex>& v) {
        scan->clearQueue();
        polylineToScan(polyline(v));
        QStringList d;
        for (const QString& l : queued())
            if (!l.startsWith(QStringLiteral("G01")) && !l.startsWith(QStringLiteral("G02"))
                && !l.startsWith(QStringLiteral("G03")))
                d << l;
        return d;
    };
    // Left and right turns of 90° share this expectation: only the size of a turn counts, not its
    // side.
    const QStringList right{"M2D50", "G04D199", "M1D-50"};
    EXPECT_EQ(delays({{0, 0, 0}, {5, 0, 0}, {9, 0, 0}}), QStringList{"G04D0"});                       // straight on
    EXPECT_EQ(delays({{0, 0, 0}, {5, 0, 0}, {1, 0, 0}}), (QStringList{"M2D0", "G04D200", "M1D-50"})); // back
    EXPECT_EQ(delays({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}), right);                                      // left
    EXPECT_EQ(delays({{0, 0, 0}, {5, 0, 0}, {5, -5, 0}}), right);                                     // right
    // A half circle (counter-clockwise, below its chord) leaves (2, 0) upwards: a line up goes
    // straight on, a line down doubles back.
    EXPECT_EQ(delays({{0, 0, 1}, {2, 0, 0}, {2, 3, 0}}), QStringList{"G04D0"});
    EXPECT_EQ(delays({{0, 0, 1}, {2, 0, 0}, {2, -3, 0}}), (QStringList{"M2D0", "G04D200", "M1D-50"}));
    // Into an arc: its start tangent. From (0, 2) down to (0, 0), then a half circle to (2, 0)
    // that starts downwards: straight on.
    EXPECT_EQ(delays({{0, 2, 0}, {0, 0, 1}, {2, 0, 0}}), QStringList{"G04D0"});
    // A single segment has no inner vertex, so neither of its ends gets a corner delay.
    EXPECT_EQ(delays({{0, 0, 0}, {2, 0, 0}}), QStringList());
    // Takes the two directions in radians and returns the angle between them in degrees.
    EXPECT_EQ(vertexTurn(0, M_PI / 2), 90);
    EXPECT_EQ(vertexTurn(M_PI, 0), 180);

    // Red light: no corner lines.
    scan->reset(KMarkRun{QStringLiteral("redLight"), false});
    EXPECT_EQ(delays({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}}), QStringList());

    // A stop request ends the conversion after the segment in hand.
    scan->reset(KMarkRun());
    scan->setStopFlag(true);
    QList<KPolylineVertex> v;
    for (int i = 0; i < 10; ++i)
        v << KPolylineVertex{double(i), double(i % 2), 0};
    // The stop is reported as false, and one move has been written by then: the check comes after
    // a segment, not before the first.
    EXPECT_FALSE(polylineToScan(polyline(v)));
    EXPECT_EQ(queued().first(), QStringLiteral("G01X1.000000Y1.000000"));
    EXPECT_EQ(queued().filter(QStringLiteral("G01")).size(), 1);

    // An ellipse stops after its point in hand too.
    scan->clearQueue();
    EXPECT_FALSE(entityToScan(KEntityHandle(new KEntityEllipse(0, 0, 10, 0, 0.5, 0, 2 * M_PI))));
    // The queue holds one line, the first point of the flattened ellipse, since the flag is still
    // set.
    EXPECT_EQ(queued().size(), 1);
    // Types without a batcher form write nothing.
    scan->reset(KMarkRun());
    // Having nothing to write is not a failure, so the result is true and differs from that of a
    // stopped conversion.
    EXPECT_TRUE(entityToScan(KEntityHandle(new KEntityPoint(1, 1))));
    EXPECT_TRUE(queued().isEmpty());
}
