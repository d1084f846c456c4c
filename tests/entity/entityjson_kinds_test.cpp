// The JSON form of hatches, texts, barcodes and images, and the refusal of damaged input.
#include "entity/entityjson.h"
#include "entity/kentityarc.h"
#include "entity/kentitybarcode.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentityimage.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentityspline.h"
#include "entity/kentitytext.h"

#include <QJsonArray>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

// Builds the JSON of an entity by hand, so tests can feed the reader input that the writer would
// not produce.
QJsonObject obj(int t, const QJsonValue& d, int s = 1) { return QJsonObject{{"t", t}, {"d", d}, {"s", s}}; }

// The caller chooses three fields and the rest get fixed values, so the comparison of whole sets
// covers more than the fields a test names.
KHatchParam set(int type, double distance, int pen)
{
    KHatchParam p;
    p.enable = true;
    p.type = type;
    p.distance = distance;
    p.penNo = pen;
    p.angle = 0.25;
    p.insetCount = 3;
    p.spiralLoopCount = 4;
    p.hatchDir = 2;
    return p;
}

// Flags 0x40 and 0x80 and a process key, so the round trip shows they survive.
KEntityHandle marked(KEntityHandle e, int layer)
{
    // Changes the entity behind the handle, not a copy. After the list in the round trip test is
    // built, variables such as text and barcode carry the marks too.
    e->setFlag(KEntity::Negative | KEntity::Marker, true);
    e->setLayer(layer);
    e->setProcessValue("oc", -0.4);
    return e;
}

// A Qt message handler is a plain function and cannot hold state, so what it receives goes into
// these two lists, one entry in each per message.
QList<QtMsgType> g_types;
QStringList g_messages;
void capture(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    g_types << type;
    g_messages << msg;
}

// Two closed contours, the second from x = 3 to 4, so that a reader which keeps only the first is
// noticed.
QPainterPath squares()
{
    QPainterPath p;
    p.addRect(0, 0, 1, 1);
    p.addRect(3, 0, 1, 1);
    return p;
}

} // namespace

