// DXF import from small hand-written files, export, and the round trip through our reader and
// an independent one.
#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "docfixture.h"
#include "document/kdxffile.h"
#include "document/kdxfwriter.h"
#include "entity/entityexplosion.h"
#include "entity/kentityellipse.h"
#include "entity/kentityimage.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentityspline.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>

using namespace doctest;

namespace {

// The import tests write or pick a small DXF file, open it through the document and compare the
// entities in cutting order with values worked out from the group codes. The export tests go the
// other way: they save a drawing and examine the text, read it back here, or hand it to a Python
// reader. Log lines are captured along the way, so a dropped entity or refused file has to be
// reported as well. Document and log outlive a loop pass, so loops that count warnings clear the
// log before each case.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

QString fixture(const QString& name) { return ov::test::sourceDir() + "/tests/data/dxf/" + name; }

// DXF text of an ENTITIES section from group code / value pairs.
QByteArray dxfText(const QStringList& pairs)
{
    // The list alternates group code and value, so pairs must hold an even number of strings; an
    // odd one would make the reader take values for codes from there on. A BLOCKS section, where a
    // test needs one, is put in front of the finished text.
    QStringList all{"0", "SECTION", "2", "ENTITIES"};
    all << pairs << "0"
        << "ENDSEC"
        << "0"
        << "EOF";
    return (all.join('\n') + '\n').toUtf8();
}

// The line runs from (0, y) to (1, y), so its params are 0, y, 1, y and y can serve as a mark to
// recognise it by after sorting.
QStringList lineOn(const QString& layer, double y)
{
    return {"0", "LINE", "8", layer, "10", "0", "20", QString::number(y), "11", "1", "21", QString::number(y)};
}

class DxfTest : public StoreTest {
protected:
    void TearDown() override
    {
        // The common set-up does not reset this tolerance. Export tests change it, and without
        // this line their value would carry over into later tests of the same process.
        KUserSetting::ins()->setSplineToPolylineTol(0.05);
        StoreTest::TearDown();
    }
    QList<KEntityHandle> open(const QString& path)
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failed open the caller gets whatever the document then holds.
        EXPECT_TRUE(doc()->open(path)) << path.toStdString();
        return doc()->orderedEntities();
    }
    // Gives null when the entity is of another kind, so callers assert the result before using it.
    // The pointer is borrowed from the handle and must not be used once the last handle is gone.
    template <class T>
    static T* as(const KEntityHandle& e)
    {
        return dynamic_cast<T*>(e.data());
    }
    ov::test::TempAppDir dir;
    // Takes over Qt's message handler as soon as the fixture is constructed, so it also holds what
    // SetUp logs.
    Messages log;
};

} // namespace

TEST_F(DxfTest, LayersInByteOrderOfTheirNamesAndFileOrderWithin)
{
    const QList<KEntityHandle> es = open(fixture("layers.dxf"));
    ASSERT_EQ(es.size(), 5);
    // "0" -> 1, "A" -> 2, "B" -> 3; the y of each line tells which it was in the file.
    const QList<QPair<int, double>> want{{1, 2}, {1, 4}, {2, 1}, {3, 0}, {3, 3}};
    for (int i = 0; i < es.size(); ++i) {
        EXPECT_EQ(es[i]->layer(), want[i].first) << i;
        EXPECT_EQ(es[i]->params()[1], want[i].second) << i;
        // The order index counts through the whole drawing and does not start again on a new
        // layer.
        EXPECT_EQ(es[i]->orderIndex(), i + 1);
    }
}

TEST_F(DxfTest, SeventyLayerNamesFillTheLayersAndThenLayerZero)
{
    QStringList pairs;
    // The two-digit names make byte order equal to number order; unpadded, L10 would sort before
    // L2.
    for (int i = 0; i < 70; ++i)
        pairs << lineOn(QString::asprintf("L%02d", i), i);
    ASSERT_TRUE(dir.writeFile("many.dxf", dxfText(pairs)));
    const QList<KEntityHandle> es = open(dir.file("many.dxf"));
    ASSERT_EQ(es.size(), 70);
    // L00 gets layer 1 and L62 layer 63. The seven names from L63 on share layer 0, and their
    // entities still come last in the order.
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(es[i]->layer(), i < 63 ? i + 1 : 0) << i;
}

TEST_F(DxfTest, ArcsFollowTheirExtrusion)
{
    const QList<KEntityHandle> es = open(fixture("arcs.dxf"));
    ASSERT_EQ(es.size(), 2);
    // The second row is the first one mirrored in x. An angle a becomes 180 - a, so -10 and 10
    // turn into 190 and 170, the centre moves from 5 to -5, and the direction of travel reverses.
    struct Want {
        double cx, start, end;
        bool clockwise;
    } want[] = {{5, -10, 10, false}, {-5, 190, 170, true}};
    for (int i = 0; i < 2; ++i) {
        auto* a = as<KEntityArc>(es[i]);
        ASSERT_TRUE(a);
        EXPECT_DOUBLE_EQ(a->cx(), want[i].cx);
        EXPECT_DOUBLE_EQ(a->cy(), 6);
        EXPECT_NEAR(a->startAngle(), want[i].start * kDeg, 1e-12);
        EXPECT_NEAR(a->endAngle(), want[i].end * kDeg, 1e-12);
        EXPECT_EQ(a->isClockwise(), want[i].clockwise);
    }
}

TEST_F(DxfTest, PolylinesCloseOnTheirFirstVertexAndDegenerateOnesAreDropped)
{
    const QList<KEntityHandle> es = open(fixture("polylines.dxf"));
    // The zero-length line and the two coinciding vertices make nothing.
    ASSERT_EQ(es.size(), 2);
    auto* closed = as<KEntityPolyline>(es[0]);
    ASSERT_TRUE(closed);
    const QList<KPolylineVertex> v = closed->vertices();
    // Closing repeats the first vertex at the end, so an outline with three corners has four
    // vertices.
    ASSERT_EQ(v.size(), 4);
    EXPECT_EQ(v[3].x, v[0].x);
    EXPECT_EQ(v[3].y, v[0].y);
    EXPECT_EQ(v[1].bulge, 0.5);
    EXPECT_TRUE(closed->isClosed());
    // The old-style polyline keeps both of its vertices.
    auto* old = as<KEntityPolyline>(es[1]);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->vertexCount(), 2);
    // Polyline params are x, y, bulge for one vertex after the other, so entries 3 and 4 are the
    // position of the second vertex.
    EXPECT_EQ(old->params().mid(3, 2), (QList<double>{30, 5}));
}

