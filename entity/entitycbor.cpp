/*
 * Writes an entity as a CBOR map, choosing one of three ways. Kinds with nested objects, and null
 * handles, go through their JSON object; plain entities without process data are put together in a
 * stack buffer; groups, long number lists and entities with process data are appended piece by
 * piece. Groups recurse between appendData and appendEntityCbor. The put functions write into a
 * caller's buffer and return the position after the last byte, and the append functions wrap them
 * for a byte array.
 */
#include "entity/entitycbor.h"

#include "entity/entityjson.h"
#include "entity/kentitygroup.h"

#include <QCborValue>
#include <QJsonValue>

#include <cmath>
#include <cstring>

namespace ov::cbor {

namespace {

char* putBigEndian(char* p, quint64 v, int bytes)
{
    // Filled from the last byte backwards while v is shifted down: 0x01F4 in two bytes gives 01
    // F4.
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        p[i] = char(v & 0xff);
    return p + bytes;
}

// Each writes at most 9 bytes.
char* putHead(char* p, int major, quint64 n)
{
    // The major type takes the top three bits. The low five hold n itself below 24, or 24 to 27 to
    // announce 1, 2, 4 or 8 bytes after the head. The shortest form is used: major 4 with 3 is 83,
    // major 0 with 500 is 19 01 F4.
    const int m = major << 5;
    if (n < 24) {
        *p++ = char(m | int(n));
        return p;
    }
    if (n <= 0xff) {
        *p++ = char(m | 24);
        *p++ = char(n);
        return p;
    }
    if (n <= 0xffff) {
        *p++ = char(m | 25);
        return putBigEndian(p, n, 2);
    }
    if (n <= 0xffffffffu) {
        *p++ = char(m | 26);
        return putBigEndian(p, n, 4);
    }
    *p++ = char(m | 27);
    return putBigEndian(p, n, 8);
}

// A negative v is stored as -1 - v, which cannot overflow even for the smallest qint64; -5 becomes
// 4 under major 1, the byte 24 in hex.
char* putInteger(char* p, qint64 v) { return v >= 0 ? putHead(p, 0, quint64(v)) : putHead(p, 1, quint64(-1 - v)); }

char* putDouble(char* p, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    *p++ = char(0xfb);
    return putBigEndian(p, bits, 8);
}

char* putNumber(char* p, double v)
{
    // A fraction stays a double and a whole number within 2^53 becomes an integer, as in a
    // JSON value; the rest (huge, infinite, NaN) asks Qt's own rule.
    const double whole = std::trunc(v);
    if (std::isfinite(v) && whole != v)
        return putDouble(p, v);
    // The range is tested before the cast, because casting a double that qint64 cannot hold is
    // undefined. 3.0 ends up as the single byte 03, while 2.5 has already left as a double.
    if (std::isfinite(v) && std::fabs(v) <= 9007199254740992.0)
        return putInteger(p, qint64(v));
    const QCborValue c = QCborValue::fromJsonValue(QJsonValue(v));
    return c.isInteger() ? putInteger(p, c.toInteger()) : putDouble(p, c.toDouble());
}

} // namespace

void appendHead(QByteArray& out, int major, quint64 n)
{
    char b[9];
    out.append(b, int(putHead(b, major, n) - b));
}

// The bytes are copied as they are and CBOR text is UTF-8, so the text must be plain ASCII.
void appendText(QByteArray& out, QLatin1String text)
{
    appendHead(out, 3, quint64(text.size()));
    out.append(text.data(), text.size());
}

void appendInteger(QByteArray& out, qint64 v)
{
    char b[9];
    out.append(b, int(putInteger(b, v) - b));
}

void appendNumber(QByteArray& out, double v)
{
    char b[9];
    out.append(b, int(putNumber(b, v) - b));
}

} // namespace ov::cbor

