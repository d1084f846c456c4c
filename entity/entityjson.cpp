/*
 * Converts entities to JSON objects and back. In each object "t" holds the type and "d" the
 * geometry, while the remaining members are left to the entity's own writeJson and fromJson.
 * Reading goes from entityFromJson through fromJson to build or readBarcode, and groups and
 * hatches call fromJson again for nested objects with the depth raised by one. Whatever cannot be
 * read becomes a null handle, which the containers leave out. Most of "d" is positional, so the
 * writing and reading sides must agree on the order.
 */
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

#include <QJsonArray>
#include <QPainterPath>

#include <cmath>

namespace {

// Bounds the recursion on nested groups and hatches. The outermost object has depth 0, and
// anything deeper than 64 reads as nothing.
constexpr int kMaxDepth = 64;

// An index past the end or a value that is not a number gives 0, so short arrays are read without
// a check of their size.
double num(const QJsonArray& d, int i) { return d.at(i).toDouble(); }

// Truncated toward zero; values no int holds read as 0.
int truncated(double v)
{
    // Tested before the cast, because casting a double outside the range of int is undefined. 2.9
    // gives 2 and -2.9 gives -2.
    if (!std::isfinite(v) || v <= -2147483648.0 || v >= 2147483648.0)
        return 0;
    return int(v);
}

QJsonArray numbers(const QList<double>& values)
{
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}

// Rebuilds a path from triples of code, x and y: 0 moves, 1 draws a line, 2 starts a curve. Any
// other code is skipped.
QPainterPath splinePath(const QJsonArray& d)
{
    QPainterPath path;
    for (int o = 0; o < d.size(); o += 3) {
        switch (d.at(o).toInt()) {
        case 0: path.moveTo(num(d, o + 1), num(d, o + 2)); break;
        case 1: path.lineTo(num(d, o + 1), num(d, o + 2)); break;
        case 2:
            // A curve covers three triples: two control points and the end point. The codes of the
            // second and third are not looked at. Adding 6 here and 3 in the loop header moves on
            // by 9 numbers, so a curve at offset 3 is followed by the element at offset 12.
            path.cubicTo(num(d, o + 1), num(d, o + 2), num(d, o + 4), num(d, o + 5), num(d, o + 7), num(d, o + 8));
            o += 6;
            break;
        default: break;
        }
    }
    return path;
}

KEntityHandle readSpline(const QJsonArray& d)
{
    // An empty array gives no spline, rather than one with an empty path.
    if (d.isEmpty())
        return {};
    return KEntityHandle(new KEntitySpline(splinePath(d)));
}

// The keys must stay the same as those looked up in readParams. Texts, hatches and barcodes all
// store their sets in this form.
QJsonObject paramToJson(const KHatchParam& p)
{
    return QJsonObject{{QStringLiteral("enable"), p.enable},
                       {QStringLiteral("penNo"), p.penNo},
                       {QStringLiteral("type"), p.type},
                       {QStringLiteral("distance"), p.distance},
                       {QStringLiteral("angle"), p.angle},
                       {QStringLiteral("insetCount"), p.insetCount},
                       {QStringLiteral("spiralLoopCount"), p.spiralLoopCount},
                       {QStringLiteral("hatchDir"), p.hatchDir}};
}

// Sets are written by position, disabled ones too, because readParams takes the index as the
// number of the set.
QJsonArray paramsToJson(const QList<KHatchParam>& sets)
{
    QJsonArray a;
    for (const KHatchParam& p : sets)
        a.append(paramToJson(p));
    return a;
}

// Absent keys read as 0 or false, except the three counts, which keep the defaults.
template <class Setter>
void readParams(const QJsonArray& a, Setter store)
{
    // Entries beyond kSetCount are ignored. If the array is shorter, store is not called for the
    // missing sets and the entity keeps what its constructor gave them.
    for (int i = 0; i < a.size() && i < KEntityHatch::kSetCount; ++i) {
        const QJsonObject o = a.at(i).toObject();
        KHatchParam p;
        p.enable = o.value(QStringLiteral("enable")).toBool();
        p.penNo = truncated(o.value(QStringLiteral("penNo")).toDouble());
        p.type = truncated(o.value(QStringLiteral("type")).toDouble());
        p.distance = o.value(QStringLiteral("distance")).toDouble();
        p.angle = o.value(QStringLiteral("angle")).toDouble();
        // The key is tested first so that an absent count leaves the default in p; a count that is
        // present but not a number still reads as 0.
        if (o.contains(QStringLiteral("insetCount")))
            p.insetCount = truncated(o.value(QStringLiteral("insetCount")).toDouble());
        if (o.contains(QStringLiteral("spiralLoopCount")))
            p.spiralLoopCount = truncated(o.value(QStringLiteral("spiralLoopCount")).toDouble());
        if (o.contains(QStringLiteral("hatchDir")))
            p.hatchDir = truncated(o.value(QStringLiteral("hatchDir")).toDouble());
        // The caller passes in its own setHatchParam, which lets three unrelated entity kinds
        // share this loop.
        store(i, p);
    }
}

// The array has two objects: the text's properties, then its hatch settings. If the second is
// absent, both contour flags read as false and no set is stored.
KEntityHandle readText(const QJsonArray& d)
{
    const QJsonObject t = d.at(0).toObject();
    auto* text = new KEntityText(
        t.value(QStringLiteral("text")).toString(), t.value(QStringLiteral("fontName")).toString(),
        truncated(t.value(QStringLiteral("alignment")).toDouble()), t.value(QStringLiteral("x")).toDouble(),
        t.value(QStringLiteral("y")).toDouble(), t.value(QStringLiteral("charHeight")).toDouble(),
        t.value(QStringLiteral("charWidthScale")).toDouble(), t.value(QStringLiteral("charSpace")).toDouble(),
        t.value(QStringLiteral("rotateAngle")).toDouble(), t.value(QStringLiteral("backward")).toBool(),
        t.value(QStringLiteral("upsideDown")).toBool());
    // The handle owns the text from here on; the raw pointer serves only to reach the members of
    // KEntityText that the base handle does not offer.
    KEntityHandle handle(text);
    const QJsonObject h = d.at(1).toObject();
    text->hatchEnableContour = h.value(QStringLiteral("hatchEnableContour")).toBool();
    text->hatchContourFirst = h.value(QStringLiteral("hatchContourFirst")).toBool();
    readParams(h.value(QStringLiteral("hatchSetParams")).toArray(),
               [&](int i, const KHatchParam& p) { text->setHatchParam(i, p); });
    return handle;
}

// Declared ahead because readHatch and build call it for nested entities while it calls build
// itself.
KEntityHandle fromJson(const QJsonObject& object, int depth);

KEntityHandle readHatch(const QJsonArray& d, int depth)
{
    // entityToJson wraps the hatch in an array of exactly one object; any other size reads as
    // nothing.
    if (d.size() != 1)
        return {};
    const QJsonObject h = d.at(0).toObject();
    QList<KEntityHandle> bounds;
    // A boundary that cannot be read is left out, and the hatch is built from the others.
    for (const QJsonValue& v : h.value(QStringLiteral("bounds")).toArray())
        if (KEntityHandle b = fromJson(v.toObject(), depth + 1))
            bounds << b;
    // A hatch needs a boundary: one without reads as nothing.
    if (bounds.isEmpty())
        return {};
    auto* hatch = new KEntityHatch(bounds);
    KEntityHandle handle(hatch);
    hatch->enableContour = h.value(QStringLiteral("enableContour")).toBool();
    hatch->contourFirst = h.value(QStringLiteral("contourFirst")).toBool();
    readParams(h.value(QStringLiteral("setParams")).toArray(),
               [&](int i, const KHatchParam& p) { hatch->setHatchParam(i, p); });
    return handle;
}

// A barcode's "d" is an object with its whole form; files that wrote an empty array read as
// nothing, as they always did.
QJsonObject barcodeToJson(const KEntityBarcode& b)
{
    // Only the numbers of each outline are saved, without a type, since readBarcode takes every
    // one of them as spline triples.
    QJsonArray outlines;
    for (const KEntityHandle& o : b.outlines())
        outlines.append(numbers(o->params()));
    return QJsonObject{{QStringLiteral("outlines"), outlines},
                       {QStringLiteral("codeStr"), b.codeStr()},
                       {QStringLiteral("codeFormat"), b.codeFormat()},
                       {QStringLiteral("hatchEnableContour"), b.hatchEnableContour},
                       {QStringLiteral("hatchContourFirst"), b.hatchContourFirst},
                       {QStringLiteral("hatchSetParams"), paramsToJson(b.hatchParams())}};
}

KEntityHandle readBarcode(const QJsonValue& value)
{
    if (!value.isObject())
        return {};
    const QJsonObject o = value.toObject();
    // All outlines are joined in one path, each as its own subpath, and the barcode is built from
    // that path.
    QPainterPath path;
    for (const QJsonValue& v : o.value(QStringLiteral("outlines")).toArray())
        path.addPath(splinePath(v.toArray()));
    // Without any path element there is nothing to mark, so no barcode is made.
    if (path.elementCount() == 0)
        return {};
    auto* barcode = new KEntityBarcode(path);
    KEntityHandle handle(barcode);
    barcode->setCodeInfo(
        {o.value(QStringLiteral("codeStr")).toString(), o.value(QStringLiteral("codeFormat")).toString()});
    barcode->hatchEnableContour = o.value(QStringLiteral("hatchEnableContour")).toBool();
    barcode->hatchContourFirst = o.value(QStringLiteral("hatchContourFirst")).toBool();
    readParams(o.value(QStringLiteral("hatchSetParams")).toArray(),
               [&](int i, const KHatchParam& p) { barcode->setHatchParam(i, p); });
    return handle;
}

// Makes the bare entity from its type and positional numbers; fromJson adds the attributes
// afterwards. Each case must read the order that entityToJson or the entity's params gives.
KEntityHandle build(int type, const QJsonArray& d, int depth)
{
    switch (type) {
    case KEntity::POINT: return KEntityHandle(new KEntityPoint(num(d, 0), num(d, 1)));
    case KEntity::LINE: return KEntityHandle(new KEntityLine(num(d, 0), num(d, 1), num(d, 2), num(d, 3)));
    case KEntity::POLYLINE: {
        QList<KPolylineVertex> vertices;
        // An incomplete last triple is filled up with zeros: 7 numbers give three vertices, the
        // last with y and bulge 0.
        for (int o = 0; o < d.size(); o += 3)
            vertices << KPolylineVertex{num(d, o), num(d, o + 1), num(d, o + 2)};
        // A polyline has at least one segment.
        if (vertices.size() < 2)
            return {};
        return KEntityHandle(new KEntityPolyline(vertices));
    }
    case KEntity::SPLINE: return readSpline(d);
    case KEntity::ARC: return KEntityHandle(new KEntityArc(num(d, 0), num(d, 1), num(d, 2), num(d, 3), num(d, 4)));
    case KEntity::CIRCLE:
        // Of the last two numbers the second is used only for comparison: the flag is true when
        // d[3] is greater than d[4], so 6 and 0 give true, 0 and 6 give false.
        return KEntityHandle(new KEntityCircle(num(d, 0), num(d, 1), num(d, 2), num(d, 3), num(d, 3) > num(d, 4)));
    case KEntity::ELLIPSE:
        return KEntityHandle(
            new KEntityEllipse(num(d, 0), num(d, 1), num(d, 2), num(d, 3), num(d, 4), num(d, 5), num(d, 6)));
    case KEntity::GROUP: {
        QList<KEntityHandle> children;
        for (const QJsonValue& v : d) {
            // Members that cannot be read are dropped and the rest keep their order.
            if (KEntityHandle c = fromJson(v.toObject(), depth + 1))
                children << c;
        }
        // A group has at least one member.
        if (children.isEmpty())
            return {};
        return KEntityHandle(new KEntityGroup(children));
    }
    case KEntity::IMAGE: {
        // The order of these eleven entries is the one entityToJson writes, with the free-form
        // object last.
        KImageParam p;
        p.path = d.at(0).toString();
        p.cx = num(d, 1);
        p.cy = num(d, 2);
        p.width = num(d, 3);
        p.height = num(d, 4);
        p.invert = d.at(5).toBool();
        p.greyScale = d.at(6).toBool();
        p.flipHori = d.at(7).toBool();
        p.flipVert = d.at(8).toBool();
        p.angle = num(d, 9);
        // Kept as a pointer to KEntityImage so that setObject can be called before it is returned
        // as a plain entity handle.
        auto image = QSharedPointer<KEntityImage>(new KEntityImage(p));
        image->setObject(d.at(10).toObject());
        return image;
    }
    case KEntity::RECTANGLE:
        // The sixth number is brought into 0 to 3. The remainder of a negative number is negative
        // in C++, so 4 is added before the second remainder: -1 gives 3, and 7 gives 3 as well.
        return KEntityHandle(new KEntityRectangle(num(d, 0), num(d, 1), num(d, 2), num(d, 3), num(d, 4),
                                                  ((truncated(num(d, 5)) % 4) + 4) % 4, num(d, 6) == 1.0, num(d, 7)));
    case KEntity::TEXT: return readText(d);
    case KEntity::HATCH: return readHatch(d, depth);
    default: return {};
    }
}

// Reads one object at the given depth. The result may have another type than "t" says, because a
// spline with several subpaths comes back as a group.
KEntityHandle fromJson(const QJsonObject& object, int depth)
{
    if (depth > kMaxDepth)
        return {};
    const int type = object.value(QStringLiteral("t")).toInt();
    // RECTANGLE is the highest type accepted, so a new type with a greater number needs this limit
    // raised. An absent "t" counts as 0.
    if (type < 0 || type > KEntity::RECTANGLE) {
        qInfo("no entity type %d", type);
        return {};
    }
    const QJsonValue d = object.value(QStringLiteral("d"));
    // A barcode is told apart here because its "d" is an object, which toArray would turn into an
    // empty array.
    KEntityHandle entity = type == KEntity::BARCODE ? readBarcode(d) : build(type, d.toArray(), depth);
    if (!entity)
        return entity;
    // The attributes have to be read before the split below, since the group takes them over from
    // this entity.
    entity->fromJson(object);
    // A spline of several subpaths is cut as one spline per contour, so none is lost.
    if (entity->type() == KEntity::SPLINE) {
        const QList<KEntityHandle> parts = static_cast<const KEntitySpline&>(*entity).subpaths();
        if (parts.size() > 1) {
            KEntityHandle group(new KEntityGroup(parts));
            entity->copyAttributesTo(group);
            return group;
        }
    }
    return entity;
}

} // namespace