TEST_F(DxfTest, PolylineUnderADownwardExtrusionIsMirroredWithItsBulges)
{
    // The same bulged outline as a light-weight and as an old-style polyline, drawn in an
    // object coordinate system whose Z points down: x and the bulges change sign.
    const QStringList down{"210", "0", "220", "0", "230", "-1"};
    // The light-weight form keeps its vertices inside the entity, as repeated 10/20/42 groups. The
    // last vertex has no 42 group and must come out with bulge 0.
    const QStringList lw = QStringList{"0", "LWPOLYLINE", "8", "0", "90", "3", "70", "0"}
        << down
        << QStringList{"10", "2", "20", "1", "42", "0.5", "10", "6", "20", "1", "42", "-0.25", "10", "6", "20", "4"};
    // In the old form the extrusion stands on the POLYLINE alone; the VERTEX records that follow
    // carry none and have to be mirrored by it all the same.
    QStringList old = QStringList{"0", "POLYLINE", "8", "0", "66", "1", "70", "0"} << down;
    for (const auto& [x, y, b] : {std::tuple{"2", "1", "0.5"}, {"6", "1", "-0.25"}, {"6", "4", "0"}})
        old << QStringList{"0", "VERTEX", "8", "0", "10", x, "20", y, "42", b};
    old << "0"
        << "SEQEND";
    for (const QStringList& entity : {lw, old}) {
        doc()->clear();
        ASSERT_TRUE(dir.writeFile("down.dxf", dxfText(entity)));
        const QList<KEntityHandle> es = open(dir.file("down.dxf"));
        ASSERT_EQ(es.size(), 1) << entity[1].toStdString();
        auto* p = as<KEntityPolyline>(es[0]);
        ASSERT_TRUE(p);
        // Vertex (2, 1) with bulge 0.5 becomes (-2, 1) with -0.5. Keeping the bulge's sign would
        // bend the arc to the wrong side of its chord.
        EXPECT_EQ(p->params(), (QList<double>{-2, 1, -0.5, -6, 1, 0.25, -6, 4, 0})) << entity[1].toStdString();
    }
}

TEST_F(DxfTest, SplinesBecomeBezierPathsAndTheRestIsSkippedWithAWarning)
{
    const QList<KEntityHandle> es = open(fixture("splines.dxf"));
    ASSERT_EQ(es.size(), 2);
    auto* s = as<KEntitySpline>(es[0]);
    ASSERT_TRUE(s);
    const QPainterPath& p = s->path();
    // One move-to element and three elements for a cubic segment make 13, so element 12 is the end
    // point of the path.
    ASSERT_EQ(p.elementCount(), 1 + 4 * 3); // four cubic segments
    EXPECT_EQ(p.elementAt(1).type, QPainterPath::CurveToElement);
    EXPECT_EQ(QPointF(p.elementAt(0)), QPointF(0, 0)); // clamped: ends on the end control points
    EXPECT_NEAR(p.elementAt(12).x, 6, 1e-9);
    // Degree 1: the polyline through the control points.
    auto* poly = as<KEntityPolyline>(es[1]);
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->vertexCount(), 7);
    EXPECT_EQ(poly->params().mid(3, 2), (QList<double>{1, 2}));
    // A knot count that does not fit, and degree 4.
    EXPECT_EQ(log.warnings().filter("spline").size(), 2) << log.warnings().join('|').toStdString();
}

TEST_F(DxfTest, SplineKnotsUpToTheLimitAreReadAndOneMoreIsSkipped)
{
    // A cubic spline already in Bezier form (every knot four times), so that its conversion
    // needs no knot more than the file gives.
    for (const int knotCount : {10000, 10001}) {
        SCOPED_TRACE(knotCount);
        // A spline has points + degree + 1 knots. For degree 3, 10000 knots go with 9996 control
        // points, so the counts agree with each other in both cases and just the limit decides.
        const int points = knotCount - 4;
        QStringList pairs{"0",  "SPLINE",
                          "8",  "0",
                          "70", "8",
                          "71", "3",
                          "72", QString::number(knotCount),
                          "73", QString::number(points)};
        // Integer division gives 0, 0, 0, 0, 1, 1, 1, 1 and so on. With 10001 knots the last
        // value, 2500, stands alone.
        for (int i = 0; i < knotCount; ++i)
            pairs << "40" << QString::number(i / 4);
        for (int i = 0; i < points; ++i)
            pairs << "10" << QString::number(i) << "20" << QString::number(i % 2);
        // A line behind the spline shows that reading goes on after a skipped entity.
        pairs << lineOn("0", 1);
        ASSERT_TRUE(dir.writeFile("knots.dxf", dxfText(pairs)));
        log.clear();
        const QList<KEntityHandle> es = open(dir.file("knots.dxf"));
        const bool fits = knotCount <= 10000;
        // The message is cut to 300 characters to keep a failure readable.
        ASSERT_EQ(es.size(), fits ? 2 : 1) << log.warnings().join(QLatin1Char('|')).left(300).toStdString();
        EXPECT_EQ(es[0]->type(), fits ? KEntity::SPLINE : KEntity::LINE);
        EXPECT_EQ(log.warnings().filter("knot").isEmpty(), fits) << log.warnings().join('|').toStdString();
        if (!fits) {
            // contains compares whole log lines, so this pins the full wording with its number;
            // the filter above accepts the word anywhere in a line.
            EXPECT_TRUE(log.warnings().contains("knots over size 10001"));
        }
    }
}

