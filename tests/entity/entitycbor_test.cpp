// The CBOR written straight from an entity is byte for byte the JSON route's.
#include "entity/entitycbor.h"
#include "entity/entityjson.h"
#include "entity/kentityarc.h"
#include "entity/kentitybarcode.h"
#include "entity/kentityellipse.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentityimage.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentityspline.h"
#include "entity/kentitytext.h"
#include "geometry/manualmicrojoint.h"

#include <QCborValue>
#include <QPainterPath>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The reference encoding: entity to JSON, JSON to a CBOR value, and that value to bytes.
QByteArray route(const KEntityHandle& e) { return QCborValue::fromJsonValue(entityToJson(e)).toCbor(); }

// The encoder under test. It appends to a buffer, so it is given an empty one and the result holds
// this entity's bytes alone.
QByteArray direct(const KEntityHandle& e)
{
    QByteArray out;
    appendEntityCbor(out, e);
    return out;
}

// Every process key, each with a value of the kind the setters store.
KEntityHandle withProcess(KEntityHandle e)
{
    // One joint has chosen values and the other is left at its defaults, so both forms of an entry
    // are written.
    ManualMicroJointMap joints;
    ManualMicroJoint j;
    j.mjLen = 0.3;
    j.leadType = 2;
    j.leadAng = -1.25;
    joints.insert(0.25, j);
    joints.insert(0.75, ManualMicroJoint());
    // The map is a custom type inside the QVariant, unlike the plain maps and numbers below, so an
    // encoder has to handle it separately.
    e->setProcessValue("mmj", QVariant::fromValue(joints));
    e->setProcessValue("li", QVariantMap{{"t", 1}, {"a", 0.5}, {"l", 2}, {"n", true}});
    e->setProcessValue("oc", -0.4);
    e->setProcessValue("invLead", true);
    // Keys and values outside ASCII matter because CBOR text lengths count UTF-8 bytes: the first
    // key has 2 characters but 6 bytes. The inner list mixes an integer, a string and a fraction.
    e->setProcessValue("usrExt", QVariantMap{{"名字", "ü"}, {"list", QVariantList{1, "x", 2.5}}});
    e->setProcessValue("sp", QVariantMap{{"t", 0}, {"r", 0.125}});
    return e;
}

// Two separate contours, so the spline and the barcode have more than one subpath to write.
QPainterPath twoSquares()
{
    QPainterPath p;
    p.addRect(0, 0, 1, 1);
    p.addRect(3, 0, 1, 1);
    return p;
}

} // namespace

TEST(EntityCbor, EveryKindMatchesTheJsonRoute)
{
    // Coordinates on the boundaries of the integer heads, integral doubles the JSON value
    // keeps as integers (and those it does not), and the values that are no plain number.
    const QList<double> edges = {0,
                                 -0.0,
                                 0.5,
                                 23,
                                 24,
                                 255,
                                 256,
                                 65535,
                                 65536,
                                 4294967295.,
                                 4294967296.,
                                 -24,
                                 -25,
                                 -256,
                                 -257,
                                 -65537,
                                 9007199254740992.,
                                 9007199254740991.,
                                 -9007199254740992.,
                                 -9007199254740994.,
                                 3.0e15 + 0.5,
                                 1e19,
                                 -1e19,
                                 1e300,
                                 4.9e-324,
                                 std::nan(""),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};
    // CBOR holds an integer up to 23 in its first byte and needs more bytes from 24, 256, 65536
    // and 4294967296 on. A negative n is stored as -1 - n, so -24 still fits (23) while -25 (24)
    // and -257 (256) each take the next size. Large whole doubles and fractions must also pick the
    // same form on both routes.
    QList<KPolylineVertex> vertices;
    for (int i = 0; i + 2 < edges.size(); i += 3)
        vertices << KPolylineVertex{edges[i], edges[i + 1], edges[i + 2]};
    QList<KPolylineVertex> many; // an array head of two bytes
    for (int i = 0; i < 100; ++i)
        many << KPolylineVertex{i * 0.1, -i * 1.0, 0};

    // An outer and an inner boundary running in opposite directions.
    KEntityHandle hatch(new KEntityHatch(
        {KEntityHandle(new KEntityCircle(0, 0, 5, 0, true)), KEntityHandle(new KEntityCircle(0, 0, 1, 0, false))}));
    KImageParam ip;
    // No file is expected at this path, so the encoding rests on the parameters. The file name
    // also puts a non-ASCII string into the entity's own data.
    ip.path = "/nonexistent/画.png";
    ip.width = 20;
    ip.height = 10.5;
    auto image = QSharedPointer<KEntityImage>(new KEntityImage(ip));
    image->setObject(QJsonObject{{"dpi", 300}});
    // withProcess works on the hatch itself and returns the same handle. The plain hatch in the
    // list below therefore carries process keys in both passes. The group made here goes into
    // another one, which tests nesting.
    KEntityHandle inner(new KEntityGroup({KEntityHandle(new KEntityLine(0, 0, 1, 1)), withProcess(hatch)}));

    const QList<KEntityHandle> shapes = {
        KEntityHandle(new KEntityPoint(1.5, -2)),
        KEntityHandle(new KEntityLine(0, 0.1, 3, 4)),
        KEntityHandle(new KEntityPolyline(vertices)),
        KEntityHandle(new KEntityPolyline(many)),
        KEntityHandle(new KEntitySpline(twoSquares())),
        KEntityHandle(new KEntityArc(1, 2, 3, 0.25, 4)),
        KEntityHandle(new KEntityCircle(1, 2, 3, 0.5, true)),
        KEntityHandle(new KEntityEllipse(0, 0, 4, 1, 0.5, 0, 6.283185307179586)),
        KEntityHandle(new KEntityRectangle(5, 5, 10, 4, 1, 2, true, 0.3)),
        KEntityHandle(new KEntityGroup({inner, KEntityHandle(new KEntityCircle(4, 4, 1, 0, false))})),
        hatch,
        KEntityHandle(new KEntityText("Ab", "DejaVu Sans", 4, 1, 2, 5, 1.5, 0.5, 0.3, true, false)),
        image,
        KEntityHandle(new KEntityBarcode(twoSquares())),
        KEntityHandle(),
    };
    // The first pass takes the shapes as built, the second adds a layer, flags and process keys to
    // a copy of each.
    for (bool process : {false, true}) {
        for (int i = 0; i < shapes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "shape " << i << (process ? " with process keys" : ""));
            KEntityHandle e = shapes[i];
            if (e && process) {
                // A handle shares its entity, so the copy keeps these changes out of the list.
                e = e->clone();
                // Gives each shape its own layer: index 0 gets 1 and index 13 gets 14.
                e->setLayer(1 + i % 16);
                e->setFlag(KEntity::Negative | KEntity::Marker, true);
                withProcess(e);
            }
            // The null handle is compared as well; both routes must write the same bytes for it.
            // Hex makes a mismatch readable in the test output.
            EXPECT_EQ(direct(e).toHex(), route(e).toHex());
        }
    }
}
