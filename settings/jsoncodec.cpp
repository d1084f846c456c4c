/*
 * Reads JSON values and variants by strict type: a wrong kind or an out-of-range number turns into
 * zero, false or an empty string instead of an error. Integers pass through wholeNumber and then a
 * range check, and variantInt goes by way of double to share that path. registerListConversions
 * connects the nested list codecs to QMetaType.
 */
#include "settings/jsoncodec.h"

#include <QMetaType>

#include <cmath>
#include <limits>
#include <mutex>

namespace ov {

// The number in `v` made whole by `rule`; false when there is none.
static bool wholeNumber(const QJsonValue& v, IntRule rule, double* out)
{
    if (!v.isDouble())
        return false;
    const double d = rule == IntRule::Truncate ? std::trunc(v.toDouble()) : v.toDouble();
    // Infinity equals its own floor, so finiteness is tested separately. With Whole, 2.7 fails
    // here; with Truncate it has already become 2, and -2.7 has become -2.
    if (!std::isfinite(d) || d != std::floor(d))
        return false;
    *out = d;
    return true;
}

int jsonInt(const QJsonValue& v, IntRule rule)
{
    double d = 0;
    if (!wholeNumber(v, rule, &d))
        return 0;
    // Checked before the cast, because converting a double outside the int range is undefined
    // behaviour.
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        return 0;
    return int(d);
}

qint64 jsonInt64(const QJsonValue& v, IntRule rule)
{
    double d = 0;
    if (!wholeNumber(v, rule, &d))
        return 0;
    // Beyond 2^53 a double no longer holds every integer; 9.2e18 stays just below 2^63, so the
    // cast is defined.
    if (rule == IntRule::Whole ? std::fabs(d) > 9007199254740992.0 : std::fabs(d) >= 9.2e18)
        return 0;
    return qint64(d);
}

double jsonDouble(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0.0; }
bool jsonBool(const QJsonValue& v) { return v.isBool() ? v.toBool() : false; }
QString jsonString(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

static bool isNumberType(int t)
{
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

int variantInt(const QVariant& v)
{
    // Without this test QVariant would also convert text such as "12" or a bool.
    if (!isNumberType(v.userType()))
        return 0;
    return jsonInt(QJsonValue(v.toDouble()));
}

double variantDouble(const QVariant& v) { return isNumberType(v.userType()) ? v.toDouble() : 0.0; }

bool variantBool(const QVariant& v) { return v.userType() == QMetaType::Bool ? v.toBool() : false; }

template <class T>
static void registerBoth()
{
    qRegisterMetaType<T>();
    QMetaType::registerConverter<QVariantList, T>(
        [](const QVariantList& l) { return JsonCodec<T>::fromVariant(QVariant(l)); });
    QMetaType::registerConverter<T, QVariantList>([](const T& v) { return JsonCodec<T>::toVariantList(v); });
}

void registerListConversions()
{
    static std::once_flag once;
    // Qt refuses a second converter for the same type pair, hence once per process.
    std::call_once(once, [] {
        registerBoth<QList<QList<double>>>();
        registerBoth<QList<QList<int>>>();
        registerBoth<QList<QList<bool>>>();
        registerBoth<QList<QList<QList<double>>>>();
        registerBoth<QList<QList<QList<int>>>>();
        registerBoth<QList<QList<QList<bool>>>>();
    });
}

} // namespace ov
