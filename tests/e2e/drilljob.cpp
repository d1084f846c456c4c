/*
 * Prepares an end-to-end drilling job for heads 1 and 3 and checks the marks a card received
 * against the drawing. beforeStartUp writes the sheet's DXF, which prepareJob opens; prepareJob
 * also puts the corner marks into the mark table, sets the drilling, machine and camera
 * parameters, and fills m_drawing. placeSheet shows the camera the corner marks of a turned and
 * shifted sheet. expectDrilled comes last: it takes each mark from machine to sheet coordinates
 * and finds the nearest hole in m_drawing, so it depends on prepareJob and on the same kBase.
 */
#include "tests/e2e/drilljob.h"

#include "geometry/dstpolygoninfo.h"

#include <gtest/gtest.h>

namespace e2e {

// The platform's base point, where the drawing's origin lies on the machine.
const QPointF kBase(100, 50);
// The camera looks at the stage plus this (the vision view's camera offset).
const QPointF kCameraOffset(2, 1);
// Station 3's sheet (under head 3) lies this far from station 1's (under head 1).
const QPointF kStation3(0, 120);

// The sheet: corner marks, holes of two sizes on layer "1", contours on layer "2".
const QList<QPointF> kMarks{{0, 0}, {60, 0}, {60, 40}, {0, 40}};
// The last number is the radius of a circle but half the side of a square, so {false, {50, 30},
// 1.5} is a square 3 wide.
const std::vector<Hole> kHoles{{true, {10, 10}, 1}, {true, {50, 10}, 1},    {true, {30, 20}, 2},
                               {true, {10, 30}, 2}, {false, {50, 30}, 1.5}, {false, {30, 33}, 2}};

QByteArray sheetDxf()
{
    QByteArray d = "0\nSECTION\n2\nENTITIES\n";
    const auto circle = [&d](const char* layer, double x, double y, double r) {
        d += QStringLiteral("0\nCIRCLE\n8\n%1\n10\n%2\n20\n%3\n30\n0\n40\n%4\n")
                 .arg(QLatin1String(layer))
                 .arg(x)
                 .arg(y)
                 .arg(r)
                 .toUtf8();
    };
    const auto square = [&d](double cx, double cy, double half) {
        // Group 90 gives the number of vertices and 70 the closed flag. Without that flag the side
        // back to the first corner would be missing.
        d += "0\nLWPOLYLINE\n8\n2\n90\n4\n70\n1\n";
        const double xs[] = {cx - half, cx + half, cx + half, cx - half};
        const double ys[] = {cy - half, cy - half, cy + half, cy + half};
        for (int i = 0; i < 4; ++i)
            d += QStringLiteral("10\n%1\n20\n%2\n").arg(xs[i]).arg(ys[i]).toUtf8();
    };
    for (const QPointF& m : kMarks)
        circle("MARKS", m.x(), m.y(), 0.5);
    for (const Hole& h : kHoles) {
        if (h.circle)
            circle("1", h.centre.x(), h.centre.y(), h.size);
        else
            square(h.centre.x(), h.centre.y(), h.size);
    }
    d += "0\nENDSEC\n0\nEOF\n";
    return d;
}

void DrillJobTest::beforeStartUp()
{
    ASSERT_TRUE(m_dir->writeFile(QStringLiteral("sheet.dxf"), sheetDxf()));
    ASSERT_TRUE(m_dir->writeFile(QStringLiteral("data/trace/traceConfig.ini"), "[General]\nGL77=1\n"));
}

void DrillJobTest::prepareJob()
{
    QObject* dispatch = context("actionDispatch");
    call(dispatch, "openFile", {m_dir->file(QStringLiteral("sheet.dxf")), false});
    m_drawing = kHoles;
    // Holes must lie above layer 0, since that layer is about to receive the marks. A failed
    // ASSERT leaves only this method, not the calling test.
    for (const Hole& h : kHoles)
        ASSERT_GT(layerOfEntityAt(h.centre), 0) << "the drawing was not opened";
    // The marks go to layer 0, then into the mark table.
    const int marksLayer = layerOfEntityAt(kMarks[0]);
    ASSERT_GT(marksLayer, 0);
    // Marks of an earlier drawing go first.
    call(context("markLocator"), "resetMarkPoint");
    // setLayerIndex acts on the selection, so the marks' layer is selected first. Layer 0 is then
    // selected so that addMarkPoint takes the four circles; marks left from before would push the
    // count above 4.
    call(dispatch, "selectLayer", {marksLayer});
    call(dispatch, "setLayerIndex", {0});
    call(dispatch, "selectLayer", {0});
    call(context("markLocator"), "addMarkPoint");
    ASSERT_EQ(call(context("markLocator"), "getMarkCount").toInt(), 4);

    call(context("galvoDrillMode"), "setMode", {1});
    QObject* params = context("galvoDrillParams");
    for (int layer : {1, 2}) {
        call(params, "setPenOn", {layer, 0, true});
        // Heads count from 0 here, so 0 and 2 are heads 1 and 3.
        for (int head : {0, 2}) {
            call(params, "setWorkMode", {layer, head, 0});
            call(params, "setZFeedCount", {layer, head, 2});
            call(params, "setZFeedStep", {layer, head, 0.1});
            call(params, "setMarkSpeed", {layer, head, 400.0});
            call(params, "setJumpSpeed", {layer, head, 3000.0});
            call(params, "setFreq", {layer, head, 30.0});
            call(params, "setPowerRatio", {layer, head, 40.0});
        }
    }
    call(params, "saveParam");

    // Head 3's station is turned and shifted against head 1's.
    QObject* mark = context("markSetting");
    EXPECT_TRUE(mark->setProperty("xOffset1_3", 1.5));
    EXPECT_TRUE(mark->setProperty("yOffset1_3", -0.5));
    EXPECT_TRUE(mark->setProperty("rotateAngle1_3", 0.2));

    QObject* device = context("deviceConfig");
    // The range must hold the farthest sheet: station 3 puts the corner (60, 40) at (100 + 60, 50
    // + 120 + 40) = (160, 210), before any turn or shift.
    EXPECT_TRUE(device->setProperty("cutRangeLeft", 0.0));
    EXPECT_TRUE(device->setProperty("cutRangeBottom", 0.0));
    EXPECT_TRUE(device->setProperty("cutRangeRight", 500.0));
    EXPECT_TRUE(device->setProperty("cutRangeTop", 500.0));
    QObject* work = context("workParamSettings");
    EXPECT_TRUE(work->setProperty("fRelZeroX", kBase.x()));
    EXPECT_TRUE(work->setProperty("fRelZeroY", kBase.y()));
    QObject* ext = context("extendedParameter");
    // The capture looks through the camera at each station's marks.
    EXPECT_TRUE(ext->setProperty("fOffsetX1", kCameraOffset.x()));
    EXPECT_TRUE(ext->setProperty("fOffsetY1", kCameraOffset.y()));
    // Station 3's offset includes the distance between the stations: (2 + 0, 1 + 120) = (2, 121).
    EXPECT_TRUE(ext->setProperty("fOffsetX3", kCameraOffset.x() + kStation3.x()));
    EXPECT_TRUE(ext->setProperty("fOffsetY3", kCameraOffset.y() + kStation3.y()));
    EXPECT_TRUE(ext->setProperty("usePLCSignal", true));
    EXPECT_TRUE(ext->setProperty("cameraStableTime", 150.0));
    EXPECT_TRUE(ext->setProperty("recogTime", 50.0));

    QObject* view = context("visionView");
    EXPECT_TRUE(view->setProperty("imgWidth", kImageWidth));
    EXPECT_TRUE(view->setProperty("imgHeight", kImageHeight));
    EXPECT_TRUE(view->setProperty("pixelsPerMM", kPixelsPerMm));
    EXPECT_TRUE(view->setProperty("gamma", 1.0));
    EXPECT_TRUE(view->setProperty("typeIndex", 1));
    // Size and line width must agree with the crosses that placeSheet adds, 1.0 and 0.2.
    EXPECT_TRUE(view->setProperty("crossSize", 1.0));
    EXPECT_TRUE(view->setProperty("lineWidth", 0.2));
    EXPECT_TRUE(view->setProperty("offsetX", kCameraOffset.x()));
    EXPECT_TRUE(view->setProperty("offsetY", kCameraOffset.y()));
    call(view, "reconnect");
    m_camera.setViewDisplacement(-kCameraOffset.x(), -kCameraOffset.y());
}

// Each mark is turned about the drawing's origin first and moved afterwards, so station and shift
// run along the machine's axes and are not turned themselves.
void DrillJobTest::placeSheet(const QPointF& station, double angle, const QPointF& shift)
{
    for (const QPointF& m : kMarks) {
        const QPointF glass = kBase + station + turned(m, angle) + shift;
        m_camera.addCross(glass.x(), glass.y(), 1.0, 0.2, angle);
    }
}

void DrillJobTest::expectDrilled(const std::vector<CardLine>& lines, int head, int card,
                                 const DstPolygonInfo& placement, double stationAngle, const QPointF& station)
{
    SCOPED_TRACE("head " + std::to_string(head));
    // Odd heads are galvo 1 of their card and even heads galvo 2, so head 3 reads galvo 1.
    const GalvoRun run = galvoRun(lines, card, head % 2 == 1 ? 1 : 2);
    ASSERT_FALSE(run.marks.empty());
    const double turn = placement.angle + stationAngle;
    const QPointF move = QPointF(placement.offsetX, placement.offsetY) + station;
    std::vector<int> drilledHoles(m_drawing.size(), 0);
    // With the stage at (110, 60) and a galvo point of (0.5, 0), the mark lies at (10.5, 10) on
    // the sheet. It is then credited to the nearest hole.
    for (const Mark& m : run.marks) {
        // The point of the sheet the head marks: the platform's place plus the galvo's point.
        const QPointF at = QPointF(m.stageX, m.stageY) - kBase + m.galvo;
        double best = 1e9;
        size_t which = 0;
        for (size_t i = 0; i < m_drawing.size(); ++i) {
            // Marks flagged as a centre are measured to the hole's centre, the others to its
            // outline.
            const double d = m.centre ? m_drawing[i].distanceToCentre(at, turn, move)
                                      : m_drawing[i].distanceToOutline(at, turn, move);
            if (d < best) {
                best = d;
                which = i;
            }
        }
        // An arc's centre is its start plus its I and J, each written to 0.001 mm.
        EXPECT_LE(best, m.centre ? 0.0015 : 0.001) << m.text << " at " << at.x() << "," << at.y();
        ++drilledHoles[which];
    }
    // The tolerance above only shows that no mark is misplaced; this shows that no hole was left
    // out.
    for (size_t i = 0; i < m_drawing.size(); ++i)
        EXPECT_GT(drilledHoles[i], 0) << "hole " << i << " not drilled";
    // This covers the packets of the whole card, not just those of the given head.
    for (const auto& p : stage(card).packets())
        EXPECT_TRUE(p.taken) << p.prefix << " packet of " << p.lines.size() << " lines refused";
}

} // namespace e2e
