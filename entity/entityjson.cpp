#include "entity/entityjson.h"

#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentitygroup.h"
#include "entity/kentityimage.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentityspline.h"

#include <QJsonArray>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kMaxDepth = 64;

double num(const QJsonArray& d, int i)
{
    return d.at(i).toDouble();
}

// Truncated toward zero; values no int holds read as 0.
int truncated(double v)
{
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

KEntityHandle readSpline(const QJsonArray& d)
{
    if (d.isEmpty())
        return {};
    QPainterPath path;
    for (int o = 0; o < d.size(); o += 3) {
        switch (d.at(o).toInt()) {
        case 0:
            path.moveTo(num(d, o + 1), num(d, o + 2));
            break;
        case 1:
            path.lineTo(num(d, o + 1), num(d, o + 2));
            break;
        case 2:
            path.cubicTo(num(d, o + 1), num(d, o + 2), num(d, o + 4), num(d, o + 5), num(d, o + 7),
                         num(d, o + 8));
            o += 6;
            break;
        default:
            break;
        }
    }
    return KEntityHandle(new KEntitySpline(path));
}

KEntityHandle fromJson(const QJsonObject& object, int depth);

KEntityHandle build(int type, const QJsonArray& d, int depth)
{
    switch (type) {
    case KEntity::POINT:
        return KEntityHandle(new KEntityPoint(num(d, 0), num(d, 1)));
    case KEntity::LINE:
        return KEntityHandle(new KEntityLine(num(d, 0), num(d, 1), num(d, 2), num(d, 3)));
    case KEntity::POLYLINE: {
        QList<KPolylineVertex> vertices;
        for (int o = 0; o < d.size(); o += 3)
            vertices << KPolylineVertex{ num(d, o), num(d, o + 1), num(d, o + 2) };
        return KEntityHandle(new KEntityPolyline(vertices));
    }
    case KEntity::SPLINE:
        return readSpline(d);
    case KEntity::ARC:
        return KEntityHandle(new KEntityArc(num(d, 0), num(d, 1), num(d, 2), num(d, 3), num(d, 4)));
    case KEntity::CIRCLE:
        return KEntityHandle(new KEntityCircle(num(d, 0), num(d, 1), num(d, 2), num(d, 3), num(d, 3) > num(d, 4)));
    case KEntity::ELLIPSE:
        return KEntityHandle(new KEntityEllipse(num(d, 0), num(d, 1), num(d, 2), num(d, 3), num(d, 4),
                                                num(d, 5), num(d, 6)));
    case KEntity::GROUP: {
        QList<KEntityHandle> children;
        for (const QJsonValue& v : d) {
            if (KEntityHandle c = fromJson(v.toObject(), depth + 1))
                children << c;
        }
        return KEntityHandle(new KEntityGroup(children));
    }
    case KEntity::IMAGE: {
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
        auto image = QSharedPointer<KEntityImage>(new KEntityImage(p));
        image->setObject(d.at(10).toObject());
        return image;
    }
    case KEntity::RECTANGLE:
        return KEntityHandle(new KEntityRectangle(num(d, 0), num(d, 1), num(d, 2), num(d, 3), num(d, 4),
                                                  truncated(num(d, 5)), num(d, 6) == 1.0, num(d, 7)));
    default:
        // Barcodes read as nothing; texts and hatches are read by their own entities.
        return {};
    }
}

KEntityHandle fromJson(const QJsonObject& object, int depth)
{
    if (depth > kMaxDepth)
        return {};
    const int type = object.value(QStringLiteral("t")).toInt();
    if (type < 0 || type > KEntity::RECTANGLE) {
        qInfo("no entity type %d", type);
        return {};
    }
    KEntityHandle entity = build(type, object.value(QStringLiteral("d")).toArray(), depth);
    if (entity)
        entity->fromJson(object);
    return entity;
}

} // namespace

QJsonObject entityToJson(const KEntityHandle& entity)
{
    QJsonObject object;
    if (!entity)
        return object;
    const int type = entity->type();
    QJsonArray d;
    switch (type) {
    case KEntity::GROUP:
        for (const KEntityHandle& c : static_cast<const KEntityGroup&>(*entity).children())
            d.append(entityToJson(c));
        break;
    case KEntity::IMAGE: {
        const auto& image = static_cast<const KEntityImage&>(*entity);
        const KImageParam& p = image.param();
        d = QJsonArray{ p.path, p.cx, p.cy, p.width, p.height, p.invert, p.greyScale, p.flipHori, p.flipVert,
                        p.angle, QJsonObject::fromVariantMap(image.object()) };
        break;
    }
    case KEntity::BARCODE:
    case KEntity::TEXT:
    case KEntity::HATCH:
        break;
    default:
        d = numbers(entity->params());
        break;
    }
    object.insert(QStringLiteral("t"), type);
    object.insert(QStringLiteral("d"), d);
    entity->writeJson(object);
    return object;
}

KEntityHandle entityFromJson(const QJsonObject& object)
{
    return fromJson(object, 0);
}