// Writes the type, the geometry and then the entity's own members. A null handle gives an empty
// object.
QJsonObject entityToJson(const KEntityHandle& entity)
{
    QJsonObject object;
    if (!entity)
        return object;
    const int type = entity->type();
    QJsonArray d;
    QJsonValue barcode;
    switch (type) {
    case KEntity::GROUP:
        for (const KEntityHandle& c : static_cast<const KEntityGroup&>(*entity).children())
            d.append(entityToJson(c));
        break;
    case KEntity::IMAGE: {
        const auto& image = static_cast<const KEntityImage&>(*entity);
        const KImageParam& p = image.param();
        // The same eleven positions that build reads back for an image.
        d = QJsonArray{p.path,
                       p.cx,
                       p.cy,
                       p.width,
                       p.height,
                       p.invert,
                       p.greyScale,
                       p.flipHori,
                       p.flipVert,
                       p.angle,
                       QJsonObject::fromVariantMap(image.object())};
        break;
    }
    case KEntity::TEXT: {
        auto& text = static_cast<const KEntityText&>(*entity);
        d.append(text.properties());
        d.append(QJsonObject{{QStringLiteral("hatchEnableContour"), text.hatchEnableContour},
                             {QStringLiteral("hatchContourFirst"), text.hatchContourFirst},
                             {QStringLiteral("hatchSetParams"), paramsToJson(text.hatchParams())}});
        break;
    }
    case KEntity::HATCH: {
        auto& hatch = static_cast<const KEntityHatch&>(*entity);
        QJsonArray bounds;
        for (const KEntityHandle& b : hatch.bounds())
            bounds.append(entityToJson(b));
        // Wrapped in an array of one element, which readHatch insists on. The boundaries are
        // complete objects with their own attributes.
        d.append(QJsonObject{{QStringLiteral("bounds"), bounds},
                             {QStringLiteral("enableContour"), hatch.enableContour},
                             {QStringLiteral("contourFirst"), hatch.contourFirst},
                             {QStringLiteral("setParams"), paramsToJson(hatch.hatchParams())}});
        break;
    }
    case KEntity::BARCODE: barcode = barcodeToJson(static_cast<const KEntityBarcode&>(*entity)); break;
    // The remaining types are fully described by their numbers, taken in the order of params.
    default: d = numbers(entity->params()); break;
    }
    // appendEntityCbor writes this same layout by hand for most types, so a change to these keys
    // has to be made there too.
    object.insert(QStringLiteral("t"), type);
    object.insert(QStringLiteral("d"), type == KEntity::BARCODE ? barcode : QJsonValue(d));
    // Adds the flags and process members that entity->fromJson reads back; it must not use the
    // keys "t" and "d", or it would overwrite them.
    entity->writeJson(object);
    return object;
}

// Starts at depth 0; the result is null when the object cannot be read, so callers have to check
// it.
KEntityHandle entityFromJson(const QJsonObject& object) { return fromJson(object, 0); }
