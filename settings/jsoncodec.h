#pragma once
// Conversions between setting values and JSON section members, by the reading rules every
// settings object shares: a member of the wrong JSON type reads as 0, false, the empty text
// or an empty array; an int takes only a whole number within the int range; a list is read
// position by position into the existing list and never resized.

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <type_traits>

namespace ov {

// How a JSON number becomes an integer: only a whole number (the section rule), or any
// number cut toward zero (members and files that were always read that way).
enum class IntRule { Whole, Truncate };
// The integer in `v` by `rule` within the int range; anything else is 0.
int jsonInt(const QJsonValue& v, IntRule rule = IntRule::Whole);
// The same within +-2^53 (Whole) or strictly within +-9.2e18 (Truncate).
qint64 jsonInt64(const QJsonValue& v, IntRule rule = IntRule::Whole);
double jsonDouble(const QJsonValue& v);  // a number, else 0
bool jsonBool(const QJsonValue& v);      // true/false, else false
QString jsonString(const QJsonValue& v); // a string, else ""

// The same rules for a value that comes from QML or other code as a variant.
int variantInt(const QVariant& v);
double variantDouble(const QVariant& v);
bool variantBool(const QVariant& v);

template <class T>
struct JsonCodec {
    // Anything without its own codec goes through QVariant.
    static constexpr bool isList = false;
    static constexpr bool fixedByDefault = false;
    static QJsonValue toJson(const T& v) { return QJsonValue::fromVariant(QVariant::fromValue(v)); }
    static T fromJson(const QJsonValue& j)
    {
        QVariant v = j.toVariant();
        if (v.convert(qMetaTypeId<T>()))
            return v.value<T>();
        return T();
    }
    static int readInto(T& target, const QJsonValue& j)
    {
        target = fromJson(j);
        return 1;
    }
    static T conform(const T&, const T& in) { return in; }
    static T fromVariant(const QVariant& v) { return v.value<T>(); }
    static QVariant qmlValue(const T& v) { return QVariant::fromValue(v); }
};

template <class T>
struct ScalarCodec {
    static constexpr bool isList = false;
    static constexpr bool fixedByDefault = false;
    static int readInto(T& target, const QJsonValue& j)
    {
        target = JsonCodec<T>::fromJson(j);
        return 1;
    }
    static T conform(const T&, const T& in) { return in; }
    static QVariant qmlValue(const T& v) { return QVariant::fromValue(v); }
};

template <>
struct JsonCodec<int> : ScalarCodec<int> {
    static QJsonValue toJson(int v) { return QJsonValue(v); }
    static int fromJson(const QJsonValue& j) { return jsonInt(j); }
    static int fromVariant(const QVariant& v) { return variantInt(v); }
};
template <>
struct JsonCodec<qint64> : ScalarCodec<qint64> {
    static QJsonValue toJson(qint64 v) { return QJsonValue(v); }
    static qint64 fromJson(const QJsonValue& j) { return jsonInt64(j); }
    static qint64 fromVariant(const QVariant& v) { return v.toLongLong(); }
};
template <>
struct JsonCodec<double> : ScalarCodec<double> {
    static QJsonValue toJson(double v) { return QJsonValue(v); }
    static double fromJson(const QJsonValue& j) { return jsonDouble(j); }
    static double fromVariant(const QVariant& v) { return variantDouble(v); }
};
template <>
struct JsonCodec<bool> : ScalarCodec<bool> {
    static QJsonValue toJson(bool v) { return QJsonValue(v); }
    static bool fromJson(const QJsonValue& j) { return jsonBool(j); }
    static bool fromVariant(const QVariant& v) { return variantBool(v); }
};
template <>
struct JsonCodec<QString> : ScalarCodec<QString> {
    static QJsonValue toJson(const QString& v) { return QJsonValue(v); }
    static QString fromJson(const QJsonValue& j) { return jsonString(j); }
    static QString fromVariant(const QVariant& v) { return v.toString(); }
};

template <class C, class E>
struct ListCodec {
    static constexpr bool isList = true;
    // Lists of numbers and flags have a fixed shape; lists of texts follow what is stored.
    static constexpr bool fixedByDefault = !std::is_same<E, QString>::value;

    static QJsonValue toJson(const C& v)
    {
        QJsonArray a;
        for (const E& e : v)
            a.append(JsonCodec<E>::toJson(e));
        return a;
    }
    // A whole new list (free lists): one element per array entry.
    static C fromJson(const QJsonValue& j)
    {
        C out;
        if (!j.isArray())
            return out;
        const QJsonArray a = j.toArray();
        out.reserve(a.size());
        for (const QJsonValue& e : a)
            out.append(JsonCodec<E>::fromJson(e));
        return out;
    }
    // Position by position into the existing list; returns the elements written.
    static int readInto(C& target, const QJsonValue& j)
    {
        if (!j.isArray())
            return 0;
        const QJsonArray a = j.toArray();
        const int n = qMin(int(target.size()), int(a.size()));
        int written = 0;
        for (int i = 0; i < n; ++i)
            written += JsonCodec<E>::readInto(target[i], a.at(i));
        return written;
    }
    // The shape of `current` with the elements of `in` where it has them.
    static C conform(const C& current, const C& in)
    {
        C out = current;
        const int n = qMin(int(out.size()), int(in.size()));
        for (int i = 0; i < n; ++i)
            out[i] = JsonCodec<E>::conform(current.at(i), in.at(i));
        return out;
    }
    // From a QML array or any sequence variant, elements converted as the reader does.
    static C fromVariant(const QVariant& v)
    {
        C out;
        if (!v.canConvert<QVariantList>())
            return out;
        const QVariantList l = v.value<QVariantList>();
        out.reserve(l.size());
        for (const QVariant& e : l)
            out.append(JsonCodec<E>::fromVariant(e));
        return out;
    }
    static QVariantList toVariantList(const C& v)
    {
        QVariantList out;
        out.reserve(v.size());
        for (const E& e : v)
            out.append(JsonCodec<E>::qmlValue(e));
        return out;
    }
    // Nested variant lists all the way down: the form QML converts fastest.
    static QVariant qmlValue(const C& v) { return QVariant(toVariantList(v)); }
};

template <class E>
struct JsonCodec<QList<E>> : ListCodec<QList<E>, E> {};
template <class E>
struct JsonCodec<QVector<E>> : ListCodec<QVector<E>, E> {};
template <>
struct JsonCodec<QStringList> : ListCodec<QStringList, QString> {};

// A list of n copies of v (QList has no fill constructor): ov::filledList(64, ov::filledList(5, 0.0)).
template <class T>
QList<T> filledList(int n, const T& v)
{
    QList<T> l;
    l.reserve(n);
    for (int i = 0; i < n; ++i)
        l.append(v);
    return l;
}

// Lets QML assign arrays to the nested list types of the settings objects (and read them);
// called once by the first settings object.
void registerListConversions();

} // namespace ov