TEST(EntityJsonKinds, RoundTripOfEveryKind)
{
    KEntityHandle hatch(new KEntityHatch(
        {KEntityHandle(new KEntityCircle(0, 0, 5, 0, true)), KEntityHandle(new KEntityCircle(0, 0, 1, 0, false))}));
    // The three kinds with hatch sets use slots 1, 7 and 0, so a set that moves to another slot in
    // the round trip shows up.
    static_cast<KEntityHatch&>(*hatch).setHatchParam(1, set(3, 0.5, 7));
    static_cast<KEntityHatch&>(*hatch).contourFirst = false;
    KEntityHandle text(new KEntityText("Ab", "DejaVu Sans", 4, 1, 2, 5, 1.5, 0.5, 0.3, true, false));
    static_cast<KEntityText&>(*text).setHatchParam(7, set(1, 0.2, 9));
    static_cast<KEntityText&>(*text).hatchEnableContour = false;
    KImageParam ip;
    // No file is expected here; the image has to survive by its parameters alone.
    ip.path = "/nonexistent/picture.png";
    ip.cx = 3;
    ip.width = 20;
    ip.height = 10;
    // Two switches are turned on while flipVert is left alone, so mixing up the two flips would
    // fail the checks at the end.
    ip.greyScale = ip.flipHori = true;
    ip.angle = 0.5;
    auto image = QSharedPointer<KEntityImage>(new KEntityImage(ip));
    image->setObject(QJsonObject{{"dpi", 300}, {"name", "logo"}});
    // A group inside a group, so that reading has to recurse.
    KEntityHandle inner(new KEntityGroup({KEntityHandle(new KEntityLine(0, 0, 1, 1))}));
    KEntityHandle group(new KEntityGroup({inner, KEntityHandle(new KEntityCircle(4, 4, 1, 0, false))}));
    KEntityHandle barcode(new KEntityBarcode(squares()));
    static_cast<KEntityBarcode&>(*barcode).setCodeInfo({"12345", "Code128"});
    static_cast<KEntityBarcode&>(*barcode).setHatchParam(0, set(0, 0.1, 3));
    static_cast<KEntityBarcode&>(*barcode).hatchContourFirst = false;

    const QList<KEntityHandle> all = {
        marked(KEntityHandle(new KEntityCircle(1, 2, 3, 0.5, true)), 2),
        marked(KEntityHandle(new KEntityCircle(1, 2, 3, 0.5, false)), 3),
        marked(group, 4),
        marked(hatch, 5),
        marked(text, 6),
        marked(image, 7),
        marked(barcode, 8),
    };
    for (const KEntityHandle& e : all) {
        SCOPED_TRACE(e->type());
        const QJsonObject j = entityToJson(e);
        const KEntityHandle back = entityFromJson(j);
        // The lines below use the result, so a failed read must end the test here.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type(), e->type());
        EXPECT_EQ(back->params(), e->params());
        // 0xC0 is 0x40 + 0x80: both flags must be set, and other bits are ignored.
        EXPECT_EQ(back->flags() & 0xC0, 0xC0);
        EXPECT_EQ(back->layer(), e->layer());
        EXPECT_EQ(back->processValue("oc").toDouble(), -0.4);
        // Writing the result again must give the same JSON, so a field the reader drops shows
        // here. A field the writer leaves out would not, which is why single fields are checked
        // after the loop.
        EXPECT_EQ(entityToJson(back), j);
    }
    // What the objects hold, beyond comparing them with themselves.
    const auto t = entityFromJson(entityToJson(text)).dynamicCast<KEntityText>();
    EXPECT_EQ(t->properties(), text->properties());
    EXPECT_EQ(t->hatchParams(), static_cast<KEntityText&>(*text).hatchParams());
    // One switch was turned off and the other left on, so a reader that swaps the two fails on
    // this pair.
    EXPECT_FALSE(t->hatchEnableContour);
    EXPECT_TRUE(t->hatchContourFirst);
    EXPECT_EQ(t->glyphs().size(), static_cast<KEntityText&>(*text).glyphs().size());

    const auto h = entityFromJson(entityToJson(hatch)).dynamicCast<KEntityHatch>();
    EXPECT_EQ(h->hatchParams(), static_cast<KEntityHatch&>(*hatch).hatchParams());
    ASSERT_EQ(h->bounds().size(), 2);
    // The outer circle was built clockwise and must come back so; its centre and radius alone
    // would not show the direction.
    EXPECT_TRUE(h->bounds()[0]->isClockwise());
    EXPECT_FALSE(h->contourFirst);

    const auto b = entityFromJson(entityToJson(barcode)).dynamicCast<KEntityBarcode>();
    EXPECT_EQ(b->codeStr(), "12345");
    EXPECT_EQ(b->codeFormat(), "Code128");
    EXPECT_EQ(b->hatchParams(), static_cast<KEntityBarcode&>(*barcode).hatchParams());
    EXPECT_FALSE(b->hatchContourFirst);
    ASSERT_EQ(b->outlines().size(), 2);
    EXPECT_EQ(b->outlines()[1]->params(), static_cast<KEntityBarcode&>(*barcode).outlines()[1]->params());
    // No outline was given a layer directly. The 8 comes from marking the barcode, so its outlines
    // must follow it.
    EXPECT_EQ(b->outlines()[1]->layer(), 8);

    const auto im = entityFromJson(entityToJson(image)).dynamicCast<KEntityImage>();
    EXPECT_TRUE(im->param().greyScale && im->param().flipHori);
    EXPECT_FALSE(im->param().flipVert);
    EXPECT_EQ(im->param().angle, 0.5);
    EXPECT_EQ(im->object(), image->object());
}