namespace {

const QLatin1String kD("d"), kS("s"), kT("t");

void appendData(QByteArray& out, const KEntity& e)
{
    if (e.type() == KEntity::GROUP) {
        const QList<KEntityHandle>& children = static_cast<const KEntityGroup&>(e).children();
        // The head promises this many items, so each child has to write exactly one, a null child
        // included.
        ov::cbor::appendArrayHead(out, quint64(children.size()));
        for (const KEntityHandle& c : children)
            appendEntityCbor(out, c);
        return;
    }
    const QList<double> params = e.params();
    ov::cbor::appendArrayHead(out, quint64(params.size()));
    for (double v : params)
        ov::cbor::appendNumber(out, v);
}

} // namespace

void appendEntityCbor(QByteArray& out, const KEntityHandle& entity)
{
    // A null handle takes the value -1 and comes out as an empty map, still one complete item.
    switch (entity ? entity->type() : -1) {
    case KEntity::IMAGE:
    case KEntity::TEXT:
    case KEntity::HATCH:
    case KEntity::BARCODE:
    case -1:
        // Rare kinds with nested objects of their own: through the object.
        out += QCborValue::fromJsonValue(entityToJson(entity)).toCbor();
        return;
    default: break;
    }
    const KEntity& e = *entity;
    if (e.processData().isEmpty() && e.type() != KEntity::GROUP) {
        // {"d": [numbers], "s": flags, "t": type}, keys in the object's order, built on the
        // stack and appended once.
        const QList<double> params = e.params();
        constexpr int kOnStack = 64;
        if (params.size() <= kOnStack) {
            // Room for the worst case: map head, key, array head, 64 numbers of 9 bytes, then two
            // keys each with an integer. A polyline of 21 vertices (63 numbers) fits; one of 22
            // takes the slower branch below, which gives the same bytes.
            char b[1 + 2 + 9 + 9 * kOnStack + 2 + 9 + 2 + 9];
            char* p = b;
            *p++ = char(0xa3);
            *p++ = char(0x61);
            *p++ = 'd';
            p = ov::cbor::putHead(p, 4, quint64(params.size()));
            for (double v : params)
                p = ov::cbor::putNumber(p, v);
            *p++ = char(0x61);
            *p++ = 's';
            p = ov::cbor::putInteger(p, e.flags());
            *p++ = char(0x61);
            *p++ = 't';
            p = ov::cbor::putInteger(p, e.type());
            out.append(b, int(p - b));
            return;
        }
    }
    // Without process data the map is taken to hold just these three members. If writeJson ever
    // adds another one in that case, this branch and the stack one above must follow.
    if (e.processData().isEmpty()) {
        ov::cbor::appendMapHead(out, 3);
        ov::cbor::appendText(out, kD);
        appendData(out, e);
        ov::cbor::appendText(out, kS);
        ov::cbor::appendInteger(out, e.flags());
        ov::cbor::appendText(out, kT);
        ov::cbor::appendInteger(out, e.type());
        return;
    }
    // Process members as the entity writes them, with "d" and "t" merged in key order.
    QJsonObject members;
    // The members must not include "d" or "t": the head counts those two on top, and flushBefore
    // writes them in any case.
    e.writeJson(members);
    ov::cbor::appendMapHead(out, quint64(members.size()) + 2);
    bool dDone = false, tDone = false;
    // A null key: everything that is left.
    auto flushBefore = [&](const QString& key) {
        if (!dDone && (key.isNull() || kD < key)) {
            ov::cbor::appendText(out, kD);
            appendData(out, e);
            dDone = true;
        }
        if (!tDone && (key.isNull() || kT < key)) {
            ov::cbor::appendText(out, kT);
            ov::cbor::appendInteger(out, e.type());
            tDone = true;
        }
    };
    // QJsonObject iterates in key order. With keys "m", "s" and "z", "d" is written before "m" and
    // "t" before "z"; if both are due at once, "d" goes first.
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        flushBefore(it.key());
        out += QCborValue(it.key()).toCbor();
        out += QCborValue::fromJsonValue(it.value()).toCbor();
    }
    flushBefore(QString());
}
