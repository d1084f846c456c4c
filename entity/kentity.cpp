/*
 * Turns the geometry of a concrete entity into a cutting path and keeps that path together with
 * the flags, order index and process map. The geometry reaches cutPath through type(), params()
 * and toPoints(); applyProcessMap then adds the decorations, and cachedCutPath holds the result
 * until PathDirty is set again. Copies, clone states and JSON all go through the key list of
 * processKeys(), so they carry the same process data. Code that writes the map directly has to set
 * PathDirty itself if a path was already built.
 */
#include "entity/kentity.h"

#include "entity/kentityenvironment.h"
#include "geometry/geometryfunctions.h"
#include "geometry/processkeys.h"
#include "settings/jsoncodec.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace ov::process;

namespace {

// Accepts both JSON booleans and numbers, since microJointsToJson writes flags as 1 or 0. A
// string, null or missing value reads as false.
bool jsonFlag(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    return v.isDouble() && v.toDouble() != 0;
}

// leadInvalid is not written; microJointsFromJson starts every joint with it cleared.
QJsonArray microJointsToJson(const ManualMicroJointMap& joints)
{
    QJsonArray arr;
    for (auto it = joints.cbegin(); it != joints.cend(); ++it) {
        QJsonObject o;
        o.insert(QStringLiteral("pos"), it.key());
        o.insert(QStringLiteral("hasAvoid"), it->hasAvoid ? 1 : 0);
        o.insert(QStringLiteral("leadLen"), it->leadLen);
        o.insert(QStringLiteral("leadAng"), it->leadAng);
        o.insert(QStringLiteral("leadType"), int(it->leadType));
        o.insert(QStringLiteral("mjLen"), it->mjLen);
        arr.append(o);
    }
    return arr;
}

// A value that is not an array gives an empty map, and missing numbers read as 0.
ManualMicroJointMap microJointsFromJson(const QJsonValue& value)
{
    ManualMicroJointMap joints;
    const QJsonArray arr = value.toArray();
    for (const QJsonValue& e : arr) {
        const QJsonObject o = e.toObject();
        ManualMicroJoint j;
        j.hasAvoid = jsonFlag(o.value(QStringLiteral("hasAvoid")));
        j.leadLen = o.value(QStringLiteral("leadLen")).toDouble();
        j.leadAng = o.value(QStringLiteral("leadAng")).toDouble();
        j.mjLen = o.value(QStringLiteral("mjLen")).toDouble();
        // Only the low two bits are kept, so the type stays in 0 to 3: a stored 5 reads as 1.
        j.leadType = unsigned(ov::jsonInt64(o.value(QStringLiteral("leadType")), ov::IntRule::Truncate) & 0x3);
        j.leadInvalid = false;
        joints.insert(o.value(QStringLiteral("pos")).toDouble(), j);
    }
    return joints;
}

void registerAtStartup() { registerEntityMetaTypes(); }

} // namespace

// Qt runs this when the application object is constructed, so the types are registered without a
// call from the start-up code.
Q_COREAPP_STARTUP_FUNCTION(registerAtStartup)

void registerEntityMetaTypes()
{
    qRegisterMetaType<KEntityHandle>("KEntityHandle");
    qRegisterMetaType<QList<KEntityHandle>>("QList<KEntityHandle>");
    qRegisterMetaType<ManualMicroJointMap>("ManualMicroJointMap");
}

// A new entity is on layer 1 and dirty, so the first cachedCutPath call builds the path.
KEntity::KEntity() : m_flags(quint16(1 | PathDirty)) {}

KEntity::~KEntity() = default;

QList<QPointF> KEntity::innerPoints() const { return {}; }

QJsonObject KEntity::properties() const { return {}; }

// Replaces the low six bits and leaves the other flags alone. Numbers outside 0 to 63 wrap: 64
// becomes layer 0.
void KEntity::setLayer(int layer) { m_flags = quint16((m_flags & 0xFFC0) | (layer & LayerMask)); }

// An empty cached path gives (0, 0) for both ends.
QPointF KEntity::startPoint()
{
    const KCutPath& p = cachedCutPath();
    return p.isEmpty() ? QPointF() : p.segments.front().startPoint();
}

QPointF KEntity::endPoint()
{
    const KCutPath& p = cachedCutPath();
    return p.isEmpty() ? QPointF() : p.segments.back().endPoint();
}