TEST(EntityJsonKinds, ParameterSets)
{
    // Ten sets for a shape with eight slots. The pen number equals the index, so the loop below
    // shows that the first eight are kept in order and the extra two do no harm.
    QJsonArray ten;
    for (int i = 0; i < 10; ++i)
        ten.append(QJsonObject{{"enable", true}, {"penNo", i}, {"distance", 0.5}});
    const QJsonObject circle = obj(5, QJsonArray{0, 0, 5, 0, 6.283185307179586});
    const auto h = entityFromJson(obj(11, QJsonArray{QJsonObject{{"bounds", QJsonArray{circle}}, {"setParams", ten}}}))
                       .dynamicCast<KEntityHatch>();
    ASSERT_TRUE(h);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(h->hatchParams()[i].penNo, i);
    EXPECT_FALSE(h->enableContour); // absent flags read as false
    EXPECT_FALSE(h->contourFirst);

    // Fewer sets than slots, two of them empty objects, to tell an empty entry from an absent one.
    const QJsonArray three = {QJsonObject{{"type", 3}, {"insetCount", 2}}, QJsonObject{}, QJsonObject{}};
    const auto t =
        entityFromJson(
            obj(9,
                QJsonArray{
                    QJsonObject{{"text", "A"}, {"fontName", "DejaVu Sans"}, {"charHeight", 5}, {"charWidthScale", 1}},
                    QJsonObject{{"hatchSetParams", three}}}))
            .dynamicCast<KEntityText>();
    ASSERT_TRUE(t);
    const QList<KHatchParam> sets = t->hatchParams();
    EXPECT_EQ(sets[0].type, 3);
    EXPECT_EQ(sets[0].insetCount, 2);
    EXPECT_EQ(sets[0].distance, 0); // no "distance": 0
    EXPECT_EQ(sets[0].hatchDir, 0);
    EXPECT_EQ(sets[2].distance, 0);
    // Slots beyond the end of the array hold a default KHatchParam. Slot 2 differs: its object was
    // there but empty, so its distance is read as 0.
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(sets[i], KHatchParam());
    // The input holds only the text and its font settings, so the glyphs must have been made while
    // reading.
    EXPECT_FALSE(t->glyphs().isEmpty());
}

TEST(EntityJsonKinds, DamagedInputReadsAsNothing)
{
    const QJsonObject line = obj(1, QJsonArray{0, 0, 1, 1});
    const QJsonObject hatchOf = obj(11, QJsonArray{QJsonObject{{"bounds", QJsonArray{line}}}});
    QJsonObject deepGroup = line, deepHatch = obj(5, QJsonArray{0, 0, 1, 0, 1});
    // Wraps each shape 70 times, which must exceed the depth the reader accepts. Groups within
    // groups are valid in themselves, as the round trip shows, so the depth is what gets deepGroup
    // refused.
    for (int i = 0; i < 70; ++i) {
        deepGroup = obj(7, QJsonArray{deepGroup});
        deepHatch = obj(11, QJsonArray{QJsonObject{{"bounds", QJsonArray{deepHatch}}}});
    }
    struct Case {
        const char* name;
        QJsonObject object;
    };
    // Each input must give a null handle and not a partly filled entity. A shape whose children
    // all fail to read counts as empty: the group around the unknown type 42 is refused like the
    // group without a child.
    const Case cases[] = {
        {"hatch with two objects", obj(11, QJsonArray{QJsonObject{{"bounds", QJsonArray{line}}}, QJsonObject{}})},
        {"hatch without boundary", obj(11, QJsonArray{QJsonObject{{"bounds", QJsonArray{obj(10, QJsonArray{})}}}})},
        {"group without child", obj(7, QJsonArray{})},
        {"group of nothing", obj(7, QJsonArray{obj(42, QJsonArray{})})},
        {"polyline of one vertex", obj(2, QJsonArray{1, 2, 0})},
        {"polyline without vertex", obj(2, QJsonArray{})},
        {"old barcode", obj(10, QJsonArray{})},
        {"barcode without outline", obj(10, QJsonObject{{"codeStr", "1"}})},
        {"group too deep", deepGroup},
        {"hatch too deep", deepHatch},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(entityFromJson(c.object)) << c.name;
    // The counterpart of the first case: the same hatch without the second object is accepted, so
    // that extra object is the reason for the refusal.
    EXPECT_TRUE(entityFromJson(hatchOf));

    // The lists are global and would still hold the messages of an earlier run of this test in the
    // same process.
    g_types.clear();
    g_messages.clear();
    // The handler applies to the whole process. It is put back before the first check, so an
    // assertion that leaves the test cannot leave it installed.
    QtMessageHandler previous = qInstallMessageHandler(capture);
    const KEntityHandle unknown = entityFromJson(obj(42, QJsonArray{}));
    qInstallMessageHandler(previous);
    EXPECT_FALSE(unknown);
    // Exactly one message is expected; a second one, or a different text, fails the comparison.
    ASSERT_EQ(g_messages, QStringList{"no entity type 42"});
    // An unknown type is reported as information and not as a warning.
    EXPECT_EQ(g_types.value(0), QtInfoMsg);
}

TEST(EntityJsonKinds, StartCornerModuloFour)
{
    struct Case {
        double written;
        int corner;
    };
    // The number is cut to an integer and brought into 0 to 3: 5 gives 1, 4 gives 0, and 2.9 gives
    // 2 without rounding up. For -1 the result is 3, where the plain C++ remainder would be -1.
    for (const Case& c : {Case{5, 1}, Case{-1, 3}, Case{2.9, 2}, Case{4, 0}}) {
        // The start corner is the sixth number of the array; the others stay the same in every
        // case.
        const auto r =
            entityFromJson(obj(12, QJsonArray{0, 0, 10, 10, 0, c.written, 0, 0})).dynamicCast<KEntityRectangle>();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->startCorner(), c.corner) << c.written;
    }
}

