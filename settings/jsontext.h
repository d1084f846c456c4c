#pragma once
// The indented JSON text of an object, byte for byte QJsonDocument(top).toJson(Indented):
// the configuration files are written that way, and Qt's number formatting through the locale
// machinery was the largest cost of every save.

#include <QByteArray>
#include <QJsonObject>

namespace ov {

QByteArray indentedJson(const QJsonObject& top);

} // namespace ov
