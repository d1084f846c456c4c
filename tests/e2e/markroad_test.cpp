// The road of a marking job through the real program and the card peers: the operator opens a
// DXF of lines, arcs and circles on two layers and starts the marking run. Layer 1 is marked by
// the galvo head: the platform brings each entity's centre under it and the head marks in its
// field. Layer 2 is marked by the platform itself (motor-galvo mode): the motion buffer carries
// the path in machine coordinates while the galvo draws the line width about the beam. Every
// line marked with the laser on lies on its layer's drawing, and every part of it was marked.
#include "calibration/kgalvocali.h"
#include "document/kdrawingdocument.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kworkparamsettings.h"
#include "tests/e2e/roadfixture.h"
#include "tests/e2e/roadtraffic.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace e2e;
using Buffer = ov::peer::CardStage::Buffer;

namespace {

// The drawing's origin on the machine.
const QPointF kBase(100, 50);

// A straight line or an arc (counter-clockwise from `start` through `sweep` radians when the
// sweep is positive, clockwise when it is negative), on a layer of the drawing.
struct Piece {
    int layer = 1;
    bool arc = false;
    QPointF a, b; // a line's ends
    QPointF centre;
    double radius = 0, start = 0, sweep = 0;

    QPointF at(double t) const
    {
        if (!arc)
            return a + (b - a) * t;
        const double angle = start + sweep * t;
        return centre + radius * QPointF(std::cos(angle), std::sin(angle));
    }
    double distance(const QPointF& p) const
    {
        if (!arc) {
            const QPointF d = b - a;
            const double len2 = QPointF::dotProduct(d, d);
            const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0;
            const QPointF q = a + d * t - p;
            return std::hypot(q.x(), q.y());
        }
        // Within the sweep: off the circle; outside it: to the nearer end.
        double angle = std::atan2(p.y() - centre.y(), p.x() - centre.x()) - (sweep >= 0 ? start : start + sweep);
        angle = std::fmod(std::fmod(angle, 2 * M_PI) + 2 * M_PI, 2 * M_PI);
        if (angle <= std::fabs(sweep) + 1e-12)
            return std::fabs(std::hypot(p.x() - centre.x(), p.y() - centre.y()) - radius);
        const QPointF e0 = at(0) - p, e1 = at(1) - p;
        return std::min(std::hypot(e0.x(), e0.y()), std::hypot(e1.x(), e1.y()));
    }
};

Piece line(int layer, QPointF a, QPointF b)
{
    Piece p;
    p.layer = layer;
    p.a = a;
    p.b = b;
    return p;
}

Piece arc(int layer, QPointF centre, double radius, double fromDeg, double toDeg)
{
    Piece p;
    p.layer = layer;
    p.arc = true;
    p.centre = centre;
    p.radius = radius;
    p.start = fromDeg * M_PI / 180;
    double sweep = toDeg - fromDeg;
    while (sweep <= 0)
        sweep += 360;
    p.sweep = sweep * M_PI / 180;
    return p;
}

// The drawing, as its DXF says: lines, arcs (counter-clockwise, degrees; one across 0°) and a
// circle on each layer.
const std::vector<Piece> kDrawing = {
    line(1, {0, 0}, {20, 0}),      line(1, {20, 0}, {20, 10}),   arc(1, {10, 20}, 5, 0, 90),
    arc(1, {40, -5}, 6, 300, 60),  arc(1, {45, 35}, 3, 0, 360),  line(2, {-5, 30}, {15, 42}),
    arc(2, {35, 20}, 4, 180, 330), arc(2, {-20, 5}, 7, 200, 20), arc(2, {60, 10}, 2.5, 0, 360),
};

QByteArray drawingDxf()
{
    QByteArray d = "0\nSECTION\n2\nENTITIES\n";
    const auto num = [](double v) { return QByteArray::number(v, 'g', 12); };
    for (const Piece& p : kDrawing) {
        const QByteArray layer = "8\n" + QByteArray::number(p.layer) + "\n";
        if (!p.arc) {
            d += "0\nLINE\n" + layer + "10\n" + num(p.a.x()) + "\n20\n" + num(p.a.y()) + "\n30\n0\n11\n" + num(p.b.x())
                + "\n21\n" + num(p.b.y()) + "\n31\n0\n";
            continue;
        }
        const double from = p.start * 180 / M_PI, to = (p.start + p.sweep) * 180 / M_PI;
        const bool circle = std::fabs(p.sweep - 2 * M_PI) < 1e-9;
        d += QByteArray(circle ? "0\nCIRCLE\n" : "0\nARC\n") + layer + "10\n" + num(p.centre.x()) + "\n20\n"
            + num(p.centre.y()) + "\n30\n0\n40\n" + num(p.radius) + "\n";
        if (!circle)
            d += "50\n" + num(from) + "\n51\n" + num(std::fmod(to, 360)) + "\n";
    }
    d += "0\nENDSEC\n0\nEOF\n";
    return d;
}

std::vector<Piece> layerOf(int layer)
{
    std::vector<Piece> out;
    for (const Piece& p : kDrawing)
        if (p.layer == layer)
            out.push_back(p);
    return out;
}

// The lines a buffer marked with the laser on, in the drawing's frame: the galvo's point plus
// the platform's place when `galvo` (the head's field), else the point itself (the machine's),
// less the drawing's origin on the machine.
std::vector<Piece> markedPieces(const GalvoRun& run, bool galvo)
{
    std::vector<Piece> pieces;
    for (size_t i = 0; i < run.marks.size(); ++i) {
        const Mark& m = run.marks[i];
        if (m.centre)
            continue;
        const QPointF shift = (galvo ? QPointF(m.stageX, m.stageY) : QPointF()) - kBase;
        const QPointF from = m.from + shift, to = m.galvo + shift;
        const bool isArc = m.text.compare(0, 3, "G02") == 0 || m.text.compare(0, 3, "G03") == 0;
        if (!isArc || i == 0 || !run.marks[i - 1].centre) {
            pieces.push_back(line(0, from, to));
            continue;
        }
        Piece p;
        p.arc = true;
        p.centre = run.marks[i - 1].galvo + shift;
        p.radius = std::hypot(from.x() - p.centre.x(), from.y() - p.centre.y());
        p.start = std::atan2(from.y() - p.centre.y(), from.x() - p.centre.x());
        double sweep = std::atan2(to.y() - p.centre.y(), to.x() - p.centre.x()) - p.start;
        // A whole turn when it ends where it began.
        if (m.text.compare(0, 3, "G03") == 0)
            while (sweep <= 1e-9)
                sweep += 2 * M_PI;
        else
            while (sweep >= -1e-9)
                sweep -= 2 * M_PI;
        p.sweep = sweep;
        pieces.push_back(p);
        // The arc ends where the line said, on the circle it began on.
        EXPECT_NEAR(std::hypot(to.x() - p.centre.x(), to.y() - p.centre.y()), p.radius, 0.01) << m.text;
    }
    return pieces;
}

double nearest(const std::vector<Piece>& pieces, const QPointF& p)
{
    double best = 1e9;
    for (const Piece& q : pieces)
        best = std::min(best, q.distance(p));
    return best;
}

// Every marked line on the drawing along its whole length, and every part of the drawing marked.
void expectMarksDrawing(const std::vector<Piece>& marked, const std::vector<Piece>& drawing)
{
    ASSERT_FALSE(marked.empty());
    for (const Piece& m : marked)
        for (int k = 0; k <= 8; ++k) {
            const QPointF p = m.at(k / 8.0);
            EXPECT_LE(nearest(drawing, p), 0.01) << (m.arc ? "arc" : "line") << " at " << p.x() << "," << p.y();
        }
    for (size_t i = 0; i < drawing.size(); ++i)
        for (int k = 0; k <= 16; ++k) {
            const QPointF p = drawing[i].at(k / 16.0);
            EXPECT_LE(nearest(marked, p), 0.01) << "entity " << i << " at " << p.x() << "," << p.y() << " not marked";
        }
}

class MarkRoad : public RoadTest {
protected:
    void beforeStartUp() override { ASSERT_TRUE(m_dir->writeFile(QStringLiteral("drawing.dxf"), drawingDxf())); }
    void TearDown() override
    {
        RoadTest::TearDown();
        // The process's settings objects outlive the program of one test.
        KMarkParameter::ins()->restoreDefaults();
        KDeviceConfig::ins()->restoreDefaults();
        KWorkParamSettings::ins()->restoreDefaults();
        KGalvoCali::ins()->setGalvoCaliRange(m_range);
    }
    double m_range = KGalvoCali::ins()->galvoCaliRange();
};

} // namespace