// The direction, closed and negative properties come from the flags, the segments from the
// geometry. Types without a case here, such as groups and texts, give a path with no segments.
KCutPath KEntity::cutPath(double tolerance) const
{
    KCutPath path(isClockwise(), isClosed(), isNegative());
    switch (type()) {
    case LINE:
    case SPLINE:
    case ELLIPSE:
    case RECTANGLE: {
        // The floor of 0.001 keeps a zero or negative tolerance from reaching the flattening.
        const std::vector<QPointF> pts = toPoints(std::max(tolerance, 0.001));
        for (size_t i = 1; i < pts.size(); ++i)
            path.segments.push_back(KCutSegment::line(pts[i - 1].x(), pts[i - 1].y(), pts[i].x(), pts[i].y()));
        break;
    }
    case POLYLINE: {
        // The parameters are triples of x, y and bulge, and a bulge belongs to the segment that
        // leaves its vertex. Nine numbers give three vertices and two segments; the last bulge is
        // not used. No closing segment is added, so a closed outline has to repeat its first
        // vertex.
        const QList<double> d = params();
        const int n = d.size() / 3;
        for (int i = 1; i < n; ++i) {
            const double x1 = d[3 * (i - 1)], y1 = d[3 * (i - 1) + 1], b = d[3 * (i - 1) + 2];
            const double x2 = d[3 * i], y2 = d[3 * i + 1];
            if (b != 0) { // a NaN bulge counts as an arc
                const KArcParams a = bulgeToArc(x1, y1, x2, y2, b);
                path.segments.push_back(
                    KCutSegment::arc(a.cx, a.cy, a.radius, a.startAngle, a.endAngle - a.startAngle));
            } else {
                path.segments.push_back(KCutSegment::line(x1, y1, x2, y2));
            }
        }
        break;
    }
    case ARC:
    case CIRCLE: {
        const QList<double> d = params();
        // The fifth value passed on is the signed sweep, not the end angle: from 0 to -2π it is
        // -2π, which keeps the direction of travel.
        if (d.size() >= 5)
            path.segments.push_back(KCutSegment::arc(d[0], d[1], d[2], d[3], d[4] - d[3]));
        break;
    }
    default: break;
    }
    return path;
}

KCutPath KEntity::processedCutPath() const
{
    KCutPath p = cutPath(kPathTolerance);
    // applyProcessMap may change the map it is given, so it gets a copy and the entity stays
    // const.
    QVariantMap map = processMap();
    p.applyProcessMap(map, kPathTolerance);
    return p;
}

KCutPath KEntity::compensatedCutPath() const
{
    KCutPath p = cutPath(kPathTolerance);
    if (isClosed() && m_process.contains(kCompensation))
        p.compensate(m_process.value(kCompensation).toMap().value(kOffset).toDouble());
    return p;
}

// Building with m_process itself lets the changes made by applyProcessMap stay in the entity. The
// reference is to the member, so a later rebuild or exchangeState changes what it shows.
KCutPath& KEntity::cachedCutPath()
{
    if (!isPathDirty())
        return m_cachedCutPath;
    setFlag(PathDirty, false);
    m_cachedCutPath = cutPath(kPathTolerance);
    m_cachedCutPath.applyProcessMap(m_process, kPathTolerance);
    return m_cachedCutPath;
}

void KEntity::fromJson(const QJsonObject& object)
{
    // Only the layer, Negative and Marker are taken from the stored word; Closed and Clockwise
    // stay as the constructor derived them. For example, 0x0745 gives layer 5 and Negative, while
    // its Selected, Cut and Closed bits are ignored.
    const qint64 s = ov::jsonInt64(object.value(QStringLiteral("s")), ov::IntRule::Truncate);
    setLayer(int(s & LayerMask));
    m_flags = quint16((m_flags & ~(Negative | Marker)) | (s & (Negative | Marker)));
    readProcessJson(object);
}

// Freezing a layer hides the selection without clearing the bit, so it shows again once the layer
// is no longer frozen.
bool KEntity::isSelected() const { return (m_flags & Selected) && !KEntityEnvironment::ins()->isLayerFrozen(layer()); }

bool KEntity::isLayerVisible() const { return KEntityEnvironment::ins()->isLayerVisible(layer()); }

// The order of the tests is the priority: an open contour shown in red hides the cut, ordering and
// selection colours.
QColor KEntity::color() const
{
    static const QColor red(Qt::red);
    static const QColor darkYellow(Qt::darkYellow);
    static const QColor white(Qt::white);
    static const QColor magenta(Qt::magenta);
    if (!isClosed() && KEntityEnvironment::ins()->notClosedRedVisible())
        return red;
    if (m_flags & Cut)
        return darkYellow;
    if (m_flags & OrderingMark)
        return white;
    if (isSelected())
        return magenta;
    return KEntityEnvironment::ins()->colorOfLayer(layer());
}

