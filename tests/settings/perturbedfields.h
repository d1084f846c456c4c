#pragma once
// Gives every declared field of a settings object a value other than the one it has, in
// the field's own JSON form: numbers + 1, flags flipped, texts extended, element by element.

#include "settings/ksettingsobject.h"

#include <QJsonArray>
#include <QJsonObject>

inline QJsonValue perturbed(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Double: return v.toDouble() + 1;
    case QJsonValue::Bool: return !v.toBool();
    case QJsonValue::String: return v.toString() + QStringLiteral("x");
    case QJsonValue::Array: {
        QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i)
            a[i] = perturbed(a.at(i));
        // An empty free list gets an element so that it changes too.
        if (a.isEmpty())
            a.append(1);
        return a;
    }
    case QJsonValue::Object: {
        QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            it.value() = perturbed(it.value());
        return o;
    }
    default: return v;
    }
}

// Changes every field; returns the names of those it could not change.
inline QStringList perturbEveryField(ov::SettingsHost& host)
{
    QStringList unchanged;
    for (ov::FieldBase* f : host.fields()) {
        if (!f->readAssign(perturbed(f->json())))
            unchanged << QString::fromLatin1(f->name());
    }
    return unchanged;
}

// Every field's value in its JSON form, stored or not, keyed by name.
inline QJsonObject fieldValues(const ov::SettingsHost& host)
{
    QJsonObject out;
    for (const ov::FieldBase* f : host.fields())
        out.insert(QString::fromLatin1(f->name()), f->json());
    return out;
}

// The names whose values differ between two fieldValues().
inline QStringList differingFields(const QJsonObject& a, const QJsonObject& b)
{
    QStringList out;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        if (b.value(it.key()) != it.value())
            out << it.key();
    }
    return out;
}