TEST_F(DxfTest, NegativeCircleRadiusIsTakenBySizeBothWays)
{
    ASSERT_TRUE(
        dir.writeFile("negative.dxf", dxfText({"0", "CIRCLE", "8", "0", "10", "2", "20", "3", "30", "0", "40", "-1"})));
    const QList<KEntityHandle> es = open(dir.file("negative.dxf"));
    ASSERT_EQ(es.size(), 1);
    // The first three params of a circle are centre x, centre y and radius; -1 has come in as 1.
    EXPECT_EQ(es[0]->params().mid(0, 3), (QList<double>{2, 3, 1}));
    const std::vector<QPointF> pts = es[0]->toPoints(0.001);
    double length = 0;
    // The chords add up to one full turn at radius 1, about 6.283. This checks that the imported
    // circle can also be walked, not just that its radius reads well.
    for (size_t i = 1; i < pts.size(); ++i)
        length += QLineF(pts[i - 1], pts[i]).length();
    EXPECT_NEAR(length, 2 * kPi, 1e-3);

    doc()->clear();
    // Built directly, so that the negative radius reaches the exporter without the importer having
    // turned it positive.
    KEntityHandle c(new KEntityCircle(0, 0, -1, kPi / 4, false));
    c->setLayer(1);
    doc()->addEntity(c);
    ASSERT_TRUE(doc()->save(dir.file("out.dxf")));
    QFile f(dir.file("out.dxf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines;
    // Group codes are written padded with blanks, so the lines are trimmed before they are
    // compared.
    for (const QByteArray& l : f.readAll().split('\n'))
        lines << QString::fromUtf8(l).trimmed();
    const int circle = lines.indexOf("CIRCLE");
    ASSERT_GT(circle, 0);
    // Group 40 is the radius. The search starts at the entity's name so that a 40 in the header is
    // not taken for it; the value is on the next line.
    const int radius = lines.indexOf("40", circle);
    ASSERT_GT(radius, circle);
    EXPECT_EQ(lines.value(radius + 1), "1.0");
}

namespace {

// count takes the group code that announces a number, such as 74 for fit points, and value the
// number as text. The rest is a planar spline of degree 3.
QStringList splineHeader(const QString& count, const QString& value)
{
    return {"0", "SPLINE", "8", "0", "70", "8", "71", "3", count, value};
}

} // namespace

TEST_F(DxfTest, EntitiesAnnouncingMorePointsThanTheyHoldAreSkipped)
{
    // Each case: one entity announcing a count it does not hold, then a line that stays.
    QStringList clamped{"72", "8", "73", "4"};
    // Knots 0, 0, 0, 0, 1, 1, 1, 1 and four control points make one valid cubic segment. The list
    // starts with its two count groups, four strings in all; the cases drop them with mid(4) and
    // announce counts of their own.
    for (int i = 0; i < 8; ++i)
        clamped << "40" << (i < 4 ? "0" : "1");
    for (int i = 0; i < 4; ++i)
        clamped << "10" << QString::number(i) << "20" << QString::number(i % 2);
    const struct {
        const char* name;
        // 3000000000 lies past the largest 32-bit int, 2147483647, so it also covers a count that
        // does not fit that type. The negative count covers the other end.
        QStringList entity;
    } cases[] = {
        {"knots",
         QStringList{"0", "SPLINE", "8", "0", "70", "8", "71", "3", "72", "1000000000", "73", "4"} << clamped.mid(4)},
        {"control points",
         QStringList{"0", "SPLINE", "8", "0", "70", "8", "71", "3", "72", "8", "73", "1000000000"} << clamped.mid(4)},
        {"count past int",
         QStringList{"0", "SPLINE", "8", "0", "70", "8", "71", "3", "72", "8", "73", "3000000000"} << clamped.mid(4)},
        {"fit points",
         splineHeader("74", "1000000000") << "11"
                                          << "0"
                                          << "21"
                                          << "0"},
        {"negative",
         QStringList{"0", "SPLINE", "8", "0", "70", "8", "71", "3", "72", "-8", "73", "4"} << clamped.mid(4)},
        {"vertices",
         {"0", "LWPOLYLINE", "8", "0", "90", "1000000000", "70", "0", "10", "0", "20", "0", "10", "1", "20", "1"}},
        {"leader", {"0", "LEADER", "8", "0", "76", "1000000000", "10", "0", "20", "0", "10", "1", "20", "1"}},
    };
    for (const auto& c : cases) {
        log.clear();
        doc()->clear();
        // The case is const, so its list is copied before the marker line is appended.
        ASSERT_TRUE(dir.writeFile("announced.dxf", dxfText(QStringList(c.entity) << lineOn("0", 7))));
        QList<KEntityHandle> es;
        {
            // The limit covers the import alone and is lifted before the results are compared. A
            // billion doubles would take 8 GB against the 2 GB allowed, so reserving by the
            // announced count would throw and be reported here.
            AddressSpaceLimit limit;
            EXPECT_NO_THROW(es = open(dir.file("announced.dxf"))) << c.name;
        }
        ASSERT_EQ(es.size(), 1) << c.name;
        EXPECT_EQ(es[0]->params(), (QList<double>{0, 7, 1, 7})) << c.name;
        // Exactly one skipped entity in exactly one log line: the marker line must not be counted,
        // nor the same entity twice.
        EXPECT_EQ(log.warnings().filter("1 entities skipped, they announce more points than they hold").size(), 1)
            << c.name;
    }
    // The same spline announcing what it holds comes in.
    doc()->clear();
    ASSERT_TRUE(
        dir.writeFile("held.dxf", dxfText(QStringList{"0", "SPLINE", "8", "0", "70", "8", "71", "3"} << clamped)));
    const QList<KEntityHandle> es = open(dir.file("held.dxf"));
    ASSERT_EQ(es.size(), 1);
    EXPECT_EQ(es[0]->type(), KEntity::SPLINE);
}

TEST_F(DxfTest, CadWrittenFilesWithPaddedCodesAndCrLfReadAsTheirPlainForm)
{
    // A polyline announcing more vertices than it holds, one announcing what it holds, a line.
    const QStringList pairs =
        QStringList{"0", "LWPOLYLINE", "8", "A", "90", "5", "70", "0", "10", "0", "20", "0", "10", "1", "20", "1"}
        << QStringList{"0", "LWPOLYLINE", "8", "A", "90", "2", "70", "0", "10", "2", "20", "0", "10", "3", "20", "1"}
        << lineOn("B", 4);
    QStringList padded;
    const QStringList all = QStringList{"0", "SECTION", "2", "ENTITIES"} << pairs << "0"
                                                                         << "ENDSEC"
                                                                         << "0"
                                                                         << "EOF";
    // Even positions are group codes. They are right-aligned to three characters, so "0" becomes "
    // 0" and "10" becomes " 10"; values stay as they are.
    for (int i = 0; i < all.size(); ++i)
        padded << (i % 2 == 0 ? QStringLiteral("%1").arg(all[i], 3) : all[i]);
    const struct {
        const char* name;
        // Whole file contents as bytes. The last form pads the count of the first polyline alone,
        // where a value has to be read in spite of leading blanks.
        QByteArray text;
    } forms[] = {
        {"plain", dxfText(pairs)},
        {"padded codes, CR LF", (padded.join("\r\n") + "\r\n").toUtf8()},
        {"counts padded too", QByteArray(dxfText(pairs)).replace("\n90\n5\n", "\n 90\n    5\n")},
    };
    for (const auto& f : forms) {
        log.clear();
        doc()->clear();
        ASSERT_TRUE(dir.writeFile("cad.dxf", f.text));
        const QList<KEntityHandle> es = open(dir.file("cad.dxf"));
        // The polyline announcing 5 vertices but holding 2 is gone in all three forms. The other
        // one, on layer A, sorts before the line on layer B.
        ASSERT_EQ(es.size(), 2) << f.name;
        EXPECT_EQ(es[0]->params(), (QList<double>{2, 0, 0, 3, 1, 0})) << f.name;
        EXPECT_EQ(es[1]->params(), (QList<double>{0, 4, 1, 4})) << f.name;
        EXPECT_EQ(log.warnings().filter("1 entities skipped, they announce more points than they hold").size(), 1)
            << f.name;
    }
}

TEST_F(DxfTest, EntitiesWithNumbersADrawingCannotHoldAreSkipped)
{
    // Block B holds one line from (0, 0) to (1, 0) and has its base point at the origin, so a
    // plain insert moves that line by the insertion point.
    const QStringList block{"0",  "SECTION", "2",  "BLOCKS", "0",  "BLOCK", "8",    "0",      "2", "B",     "70",
                            "0",  "10",      "0",  "20",     "0",  "0",     "LINE", "8",      "0", "10",    "0",
                            "20", "0",       "11", "1",      "21", "0",     "0",    "ENDBLK", "0", "ENDSEC"};
    // The bound is 1e9 either way, and 1000000001 lies just past it. 1e240 and 1e300 are valid
    // doubles far outside, while -1e400 is beyond what a double can hold. Radius, axis, insert
    // scale and insertion point are held to reach as well as plain coordinates.
    const QList<QStringList> bad{
        {"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1e240", "21", "0"},
        {"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1e300", "21", "0"},
        {"0", "LINE", "8", "0", "10", "0", "20", "-1e400", "11", "1", "21", "0"},
        {"0", "POINT", "8", "0", "10", "1000000001", "20", "0"},
        {"0", "CIRCLE", "8", "0", "10", "0", "20", "0", "40", "1e300"},
        {"0", "ARC", "8", "0", "10", "2e9", "20", "0", "40", "1", "50", "0", "51", "90"},
        {"0", "ELLIPSE", "8", "0", "10", "0", "20", "0", "11", "1e300", "21", "0", "40", "0.5", "41", "0", "42", "1"},
        {"0", "LWPOLYLINE", "8", "0", "90", "2", "70", "0", "10", "0", "20", "0", "10", "-1e240", "20", "1"},
        {"0", "INSERT", "8", "0", "2", "B", "10", "0", "20", "0", "41", "1e300", "42", "1"},
        {"0", "INSERT", "8", "0", "2", "B", "10", "1e300", "20", "0"},
        // Its x values in reach, one control point's y not.
        {"0",  "SPLINE", "8",  "0",  "70", "8",     "71", "3",  "72", "8",  "73", "4",  "40", "0",  "40",
         "0",  "40",     "0",  "40", "0",  "40",    "1",  "40", "1",  "40", "1",  "40", "1",  "10", "0",
         "20", "0",      "10", "1",  "20", "1e300", "10", "2",  "20", "0",  "10", "3",  "20", "0"},
    };
    QStringList entities;
    for (const QStringList& e : bad)
        entities << e;
    // What stays: a line reaching the edge exactly, and the block placed once.
    entities << QStringList{"0", "LINE", "8", "0", "10", "-1000000000", "20", "0", "11", "1000000000", "21", "5"}
             << QStringList{"0", "INSERT", "8", "0", "2", "B", "10", "0", "20", "3"};
    QByteArray text = dxfText(entities);
    // The block section goes in front because a block has to be known before an INSERT refers to
    // it.
    text.prepend((block.join('\n') + '\n').toUtf8());
    ASSERT_TRUE(dir.writeFile("huge.dxf", text));
    const QList<KEntityHandle> es = open(dir.file("huge.dxf"));
    ASSERT_EQ(es.size(), 2);
    // Exactly 1e9 is still accepted, so the bound itself belongs to the allowed range.
    EXPECT_EQ(es[0]->params(), (QList<double>{-1e9, 0, 1e9, 5}));
    EXPECT_EQ(es[1]->params(), (QList<double>{0, 3, 1, 3}));
    // The skipped entities are counted together in one log line. The number is taken from the
    // list, so a new bad case needs no change here.
    EXPECT_EQ(log.warnings().filter(QString("%1 entities skipped, with numbers beyond").arg(bad.size())).size(), 1)
        << log.warnings().join('|').toStdString();
}

TEST_F(DxfTest, InsertsPlaceArraysAndHonourTheBasePoint)
{
    const QList<KEntityHandle> es = open(fixture("inserts.dxf"));
    ASSERT_EQ(es.size(), 7);
    QList<QPointF> starts;
    for (int i = 0; i < 6; ++i)
        starts << QPointF(es[i]->params()[0], es[i]->params()[1]);
    // The array has three columns 10 apart and two rows 7 apart, and the copies come row by row
    // with the column running fastest.
    EXPECT_EQ(starts, (QList<QPointF>{{100, 0}, {110, 0}, {120, 0}, {100, 7}, {110, 7}, {120, 7}}));
    EXPECT_EQ(es[6]->params(), (QList<double>{5, 5, 6, 5}));
}

TEST_F(DxfTest, InsertArrayWithoutColumnsPlacesNothing)
{
    const QStringList block{"0",  "SECTION", "2",  "BLOCKS", "0",  "BLOCK", "8",    "0",      "2", "B",     "70",
                            "0",  "10",      "0",  "20",     "0",  "0",     "LINE", "8",      "0", "10",    "0",
                            "20", "0",       "11", "1",      "21", "0",     "0",    "ENDBLK", "0", "ENDSEC"};
    // Groups 70 and 71 are the numbers of columns and rows: 0 times 2 gives no copies. The zero is
    // taken as given and not as a missing value, which would mean one column.
    QStringList entities{"0", "INSERT", "8", "0",  "2", "B",  "10", "0",  "20",
                         "0", "70",     "0", "71", "2", "44", "5",  "45", "5"};
    entities << lineOn("0", 9);
    QByteArray text = dxfText(entities);
    text.prepend((block.join('\n') + '\n').toUtf8());
    ASSERT_TRUE(dir.writeFile("nocolumns.dxf", text));
    const QList<KEntityHandle> es = open(dir.file("nocolumns.dxf"));
    ASSERT_EQ(es.size(), 1);
    EXPECT_EQ(es[0]->params(), (QList<double>{0, 9, 1, 9}));
}

TEST_F(DxfTest, MirroredPartStaysWhole)
{
    const QList<KEntityHandle> es = open(fixture("mirrored.dxf"));
    ASSERT_EQ(es.size(), 4);
    auto* plate = as<KEntityPolyline>(es[0]);
    auto* cap = as<KEntityArc>(es[1]);
    auto* hole = as<KEntityCircle>(es[2]);
    auto* pin = as<KEntityCircle>(es[3]);
    ASSERT_TRUE(plate && cap && hole && pin);
    // The open outline goes from (20, 10) down, along the bottom and up to (10, 10). With the cap
    // it forms one contour, which holds together only if both are mirrored about the same axis.
    EXPECT_EQ(plate->params(), (QList<double>{20, 10, 0, 20, 0, 0, 10, 0, 0, 10, 10, 0}));
    // The cap runs from the plate's open end (10, 10) over the top back to (20, 10).
    EXPECT_NEAR(cap->cx(), 15, 1e-12);
    // From pi clockwise down to 0 the arc passes pi/2, the top. Counter-clockwise between the same
    // angles it would bulge down into the plate.
    EXPECT_NEAR(cap->startAngle(), kPi, 1e-12);
    EXPECT_NEAR(cap->endAngle(), 0, 1e-12);
    EXPECT_TRUE(cap->isClockwise());
    EXPECT_EQ(QPointF(hole->cx(), hole->cy()), QPointF(15, 5));
    EXPECT_TRUE(hole->isClockwise());
    // The hole lies on the plate's middle line x = 15, where mirroring within the part does not
    // show. The pin is off that line, so its x tells whether it was mirrored along with the rest.
    EXPECT_NEAR(pin->cx(), 13, 1e-12);
    EXPECT_NEAR(pin->cy(), 3, 1e-12);
}

TEST_F(DxfTest, SelfInsertingBlockIsRefused)
{
    const QList<KEntityHandle> es = open(fixture("selfinsert.dxf"));
    ASSERT_EQ(es.size(), 1);
    // Following a block that inserts itself would not end. What remains is a single line, and the
    // refusal is logged once.
    EXPECT_EQ(es[0]->params(), (QList<double>{0, 0, 1, 0}));
    EXPECT_EQ(log.warnings().filter("inserts itself").size(), 1);
}

TEST_F(DxfTest, FailedImportsLeaveTheDrawingAsItWas)
{
    const KEntityHandle kept = line(0, 0, 3, 3, 7);
    doc()->addEntity(kept);
    // The length is given explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    ASSERT_TRUE(dir.writeFile("binary.dxf", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)));
    // Four ways to fail: too many entities, no such file, a folder in place of a file, and content
    // that is not DXF.
    for (const QString& path : {fixture("toomany.dxf"), dir.file("missing.dxf"), dir.path(), dir.file("binary.dxf")}) {
        log.clear();
        EXPECT_FALSE(doc()->open(path)) << path.toStdString();
        // The list must still hold the very same handle, so an import may not empty the drawing
        // before it is known to succeed.
        EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{kept});
        EXPECT_TRUE(log.warnings().contains("打开文件失败"));
    }
}

TEST_F(DxfTest, FileCutOffBeforeItsEndOpensWithAWarningBoxAndLogLine)
{
    QList<KPrompt> asked;
    // Stands in for the user: it records the prompt and answers Ok, so the import goes on without
    // a dialog.
    KPromptService::ins()->setResponder([&asked](const KPrompt& p) {
        asked << p;
        return KPromptAnswer{QMessageBox::Ok, false, {}, {}};
    });
    const QByteArray whole = dxfText(lineOn("0", 1) << lineOn("0", 2));
    const struct {
        const char* name;
        // The bytes are cut at different depths. Taking off the last two removes the F and the
        // line break and leaves "EO", which does not count as the end of the file.
        QByteArray bytes;
        int entities;
        bool warned;
    } cases[] = {
        {"whole", whole, 2, false},
        {"without EOF", whole.left(whole.lastIndexOf("0\nEOF")), 2, true},
        {"within the end group", whole.left(whole.size() - 2), 2, true},
        // The entity the cut ends is lost with its end.
        {"without ENDSEC", whole.left(whole.indexOf("0\nENDSEC")), 1, true},
    };
    for (const auto& c : cases) {
        asked.clear();
        log.clear();
        ASSERT_TRUE(dir.writeFile("cut.dxf", c.bytes));
        EXPECT_EQ(open(dir.file("cut.dxf")).size(), c.entities) << c.name;
        const QStringList said =
            log.warnings().filter("DXF文件不完整（缺少文件结尾 EOF），只读入了其中的一部分: cut.dxf");
        EXPECT_EQ(said.size(), c.warned ? 1 : 0) << c.name;
        // Asserted before asked[0] is read, which would be out of range on an empty list.
        ASSERT_EQ(asked.size(), c.warned ? 1 : 0) << c.name;
        if (c.warned) {
            EXPECT_EQ(asked[0].kind, KPrompt::Box);
            EXPECT_EQ(asked[0].icon, KPrompt::Warning);
            // Box and log carry the same text, including the file name without its folder.
            EXPECT_EQ(asked[0].text, said.value(0));
        }
    }
    KPromptService::ins()->clearResponder();
}

TEST_F(DxfTest, BinaryDxfIsRefusedWithItsOwnWarning)
{
    // The 22-byte mark that opens a binary DXF, with zeros behind it, and the length given because
    // of these. The upper-case extension has to appear unchanged in the warning.
    ASSERT_TRUE(dir.writeFile("saved-binary.DXF", QByteArray("AutoCAD Binary DXF\r\n\x1a\0\0\0\0", 26)));
    EXPECT_FALSE(doc()->open(dir.file("saved-binary.DXF")));
    EXPECT_EQ(log.warnings().filter("不能读取二进制DXF文件，请另存为文本DXF: saved-binary.DXF").size(), 1);
    EXPECT_TRUE(log.warnings().contains("打开文件失败"));
}

TEST_F(DxfTest, ImportPastTheEntityCapStopsWithAWarning)
{
    EXPECT_FALSE(doc()->open(fixture("toomany.dxf")));
    // Runs under the default cap, so the warning names five million; the next test lowers the cap
    // to try the exact limit.
    EXPECT_EQ(log.warnings().filter("more than 5000000").size(), 1);
}

TEST_F(DxfTest, EntityCapHoldsAtItsLimitAndRefusesOneMore)
{
    struct Cap {
        // A failed ASSERT leaves the test at once. The destructor still runs then and puts the cap
        // back for the tests that follow.
        ~Cap() { setDxfEntityCap(kDxfMaxEntities); }
    } restore;
    setDxfEntityCap(4);
    // A block of one line counts once where it is defined and once per copy it places.
    const QStringList block{"0", "SECTION", "2",  "BLOCKS", "0",  "BLOCK", "8",  "0",
                            "2", "B",       "70", "0",      "10", "0",     "20", "0"};
    const QStringList blockEnd{"0", "ENDBLK", "0", "ENDSEC"};
    // Places block B cols times rows, at a spacing of 2. With 1 and 1 it is a plain single insert.
    auto insert = [](int cols, int rows) {
        return QStringList{"0",  "INSERT",
                           "8",  "0",
                           "2",  "B",
                           "10", "0",
                           "20", "0",
                           "70", QString::number(cols),
                           "71", QString::number(rows),
                           "44", "2",
                           "45", "2"};
    };
    auto lines = [](int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << lineOn("0", i);
        return out;
    };
    const struct {
        const char* name;
        // The definition counts too. Three copies make 1 + 3 = 4 and pass, though just 3 entities
        // are drawn; two by two makes 1 + 4 = 5 and is refused. An array of three and a loose line
        // reach 1 + 3 + 1 = 5 as well.
        QStringList blocks, entities;
        int drawn; // -1: refused
        const char* warning;
    } cases[] = {
        {"lines at the cap", {}, lines(4), 4, nullptr},
        {"lines past it", {}, lines(5), -1, "more than 4 entities"},
        {"array at the cap", QStringList(block) << lineOn("0", 0) << blockEnd, insert(3, 1), 3, nullptr},
        {"array past it", QStringList(block) << lineOn("0", 0) << blockEnd, insert(2, 2), -1,
         "inserted 4 times makes more than 4 entities"},
        {"single inserts up to the cap", QStringList(block) << lineOn("0", 0) << blockEnd,
         QStringList(insert(1, 1)) << insert(1, 1) << insert(1, 1), 3, nullptr},
        {"one insert past it", QStringList(block) << lineOn("0", 0) << blockEnd,
         QStringList(insert(1, 1)) << insert(1, 1) << insert(1, 1) << insert(1, 1), -1,
         "inserted 1 times makes more than 4 entities"},
        {"array and a line past it", QStringList(block) << lineOn("0", 0) << blockEnd,
         QStringList(insert(3, 1)) << lineOn("0", 9), -1, "more than 4 entities"},
    };
    for (const auto& c : cases) {
        log.clear();
        doc()->clear();
        // The line break after the blocks is left out when there are none, since an empty first
        // line would be read as a group code.
        ASSERT_TRUE(dir.writeFile(
            "cap.dxf", (c.blocks.join('\n') + (c.blocks.isEmpty() ? "" : "\n")).toUtf8() + dxfText(c.entities)));
        EXPECT_EQ(doc()->open(dir.file("cap.dxf")), c.drawn >= 0) << c.name;
        // A refused import leaves nothing behind, not even the entities read before the cap was
        // reached.
        EXPECT_EQ(doc()->count(), std::max(c.drawn, 0)) << c.name;
        // Where no warning is due, the filter looks for the general "DXF import stopped" instead
        // and expects to find none.
        EXPECT_EQ(log.warnings().filter(c.warning ? c.warning : "DXF import stopped").size(), c.warning ? 1 : 0)
            << c.name << ": " << log.warnings().join('|').toStdString();
    }
}

TEST_F(DxfTest, ChinesePathOpensAndSaves)
{
    doc()->addEntity(line(0, 0, 1, 2));
    const QString path = dir.file("图纸/切割.dxf");
    // Saving does not create folders, so this one has to exist first. Folder and file name both go
    // beyond ASCII, and writing and reading must encode them alike.
    ASSERT_TRUE(QDir().mkpath(dir.file("图纸")));
    EXPECT_TRUE(doc()->save(path));
    doc()->clear();
    const QList<KEntityHandle> es = open(path);
    ASSERT_EQ(es.size(), 1);
    EXPECT_EQ(es[0]->params(), (QList<double>{0, 0, 1, 2}));
}

namespace {

// One of each kind the writer knows, a group, and two it does not.
void fillExportDrawing(KDrawingDocument* doc)
{
    // The handle takes over the raw pointer at once, and the layer is set before the document
    // receives the entity.
    auto add = [doc](KEntity* e, int layer) {
        KEntityHandle h(e);
        h->setLayer(layer);
        doc->addEntity(h);
        return h;
    };
    // The group's two lines are exported as separate LINE entities; the group itself leaves no
    // trace in the file.
    add(new KEntityGroup({KEntityHandle(new KEntityLine(0, 0, 1, 0)), KEntityHandle(new KEntityLine(1, 0, 1, 1))}), 1);
    add(new KEntityRectangle(5, 5, 2, 2, 0, 1, false, 0), 1);
    add(new KEntityPoint(3, 4), 2);
    add(new KEntityPolyline({{0, 0, 0}, {10, 0, 0.25}, {10, 10, 0}}), 2);
    add(new KEntityArc(1, 2, 3, 10 * kDeg, 80 * kDeg), 10);
    // The same arc as the one above, travelled the other way: start 80 and end 10 degrees.
    add(new KEntityArc(1, 2, 3, 80 * kDeg, 10 * kDeg), 10); // clockwise
    add(new KEntityCircle(4, 5, 6, kPi / 4, false), 3);
    add(new KEntityEllipse(0, 0, 4, 0, 0.5, 1.0, 0.25), 3); // clockwise
    QPainterPath p;
    p.moveTo(0, 0);
    p.cubicTo(1, 1, 2, 1, 3, 0);
    add(new KEntitySpline(p), 4);
    add(new KEntityImage(KImageParam{}), 4);
    // The order runs through all layers in the order of adding, so cutting order and order of
    // adding agree in this drawing.
    int order = 0;
    for (const KEntityHandle& e : doc->entities())
        e->setOrderIndex(++order);
}

} // namespace

TEST_F(DxfTest, ExportWritesAHeaderThenTheEntitiesInCuttingOrder)
{
    fillExportDrawing(doc());
    const QString path = dir.file("out.dxf");
    ASSERT_TRUE(doc()->save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray& l : f.readAll().split('\n'))
        lines << QString::fromUtf8(l).trimmed();
    const int header = lines.indexOf("HEADER");
    const int ents = lines.indexOf("ENTITIES");
    ASSERT_GT(header, 0);
    EXPECT_GT(ents, header);
    // The variable's name is followed by a group code and then by the value, hence two lines on.
    EXPECT_EQ(lines.at(lines.indexOf("$ACADVER") + 2), "AC1015");
    EXPECT_GE(lines.indexOf("$HANDSEED"), 0);
    EXPECT_EQ(lines.indexOf("TABLES"), -1);
    EXPECT_EQ(lines.indexOf("BLOCKS"), -1);
    // The file ends with a line break, which makes the last piece of the split empty and EOF the
    // one before it.
    EXPECT_EQ(lines.at(lines.size() - 2), "EOF");
    QStringList kinds;
    // "ENTITIES" is a value, so the next line is a group code. Steps of two keep to the codes, and
    // a coordinate or layer named "0" is not taken for the start of an entity.
    for (int i = ents + 1; i + 1 < lines.size(); i += 2)
        if (lines[i] == "0" && lines[i + 1] != "ENDSEC" && lines[i + 1] != "EOF")
            kinds << lines[i + 1];
    // Ten entities were added: the group counts as two, rectangle and image are left out, and nine
    // remain. The spline goes out as a polyline, the last LWPOLYLINE.
    EXPECT_EQ(kinds,
              (QStringList{"LINE", "LINE", "POINT", "LWPOLYLINE", "ARC", "ARC", "CIRCLE", "ELLIPSE", "LWPOLYLINE"}));
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp")) << "no temporary file left";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.dxf"});
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOther); // not the temporary file's
}