TEST_F(MarkRoad, EveryMarkedLineLiesOnTheDrawingAndTheWholeDrawingIsMarked)
{
    call(context("actionDispatch"), "openFile", {m_dir->file(QStringLiteral("drawing.dxf")), false});
    ASSERT_TRUE(waitFor([] { return KDrawingDocument::ins()->entities().size() == int(kDrawing.size()); }, 10000));
    for (const KEntityHandle& e : KDrawingDocument::ins()->entities())
        ASSERT_TRUE(e->layer() == 1 || e->layer() == 2) << e->layer();
    QObject* device = context("deviceConfig");
    EXPECT_TRUE(device->setProperty("cutRangeLeft", -100.0));
    EXPECT_TRUE(device->setProperty("cutRangeBottom", -100.0));
    EXPECT_TRUE(device->setProperty("cutRangeRight", 500.0));
    EXPECT_TRUE(device->setProperty("cutRangeTop", 500.0));
    QObject* work = context("workParamSettings");
    EXPECT_TRUE(work->setProperty("fRelZeroX", kBase.x()));
    EXPECT_TRUE(work->setProperty("fRelZeroY", kBase.y()));
    EXPECT_TRUE(context("galvoCali")->setProperty("galvoCaliRange", 60.0));
    QList<int> models = KMarkParameter::ins()->workModel();
    models[2] = 1;
    KMarkParameter::ins()->setWorkModel(models);

    clearCardLines();
    QObject* cutter = context("cutter");
    call(cutter, "cut");
    ASSERT_TRUE(cutter->property("isRunning").toBool()) << "the run did not start";
    ASSERT_TRUE(waitFor([&] { return !cutter->property("isRunning").toBool(); }, 60000)) << "the run did not end";

    const std::vector<CardLine> lines = cardLines();
    {
        SCOPED_TRACE("galvo head, layer 1");
        expectMarksDrawing(markedPieces(galvoRun(lines, 1, 1), true), layerOf(1));
    }
    {
        SCOPED_TRACE("platform, layer 2");
        expectMarksDrawing(markedPieces(bufferRun(lines, 1, Buffer::M1), false), layerOf(2));
    }
    // No other head marked anything.
    EXPECT_TRUE(galvoRun(lines, 1, 2).marks.empty());
    EXPECT_TRUE(galvoRun(lines, 2, 1).marks.empty());
    EXPECT_TRUE(galvoRun(lines, 2, 2).marks.empty());
    for (const auto& p : stage(1).packets())
        EXPECT_TRUE(p.taken) << p.prefix << " packet of " << p.lines.size() << " lines refused";
    EXPECT_FALSE(saw(QStringLiteral("运动程序下载失败")));
}