// The target keeps its own Closed, Clockwise, Cut and PathDirty bits, and process keys that only
// it has. It is not marked dirty, which suits freshly constructed targets because they already
// are.
void KEntity::copyAttributesTo(const KEntityHandle& target) const
{
    if (!target || target.data() == this)
        return;
    target->m_flags = quint16((target->m_flags & ~kCarriedFlags) | (m_flags & kCarriedFlags));
    target->m_orderIndex = m_orderIndex;
    for (const QString& key : processKeys()) {
        auto it = m_process.constFind(key);
        if (it != m_process.constEnd())
            target->m_process.insert(key, it.value());
    }
}

KEntityState KEntity::cloneState() const
{
    KEntityState s{quint16(m_flags & (kCarriedFlags | Closed | Clockwise | PathDirty)), m_orderIndex, m_process};
    const QStringList& keys = processKeys();
    // The filtered map is built only when a key outside the list is found; otherwise the state
    // shares the map's data with the entity.
    for (auto it = m_process.constBegin(); it != m_process.constEnd(); ++it)
        if (!keys.contains(it.key())) {
            s.process = processMap();
            break;
        }
    return s;
}

void KEntity::exchangeState(KEntityState& s, bool pathFits)
{
    // This must be read before the swap, because afterwards the flags are those of the incoming
    // state.
    const bool wasClean = !isPathDirty();
    std::swap(m_flags, s.flags);
    std::swap(m_orderIndex, s.orderIndex);
    m_process.swap(s.process);
    // After the swap s.process is the outgoing map, so equal maps mean the kept path already fits.
    // A dirty incoming state needs no work here, as cachedCutPath will rebuild it.
    if (isPathDirty() || pathFits || (wasClean && m_process == s.process))
        return;
    // As cachedCutPath builds it; the map keeps what that build wrote back into it before.
    m_cachedCutPath = cutPath(kPathTolerance);
    m_cachedCutPath.applyProcessMap(m_process, kPathTolerance);
}

KEntityHandle KEntity::carryAttributes(const KEntityHandle& target) const
{
    copyAttributesTo(target);
    return target;
}

// A process value whose key is missing from this list is neither copied to clones nor saved.
const QStringList& KEntity::processKeys()
{
    static const QStringList keys = {
        kLeadIn, kLeadOut,           kLp,         kRingCut,      kMicroJoint, kCompensation,      kCo,
        kFi,     kMicroJointLeadIns, kStartPoint, kInvalidLeads, kOverCut,    kManualMicroJoints, kUserExtension,
    };
    return keys;
}

QVariantMap KEntity::processMap() const
{
    QVariantMap m;
    for (const QString& key : processKeys()) {
        auto it = m_process.constFind(key);
        if (it != m_process.constEnd())
            m.insert(key, it.value());
    }
    return m;
}

void KEntity::setUserExtension(const QVariantMap& data) { m_process.insert(kUserExtension, data); }

QVariantMap KEntity::userExtension() const { return m_process.value(kUserExtension).toMap(); }

void KEntity::writeJson(QJsonObject& object) const
{
    // The whole flags word is written, although fromJson takes back only part of it.
    object.insert(QStringLiteral("s"), int(m_flags));
    for (const QString& key : processKeys()) {
        auto it = m_process.constFind(key);
        if (it == m_process.constEnd())
            continue;
        // Manual joints are held as their own map type, which QJsonValue::fromVariant cannot turn
        // into an array, so they have a separate converter in both directions.
        if (key == kManualMicroJoints)
            object.insert(key, microJointsToJson(it.value().value<ManualMicroJointMap>()));
        else
            object.insert(key, QJsonValue::fromVariant(it.value()));
    }
}

// Keys absent from the object leave the present values in place, and the path is not marked dirty.
void KEntity::readProcessJson(const QJsonObject& object)
{
    for (const QString& key : processKeys()) {
        auto it = object.constFind(key);
        if (it == object.constEnd())
            continue;
        if (key == kManualMicroJoints)
            m_process.insert(key, QVariant::fromValue(microJointsFromJson(it.value())));
        else
            m_process.insert(key, it.value().toVariant());
    }
}

void KEntity::setBox(double minX, double minY, double maxX, double maxY)
{
    m_minX = minX;
    m_minY = minY;
    m_maxX = maxX;
    m_maxY = maxY;
}

void KEntity::setShapeFlags(bool closed, bool clockwise)
{
    setFlag(Closed, closed);
    setFlag(Clockwise, clockwise);
}

QRectF entitiesBoundingRect(const QList<KEntityHandle>& entities)
{
    if (entities.isEmpty())
        return QRectF(0, 0, 400, 400);
    QRectF r = entities.first()->boundingRect();
    for (const KEntityHandle& e : entities)
        r = r | e->boundingRect();
    return r;
}
