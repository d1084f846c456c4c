#include "entity/kentity.h"

#include "entity/kentityenvironment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QString kMmj = QStringLiteral("mmj");
const QString kUsrExt = QStringLiteral("usrExt");

// An integer from a JSON number; anything else, or a value no int can hold, is 0.
qint64 jsonInteger(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d <= -9.2e18 || d >= 9.2e18)
        return 0;
    return static_cast<qint64>(d);
}

bool jsonFlag(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    return v.isDouble() && v.toDouble() != 0;
}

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
        j.leadType = unsigned(jsonInteger(o.value(QStringLiteral("leadType"))) & 0x3);
        j.leadInvalid = false;
        joints.insert(o.value(QStringLiteral("pos")).toDouble(), j);
    }
    return joints;
}

void registerAtStartup()
{
    registerEntityMetaTypes();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerAtStartup)

void registerEntityMetaTypes()
{
    qRegisterMetaType<KEntityHandle>("KEntityHandle");
    qRegisterMetaType<QList<KEntityHandle>>("QList<KEntityHandle>");
    qRegisterMetaType<ManualMicroJointMap>("ManualMicroJointMap");
}

KEntity::KEntity()
    : m_flags(quint16(1 | PathDirty))
{
}

KEntity::~KEntity() = default;

QList<QPointF> KEntity::innerPoints() const
{
    return {};
}

// Plain outline in the display colour; cutting paths, arrows and marks are drawn by the
// entity kinds that have them.
void KEntity::draw(QPainter* painter)
{
    if (!painter)
        return;
    const double factor = KEntityEnvironment::ins()->factor();
    const double tol = std::max(factor > 0 ? 0.5 / factor : 0.5, 0.001);
    const std::vector<QPointF> pts = toPoints(tol);
    if (pts.empty())
        return;
    QPen pen(color(), 0);
    pen.setCosmetic(true);
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (pts.size() == 1)
        painter->drawPoint(pts.front());
    else
        painter->drawPolyline(pts.data(), int(pts.size()));
    painter->restore();
}

QJsonObject KEntity::properties() const
{
    return {};
}

void KEntity::setLayer(int layer)
{
    m_flags = quint16((m_flags & 0xFFC0) | (layer & LayerMask));
}

QPointF KEntity::startPoint()
{
    return m_cachedCutPath.isEmpty() ? QPointF() : m_cachedCutPath.segments.front().startPoint();
}

QPointF KEntity::endPoint()
{
    return m_cachedCutPath.isEmpty() ? QPointF() : m_cachedCutPath.segments.back().endPoint();
}

void KEntity::fromJson(const QJsonObject& object)
{
    const qint64 s = jsonInteger(object.value(QStringLiteral("s")));
    setLayer(int(s & LayerMask));
    m_flags = quint16((m_flags & ~(Negative | Marker)) | (s & (Negative | Marker)));
    readProcessJson(object);
}

bool KEntity::isSelected() const
{
    return (m_flags & Selected) && !KEntityEnvironment::ins()->isLayerFrozen(layer());
}

bool KEntity::isLayerVisible() const
{
    return KEntityEnvironment::ins()->isLayerVisible(layer());
}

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

KEntityHandle KEntity::carryAttributes(const KEntityHandle& target) const
{
    copyAttributesTo(target);
    return target;
}

const QStringList& KEntity::processKeys()
{
    static const QStringList keys = {
        QStringLiteral("li"), QStringLiteral("lo"),   QStringLiteral("lp"),      QStringLiteral("rc"),
        QStringLiteral("mj"), QStringLiteral("cs"),   QStringLiteral("co"),      QStringLiteral("fi"),
        QStringLiteral("mjli"), QStringLiteral("sp"), QStringLiteral("invLead"), QStringLiteral("oc"),
        QStringLiteral("mmj"), QStringLiteral("usrExt"),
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

void KEntity::setUserExtension(const QVariantMap& data)
{
    m_process.insert(kUsrExt, data);
}

QVariantMap KEntity::userExtension() const
{
    return m_process.value(kUsrExt).toMap();
}

void KEntity::writeJson(QJsonObject& object) const
{
    object.insert(QStringLiteral("s"), int(m_flags));
    for (const QString& key : processKeys()) {
        auto it = m_process.constFind(key);
        if (it == m_process.constEnd())
            continue;
        if (key == kMmj)
            object.insert(key, microJointsToJson(it.value().value<ManualMicroJointMap>()));
        else
            object.insert(key, QJsonValue::fromVariant(it.value()));
    }
}

void KEntity::readProcessJson(const QJsonObject& object)
{
    for (const QString& key : processKeys()) {
        auto it = object.constFind(key);
        if (it == object.constEnd())
            continue;
        if (key == kMmj)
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