TEST_F(DxfTest, ExportedDrawingReadsBackWithItsLayersInNameOrder)
{
    fillExportDrawing(doc());
    // A tolerance of 0 would ask for endlessly many points.
    KUserSetting::ins()->setSplineToPolylineTol(0); // the floor 0.001 applies
    const QString path = dir.file("round.dxf");
    ASSERT_TRUE(doc()->save(path));
    doc()->clear();
    const QList<KEntityHandle> es = open(path);
    ASSERT_EQ(es.size(), 9);
    // Names "1", "10", "2", "3", "4" in byte order.
    QList<int> layers;
    for (const KEntityHandle& e : es)
        layers << e->layer();
    // Numbers are given out anew by sorted name, so they shift: "10" sorts second and becomes
    // layer 2, what was on layer 2 comes back on 3, and 4 becomes 5.
    EXPECT_EQ(layers, (QList<int>{1, 1, 2, 2, 3, 3, 4, 4, 5}));
    // The arcs (layer "10") come back counter-clockwise over the same points.
    auto* ccw = as<KEntityArc>(es[2]);
    auto* cw = as<KEntityArc>(es[3]);
    ASSERT_TRUE(ccw && cw);
    // A DXF arc has no direction and runs counter-clockwise from start to end. The clockwise arc
    // is written with its ends swapped, so both read back as 10 to 80 degrees.
    for (auto* a : {ccw, cw}) {
        EXPECT_NEAR(a->startAngle(), 10 * kDeg, 1e-12);
        EXPECT_NEAR(a->endAngle(), 80 * kDeg, 1e-12);
    }
    auto* spline = as<KEntityPolyline>(es[8]);
    ASSERT_TRUE(spline);
    // The curve is replaced by many short chords. Their bulges of 0 show that they are straight
    // pieces and not arcs.
    EXPECT_GT(spline->vertexCount(), 10);
    for (const KPolylineVertex& v : spline->vertices())
        EXPECT_EQ(v.bulge, 0);
}

