#pragma once
// The one section reader and writer of the settings objects. Both walk the properties of
// the object's meta-object (the property names are the JSON keys), skipping those of
// `below` and its bases. Properties declared with K_SETTING follow their flags; other
// notifying properties are converted through QVariant by the same rules.

#include <QJsonObject>
#include <QObject>

namespace ov {

// Applies the members present: a missing member leaves its property unchanged.
void readSection(QObject* obj, const QJsonObject& section, const QMetaObject* below = &QObject::staticMetaObject);

// The complete object of the current values.
QJsonObject writeSection(const QObject* obj, const QMetaObject* below = &QObject::staticMetaObject);

} // namespace ov
