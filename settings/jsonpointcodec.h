#pragma once
// A point member of a settings section: the JSON array [x, y]. Anything but an array reads
// as an empty one; a missing or non-number element reads as 0.

#include "settings/jsoncodec.h"

#include <QPointF>

namespace ov {

template <>
struct JsonCodec<QPointF> : ScalarCodec<QPointF> {
    static QJsonValue toJson(const QPointF& p) { return QJsonArray{p.x(), p.y()}; }
    static QPointF fromJson(const QJsonValue& j)
    {
        const QJsonArray a = j.toArray();
        return QPointF(jsonDouble(a.at(0)), jsonDouble(a.at(1)));
    }
    static QPointF fromVariant(const QVariant& v) { return v.toPointF(); }
};

} // namespace ov