TEST(EntityJsonKinds, GroupsKeepBarcodesAndSplinesKeepEveryContour)
{
    KEntityHandle barcode(new KEntityBarcode(squares()));
    static_cast<KEntityBarcode&>(*barcode).setCodeInfo({"9", "QRCode"});
    KEntityHandle group(new KEntityGroup({barcode, KEntityHandle(new KEntityLine(0, 0, 1, 1))}));
    const auto g = entityFromJson(entityToJson(group)).dynamicCast<KEntityGroup>();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->children().size(), 2);
    // The type is asserted first because the static cast on the next line is only valid for a real
    // barcode.
    ASSERT_EQ(g->children()[0]->type(), KEntity::BARCODE);
    EXPECT_EQ(g->children()[0].staticCast<KEntityBarcode>()->codeStr(), "9");
    EXPECT_EQ(g->children()[1]->type(), KEntity::LINE);

    // One subpath stays a spline; two read as a group that is the spline in the drawing:
    // the group itself, not only its parts, has the spline's layer, flags and process keys.
    QPainterPath one;
    one.addRect(0, 0, 1, 1);
    for (const QPainterPath& path : {one, squares()}) {
        // Counts the contours, 1 for the first path and 2 for the second, and so decides which
        // form is expected back.
        const int subpaths = path.toSubpathPolygons().size();
        SCOPED_TRACE(subpaths);
        const KEntityHandle spline = marked(KEntityHandle(new KEntitySpline(path)), 6);
        const KEntityHandle back = entityFromJson(entityToJson(spline));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->layer(), 6);
        EXPECT_TRUE(back->isNegative());
        EXPECT_TRUE(back->isMarker());
        EXPECT_EQ(back->processValue("oc").toDouble(), -0.4);
        // With a single contour the entity is still a spline and has no parts, so the checks on
        // the group are left out.
        if (subpaths == 1) {
            EXPECT_EQ(back->type(), KEntity::SPLINE);
            continue;
        }
        ASSERT_EQ(back->type(), KEntity::GROUP);
        // The cast makes a temporary pointer, but back still owns the group, so the list stays
        // valid for the checks below.
        const QList<KEntityHandle>& parts = back.staticCast<KEntityGroup>()->children();
        ASSERT_EQ(parts.size(), 2);
        // The parts carry the marks as well as the group, and each must be a closed contour by
        // itself.
        for (const KEntityHandle& p : parts) {
            EXPECT_EQ(p->type(), KEntity::SPLINE);
            EXPECT_EQ(p->layer(), 6);
            EXPECT_EQ(p->processValue("oc").toDouble(), -0.4);
            EXPECT_TRUE(p->isClosed());
        }
        // The second part covers its own square only, at its old place and in its old order. A
        // part that still held the whole path would have a box from x = 0 to 4.
        EXPECT_EQ(parts[1]->boundingRect(), QRectF(3, 0, 1, 1));
    }
}
