#pragma once
// The CBOR bytes of an entity's JSON object, written straight from the entity: the drawing
// file holds one per entity, and building each object first cost more than the rest of the
// save. The bytes are exactly those of QCborValue::fromJsonValue(entityToJson(e)).toCbor().

#include "entity/kentity.h"

#include <QByteArray>
#include <QLatin1String>
#include <QtGlobal>

namespace ov::cbor {

// Definite-length heads and the scalars the JSON-to-CBOR mapping gives.
void appendHead(QByteArray& out, int major, quint64 n);
inline void appendMapHead(QByteArray& out, quint64 n) { appendHead(out, 5, n); }
inline void appendArrayHead(QByteArray& out, quint64 n) { appendHead(out, 4, n); }
void appendText(QByteArray& out, QLatin1String text);
void appendInteger(QByteArray& out, qint64 v);
// A JSON number: an integer when the JSON value would hold it as one, else a double.
void appendNumber(QByteArray& out, double v);

} // namespace ov::cbor

void appendEntityCbor(QByteArray& out, const KEntityHandle& entity);