TEST_F(DxfTest, ExportThatCannotBeWrittenFailsAndKeepsTheOldFile)
{
    fillExportDrawing(doc());
    EXPECT_FALSE(doc()->save(dir.file("no/such/dir/out.dxf")));
    EXPECT_TRUE(log.warnings().contains("保存文件失败"));
    // A name the finished file cannot take: nothing is replaced and no temporary file stays.
    ASSERT_TRUE(QDir().mkpath(dir.file("taken.dxf/inside")));
    // The target name belongs to a folder with something in it, so the finished file cannot be
    // moved there.
    EXPECT_FALSE(doc()->save(dir.file("taken.dxf")));
    EXPECT_TRUE(QFileInfo(dir.file("taken.dxf/inside")).isDir());
    // Lists files and not folders, so the folder named taken.dxf does not show up. An empty list
    // means that neither failed save left a temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(DxfTest, ExportOfCoordinatesADrawingCannotHoldFailsAndKeepsTheOldFile)
{
    const double nan = std::nan("");
    QPainterPath far;
    far.moveTo(0, 0);
    far.cubicTo(1, 1, 2, 1, 1e100, 0); // a painter path takes no coordinate from 1e128 on
    // Magnitudes are tried from just past the bound of 1e9, with -1.5e9, up to 1e300. NaN needs
    // its own cases because comparisons with it come out false, and a bulge counts although it is
    // not a coordinate.
    const struct {
        const char* name;
        KEntity* entity;
    } cases[] = {
        {"line to 1e300", new KEntityLine(0, 0, 1e300, 0)},
        {"point NaN", new KEntityPoint(nan, 0)},
        {"line past the edge", new KEntityLine(0, 0, 0, -1.5e9)},
        {"polyline", new KEntityPolyline({{0, 0, 0}, {1e240, 0, 0}})},
        {"polyline NaN bulge", new KEntityPolyline({{0, 0, nan}, {1, 0, 0}})},
        {"arc", new KEntityArc(0, 0, 1e300, 0, 1)},
        {"circle", new KEntityCircle(0, 1e300, 1, kPi / 4, false)},
        {"ellipse", new KEntityEllipse(0, 0, 1e300, 0, 0.5, 0, 1)},
        {"spline", new KEntitySpline(far)},
    };
    const QString path = dir.file("kept.dxf");
    for (const auto& c : cases) {
        // The handle takes over the entity created in the table, which frees it at the end of the
        // pass.
        KEntityHandle bad(c.entity);
        doc()->clear();
        doc()->addEntity(line(0, 0, 1, 1));
        // A good save first, so that there is an old file for the failing one to leave alone.
        ASSERT_TRUE(doc()->save(path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray old = f.readAll();
        f.close();
        bad->setLayer(1);
        doc()->addEntity(bad);
        log.clear();
        EXPECT_FALSE(doc()->save(path)) << c.name;
        EXPECT_TRUE(log.warnings().contains("保存文件失败")) << c.name;
        // Opened anew by its path, so a file put in the old one's place would be noticed.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old) << c.name;
        f.close();
        // The temporary file must be gone as well when the export breaks off halfway.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.dxf"}) << c.name;
    }
}

TEST_F(DxfTest, ExportWriterWritesOnlyThroughItsBufferAndNumbersAsDxflibDoes)
{
    const QString path = dir.file("numbers.dxf");
    const struct {
        double value;
        const char* text;
    } cases[] = {{1, "1.0"},
                 {0.5, "0.5"},
                 {-3, "-3.0"},
                 {1e-7, "0.0000001"},
                 {1e-17, "0.0"},
                 {0.1 + 0.2, "0.3"},
                 {123456789.5, "123456789.5"},
                 {-0.0, "-0.0"}};
    {
        // The inner block ends the writer's life before the file is read back.
        KDxfWriter w(QFile::encodeName(path).constData(), DL_Codes::AC1015);
        ASSERT_FALSE(w.openFailed());
        // The table covers the form of numbers: no exponent even for 1e-7, at least one decimal,
        // and the rounding noise of 0.1 + 0.2 cut off. 1e-17 lies below the digits written, and
        // minus zero keeps its sign.
        for (const auto& c : cases)
            w.dxfReal(10, c.value);
        // Less than the stream's buffer: nothing has reached the file yet.
        EXPECT_EQ(QFileInfo(path).size(), 0);
        // Closing pushes the buffered text out to the file.
        w.close();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray want;
    // Group codes are written three characters wide, so 10 has one blank in front.
    for (const auto& c : cases)
        want += QByteArray(" 10\n") + c.text + '\n';
    EXPECT_EQ(f.readAll(), want);
}

// Every exported entity read back by ezdxf: type, layer, colour, geometry, and a clean audit.
TEST_F(DxfTest, IndependentReaderTakesTheExportWhole)
{
    // Debian's package installs for Debian's interpreter, whatever else is on the path.
    const QString python =
        QFileInfo::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QStandardPaths::findExecutable("python3");
    // Any result but 0 skips the test, whether the interpreter cannot be started or lacks the
    // module.
    if (python.isEmpty() || QProcess::execute(python, {"-c", "import ezdxf"}) != 0)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    fillExportDrawing(doc());
    // Has to match the tolerance used for the spline's expected points further down, or the two
    // polylines would differ in their number of points.
    KUserSetting::ins()->setSplineToPolylineTol(0.01);
    const QString path = dir.file("ezdxf.dxf");
    ASSERT_TRUE(doc()->save(path));

    QProcess p;
    p.start(python, {ov::test::sourceDir() + "/tests/data/dxf/readback.py", path});
    ASSERT_TRUE(p.waitForFinished(60000));
    // A script that failed has no usable output, so its error text is shown and the JSON is not
    // looked at.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject got = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    EXPECT_EQ(got.value("dxfversion").toString(), "AC1015");
    // The default -1 makes a missing entry fail, where the usual default 0 would pass as a clean
    // result.
    EXPECT_EQ(got.value("errors").toInt(-1), 0) << got.value("messages").toString().toStdString();
    EXPECT_EQ(got.value("fixes").toInt(-1), 0) << got.value("messages").toString().toStdString();

    // What was written, in the same order and form.
    QList<KEntityHandle> want = explodeEntities(doc()->orderedEntities());
    QJsonArray ents = got.value("entities").toArray();
    int n = 0;
    for (const KEntityHandle& e : want) {
        // These two kinds are not exported. They are passed over without advancing n, which keeps
        // both lists in step.
        if (e->type() == KEntity::RECTANGLE || e->type() == KEntity::IMAGE)
            continue;
        ASSERT_LT(n, ents.size());
        const QJsonObject o = ents.at(n++).toObject();
        const std::string what = o.value("type").toString().toStdString();
        EXPECT_EQ(o.value("layer").toString(), QString::number(e->layer())) << what;
        // The colour number written for an entity is its layer number.
        EXPECT_EQ(o.value("color").toInt(), e->layer()) << what;
        // Starts from our own params and is reshaped below into the form the file holds for this
        // kind.
        QList<double> d = e->params();
        QString type;
        switch (e->type()) {
        case KEntity::POINT: type = "POINT"; break;
        case KEntity::LINE: type = "LINE"; break;
        case KEntity::CIRCLE:
            type = "CIRCLE";
            // Start angle and direction of a circle have no place in the file.
            d = d.mid(0, 3);
            break;
        case KEntity::ARC:
            type = "ARC";
            // A clockwise arc has the larger angle first; swapping gives the counter-clockwise
            // form, 10 to 80 degrees for both arcs of this drawing.
            if (d[3] > d[4])
                std::swap(d[3], d[4]);
            // From radians to degrees, the factor being 180 / pi.
            d[3] *= 57.29577951308232;
            d[4] *= 57.29577951308232;
            break;
        case KEntity::ELLIPSE:
            type = "ELLIPSE";
            // As with the arc: the clockwise ellipse from 1.0 to 0.25 is stored as 0.25 to 1.0.
            if (d[5] > d[6])
                std::swap(d[5], d[6]);
            d = d.mid(0, 7);
            break;
        case KEntity::POLYLINE: type = "LWPOLYLINE"; break;
        case KEntity::SPLINE:
            type = "LWPOLYLINE";
            d.clear();
            // x, y and a bulge of 0 for each point, in the same layout as the params of a
            // polyline.
            for (const QPointF& q : e->toPoints(0.01))
                d << q.x() << q.y() << 0;
            break;
        }
        EXPECT_EQ(o.value("type").toString(), type);
        const QJsonArray g = o.value("geometry").toArray();
        ASSERT_EQ(g.size(), d.size()) << what;
        for (int i = 0; i < d.size(); ++i)
            EXPECT_NEAR(g.at(i).toDouble(), d[i], 1e-9) << what << " value " << i;
        EXPECT_TRUE(o.value("flat").toBool()) << what; // every Z is 0
    }
    // Catches entities in the file beyond those expected, which the loop would not see.
    EXPECT_EQ(n, ents.size());
}
